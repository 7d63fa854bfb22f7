/*
 * Keeps a table of open files behind negative integer handles, and builds whole-file loading and
 * saving, mapped opens and path helpers on top of it. An open claims a slot under the table lock
 * and then works under the lock of the file's drive. Reads, writes and seeks turn the handle back
 * into its record and take that same drive lock, so transfers on one drive run one at a time.
 * Opening for reading tries the disk first and the added archives second. The table is built by
 * the first open if initfiletable has not run, and closing it closes the handles still in use.
 */
#include "win/files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "cmn/abort.h"
#include "cmn/debug.h"
#include "cmn/lock.h"
#include "cmn/memory.h"
#include "plat/files.h"
#include "plat/threads.h"
#include "win/archive.h"
#include "win/quiet.h"
#include "win/threads.h"

// Size of the last file that loadfileadr or loadfileat read in full. It is set before
// LoadFileCallback runs, so the callback can use it, and a failed read leaves the old value.
uint32_t LastLoadSize = 0;
// When set, loadfileadr passes it the filled block and returns its answer instead of the block.
// loadfileat does not call it.
LoadFileRoutine LoadFileCallback = nullptr;
// While this is 0, checksurfacelock lets file calls through without asking about the surface lock.
std::atomic<int32_t> GraphicsState{0};

namespace {

// A non-null slots pointer is the sign that the table exists. Drive locks are made on first use;
// entry 0 also serves names without a drive letter.
struct FileTableState {
    FileRecord *slots = nullptr;
    int32_t count = 0;
    LockRecord *lock = nullptr;
    LockRecord *drivelocks[FILE_DRIVES] = {};
};
FileTableState FileTable;

// Serialises making and closing the table, which the first open of any
// thread may do.
PlatCritSec *tablemakelock() {
    // The static initialiser runs once even if several threads arrive together, so the section is
    // set up before anyone enters it. initfiletable calls closefiletable while inside, so the same
    // thread must be able to enter it twice.
    static PlatCritSec *cs = [] {
        static PlatCritSec section;
        plat_initcritsec(&section);
        return &section;
    }();
    return cs;
}

// Runs inside the table-making section. A count of zero or less picks the default, and a failed
// allocation leaves slots null, so a later open can try again.
bool maketable(int32_t slots) {
    if (slots <= 0)
        slots = FILE_DEFAULTSLOTS;
    FileTable.slots = new (std::nothrow) FileRecord[slots];
    if (!FileTable.slots)
        return false;
    FileTable.count = slots;
    for (int32_t i = 0; i < slots; i++) {
        FileRecord &r = FileTable.slots[i];
        r.inuse = r.drive = 0;
        r.busy.store(0);
        // Zero or above counts as an open system file, so an empty record has to hold -1.
        r.syshandle = r.maphandle = -1;
        r.flags = r.unit = r.position = r.size = 0;
        r.view = nullptr;
    }
    FileTable.lock = alloclock();
    return true;
}

bool ensuretable() {
    if (FileTable.slots)
        return true;
    plat_entercritsec(tablemakelock());
    // Tests slots again inside the section: another thread may have built the table while this one
    // waited, and a second build would lose the first.
    bool ok = FileTable.slots || maketable(FILE_DEFAULTSLOTS);
    plat_leavecritsec(tablemakelock());
    return ok;
}

// The slot a handle names while it is in use, else null.
FileRecord *slotof(int32_t handle) {
    if (handle >= 0 || !FileTable.slots)
        return nullptr;
    // A handle is the complement of its slot: slot 0 is -1, slot 5 is -6. Zero therefore names no
    // slot and can stand for no handle, and a negative handle cannot give a negative slot, leaving
    // just the upper bound to test.
    int32_t slot = ~handle;
    if (slot >= FileTable.count || !FileTable.slots[slot].inuse)
        return nullptr;
    return &FileTable.slots[slot];
}

LockRecord *drivelock(uint32_t drive) {
    // Out-of-range drive numbers share lock 0.
    if (drive >= FILE_DRIVES)
        drive = 0;
    if (!FileTable.drivelocks[drive]) {
        enterlock(FileTable.lock);
        // Looks again under the table lock, so that two threads using a drive for the first time
        // end up with one lock between them.
        if (!FileTable.drivelocks[drive])
            FileTable.drivelocks[drive] = alloclock();
        leavelock(FileTable.lock);
    }
    return FileTable.drivelocks[drive];
}

// Holds the drive's lock until the end of the scope. The lock pointer is kept rather than looked
// up again, because a failing fileopen frees the slot before the guard ends, and another open may
// by then have given the record a different drive.
struct DriveGuard {
    LockRecord *lock;
    explicit DriveGuard(const FileRecord *r) : lock(drivelock(r->drive)) { enterlock(lock); }
    ~DriveGuard() { leavelock(lock); }
};

void freeslot(FileRecord *r) {
    // allocfileslot scans inuse under this same lock.
    enterlock(FileTable.lock);
    r->inuse = 0;
    leavelock(FileTable.lock);
}

void closerecord(FileRecord *r) {
    // Only a view that came with a system file is unmapped; the memory behind an openmemfile
    // record belongs to its caller. The size still equals the mapped length, since filewrite and
    // filesetend do not resize a mapped file.
    if (r->view && r->syshandle >= 0)
        plat_fileunmap(r->view, r->size);
    if (r->syshandle >= 0)
        plat_fileclose(r->syshandle);
    r->view = nullptr;
    r->maphandle = -1;
    r->syshandle = -1;
    // Must come last: once inuse is cleared, another thread may take the slot and fill in these
    // fields.
    freeslot(r);
}

// Ends the program with the message only while AbortOnError is set. The quiet calls run with it at
// 0, so the same failures just come back as null or 0.
void report(const char *function, const char *format, const char *name) {
    if (!AbortOnError.load())
        return;
    ERROR_SITE("win\\files", function);
    MAIN_FatalExit(format, name);
}

}  // namespace

// ---- the table ----

int32_t initfiletable(int32_t slots) {
    plat_entercritsec(tablemakelock());
    // Replacing a table closes its open files first. Handles from the old table must not be used
    // afterwards, since they would name slots of the new one.
    if (FileTable.slots)
        closefiletable();
    bool ok = maketable(slots);
    plat_leavecritsec(tablemakelock());
    return ok ? 1 : 0;
}

int32_t closefiletable() {
    plat_entercritsec(tablemakelock());
    if (FileTable.slots) {
        // The files are closed while the slots and locks still exist, because fileclose needs the
        // drive lock and the table lock.
        for (int32_t i = 0; i < FileTable.count; i++)
            if (FileTable.slots[i].inuse)
                fileclose(~i);
        delete[] FileTable.slots;
        FileTable.slots = nullptr;
        FileTable.count = 0;
        // Taken by reference so that the entry itself is cleared; the next table then makes its
        // drive locks afresh.
        for (LockRecord *&l : FileTable.drivelocks) {
            freelock(l);
            l = nullptr;
        }
        freelock(FileTable.lock);
        FileTable.lock = nullptr;
    }
    plat_leavecritsec(tablemakelock());
    return 1;
}

int32_t filetableexists() { return FileTable.slots ? 1 : 0; }

int32_t allocfileslot() {
    // Answers the claimed slot's index, or the slot count when the table is full. It also answers
    // 0 when no table could be made, so callers must test FileTable.slots as well as the index.
    if (!ensuretable())
        return 0;
    enterlock(FileTable.lock);
    int32_t i = 0;
    for (; i < FileTable.count; i++) {
        FileRecord &r = FileTable.slots[i];
        if (!r.inuse) {
            r.inuse = 1;
            r.drive = 0;
            r.busy.store(0);
            r.syshandle = r.maphandle = -1;
            r.flags = r.unit = r.position = r.size = 0;
            r.view = nullptr;
            break;
        }
    }
    leavelock(FileTable.lock);
    return i;
}

// Rounds the asked unit up to whole sectors: 5000 bytes with 2048-byte sectors gives 7047 / 2048 =
// 3 sectors, 6144 bytes. The sum is 64-bit so that a large request cannot wrap. A zero argument or
// a result above 0x40000000 gives the default unit.
uint32_t filetransferunit(uint32_t asked, uint32_t sectorbytes) {
    if (asked == 0 || sectorbytes == 0)
        return FILE_DEFAULTUNIT;
    uint64_t unit = (uint64_t(asked) + sectorbytes - 1) / sectorbytes * sectorbytes;
    if (unit < sectorbytes)
        unit = sectorbytes;
    return unit > 0x40000000u ? FILE_DEFAULTUNIT : static_cast<uint32_t>(unit);
}

int32_t fileopen(const char *name, uint32_t flags, uint32_t unit, int32_t *handle) {
    // Cleared first, so that a failure leaves 0, which no slot uses.
    if (handle)
        *handle = 0;
    int32_t slot = allocfileslot();
    if (!FileTable.slots || slot >= FileTable.count)
        return 0;
    FileRecord *r = &FileTable.slots[slot];
    r->flags = flags;
    // The drive has to be stored before the guard is built, since the guard picks its lock from
    // it.
    r->drive = static_cast<uint8_t>(drivenumber(name));
    DriveGuard guard(r);

    // Drive 3 gives '@' + 3 = 'C', hence the root "C:\". With drive 0 the volume is not asked and
    // the sector size is taken as 2048, as it is when the query fails.
    char root[4] = {char('@' + r->drive), ':', '\\', 0};
    PlatVolumeInfo vol;
    uint32_t sector = (r->drive && plat_volumeinfo(root, &vol)) ? vol.bytespersector : 2048;

    uint32_t access = flags & (FILE_READ | FILE_WRITE);
    uint32_t share = (flags & FILE_SHAREREAD ? uint32_t(PLAT_SHAREREAD) : 0u) | (flags & FILE_SHAREWRITE ? uint32_t(PLAT_SHAREWRITE) : 0u);
    uint32_t disposition = PLAT_OPENEXISTING;
    // The pair is tested before the single flags: together they replace or create, while
    // FILE_CREATE alone wants no existing file and FILE_TRUNCATE alone needs one.
    if ((flags & FILE_CREATE) && (flags & FILE_TRUNCATE))
        disposition = PLAT_CREATEALWAYS;
    else if (flags & FILE_CREATE)
        disposition = PLAT_CREATENEW;
    else if (flags & FILE_TRUNCATE)
        disposition = PLAT_TRUNCATEEXISTING;
    uint32_t hints = (flags & FILE_UNBUFFERED ? uint32_t(PLAT_UNBUFFERED) : 0u) | (flags & FILE_SEQUENTIAL ? uint32_t(PLAT_SEQUENTIAL) : 0u) |
                     (flags & FILE_WRITETHROUGH ? uint32_t(PLAT_WRITETHROUGH) : 0u);
    PlatFile fd = plat_fileopen(name, access, share, disposition, hints);
    if (fd == PLAT_NOFILE) {
        debugprintf(&FileDebugLevel, 1, "[FILE] CreateFile failed (%d)\n", int(plat_lasterror() & 0xFFFF));
        freeslot(r);
        return 0;
    }
    int64_t size = plat_filesize(fd);
    if (size < 0 || size > 0xFFFFFFFFll) {
        // Positions are 32-bit: a larger file cannot be addressed.
        debugprintf(&FileDebugLevel, 1, "[FILE] GetFileSize failed (%d)\n", int(plat_lasterror() & 0xFFFF));
        plat_fileclose(fd);
        freeslot(r);
        return 0;
    }
    r->syshandle = fd;
    r->unit = filetransferunit(unit, sector);
    r->size = static_cast<uint32_t>(size);
    r->position = 0;
    r->maphandle = -1;
    r->view = nullptr;
    // A failed mapping does not fail the open. The flag is dropped and reads go through the system
    // file instead, so callers that need a view must check for one.
    if (flags & FILE_MAPPED) {
        r->view = static_cast<uint8_t *>(plat_filemap(fd, r->size, (flags & FILE_WRITE) != 0));
        if (r->view)
            r->maphandle = fd;
        else
            r->flags &= ~FILE_MAPPED;
    }
    if (handle)
        *handle = ~slot;
    return 1;
}

// Null outputs are skipped. The cluster size comes last: if it cannot be found the answer is 0,
// although the other outputs have already been filled.
int32_t fileinfo(int32_t handle, uint32_t *flags, uint32_t *unit, uint32_t *size, uint32_t *clusterbytes) {
    FileRecord *r = slotof(handle);
    if (!r)
        return 0;
    DriveGuard guard(r);
    if (flags)
        *flags = r->flags;
    if (unit)
        *unit = r->unit;
    if (size)
        *size = r->size;
    if (clusterbytes) {
        char root[4] = {char('@' + r->drive), ':', '\\', 0};
        PlatVolumeInfo vol;
        if (!r->drive || !plat_volumeinfo(root, &vol)) {
            *clusterbytes = 0;
            return 0;
        }
        *clusterbytes = vol.bytespersector * vol.sectorspercluster;
    }
    return 1;
}

namespace {

// Moves count bytes unit by unit between the buffer and the file at its
// position, yielding after each unit. A unit that moves fewer bytes than
// asked ends the transfer; a failed one makes it answer 0. Reads stop early
// when another thread clears the busy flag.
uint32_t transfer(FileRecord *r, uint8_t *buffer, uint32_t count, bool writing) {
    uint32_t total = 0;
    bool failed = false;
    // Only reads watch the busy flag. A cancelled read keeps the units it has moved and answers
    // their total.
    while (count > 0 && (writing || r->busy.load())) {
        uint32_t n = count < r->unit ? count : r->unit, moved = n;
        if (r->view) {
            // Refuses to write through a view not opened for writing. A memory file has just
            // FILE_MAPPED set, so writes to it end here too.
            if (writing && !(r->flags & FILE_WRITE)) {
                failed = true;
                break;
            }
            // The copy has no bounds check of its own: fileread and filewrite have already cut
            // count to what lies between position and size.
            if (writing)
                std::memcpy(r->view + r->position, buffer, n);
            else
                std::memcpy(buffer, r->view + r->position, n);
        } else {
            // The system reads or writes at its own file position, so fileseek and filesetend have
            // to keep that in step with r->position.
            int64_t done = writing ? plat_filewrite(r->syshandle, buffer, n) : plat_fileread(r->syshandle, buffer, n);
            if (done < 0) {
                failed = true;
                break;
            }
            moved = static_cast<uint32_t>(done);
        }
        plat_sleep(0);
        r->position += moved;
        buffer += moved;
        total += moved;
        count -= moved;
        // Writing past the old end grows the file: size 100, position 90 and 30 bytes written make
        // both 120. A read is held at the recorded size instead.
        if (r->position > r->size) {
            if (writing)
                r->size = r->position;
            else
                r->position = r->size;
        }
        if (moved < n)
            break;
    }
    if (failed) {
        debugprintf(&FileDebugLevel, 1, writing ? "[FILE] WriteFile failed (%d)\n" : "[FILE] ReadFile failed (%d)\n",
                    int(plat_lasterror() & 0xFFFF));
        // The answer is 0 even if earlier units went through; r->position keeps the advance they
        // made.
        total = 0;
    }
    return total;
}

}  // namespace

uint32_t fileread(int32_t handle, void *buffer, uint32_t count) {
    FileRecord *r = slotof(handle);
    if (!r || !buffer)
        return 0;
    DriveGuard guard(r);
    // Position is brought within size first so that the unsigned subtraction below cannot wrap.
    // With size 1000 and position 900, a request for 300 becomes 100.
    if (r->position > r->size)
        r->position = r->size;
    if (count > r->size - r->position)
        count = r->size - r->position;
    // Raised only once the drive lock is held, so filecancelread affects a read that is running,
    // not one still waiting for the drive.
    r->busy.store(1);
    uint32_t total = transfer(r, static_cast<uint8_t *>(buffer), count, false);
    r->busy.store(0);
    return total;
}

uint32_t filewrite(int32_t handle, const void *buffer, uint32_t count) {
    FileRecord *r = slotof(handle);
    if (!r || !buffer)
        return 0;
    DriveGuard guard(r);
    if (r->position > r->size)
        r->position = r->size;
    if (r->view && count > r->size - r->position)
        count = r->size - r->position;   // a mapped file cannot grow
    // A plain file may grow, but only as far as a 32-bit position reaches. The count is cut short
    // rather than refused, so callers must compare the answer with what they asked for.
    if (!r->view && count > 0xFFFFFFFFu - r->position)
        count = 0xFFFFFFFFu - r->position;
    return transfer(r, const_cast<uint8_t *>(static_cast<const uint8_t *>(buffer)), count, true);
}

int32_t fileseek(int32_t handle, int32_t position) {
    FileRecord *r = slotof(handle);
    if (!r)
        return 0;
    DriveGuard guard(r);
    // Positions are absolute and are clamped to the file: negative goes to 0, beyond the end goes
    // to the end.
    uint32_t p = position < 0 ? 0 : static_cast<uint32_t>(position);
    if (p > r->size)
        p = r->size;
    r->position = p;
    // A view is addressed through r->position alone; only an unmapped system file has a second
    // position to move.
    if (r->syshandle >= 0 && !r->view)
        plat_fileseek(r->syshandle, p);
    return 1;
}

uint32_t filetell(int32_t handle) {
    FileRecord *r = slotof(handle);
    if (!r)
        return 0;
    DriveGuard guard(r);
    // Mapped and memory files have no system position in use, so the record's own is the answer.
    // For other files the system is asked, and 0 may mean a failure as well as the start.
    if (r->view || r->syshandle < 0)
        return r->position;
    int64_t p = plat_filetell(r->syshandle);
    if (p < 0) {
        debugprintf(&FileDebugLevel, 1, "[FILE] SetFilePointer failed (%d)\n", int(plat_lasterror() & 0xFFFF));
        return 0;
    }
    return static_cast<uint32_t>(p);
}

int32_t fileclose(int32_t handle) {
    FileRecord *r = slotof(handle);
    if (!r)
        return 0;
    // The lock is fetched before the record is freed, because r->drive may belong to another open
    // afterwards. Waiting for it also lets a transfer running on the drive finish before the file
    // is closed.
    LockRecord *lock = drivelock(r->drive);
    enterlock(lock);
    closerecord(r);
    leavelock(lock);
    return 1;
}

int32_t filedrive(int32_t handle) {
    FileRecord *r = slotof(handle);
    // 0 means either a bad handle or a file without a drive letter.
    return r ? r->drive : 0;
}

// Wraps memory the caller owns in a handle, so that fileread and fileseek work on it. The memory
// must outlive the handle and is not released by fileclose. The drive only chooses which lock its
// reads share, and a null address gives an empty file.
int32_t openmemfile(void *address, uint32_t size, int32_t drive, uint32_t unit, int32_t *handle) {
    if (handle)
        *handle = 0;
    int32_t slot = allocfileslot();
    if (!FileTable.slots || slot >= FileTable.count)
        return 0;
    FileRecord *r = &FileTable.slots[slot];
    r->drive = static_cast<uint8_t>(drive >= 0 && drive < FILE_DRIVES ? drive : 0);
    r->syshandle = -1;
    r->maphandle = -1;
    r->flags = FILE_MAPPED;
    r->unit = unit ? unit : FILE_DEFAULTUNIT;
    r->view = static_cast<uint8_t *>(address);
    r->size = address ? size : 0;
    r->position = 0;
    if (handle)
        *handle = ~slot;
    return 1;
}

void *filemapaddress(int32_t handle) {
    FileRecord *r = slotof(handle);
    return r ? r->view : nullptr;
}

// Cuts or extends the file at its current position, not at the argument, which is where the
// position goes afterwards. With size 1000, position 600 and argument 800, the size becomes 600
// and the position is held to 600. Mapped and memory files are refused.
int32_t filesetend(int32_t handle, int32_t position) {
    FileRecord *r = slotof(handle);
    if (!r || r->view || r->syshandle < 0)
        return 0;
    DriveGuard guard(r);
    // The system sets the end at its own position, so that is first brought to the recorded one.
    plat_fileseek(r->syshandle, r->position);
    if (!plat_filesetend(r->syshandle))
        return 0;
    r->size = r->position;
    uint32_t p = position < 0 ? 0 : static_cast<uint32_t>(position);
    r->position = p > r->size ? r->size : p;
    plat_fileseek(r->syshandle, r->position);
    return 1;
}

int32_t filecancelread(int32_t handle) {
    FileRecord *r = slotof(handle);
    // Takes no drive lock: the read being cancelled holds it throughout, so waiting for it would
    // outlast the read. The answer is 1 if a read was running, and that read stops before its next
    // unit.
    return r ? r->busy.exchange(0) : 0;
}

// Locks the whole drive, so transfers on its other files wait too. The same thread must call
// fileunlock before closing the handle, since a closed handle no longer leads to the lock. Calls
// the holder makes on that drive take the lock again.
int32_t filelock(int32_t handle) {
    FileRecord *r = slotof(handle);
    if (!r)
        return 0;
    enterlock(drivelock(r->drive));
    return 1;
}

int32_t fileunlock(int32_t handle) {
    FileRecord *r = slotof(handle);
    if (!r)
        return 0;
    leavelock(drivelock(r->drive));
    return 1;
}

int32_t filedelete(const char *name) { return name && plat_filedelete(name) ? 1 : 0; }

// ---- handle calls ----

int32_t checksurfacelock(const char *name) {
    // Applies only on the main thread while graphics are active. Unlike report, it does not
    // consult AbortOnError, so the quiet calls stop here as well.
    if (isthread(THREAD_MAIN) && GraphicsState.load() && issurfacelocked()) {
        ERROR_SITE("win\\files", "checksurfacelock");
        MAIN_FatalExit("%s - DO NOT CALL WITH SURFACE LOCKED\n", name);
        return 0;
    }
    return 1;
}

int32_t openhandle(const char *name, int32_t *handle, uint32_t *base, uint32_t *size) {
    checksurfacelock("openhandle");
    int32_t h = 0;
    uint32_t b = 0, s = 0;
    *handle = 0;
    *base = *size = 0;
    if (!name)
        return 0;
    if (!fileopen(name, FILE_OPENREAD, 0, &h)) {
        // The archives are searched only after the disk fails, so a loose file wins over an entry
        // of the same name. A failure is reported only when both have missed.
        if (openbigentry(name, FILE_OPENREAD, &h, &b, &s)) {
            *handle = h;
            *base = b;
            *size = s;
            return 1;
        }
        report("openhandle", "openhandlea - OPEN FAILED ON `%s`\n", name);
        return 0;
    }
    if (!fileinfo(h, nullptr, nullptr, &s, nullptr)) {
        report("openhandle", "openhandlea - INFO FAILED ON `%s`\n", name);
        fileclose(h);
        return 0;
    }
    *handle = h;
    *size = s;
    return 1;
}

int32_t openhandlew(const char *name, int32_t *handle, uint32_t *base, uint32_t *size) {
    checksurfacelock("openhandlew");
    *handle = 0;
    *base = *size = 0;
    // Failure is not reported here; savefileadr reports it under the final name instead of the
    // temporary one.
    int32_t h;
    if (!name || !fileopen(name, FILE_OPENWRITE, 0, &h))
        return 0;
    *handle = h;
    return 1;
}

void *openmaphandle(const char *name, int32_t *handle, uint32_t *base, uint32_t *size) {
    checksurfacelock("openhandlea");
    *handle = 0;
    *base = *size = 0;
    if (!name)
        return nullptr;
    int32_t h;
    if (fileopen(name, FILE_OPENMAP, 0, &h)) {
        uint32_t s;
        if (!fileinfo(h, nullptr, nullptr, &s, nullptr)) {
            report("openmaphandle", "openmaphandlea - INFO FAILED ON `%s`\n", name);
            fileclose(h);
            return nullptr;
        }
        // The pointer is good only while the handle stays open, as closing a mapped disk file
        // unmaps it.
        void *view = filemapaddress(h);
        if (!view) {   // an empty file has no view
            fileclose(h);
            return nullptr;
        }
        *handle = h;
        *size = s;
        return view;
    }
    uint32_t b, s;
    if (openbigentry(name, FILE_OPENMAP, &h, &b, &s)) {
        uint8_t *view = static_cast<uint8_t *>(filemapaddress(h));
        if (view) {
            *handle = h;
            *base = b;
            *size = s;
            // The view starts at the archive and the entry lies b bytes into it; a disk file's
            // base stays 0.
            return view + b;
        }
        fileclose(h);
        return nullptr;
    }
    report("openmaphandle", "openmaphandlea -- FAILED TO OPEN FILE `%s`\n", name);
    return nullptr;
}

int32_t libclosehandle(int32_t handle) {
    checksurfacelock("closehandle");
    return fileclose(handle);
}

uint32_t readhandle(int32_t handle, void *buffer, uint32_t count) {
    checksurfacelock("readhandle");
    return fileread(handle, buffer, count);
}

uint32_t writehandle(int32_t handle, const void *buffer, uint32_t count) {
    checksurfacelock("writehandle");
    return filewrite(handle, buffer, count);
}

uint32_t seekhandle(int32_t handle, int32_t position) {
    checksurfacelock("seekhandle");
    // Answers where the position really ended up: seeking to 500 in a 100-byte file gives 100. A
    // bad handle gives 0, the same as a seek to the start.
    if (!fileseek(handle, position))
        return 0;
    return filetell(handle);
}

// ---- whole files ----

void *loadfileadr(const char *name, uint32_t type) {
    // Reserves a block named after the file, reads the whole file into it and lets
    // LoadFileCallback replace it. The handle is closed before the callback runs. The caller owns
    // the block that comes back.
    int32_t h;
    uint32_t base, size;
    if (!openhandle(name, &h, &base, &size))
        return nullptr;
    // An empty file gives null without a report, even with AbortOnError set.
    if (size == 0) {
        libclosehandle(h);
        return nullptr;
    }
    ERROR_SITE("win\\files", "loadfileadr");
    void *block = reservememadr(name, static_cast<int32_t>(size), type);
    if (block) {
        // Reads from wherever the handle stands and does not seek to base, so an archive entry has
        // to come back from openbigentry already placed at its start.
        uint32_t got = readhandle(h, block, size);
        if (got != size) {
            // A short read would hand the caller a block with a stale tail.
            libclosehandle(h);
            purgememadr(block);
            report("loadfileadr", "loadfileadr - READ FAILED ON '%s'\n", name);
            return nullptr;
        }
        LastLoadSize = size;
    }
    libclosehandle(h);
    if (block && LoadFileCallback) {
        void *kept = LoadFileCallback(block, name, type);
        // A callback that answers null must leave the block alone, as it is purged here. One that
        // answers a different block becomes responsible for the first.
        if (!kept) {
            purgememadr(block);
            return nullptr;
        }
        return kept;
    }
    return block;
}

void *loadfileadrquiet(const char *name, uint32_t type) {
    return withabortonerror(0, [&] { return loadfileadr(name, type); });
}

void *loadfileat(const char *name, void *buffer, uint32_t buffersize) {
    int32_t h;
    uint32_t base, size;
    // The buffer is tested before the open, so a null one cannot leave a handle behind.
    if (!buffer || !openhandle(name, &h, &base, &size))
        return nullptr;
    void *answer = nullptr;
    if (size == 0) {
    } else if (size > buffersize) {
        report("loadfileat", "loadfileat - FILE '%s' DOES NOT FIT THE BUFFER\n", name);
    } else if (readhandle(h, buffer, size) != size) {
        report("loadfileat", "loadfileat - READ FAILED ON '%s'\n", name);
    } else {
        LastLoadSize = size;
        answer = buffer;
    }
    libclosehandle(h);
    return answer;
}

void *loadfileatquiet(const char *name, void *buffer, uint32_t buffersize) {
    return withabortonerror(0, [&] { return loadfileat(name, buffer, buffersize); });
}

namespace {
uint32_t sizewith(const char *name, int32_t abort) {
    // Sets AbortOnError for the length of the call, so sizeoffile reports a missing file even when
    // its caller had turned reports off. The answer 0 stands for both a missing and an empty file;
    // fileexists tells them apart.
    return withabortonerror(abort, [&] {
        int32_t h;
        uint32_t base, size;
        if (!openhandle(name, &h, &base, &size))
            return 0u;
        libclosehandle(h);
        return size;
    });
}
}  // namespace

uint32_t sizeoffile(const char *name) { return sizewith(name, 1); }
uint32_t sizeoffilequiet(const char *name) { return sizewith(name, 0); }

int32_t fileexists(const char *name) {
    // Existence is tested by opening for reading, so archive entries count, and a file that cannot
    // be opened counts as missing.
    return withabortonerror(0, [&] {
        int32_t h;
        uint32_t base, size;
        if (!openhandle(name, &h, &base, &size))
            return 0;
        libclosehandle(h);
        return 1;
    });
}

uint32_t savefileadr(const char *name, const void *buffer, uint32_t size) {
    // Leaves room for the five characters of ".~new" and the terminator, so the temporary name is
    // not cut short.
    if (!name || std::strlen(name) + 8 > FILE_MAXPATH * 4) {
        report("savefileadr", "savefileadr - OPEN FAILED FOR FILE '%s'\n", name ? name : "");
        return 0;
    }
    char temp[FILE_MAXPATH * 4 + 8];
    // The data goes to a file beside the target, which is renamed only when complete. A failed
    // write therefore leaves the previous file as it was.
    std::snprintf(temp, sizeof(temp), "%s.~new", name);
    int32_t h;
    uint32_t base, dummy;
    if (!openhandlew(temp, &h, &base, &dummy)) {
        report("savefileadr", "savefileadr - OPEN FAILED FOR FILE '%s'\n", name);
        return 0;
    }
    uint32_t written = size ? writehandle(h, buffer, size) : 0;
    // Closed before the rename, since an open handle can keep Windows from renaming the file.
    libclosehandle(h);
    if (written != size || !plat_filerename(temp, name)) {
        filedelete(temp);
        report("savefileadr", "savefileadr - WRITE FAILED FOR FILE '%s'\n", name);
        return 0;
    }
    return written;
}

uint32_t savefileadrquiet(const char *name, const void *buffer, uint32_t size) {
    return withabortonerror(0, [&] { return savefileadr(name, buffer, size); });
}

// ---- folders and drives ----

int32_t setdirectory(const char *path) {
    // A failure here is fatal whatever AbortOnError says, and a null path counts as a failure.
    if (path && plat_setcurrentdirectory(path))
        return 1;
    ERROR_SITE("win\\files", "setdirectory");
    MAIN_FatalExit("setdirectory - FAILED ON '%s'\n", path ? path : "");
    return 0;
}

uint32_t getdirectory(char *buffer) {
    char full[PLAT_MAXPATH];
    uint32_t n = plat_getcurrentdirectory(full, sizeof(full));
    // The caller's buffer must hold 512 bytes: up to 511 characters and the terminator.
    if (n == 0 || n > 511) {
        ERROR_SITE("win\\files", "getdirectory");
        MAIN_FatalExit("getdirectory - FAILED TO FETCH, OR WAS TOO LONG (%d CHAR).\n", int(n));
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, full, n + 1);
    return n;
}

int32_t isslash(int32_t c) { return c == '\\' || c == '/' ? 1 : 0; }

// Cuts a path down to its root: "C:\data\x" gives "C:\" and "\\srv\share\dir" gives
// "\\srv\share\". A path without slashes comes back whole. The output needs FILE_MAXPATH bytes.
void pathroot(const char *path, char *out) {
    std::snprintf(out, FILE_MAXPATH, "%s", path ? path : "");
    size_t len = std::strlen(out), end = len;
    bool twoslashes = false;
    size_t at = 0;
    for (size_t i = 0; i + 1 < len; i++) {
        if (isslash(out[i]) && isslash(out[i + 1])) {
            twoslashes = true;
            at = i + 2;
            break;
        }
    }
    if (twoslashes) {
        // \\server\share\: over the server, its slash, the share, its slash.
        size_t i = at;
        while (i < len && !isslash(out[i]))
            i++;
        if (i < len)
            i++;
        while (i < len && !isslash(out[i]))
            i++;
        // A share without a closing slash is kept to its end.
        end = i < len ? i + 1 : len;
    } else {
        for (size_t i = 0; i < len; i++) {
            if (isslash(out[i])) {
                end = i + 1;
                break;
            }
        }
    }
    out[end] = 0;
}

int32_t fullpathname(const char *path, char *out, uint32_t outsize) {
    if (!out || !outsize)
        return 0;
    char full[PLAT_MAXPATH];
    // If the path cannot be resolved or does not fit, the caller gets its own text back, cut to
    // the buffer or to FILE_MAXPATH, with the answer 0.
    if (!path || !plat_fullpathname(path, full, sizeof(full)) || std::strlen(full) + 1 > outsize) {
        std::snprintf(out, outsize < FILE_MAXPATH ? outsize : FILE_MAXPATH, "%s", path ? path : "");
        return 0;
    }
    char root[FILE_MAXPATH];
    pathroot(full, root);
    PlatVolumeInfo vol;
    if (!plat_volumeinfo(root, &vol)) {
        debugprintf(&FileDebugLevel, 1, "[FILE] GetVolumeInformation failed (%d)\n", int(plat_lasterror() & 0xFFFF));
        return 0;
    }
    // On a volume that does not keep the case of names, the path is put in capitals so that
    // different spellings of it compare equal.
    if (!(vol.flags & PLAT_VOLCASEPRESERVED))
        for (char *c = full; *c; c++)
            *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    std::memcpy(out, full, std::strlen(full) + 1);
    return 1;
}

uint32_t getdrives() { return plat_logicaldrives(); }

int32_t pathdriveletter(const char *path, char *out) {
    char full[4095];
    // Falls back to the current directory when the path cannot be resolved.
    if (!fullpathname(path, full, sizeof(full)) && !plat_getcurrentdirectory(full, sizeof(full)))
        full[0] = 0;
    pathroot(full, out);
    uint32_t drives = getdrives();
    // Bit 0 is drive A, so bit 2 is tested as "C:\". The letter is answered only for a root among
    // the system's drives; a network share gives 0, with its root still left in out.
    for (int32_t bit = 0; bit < 26; bit++) {
        if (!(drives & (1u << bit)))
            continue;
        char root[4] = {char('A' + bit), ':', '\\', 0};
        if (strcasecmp(root, out) == 0)
            return 'A' + bit;
    }
    return 0;
}

int32_t driveletter(const char *path) {
    char full[PLAT_MAXPATH];
    // An "archive|entry" name has no drive of its own. A null path, by contrast, means the current
    // directory.
    if (path && std::strchr(path, '|'))
        return 0;
    bool ok = path ? plat_fullpathname(path, full, sizeof(full)) : plat_getcurrentdirectory(full, sizeof(full)) != 0;
    // Network paths have no colon in second place, so they give 0 too.
    if (!ok || full[1] != ':')
        return 0;
    return std::toupper(static_cast<unsigned char>(full[0]));
}

int32_t drivenumber(const char *path) {
    int32_t d = driveletter(path);
    // 'A' is 65, so A gives 1 and C gives 3; 0 is left for no drive. fileopen and fileinfo turn
    // the number back into a letter by adding '@', which is 64.
    return d ? d - 64 : 0;
}

uint64_t freebytes(uint64_t clusters, uint32_t sectorspercluster, uint32_t bytespersector) {
    // The 64-bit factor comes first, so the whole product is 64-bit: 2,000,000 clusters of 8
    // sectors of 512 bytes make 8,192,000,000, more than 32 bits hold.
    return clusters * sectorspercluster * bytespersector;
}

uint64_t diskfree(const char *root) {
    PlatVolumeInfo vol;
    // 0 answers both an unknown root and a full volume.
    if (!root || !plat_volumeinfo(root, &vol))
        return 0;
    return freebytes(vol.freeclusters, vol.sectorspercluster, vol.bytespersector);
}
