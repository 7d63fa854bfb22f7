/*
 * Runs file work asynchronously, with one thread and one pair of queues per device. A request
 * becomes a record from a fixed pool, gets an id that carries its device, waits in priority order,
 * is worked on by the device's thread and then sits in the completed queue until FILE_completeop
 * collects its result and returns the record. Waiting, running and completed operations are all
 * looked up and moved under the waiting queue's lock. Added archives form one shared list that
 * name lookups search. FILE_init must come first; devices start at their first operation, and the
 * blocking calls at the end are built from the queued ones.
 */
#include "win/filedev.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "cmn/abort.h"
#include "cmn/cpu.h"
#include "cmn/lock.h"
#include "cmn/memory.h"
#include "cmn/pages.h"
#include "cmn/systask.h"
#include "win/archive.h"
#include "win/files.h"

namespace {

// State shared by callers and device threads. A non-null devices pointer is the mark of being
// initialised, so it is set last in FILE_init and cleared last in FILE_shutdown.
struct FileSystemState {
    FileDevice *devices = nullptr;    // FILE_DEVICES records in pages
    void *pool = nullptr;             // the operation records, in pages
    uint32_t poolrecords = 0;
    Queue freeops{};                  // also the device start lock
    Queue archives{};                 // added archives, in the order added
    LockRecord *archiveidlock = nullptr;
    int32_t nextarchiveid = -1;
    std::atomic<int32_t> stop{0};
};
FileSystemState FileSystem;

void misuse(const char *function, int32_t line) { seterrorsite("win\\filedev", function, line); }
#define MISUSE(function) misuse((function), __LINE__)

bool validdevice(int32_t device) { return device >= 0 && device < FILE_DEVICES; }
// The low five bits of an id are its device: id 67 is 2 * 32 + 3, so it belongs to device 3. Gives
// null before FILE_init.
FileDevice *deviceofid(uint32_t id) {
    return FileSystem.devices ? &FileSystem.devices[id & 31] : nullptr;
}

// A copy of a name in pages of its own, owned by the operation.
char *copyname(const char *name) {
    uint32_t bytes = static_cast<uint32_t>(std::strlen(name)) + 1;
    char *copy = static_cast<char *>(allocpages(&bytes));
    if (copy)
        std::memcpy(copy, name, std::strlen(name) + 1);
    return copy;
}

// The flag decides ownership, because word10 may also be a caller's buffer or an archive record,
// which must not be freed as pages. Clearing both afterwards makes a second call do nothing.
void releasename(FileOp *op) {
    if ((op->flags & FILEOP_OWNSNAME) && op->word10)
        freepages(op->word10);
    op->flags &= static_cast<uint8_t>(~FILEOP_OWNSNAME);
    op->word10 = nullptr;
}

// Closes the archive's file and gives its record back. The archive must already be off the shared
// list, or never have joined it, since the record is gone afterwards.
void purgearchive(AddedArchive *a) {
    if (!a)
        return;
    if (a->handle)
        fileclose(a->handle);
    a->handle = 0;
    if (memisinitialised())
        purgememadr(a);
}

// Where an operation was found.
enum Where : int32_t { WHERE_NONE = -2, WHERE_RUNNING = -1, WHERE_COMPLETED = 0, WHERE_WAITING = 1 };

int32_t matchid(void *element, uintptr_t key) { return static_cast<FileOp *>(element)->id == key ? 1 : 0; }

// Under the device's queue lock.
FileOp *findop(FileDevice *d, uint32_t id, Where *where) {
    *where = WHERE_NONE;
    // The queues exist only while the device runs, and 0 is never a live id, so neither case looks
    // further.
    if (!d || !d->running.load() || id == 0)
        return nullptr;
    // A running operation is in neither queue, so it is checked on its own. The moves between
    // waiting, current and completed happen under the lock this caller holds, so an operation
    // cannot be missed between two places.
    if (d->current && d->current->id == id) {
        *where = WHERE_RUNNING;
        return d->current;
    }
    if (auto *op = static_cast<FileOp *>(qfind(&d->waiting, matchid, id))) {
        *where = WHERE_WAITING;
        return op;
    }
    if (auto *op = static_cast<FileOp *>(qfind(&d->completed, matchid, id))) {
        *where = WHERE_COMPLETED;
        return op;
    }
    return nullptr;
}

// Holds a device's queue lock while the device exists.
struct DeviceLock {
    FileDevice *d;
    // The running test is made once and its result kept in d, so the destructor unlocks exactly
    // what was locked even if the device stops meanwhile. For a null or stopped device nothing is
    // locked, and findop then finds nothing.
    explicit DeviceLock(FileDevice *device) : d(device && device->running.load() ? device : nullptr) {
        if (d)
            qlock(&d->waiting);
    }
    ~DeviceLock() {
        if (d)
            qunlock(&d->waiting);
    }
};

int32_t statusof(const FileOp *op, Where where) {
    // A running operation that was cancelled still counts as pending until its thread has moved it
    // to the completed queue.
    if (where != WHERE_COMPLETED)
        return FILE_STATUSPENDING;
    if (op->flags & FILEOP_CANCELLED)
        return FILE_STATUSCANCELLED;
    // An operation of an unknown type completes with status 0: it did nothing.
    return op->status == FILEOP_DONE ? FILE_STATUSDONE : FILE_STATUSFAILED;
}

// The status handed to a routine. A cancel outranks the outcome: it gives -1 even when the work
// had finished.
int32_t routinestatus(const FileOp *op) {
    if (op->flags & FILEOP_CANCELLED)
        return -1;
    return static_cast<int8_t>(op->status);
}

// The flag is set before the call because the routine may complete the operation and so return the
// record to the pool. Nothing may read op once the routine has been entered.
void callroutine(FileOp *op, FileOpRoutine routine) {
    op->flags |= FILEOP_ROUTINECALLED;
    routine(op->id, routinestatus(op), op->user);
}

// ---- archives ----

int32_t matcharchiveid(void *element, uintptr_t key) {
    // Archive ids are negative and travel as unsigned keys, so the key is cast back before
    // comparing: -1 arrives as 0xFFFFFFFF and becomes -1 again.
    return static_cast<AddedArchive *>(element)->id == static_cast<int32_t>(key) ? 1 : 0;
}

// An archive is tried when none was named, or when its name is the named one
// exactly.
bool bigmatch(const AddedArchive *a, const char *named) { return !named || std::strcmp(a->name, named) == 0; }

// Searches the archives in the order they were added and opens the entry as a memory file over the
// mapped view. The list's lock is held until the memory file is open. Gives 0 when nothing was
// opened.
int32_t openinarchives(const char *named, const char *entry) {
    int32_t handle = 0;
    qlock(&FileSystem.archives);
    for (QueueLink *e = FileSystem.archives.head; e; e = e->next) {
        // The cast from link to archive relies on the link being at the very start of
        // AddedArchive.
        auto *a = reinterpret_cast<AddedArchive *>(e);
        if (!bigmatch(a, named) || !a->view)
            continue;
        // The range check below tests the offset first and then compares the size with what is
        // left, so the sum cannot overflow. In an archive of 1000 bytes, an entry at 900 may have
        // 100 bytes but not 101.
        uint32_t offset = 0, size = 0;
        bool found = findbigentry(a->view, a->size, entry, -1, &offset, &size) != nullptr;
        // An entry that reaches past the archive's bytes is refused like a
        // missing one.
        if (found && (offset > a->size || size > a->size - offset))
            found = false;
        if (found) {
            int32_t h = 0;
            if (openmemfile(a->view + offset, size, a->device, 0, &h))
                handle = h;
            // The first archive that holds the entry ends the search, even when opening the memory
            // file failed.
            break;
        }
        // With a name given, only the first archive of that name is tried.
        if (named)
            break;
    }
    qunlock(&FileSystem.archives);
    return handle;
}

// ---- the work of an operation, on the device's thread ----

uint32_t openflags(uint32_t mode) {
    uint32_t f = FILE_READ | FILE_WRITE;
    // Read-only wins over create and truncate: those two modes are ignored when it is set. The
    // map, unbuffered and sequential modes apply either way.
    if (mode & FILEMODE_READONLY)
        f = FILE_READ | FILE_SHAREREAD;
    else
        f |= (mode & FILEMODE_CREATE ? FILE_CREATE : 0u) | (mode & FILEMODE_TRUNCATE ? FILE_TRUNCATE : 0u);
    f |= (mode & FILEMODE_MAP ? FILE_MAPPED : 0u) | (mode & FILEMODE_UNBUFFERED ? FILE_UNBUFFERED : 0u) |
         (mode & FILEMODE_SEQUENTIAL ? FILE_SEQUENTIAL : 0u);
    return f;
}

// Answers whether the work succeeded.
bool dowork(FileOp *op) {
    // Runs without the queue lock. The result words written here are for FILE_completeop, which
    // takes the operation only from the completed queue.
    switch (op->type) {
    case FILEOP_OPEN: {
        auto *name = static_cast<const char *>(op->word10);
        // Archives are searched for unnamed entries only on read-only opens; a writing open must
        // find or create a real file.
        int32_t h = FILE_openname(name, openflags(op->word8), (op->word8 & FILEMODE_READONLY) ? 1 : 0);
        op->handle = h;
        return h != 0;
    }
    // Nothing happens here: the handle is closed in FILE_completeop, so a close takes effect only
    // when it is collected.
    case FILEOP_CLOSE:
        return true;
    case FILEOP_READ:
    case FILEOP_WRITE: {
        // The count is saved first because word9 changes meaning from bytes asked to bytes moved.
        // A failed size query or seek then reports 0 bytes.
        uint32_t size = 0, count = op->word9;
        op->word9 = 0;   // from here on the bytes moved
        if (!fileinfo(op->handle, nullptr, nullptr, &size, nullptr) || !fileseek(op->handle, int32_t(op->word8)))
            return false;
        uint32_t moved;
        if (op->type == FILEOP_READ) {
            // The layer gives fewer bytes only at the end of the file or
            // when the system failed.
            uint32_t there = op->word8 < size ? size - op->word8 : 0;
            // Reading up to the end counts as success. With a size of 1000, position 900 and count
            // 300, 100 bytes are there and moving 100 is enough. At or past the end 0 are
            // expected, so reading nothing succeeds.
            uint32_t asked = count < there ? count : there;
            moved = fileread(op->handle, op->word10, count);
            op->word9 = moved;
            return moved == asked;
        }
        // A write has no such allowance, since it may extend the file: fewer bytes than asked is a
        // failure.
        moved = filewrite(op->handle, op->word10, count);
        bool whole = moved == count;
        op->word9 = moved;
        return whole;
    }
    case FILEOP_SIZE: {
        uint32_t size = 0;
        bool ok = fileinfo(op->handle, nullptr, nullptr, &size, nullptr) != 0;
        op->word8 = size;
        return ok;
    }
    case FILEOP_SETEND: {
        // The file ends at the asked position, wherever earlier operations
        // left its pointer.
        bool ok = fileseek(op->handle, int32_t(op->word8)) && filesetend(op->handle, int32_t(op->word8));
        op->word9 = ok ? 1 : 0;
        return ok;
    }
    // A missing file makes the operation fail, which FILE_completeop turns into 0. The probe also
    // searches the archives and closes whatever it opened.
    case FILEOP_EXISTS: {
        int32_t h = FILE_openname(static_cast<const char *>(op->word10), FILE_READ | FILE_SHAREREAD, 1);
        if (h)
            fileclose(h);
        op->word9 = h ? 1 : 0;
        return h != 0;
    }
    case FILEOP_DELETE: {
        bool ok = filedelete(static_cast<const char *>(op->word10)) != 0;
        op->word9 = ok ? 1 : 0;
        return ok;
    }
    // There is no work to do: completion itself is the signal that the device reached this
    // operation.
    case FILEOP_SYNC:
        return true;
    // Only maps the archive and fills in its record. It becomes visible to name lookups in
    // FILE_completeop, so an addition that nobody collects is never searched.
    case FILEOP_ADDBIG: {
        auto *a = static_cast<AddedArchive *>(op->word10);
        int32_t h = FILE_openname(a->name, FILE_OPENMAP, 1);
        uint32_t size = 0;
        auto *view = static_cast<uint8_t *>(filemapaddress(h));
        if (!h || !view || !fileinfo(h, nullptr, nullptr, &size, nullptr)) {
            if (h)
                fileclose(h);
            return false;
        }
        a->handle = h;
        a->view = view;
        a->size = size;
        return true;
    }
    case FILEOP_REMOVEBIG: {
        auto *a = static_cast<AddedArchive *>(op->word10);
        // Purged only when qremove took it off the list, after which no search can reach the view
        // being unmapped.
        if (a && qremove(&FileSystem.archives, a))
            purgearchive(a);
        op->word10 = nullptr;
        return true;
    }
    default:
        return false;
    }
}

void devicethread(void *parameter) {
    auto device = static_cast<int32_t>(reinterpret_cast<intptr_t>(parameter));
    FileDevice *d = &FileSystem.devices[device];
    // FILE_startdevice waits for the done event and then reads running, so running must be set
    // before the event.
    d->running.store(1);
    setevent(d->done);
    while (!FileSystem.stop.load()) {
        qlock(&d->waiting);
        auto *op = static_cast<FileOp *>(qpop(&d->waiting));
        // A larger number is a less urgent priority. With the ceiling at 50, an operation of
        // priority 100 goes back to the queue and the thread sleeps until FILE_atomic restores the
        // ceiling and sets the wake event.
        if (op && op->priority > d->ceiling.load()) {
            qinsert(&d->waiting, op);
            op = nullptr;
        }
        // Set under the same lock hold as the pop, so findop sees the operation either waiting or
        // running.
        d->current = op;
        // Cancel marks an operation only under the lock.
        bool cancelled = op && (op->flags & FILEOP_CANCELLED);
        qunlock(&d->waiting);
        if (!op) {
            waitevent(d->wake);
            continue;
        }
        if (!cancelled) {
            if (op->type > FILEOP_REMOVEBIG) {
                MISUSE("FILE_devicethread");
                MAIN_FatalExit("FILE_devicethread - UNKNOWN TYPE OF OPERATION %d.\n", int(op->type));
                op->status = FILEOP_PENDING;
            } else {
                // Clears the thread's last error so that a failure does not record one left by an
                // earlier operation.
                plat_setlasterror(0);
                if (dowork(op)) {
                    op->status = FILEOP_DONE;
                } else {
                    op->status = FILEOP_FAILED;
                    op->error = getsyserror();
                }
            }
        }
        // Joining the completed queue and leaving current are one step under the lock, so the
        // status goes from pending to final without a gap.
        qlock(&d->waiting);
        qbottom(&d->completed, op);
        d->current = nullptr;
        // Read under the lock so that it pairs with FILE_callbackop: a routine stored before the
        // completion is seen here, and one that comes later is called by FILE_callbackop itself.
        FileOpRoutine routine = (op->flags & FILEOP_HASROUTINE) ? op->routine : nullptr;
        qunlock(&d->waiting);
        // Called without the lock, because a routine may complete this operation and queue others
        // on the same device, as transferstep does. Without a routine, op is not touched after the
        // unlock, since a waiter may already have collected it.
        if (routine)
            callroutine(op, routine);
        setevent(d->done);
    }
    // The last access to the device by this thread: FILE_shutdown spins on it before freeing the
    // events, locks and queues.
    d->running.store(0);
}

// Queues an operation of a type on a device, or gives the record back.
uint32_t queuenew(uint32_t type, int32_t priority, uintptr_t user, int32_t device, uint32_t w8, uint32_t w9,
                  void *w10, bool ownsname) {
    FileOp *op = FILE_allocateop(type, priority, user, device);
    // An owned name is released here on failure, so callers pass ownership in every case. An
    // archive record is not owned this way and stays the caller's to release.
    if (!op) {
        if (ownsname && w10)
            freepages(w10);
        return 0;
    }
    // The record is filled completely before it is queued, since the device's thread may take it
    // at once.
    op->word8 = w8;
    op->word9 = w9;
    op->word10 = w10;
    if (ownsname)
        op->flags |= FILEOP_OWNSNAME;
    return FILE_queueop(op);
}

uint32_t queuename(uint32_t type, const char *name, uint32_t mode, int32_t priority, uintptr_t user) {
    if (!name)
        return 0;
    if (!FileSystem.devices) {
        FILE_allocateop(type, priority, user, 0);   // reports
        return 0;
    }
    // The device's thread reads the name later, when the caller's string may be gone, so the
    // operation carries its own copy.
    char *copy = copyname(name);
    if (!copy)
        return 0;
    return queuenew(type, priority, user, FILE_namedevice(name), mode, 0, copy, true);
}

}  // namespace

// ---- set-up ----

int32_t FILE_init(int32_t slots, int32_t operations) {
    // A second call succeeds without doing anything; its arguments are ignored.
    if (FileSystem.devices)
        return 1;
    if (!filetableexists())
        initfiletable(slots);
    if (operations <= 0)
        operations = 64;
    qinit(&FileSystem.freeops, nullptr, 0);
    qinit(&FileSystem.archives, nullptr, 0);
    uint32_t tablebytes = FILE_DEVICES * sizeof(FileDevice);
    uint32_t poolbytes = static_cast<uint32_t>(operations) * sizeof(FileOp);
    auto *table = static_cast<FileDevice *>(allocpages(&tablebytes));
    void *pool = allocpages(&poolbytes);
    // Both blocks are needed, so if one is missing the other is returned and both queues are
    // undone, leaving the state uninitialised for another try.
    if (!table || !pool) {
        if (table)
            freepages(table);
        if (pool)
            freepages(pool);
        qfree(&FileSystem.freeops);
        qfree(&FileSystem.archives);
        return 0;
    }
    std::memset(static_cast<void *>(table), 0, tablebytes);
    std::memset(pool, 0, poolbytes);
    for (int32_t i = 0; i < FILE_DEVICES; i++)
        new (&table[i]) FileDevice{};
    // Counted from poolbytes, which allocpages received by address: if it comes back larger than
    // asked, the extra room becomes extra records.
    FileSystem.poolrecords = poolbytes / sizeof(FileOp);
    auto *ops = static_cast<FileOp *>(pool);
    for (uint32_t i = 0; i < FileSystem.poolrecords; i++)
        qbottom(&FileSystem.freeops, new (&ops[i]) FileOp{});
    FileSystem.pool = pool;
    FileSystem.archiveidlock = alloclock();
    FileSystem.nextarchiveid = -1;
    FileSystem.stop.store(0);
    // Published last, because the other functions take a non-null pointer as proof that the pool
    // and queues are ready.
    FileSystem.devices = table;
    // Survives a shutdown, so initialising again does not register the exit handler twice.
    static std::atomic<bool> registered{false};
    if (!registered.exchange(true))
        std::atexit(FILE_shutdown);
    return 1;
}

int32_t FILE_initialised() { return FileSystem.devices ? 1 : 0; }
uint32_t FILE_poolrecords() { return FileSystem.poolrecords; }

int32_t FILE_startdevice(int32_t device) {
    if (!FileSystem.devices || !validdevice(device))
        return 0;
    FileDevice *d = &FileSystem.devices[device];
    if (d->running.load())
        return 1;
    qlock(&FileSystem.freeops);
    // Tested again under the lock, because another thread may have started the device after the
    // first look.
    if (!d->running.load()) {
        d->current = nullptr;
        qinit(&d->waiting, FILE_opkey, 0);
        // The completed queue is set up with the waiting queue as its peer; the code here locks
        // only the waiting queue to cover both.
        qinitpeer(&d->completed, nullptr, 0, &d->waiting);
        d->wake = createevent();
        d->done = createmanualevent();
        d->atomiclock = alloclock();
        // Starting at 1 keeps ids from being 0: sequence 0 on device 0 would give id 0, which
        // stands for no operation.
        d->sequence = 1;
        // 255 is the largest priority number, so nothing is held back until FILE_atomic lowers it.
        d->ceiling.store(255);
        if (!createparamthread(devicethread, reinterpret_cast<void *>(intptr_t(device)), 0, 1, 0, &d->thread)) {
            MISUSE("FILE_startdevice");
            MAIN_FatalExit("FILE_startdevice - FAILED TO START THREAD FOR FILE SYSTEM DEVICE.\n");
            closeevent(d->wake);
            closeevent(d->done);
            freelock(d->atomiclock);
            qfree(&d->completed);
            qfree(&d->waiting);
            d->wake = d->done = 0;
            d->atomiclock = nullptr;
        } else {
            // Waits until the thread has set running, so success can be read from that flag. The
            // event is then reset so that the start signal is not taken for a finished operation.
            waitevent(d->done);
            resetevent(d->done);
        }
    }
    qunlock(&FileSystem.freeops);
    return d->running.load() ? 1 : 0;
}

void FILE_shutdown() {
    if (!FileSystem.devices)
        return;
    while (auto *a = static_cast<AddedArchive *>(qpop(&FileSystem.archives)))
        purgearchive(a);
    FileSystem.stop.store(1);
    for (int32_t i = 0; i < FILE_DEVICES; i++) {
        FileDevice *d = &FileSystem.devices[i];
        if (!d->running.load())
            continue;
        // Wakes a sleeping thread so that it sees the stop flag. A thread in the middle of an
        // operation finishes it first, routine included.
        setevent(d->wake);
        while (d->running.load())
            threadsleep(0);
        // Operations nobody collected give back what they own.
        for (Queue *q : {&d->waiting, &d->completed})
            while (auto *op = static_cast<FileOp *>(qpop(q))) {
                // For an uncollected addition word10 is an archive record, perhaps already mapped,
                // so it is purged. For other types releasename frees the word only if it is an
                // owned name.
                if (op->type == FILEOP_ADDBIG)
                    purgearchive(static_cast<AddedArchive *>(op->word10));
                else
                    releasename(op);
            }
        closeevent(d->wake);
        closeevent(d->done);
        freelock(d->atomiclock);
        qfree(&d->completed);
        qfree(&d->waiting);
    }
    // Freed only after the threads have ended and the device queues are empty, because the queued
    // records live inside the pool.
    freepages(FileSystem.pool);
    freepages(FileSystem.devices);
    qfree(&FileSystem.freeops);
    qfree(&FileSystem.archives);
    freelock(FileSystem.archiveidlock);
    FileSystem.pool = nullptr;
    FileSystem.poolrecords = 0;
    FileSystem.archiveidlock = nullptr;
    FileSystem.devices = nullptr;
}

// ---- operations ----

uint32_t FILE_opkey(void *element, uintptr_t) {
    auto *op = static_cast<FileOp *>(element);
    // Priority takes the top 8 bits and the sequence number the lower 24, so priority decides
    // first and allocation order breaks ties. Priority 2 with sequence 5 gives 0x02000005, below
    // priority 3 with sequence 1 at 0x03000001.
    return (uint32_t(op->priority) << 24) + ((op->id >> 5) & 0xFFFFFF);
}

// A name with a bar means an entry inside an archive and goes to device 0, as does a null name;
// other names go to the device of their drive.
int32_t FILE_namedevice(const char *name) { return (!name || std::strchr(name, '|')) ? 0 : drivenumber(name); }

FileOp *FILE_allocateop(uint32_t type, int32_t priority, uintptr_t user, int32_t device) {
    if (!FileSystem.devices) {
        MISUSE("FILE_allocateop");
        MAIN_FatalExit("FILE_allocateop - FILE SYSTEM NOT INITIALIZED, CALL FILE_init().\n");
        return nullptr;
    }
    // An out-of-range priority is reported but does not end the call here; the record later keeps
    // only its low eight bits.
    if (priority < 0 || priority > 255) {
        MISUSE("FILE_allocateop");
        MAIN_FatalExit("FILE_allocateop - INVALID PRIORITY (%d), MUST BE [0..255].\n", int(priority));
    }
    if (!validdevice(device)) {
        MISUSE("FILE_allocateop");
        MAIN_FatalExit("FILE_allocateop - INVALID DEVICE (%d), MUST BE [0..31].\n", int(device));
        return nullptr;
    }
    auto *op = static_cast<FileOp *>(qpop(&FileSystem.freeops));
    if (!op) {
        MISUSE("FILE_allocateop");
        MAIN_FatalExit("FILE_allocateop - NO FREE OPS LEFT TO ALLOCATE.\n");
        return nullptr;
    }
    // The first operation for a device starts its thread. If that fails the record goes back, so
    // the pool does not shrink.
    if (!FILE_startdevice(device)) {
        qbottom(&FileSystem.freeops, op);
        return nullptr;
    }
    // Records are reused, so each field left from the previous operation is reset.
    op->status = FILEOP_PENDING;
    op->error = 0;
    op->handle = 0;
    op->routine = nullptr;
    op->word8 = op->word9 = 0;
    op->word10 = nullptr;
    op->user = user;
    op->priority = static_cast<uint8_t>(priority & 0xFF);
    op->type = type;
    op->flags = 0;
    FileDevice *d = &FileSystem.devices[device];
    qlock(&d->waiting);
    // The sequence number sits above the five device bits: sequence 3 on device 2 gives 3 * 32 + 2
    // = 98. The lock keeps two callers from drawing the same number.
    op->id = d->sequence * 32 + uint32_t(device);
    // Wraps to 1 and not 0, to keep id 0 unused.
    d->sequence = d->sequence >= FILE_SEQUENCEWRAP ? 1 : d->sequence + 1;
    qunlock(&d->waiting);
    return op;
}

uint32_t FILE_queueop(FileOp *op) {
    if (!op || !FileSystem.devices)
        return 0;
    FileDevice *d = deviceofid(op->id);
    // Copied before queueing: the operation may run, and its routine may complete it and clear the
    // id, before this function returns.
    uint32_t id = op->id;
    qinsert(&d->waiting, op);
    setevent(d->wake);
    return id;
}

uint32_t FILE_open(const char *name, uint32_t mode, int32_t priority, uintptr_t user) {
    return queuename(FILEOP_OPEN, name, mode, priority, user);
}

// The handle stays open until the operation is collected with FILE_completeop, which does the
// closing.
uint32_t FILE_close(int32_t handle, int32_t priority, uintptr_t user) {
    FileOp *op = FILE_allocateop(FILEOP_CLOSE, priority, user, filedrive(handle));
    if (!op)
        return 0;
    op->handle = handle;
    return FILE_queueop(op);
}

namespace {
// Work on a handle goes to the device of the handle's drive. The words are stored as given, so w10
// must stay valid until the operation has completed.
uint32_t queuehandle(uint32_t type, int32_t handle, uint32_t w8, uint32_t w9, void *w10, int32_t priority,
                     uintptr_t user) {
    FileOp *op = FILE_allocateop(type, priority, user, filedrive(handle));
    if (!op)
        return 0;
    op->handle = handle;
    op->word8 = w8;
    op->word9 = w9;
    op->word10 = w10;
    return FILE_queueop(op);
}
}  // namespace

uint32_t FILE_read(int32_t handle, uint32_t position, void *buffer, uint32_t count, int32_t priority, uintptr_t user) {
    return queuehandle(FILEOP_READ, handle, position, count, buffer, priority, user);
}

uint32_t FILE_write(int32_t handle, uint32_t position, const void *buffer, uint32_t count, int32_t priority,
                    uintptr_t user) {
    return queuehandle(FILEOP_WRITE, handle, position, count, const_cast<void *>(buffer), priority, user);
}

uint32_t FILE_size(int32_t handle, int32_t priority, uintptr_t user) {
    return queuehandle(FILEOP_SIZE, handle, 0, 0, nullptr, priority, user);
}

uint32_t FILE_setend(int32_t handle, uint32_t position, int32_t priority, uintptr_t user) {
    return queuehandle(FILEOP_SETEND, handle, position, 0, nullptr, priority, user);
}

uint32_t FILE_exists(const char *name, int32_t priority, uintptr_t user) {
    return queuename(FILEOP_EXISTS, name, 0, priority, user);
}

uint32_t FILE_delete(const char *name, int32_t priority, uintptr_t user) {
    return queuename(FILEOP_DELETE, name, 0, priority, user);
}

uint32_t FILE_sync(int32_t device, int32_t priority, uintptr_t user) {
    return queuenew(FILEOP_SYNC, priority, user, device, 0, 0, nullptr, false);
}

uint32_t FILE_addbig(const char *name, uint32_t type, int32_t priority, uintptr_t user) {
    // The name has to fit the record together with its terminating zero.
    if (!name || std::strlen(name) >= FILE_ARCHIVENAMEBYTES)
        return 0;
    if (!FileSystem.devices) {
        FILE_allocateop(FILEOP_ADDBIG, priority, user, 0);   // reports
        return 0;
    }
    auto *a = static_cast<AddedArchive *>(reservememadr(name, sizeof(AddedArchive), type));
    if (!a)
        return 0;
    std::memset(static_cast<void *>(a), 0, sizeof(AddedArchive));
    // The lock keeps ids unique between callers. They count down from -1, so a valid archive id is
    // never 0, the value that stands for failure.
    enterlock(FileSystem.archiveidlock);
    a->id = FileSystem.nextarchiveid--;
    leavelock(FileSystem.archiveidlock);
    a->device = FILE_namedevice(name);
    std::memcpy(a->name, name, std::strlen(name) + 1);
    uint32_t id = queuenew(FILEOP_ADDBIG, priority, user, a->device, 0, 0, a, false);
    // Nothing was mapped yet, so releasing the record is enough.
    if (!id)
        purgememadr(a);
    return id;
}

uint32_t FILE_removebig(int32_t id, int32_t priority, uintptr_t user) {
    if (!FileSystem.devices)
        return 0;
    // Finds only archives whose addition was collected, since FILE_completeop is what puts them on
    // the list.
    auto *a = static_cast<AddedArchive *>(qfind(&FileSystem.archives, matcharchiveid, uintptr_t(uint32_t(id))));
    if (!a)
        return 0;
    return queuenew(FILEOP_REMOVEBIG, priority, user, filedrive(a->handle), 0, 0, a, false);
}

int32_t FILE_openname(const char *name, uint32_t flags, int32_t searcharchives) {
    if (!name)
        return 0;
    // The part before the first bar names the archive and the rest its entry: "a.big|x.txt" looks
    // for x.txt in the archive added as a.big. The open flags play no part on this path.
    if (const char *bar = std::strchr(name, '|')) {
        size_t length = size_t(bar - name);
        if (length >= FILE_ARCHIVENAMEBYTES)
            return 0;
        char archive[FILE_ARCHIVENAMEBYTES];
        std::memcpy(archive, name, length);
        archive[length] = 0;
        return openinarchives(archive, bar + 1);
    }
    int32_t h = 0;
    // A real file comes before an archive entry of the same name.
    if (fileopen(name, flags, 0, &h))
        return h;
    return searcharchives ? openinarchives(nullptr, name) : 0;
}

// ---- control ----

int32_t FILE_opstatus(uint32_t id) {
    FileDevice *d = deviceofid(id);
    DeviceLock lock(d);
    Where where;
    FileOp *op = findop(d, id, &where);
    return op ? statusof(op, where) : FILE_STATUSNONE;
}

int32_t FILE_waitop(uint32_t id) {
    FileDevice *d = deviceofid(id);
    if (id == 0 || !d || !d->running.load())
        return FILE_STATUSNONE;
    // The main thread polls and keeps running system tasks instead of blocking on the event.
    bool main = isthread(THREAD_MAIN);
    while (FILE_opstatus(id) == FILE_STATUSPENDING) {
        if (main) {
            runsystemtasks(0);
            threadsleep(1);
        } else {
            // Another waiter may reset the done event between our look and
            // our wait, so the wait is bounded.
            waitobjects(1, &d->done, 10);
            resetevent(d->done);
        }
    }
    // Asked again because the operation may have been collected meanwhile, for instance by its
    // routine; the answer is then FILE_STATUSNONE.
    return FILE_opstatus(id);
}

uint32_t FILE_completeop(uint32_t id) {
    FileDevice *d = deviceofid(id);
    FileOp *op = nullptr;
    if (d && d->running.load() && id) {
        qlock(&d->waiting);
        // Taking it off the queue under the lock gives the operation to one caller only. A waiting
        // or running one is not found and is reported, so wait for completion first. Afterwards
        // the id is no longer valid.
        op = static_cast<FileOp *>(qfetch(&d->completed, matchid, id));
        qunlock(&d->waiting);
    }
    if (!op) {
        MISUSE("FILE_completeop");
        MAIN_FatalExit("FILE_completeop - OPERATION NOT FOUND IN COMPLETED LIST.\n");
        return 0;
    }
    bool cancelled = op->flags & FILEOP_CANCELLED;
    bool done = op->status == FILEOP_DONE;
    uint32_t result = 0;
    switch (op->type) {
    case FILEOP_OPEN:
        // The open succeeded although it was cancelled. The caller gets 0, so the handle is closed
        // here or it would stay open.
        if (done && cancelled && op->handle)
            fileclose(op->handle);
        else if (done)
            result = uint32_t(op->handle);
        break;
    case FILEOP_CLOSE:
        result = uint32_t(fileclose(op->handle));
        break;
    case FILEOP_READ:
    case FILEOP_WRITE:
        // The bytes moved, also by one that failed part-way; none when it
        // never ran.
        result = op->status == FILEOP_PENDING ? 0 : op->word9;
        break;
    case FILEOP_SIZE:
        result = done ? op->word8 : 0;
        break;
    case FILEOP_SETEND:
    case FILEOP_EXISTS:
    case FILEOP_DELETE:
        result = done ? op->word9 : 0;
        break;
    case FILEOP_ADDBIG: {
        auto *a = static_cast<AddedArchive *>(op->word10);
        // The archive joins the searched list only here, and the list then owns the record. A
        // failed or cancelled addition is purged instead.
        if (done && !cancelled && a && a->handle) {
            qbottom(&FileSystem.archives, a);
            result = uint32_t(a->id);
        } else {
            purgearchive(a);
        }
        op->word10 = nullptr;
        break;
    }
    case FILEOP_REMOVEBIG:
        result = 1;
        break;
    default:
        break;
    }
    releasename(op);
    // The record returns to the pool without an id until FILE_allocateop gives it a new one.
    op->id = 0;
    qbottom(&FileSystem.freeops, op);
    return result;
}

void FILE_callbackop(uint32_t id, FileOpRoutine routine) {
    FileDevice *d = deviceofid(id);
    FileOp *op;
    Where where;
    {
        DeviceLock lock(d);
        op = findop(d, id, &where);
        // Not completed yet, so the routine is only stored; the device's thread calls it later, or
        // FILE_cancelop does for a waiting operation.
        if (op && where != WHERE_COMPLETED) {
            op->routine = routine;
            op->flags |= FILEOP_HASROUTINE;
            return;
        }
    }
    if (!op) {
        MISUSE("FILE_callbackop");
        MAIN_FatalExit("FILE_callbackop - UNKNOWN FILEOP.\n");
        return;
    }
    // Already completed, so no one else will call it: the routine runs at once on the caller's
    // thread, with the lock released.
    op->routine = routine;
    op->flags |= FILEOP_HASROUTINE;
    if (routine)
        callroutine(op, routine);
}

void FILE_requeueop(uint32_t id, int32_t priority) {
    FileDevice *d = deviceofid(id);
    DeviceLock lock(d);
    Where where;
    FileOp *op = findop(d, id, &where);
    if (!op || where != WHERE_WAITING)
        return;
    // The queue's key contains the priority, so the operation is taken out before the change and
    // inserted again at its new place.
    qremove(&d->waiting, op);
    op->priority = static_cast<uint8_t>(priority & 0xFF);
    qinsert(&d->waiting, op);
    // The new priority may now be within the ceiling, so a sleeping thread has to look again.
    setevent(d->wake);
}

int32_t FILE_cancelop(uint32_t id) {
    FileDevice *d = deviceofid(id);
    FileOp *op;
    FileOpRoutine routine = nullptr;
    {
        DeviceLock lock(d);
        Where where;
        op = findop(d, id, &where);
        if (!op || where == WHERE_COMPLETED)
            return 0;
        // These types cannot be cancelled; they run even if nobody wants the result any more.
        switch (op->type) {
        case FILEOP_CLOSE:
        case FILEOP_SETEND:
        case FILEOP_DELETE:
        case FILEOP_REMOVEBIG:
            return 0;
        default:
            break;
        }
        // A transfer already under way is asked to stop through the file layer; other running
        // types go on to their end and are only marked.
        if (where == WHERE_RUNNING && (op->type == FILEOP_READ || op->type == FILEOP_WRITE))
            filecancelread(op->handle);
        op->flags |= FILEOP_CANCELLED;
        // A waiting operation is moved to the completed queue here, since no thread will pick it
        // up. A running one is moved by its thread, which also calls its routine.
        if (where == WHERE_WAITING) {
            qremove(&d->waiting, op);
            qbottom(&d->completed, op);
            if (op->flags & FILEOP_HASROUTINE)
                routine = op->routine;
        }
    }
    if (routine)
        callroutine(op, routine);
    if (d)
        setevent(d->done);
    return 1;
}

namespace {
// A word of the operation with this id, read under its device's lock; 0 when
// there is none.
template <typename Read>
auto readop(uint32_t id, Read read) -> decltype(read(static_cast<FileOp *>(nullptr))) {
    FileDevice *d = deviceofid(id);
    DeviceLock lock(d);
    Where where;
    FileOp *op = findop(d, id, &where);
    return op ? read(op) : 0;
}
}  // namespace

uint32_t FILE_operror(uint32_t id) {
    return readop(id, [](FileOp *op) { return op->error; });
}

// An unknown id also gives 0, the same answer as an operation on device 0.
int32_t FILE_opdevice(uint32_t id) {
    return readop(id, [](FileOp *op) { return int32_t(op->id & 31); });
}

uintptr_t FILE_opuser(uint32_t id) {
    return readop(id, [](FileOp *op) { return op->user; });
}

uint32_t FILE_atomic(FileAtomicRoutine routine, int32_t device, int32_t priority, uintptr_t argument) {
    if (!FileSystem.devices) {
        MISUSE("FILE_atomic");
        MAIN_FatalExit("FILE_atomic - FILE SYSTEM NOT INITIALIZED, CALL FILE_init().\n");
        return 0;
    }
    if (!validdevice(device)) {
        MISUSE("FILE_atomic");
        MAIN_FatalExit("FILE_atomic - CALLED WITH ILLEGAL FILE DEVICE (%d).\n", int(device));
        return 0;
    }
    if (!FILE_startdevice(device) || !routine)
        return 0;
    FileDevice *d = &FileSystem.devices[device];
    // Serialises callers on one device, so that the ceiling is saved and restored in matching
    // pairs.
    enterlock(d->atomiclock);
    uint32_t ceiling = d->ceiling.load();
    uint32_t answer = 0;
    if (priority < 0 || uint32_t(priority) > ceiling) {
        MISUSE("FILE_atomic");
        MAIN_FatalExit("FILE_atomic - CALLED AT PRIORITY (%d) LOWER THAN CURRENT DEVICE PRIORITY (%d).\n",
                       int(priority), int(ceiling));
    } else {
        // The routine runs on the caller's thread while the device starts nothing with a larger
        // number: at priority 50, operations of 51 to 255 wait. One taken from the queue before
        // this store still runs to its end.
        d->ceiling.store(uint32_t(priority));
        answer = routine(uint32_t(priority), argument);
        // Restores the earlier ceiling and not a fixed 255, then wakes the thread for operations
        // held back meanwhile.
        d->ceiling.store(ceiling);
        setevent(d->wake);
    }
    leavelock(d->atomiclock);
    return answer;
}

// ---- blocking calls ----

namespace {

// Collects the operation whatever its status, so the record goes back to the pool after a failure
// too.
uint32_t waitandcomplete(uint32_t id) {
    if (!id)
        return 0;
    FILE_waitop(id);
    return FILE_completeop(id);
}

// Lives on the stack of transfer and is reached from the device's thread through the operation's
// user word. That frame must therefore stay until current is 0.
struct Transfer {
    int32_t handle;
    uint32_t position;
    uint8_t *buffer;
    uint32_t remaining;
    int32_t priority;
    bool writing;
    std::atomic<uint32_t> total{0};
    std::atomic<uint32_t> current{0};   // the chunk outstanding, 0 when none
};

bool queuechunk(Transfer *t);

// Collects a chunk on the device's thread and queues the next one. Once it
// clears the outstanding chunk the caller may return, so nothing touches the
// transfer after that.
void transferstep(uint32_t id, int32_t status, uintptr_t user) {
    auto *t = reinterpret_cast<Transfer *>(user);
    // Worked out before remaining shrinks, by the same rule as queuechunk, so it equals the size
    // that was requested.
    uint32_t asked = t->remaining < FILE_CHUNKBYTES ? t->remaining : FILE_CHUNKBYTES;
    // Collected before the next chunk is queued, so a long transfer holds one record at a time,
    // and also on failure, so that the record is not lost.
    uint32_t moved = FILE_completeop(id);
    // Only a successful chunk counts towards the total. A short one, as at the end of a file, is
    // counted but ends the transfer.
    if (status == 1) {
        t->position += moved;
        t->buffer += moved;
        t->remaining -= moved;
        t->total.fetch_add(moved);
        if (moved == asked && t->remaining > 0 && queuechunk(t))
            return;
    }
    t->current.store(0);
}

// The chunk becomes the outstanding one before it is queued: it may be
// done, and its successor queued, before FILE_queueop returns.
bool queuechunk(Transfer *t) {
    uint32_t n = t->remaining < FILE_CHUNKBYTES ? t->remaining : FILE_CHUNKBYTES;
    FileOp *op = FILE_allocateop(t->writing ? FILEOP_WRITE : FILEOP_READ, t->priority, reinterpret_cast<uintptr_t>(t),
                                 filedrive(t->handle));
    if (!op)
        return false;
    op->handle = t->handle;
    op->word8 = t->position;
    op->word9 = n;
    op->word10 = t->buffer;
    // Stored before queueing, so the device's thread sees it however quickly the chunk finishes.
    op->routine = transferstep;
    op->flags |= FILEOP_HASROUTINE;
    t->current.store(op->id);
    FILE_queueop(op);
    return true;
}

uint32_t transfer(int32_t handle, uint32_t position, void *buffer, uint32_t count, int32_t priority, bool writing) {
    if (count == 0 || !buffer)
        return 0;
    Transfer t;
    t.handle = handle;
    t.position = position;
    t.buffer = static_cast<uint8_t *>(buffer);
    t.remaining = count;
    t.priority = priority;
    t.writing = writing;
    if (!queuechunk(&t))
        return 0;
    bool main = isthread(THREAD_MAIN);
    // Follows the chain from chunk to chunk, as transferstep replaces the id each time, and ends
    // when it stores 0.
    while (uint32_t id = t.current.load()) {
        FILE_waitop(id);
        // The chunk may have completed while its routine still runs.
        if (t.current.load() == id) {
            if (main)
                runsystemtasks(0);
            threadsleep(0);
        }
    }
    // May be less than count, when the file ended or a chunk failed.
    return t.total.load();
}

}  // namespace

uint32_t FILE_closewait(int32_t handle, int32_t priority) { return waitandcomplete(FILE_close(handle, priority, 0)); }
uint32_t FILE_sizewait(int32_t handle, int32_t priority) { return waitandcomplete(FILE_size(handle, priority, 0)); }
uint32_t FILE_setendwait(int32_t handle, uint32_t position, int32_t priority) {
    return waitandcomplete(FILE_setend(handle, position, priority, 0));
}
uint32_t FILE_removebigwait(int32_t id, int32_t priority) { return waitandcomplete(FILE_removebig(id, priority, 0)); }
uint32_t FILE_existswait(const char *name, int32_t priority) { return waitandcomplete(FILE_exists(name, priority, 0)); }
uint32_t FILE_deletewait(const char *name, int32_t priority) { return waitandcomplete(FILE_delete(name, priority, 0)); }

int32_t FILE_openwait(const char *name, uint32_t mode, int32_t priority, int32_t *handle) {
    uint32_t id = FILE_open(name, mode, priority, 0);
    // The status is read before FILE_completeop, after which the id finds nothing.
    int32_t status = id ? FILE_waitop(id) : FILE_STATUSNONE;
    int32_t h = id ? int32_t(FILE_completeop(id)) : 0;
    if (handle)
        *handle = h;
    return status == FILE_STATUSDONE ? 1 : 0;
}

int32_t FILE_addbigwait(const char *name, uint32_t type, int32_t priority, int32_t *id) {
    uint32_t op = FILE_addbig(name, type, priority, 0);
    int32_t status = op ? FILE_waitop(op) : FILE_STATUSNONE;
    int32_t archive = op ? int32_t(FILE_completeop(op)) : 0;
    if (id)
        *id = archive;
    // Both are needed: a finished operation whose archive did not join the list gives id 0.
    return status == FILE_STATUSDONE && archive ? 1 : 0;
}

uint32_t FILE_readwait(int32_t handle, uint32_t position, void *buffer, uint32_t count, int32_t priority) {
    return transfer(handle, position, buffer, count, priority, false);
}

uint32_t FILE_writewait(int32_t handle, uint32_t position, const void *buffer, uint32_t count, int32_t priority) {
    return transfer(handle, position, const_cast<void *>(buffer), count, priority, true);
}

// ---- forwards ----

int32_t FILE_fullpathname(const char *path, char *out) { return fullpathname(path, out, FILE_MAXPATH); }
// These go straight to the file layer on the caller's thread; nothing is queued.
int32_t FILE_setdirectory(const char *path) { return setdirectory(path); }
uint32_t FILE_getdirectory(char *buffer) { return getdirectory(buffer); }
int32_t FILE_filedrive(int32_t handle) { return filedrive(handle); }
void *FILE_filemapaddress(int32_t handle) { return filemapaddress(handle); }
uint32_t FILE_memorystatus() { return getpagefilesize(); }
