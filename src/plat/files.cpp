/*
 * Turns Windows-style game paths into native ones and carries out file, folder and volume calls on
 * the result with POSIX functions. Calls that take a game path go through translate, which picks a
 * drive root, resolves dots and then matches each component against the disk; windowsform makes
 * the opposite trip. The drive table is the state both directions share, and DriveMutex guards it.
 * Calls on an open file use the bare descriptor and need no lock. When a system call fails, errno
 * is in many places handed on through seterror as the last error.
 */
#include "plat/files.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "plat/threads.h"

namespace {

// Guards DriveRoots and DrivesSet. It is not recursive, so a function that holds it must not call
// rootof or drivefor.
std::mutex DriveMutex;
// Indexed by letter, 0 for A to 25 for Z. An empty string means the letter names no drive.
std::array<std::string, 26> DriveRoots;
// Set once the default has been filled in, so a C: that was removed later is not brought back by
// the next lookup.
bool DrivesSet = false;

// Takes either case: 'c' and 'C' both give 2. Anything outside A to Z gives -1, which callers must
// test before indexing DriveRoots.
int driveindex(char letter) {
    int c = std::toupper(static_cast<unsigned char>(letter));
    return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

// The caller must hold DriveMutex. Each reader and writer of the table calls this first, so the
// default is in place before the first lookup and cannot overwrite a root set earlier.
void defaultdrives() {
    if (!DrivesSet) {
        DriveRoots[2].assign(1, '/');   // C:
        DrivesSet = true;
    }
}

// Returns a copy, so the caller can go on using the root after the lock is released. The index
// must be 0 to 25.
std::string rootof(int index) {
    std::lock_guard<std::mutex> g(DriveMutex);
    defaultdrives();
    return DriveRoots[index];
}

// The drive whose root holds the native absolute path (longest root wins).
int drivefor(const std::string &native, std::string *root) {
    std::lock_guard<std::mutex> g(DriveMutex);
    defaultdrives();
    int best = -1;
    size_t bestlen = 0;
    for (int i = 0; i < 26; i++) {
        const std::string &r = DriveRoots[i];
        if (r.empty())
            continue;
        // The character after the prefix must be a slash, so a root of "/srv/game" holds
        // "/srv/game/data" but not "/srv/games". Reading native[r.size()] stays in range because
        // the equal case was taken just before.
        bool under = r == "/" || native == r || (native.compare(0, r.size(), r) == 0 && native[r.size()] == '/');
        // The comparison is strict, so when two letters share one root the earlier letter wins.
        if (under && (best < 0 || r.size() > bestlen)) {
            best = i;
            bestlen = r.size();
        }
    }
    if (best >= 0 && root)
        *root = DriveRoots[best];
    return best;
}

// Gives an empty string when the folder cannot be read or its path does not fit PLAT_MAXPATH,
// terminator included.
std::string currentfolder() {
    char buf[PLAT_MAXPATH];
    if (!getcwd(buf, sizeof(buf)))
        return {};
    return buf;
}

// Lets unique_ptr close the folder stream on each way out of a function.
struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

// The entry of folder equal to name ignoring case: the exact spelling when it
// exists, else the first in byte order, so the answer never depends on the
// order the system lists entries in.
bool matchentry(const std::string &folder, const std::string &name, std::string *stored) {
    // lstat does not follow links, so a link counts as an entry even when its target is gone. This
    // test also spares the folder scan when the spelling is already right.
    struct stat st;
    std::string exact = (folder == "/" ? "" : folder) + "/" + name;
    if (lstat(exact.c_str(), &st) == 0) {
        *stored = name;
        return true;
    }
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return false;
    bool found = false;
    // The whole folder is read, since a later entry may sort lower. With "Data" and "DATA" on
    // disk, a search for "data" stores "DATA", because 'A' is a lower byte than 'a'.
    while (dirent *e = readdir(dir.get())) {
        if (strcasecmp(e->d_name, name.c_str()) == 0 && (!found || std::strcmp(e->d_name, stored->c_str()) < 0)) {
            *stored = e->d_name;
            found = true;
        }
    }
    return found;
}

// Joins the first count parts below root. With count 0 it gives the root itself, and a root of "/"
// does not lead to a doubled slash. translate passes the index of a component to name the folder
// that should hold it.
std::string join(const std::string &root, const std::vector<std::string> &parts, size_t count) {
    std::string s = root;
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
    for (size_t i = 0; i < count; i++) {
        if (s != "/")
            s += '/';
        s += parts[i];
    }
    return s;
}

// Writes out only on success. With C: at "/", "C:\games\..\data\front.fsh" is cut to the parts
// "data" and "front.fsh"; if the disk holds "Data" and in it "FRONT.FSH", the result is
// "/Data/FRONT.FSH".
bool translate(const char *path, std::string *out) {
    if (!path || !*path)
        return false;
    std::string p(path);
    for (char &c : p)
        if (c == '\\')
            c = '/';
    if (p.size() >= 2 && p[0] == '/' && p[1] == '/')
        return false;   // network paths have no drive here
    std::string root, rest;
    std::vector<std::string> parts;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        int d = driveindex(p[0]);
        root = rootof(d);
        if (root.empty())
            return false;
        // What follows the colon always starts at the drive's root, so "C:save" and "C:\save" name
        // the same entry. No current folder is kept per drive.
        rest = p.substr(2);
    } else {
        std::string cwd = currentfolder();
        if (cwd.empty())
            return false;
        // A current folder that lies under no drive is resolved against the native root, so
        // relative paths still work when C: has been removed.
        if (drivefor(cwd, &root) < 0)
            root.assign(1, '/');
        if (p[0] == '/') {
            rest = p;
        } else {
            // Start from the current folder's components below the root.
            std::string below = cwd.substr(root == "/" ? 0 : root.size());
            // With root "/srv/game" and current folder "/srv/game/data", the path "..\save"
            // becomes "/data/../save" here and ends as "/srv/game/save".
            rest = below + "/" + p;
        }
    }
    size_t at = 0;
    // The bound includes rest.size() so that an empty rest also passes through once; it adds no
    // part, and the result is the drive root.
    while (at <= rest.size()) {
        size_t next = rest.find('/', at);
        if (next == std::string::npos)
            next = rest.size();
        std::string comp = rest.substr(at, next - at);
        at = next + 1;
        if (comp.empty() || comp == ".")
            continue;
        // Dots are resolved on the text, before the disk is looked at, so ".." after a linked
        // folder returns to the folder holding the link, not to the parent of its target. At the
        // root it is dropped.
        if (comp == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(comp);
    }
    // Match each component in turn; below the first one that is missing
    // nothing can exist, so the rest stay as spelled.
    for (size_t i = 0; i < parts.size(); i++) {
        std::string stored;
        if (!matchentry(join(root, parts, i), parts[i], &stored))
            break;
        parts[i] = stored;
    }
    *out = join(root, parts, parts.size());
    return true;
}

// Copies all or nothing: a text of 10 characters needs an outsize of at least 11, and a shorter
// buffer is left untouched rather than given a cut path.
bool copyout(const std::string &s, char *out, size_t outsize) {
    if (!out || s.size() + 1 > outsize)
        return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

// With D: at "/srv/game", "/srv/game/data" becomes "D:\data". The root folder itself leaves an
// empty rest, and the added backslash makes it "D:\" instead of a bare "D:".
bool windowsform(const std::string &native, std::string *out) {
    std::string root;
    int d = drivefor(native, &root);
    if (d < 0)
        return false;
    std::string rest = root == "/" ? native : native.substr(root.size());
    std::string s = std::string(1, char('A' + d)) + ":";
    if (rest.empty() || rest[0] != '/')
        s += '\\';
    for (char c : rest)
        s += c == '/' ? '\\' : c;
    *out = s;
    return true;
}

// Must run before any other call that can change errno, such as close.
void seterror() { plat_setlasterror(static_cast<uint32_t>(errno)); }

}  // namespace

bool plat_setdriveroot(char letter, const char *root) {
    int d = driveindex(letter);
    if (d < 0 || (root && root[0] != '/'))
        return false;
    std::lock_guard<std::mutex> g(DriveMutex);
    // Filling in the default first keeps C: at "/" when the first drive set is another letter.
    defaultdrives();
    std::string r = root ? root : "";
    // Trailing slashes are removed because drivefor expects a slash right after the root; a lone
    // "/" is kept.
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    DriveRoots[d] = r;
    return true;
}

namespace {
// One buffer for each thread, so a failure on one thread does not replace the text another is
// about to read. Longer messages are cut to fit.
thread_local char UserDataFault[512];
// Returns false in each case, so a caller can record the reason and fail in one statement. A
// format with a single %s ignores b.
bool userdatafault(const char *format, const char *a, const char *b = "") {
    snprintf(UserDataFault, sizeof UserDataFault, format, a, b);
    return false;
}
}  // namespace

bool plat_userdatafolder(char *out, size_t outsize) {
    const char *over = getenv("VELMORA_USERDATA");
    const char *data = getenv("XDG_DATA_HOME");
    const char *home = getenv("HOME");
    const char *from;
    int n;
    UserDataFault[0] = 0;
    // A setting that is there but unusable is an error, never passed over
    // for a folder the user did not ask for.
    if (over && over[0]) {
        if (over[0] != '/')
            return userdatafault("VELMORA_USERDATA=%s is not an absolute path", over);
        from = "VELMORA_USERDATA";
        n = snprintf(out, outsize, "%s", over);
    } else if (data && data[0] == '/') {
        // A relative or empty XDG_DATA_HOME is passed over for HOME, while a relative
        // VELMORA_USERDATA is refused above.
        from = "XDG_DATA_HOME";
        n = snprintf(out, outsize, "%s/velmora", data);
    } else if (home && home[0] == '/') {
        from = "HOME";
        n = snprintf(out, outsize, "%s/.local/share/velmora", home);
    } else {
        return userdatafault("no per-user folder can be named: neither VELMORA_USERDATA, XDG_DATA_HOME nor HOME is "
                             "set to an absolute path%s%s", "", "");
    }
    // snprintf returns the length it wanted to write, so a value of outsize or more means the path
    // was cut.
    if (n <= 0 || size_t(n) >= outsize)
        return userdatafault("the per-user folder named by %s is too long to use%s", from);
    std::error_code ec;
    // The error code is not read, because the folder test that follows decides: a folder that was
    // already there is as good as a new one.
    std::filesystem::create_directories(out, ec);
    if (!std::filesystem::is_directory(out, ec))
        return userdatafault("the per-user folder %s (from %s) cannot be made or is not a folder", out, from);
    return true;
}

const char *plat_userdatafault() { return UserDataFault; }

const char *plat_driveroot(char letter) {
    int d = driveindex(letter);
    if (d < 0)
        return nullptr;
    std::lock_guard<std::mutex> g(DriveMutex);
    defaultdrives();
    return DriveRoots[d].empty() ? nullptr : DriveRoots[d].c_str();
}

// With C: and E: configured the mask is 0x4 + 0x10 = 0x14.
uint32_t plat_logicaldrives() {
    std::lock_guard<std::mutex> g(DriveMutex);
    defaultdrives();
    uint32_t mask = 0;
    for (int i = 0; i < 26; i++)
        if (!DriveRoots[i].empty())
            mask |= 1u << i;
    return mask;
}

bool plat_translatepath(const char *path, char *out, size_t outsize) {
    std::string s;
    return translate(path, &s) && copyout(s, out, outsize);
}

bool plat_windowspath(const char *native, char *out, size_t outsize) {
    std::string s;
    return native && native[0] == '/' && windowsform(native, &s) && copyout(s, out, outsize);
}

const char *plat_shownpath(const char *path) {
    thread_local std::string shown;
    if (!path)
        return "";
    // translate leaves shown alone when it fails, so the path as given is stored in its place.
    if (path[0] == '/' || !translate(path, &shown))   // already native, or no drive
        shown = path;
    return shown.c_str();
}

// Goes to the native path and back, so the letter can change. With D: at "/srv" and E: at
// "/srv/game", "D:\game\x" comes back as "E:\x", the longer root.
bool plat_fullpathname(const char *path, char *out, size_t outsize) {
    std::string native, s;
    return translate(path, &native) && windowsform(native, &s) && copyout(s, out, outsize);
}

PlatFile plat_fileopen(const char *path, uint32_t access, uint32_t share, uint32_t disposition, uint32_t hints) {
    (void)share;
    std::string native;
    if (!translate(path, &native)) {
        plat_setlasterror(ENOENT);
        return PLAT_NOFILE;
    }
    // Close-on-exec keeps the descriptor out of programs started by this process.
    int flags = O_CLOEXEC;
    if ((access & PLAT_READ) && (access & PLAT_WRITE))
        flags |= O_RDWR;
    else if (access & PLAT_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // The name has already been matched ignoring case, so with "save.dat" on disk, creating
    // "SAVE.DAT" empties that file under PLAT_CREATEALWAYS and fails under PLAT_CREATENEW.
    // PLAT_OPENEXISTING adds no flag.
    switch (disposition) {
    case PLAT_CREATEALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case PLAT_CREATENEW: flags |= O_CREAT | O_EXCL; break;
    case PLAT_TRUNCATEEXISTING: flags |= O_TRUNC; break;
    default: break;
    }
    if (hints & PLAT_WRITETHROUGH)
        flags |= O_DSYNC;
    int fd;
    do {
        fd = ::open(native.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        seterror();
        return PLAT_NOFILE;
    }
    // Linux lets a folder be opened for reading, so the refusal of folders has to be made here.
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        plat_setlasterror(EISDIR);
        return PLAT_NOFILE;
    }
    if (hints & PLAT_SEQUENTIAL)
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

int64_t plat_fileread(PlatFile file, void *buffer, uint32_t count) {
    uint8_t *p = static_cast<uint8_t *>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::read(file, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            seterror();
            // Bytes already moved are reported even though the last error is set; -1 means that
            // nothing was read.
            return done ? int64_t(done) : -1;
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

int64_t plat_filewrite(PlatFile file, const void *buffer, uint32_t count) {
    const uint8_t *p = static_cast<const uint8_t *>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(file, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that moves nothing ends the loop as well, since repeating it could go on
        // forever.
        if (n <= 0) {
            seterror();
            return done ? int64_t(done) : -1;
        }
        done += static_cast<uint32_t>(n);
    }
    return done;
}

int64_t plat_fileseek(PlatFile file, int64_t position) {
    off_t r = ::lseek(file, position, SEEK_SET);
    if (r < 0)
        seterror();
    return r;
}

int64_t plat_filetell(PlatFile file) {
    off_t r = ::lseek(file, 0, SEEK_CUR);
    if (r < 0)
        seterror();
    return r;
}

int64_t plat_filesize(PlatFile file) {
    struct stat st;
    if (fstat(file, &st) != 0) {
        seterror();
        return -1;
    }
    return st.st_size;
}

// Does not move the position. A position past the old end makes the file longer, and the new part
// reads as zeros.
bool plat_filesetend(PlatFile file) {
    off_t at = ::lseek(file, 0, SEEK_CUR);
    if (at < 0 || ftruncate(file, at) != 0) {
        seterror();
        return false;
    }
    return true;
}

bool plat_fileclose(PlatFile file) {
    if (file < 0)
        return false;
    return ::close(file) == 0;
}

// The mapping is shared, so writes to a writable view reach the file. It stays valid after the
// file is closed, until plat_fileunmap is called with the same size.
void *plat_filemap(PlatFile file, uint64_t size, bool writable) {
    if (size == 0)
        return nullptr;
    void *v = mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, file, 0);
    // mmap reports failure with a value that is not null, so it is turned into null for callers.
    if (v == MAP_FAILED) {
        seterror();
        return nullptr;
    }
    return v;
}

void plat_fileunmap(void *view, uint64_t size) {
    if (view && size)
        munmap(view, size);
}

bool plat_filedelete(const char *path) {
    std::string native;
    if (!translate(path, &native))
        return false;
    if (unlink(native.c_str()) != 0) {
        seterror();
        return false;
    }
    return true;
}

namespace {
// EINVAL and ENOTSUP mean that this kind of file or file system has no flush to offer. They count
// as success, or plat_filerename could not work there at all.
bool systemsync(int32_t fd, bool) { return fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; }
// Atomic, so a test can swap the routine while another thread is flushing.
std::atomic<PlatSyncRoutine> SyncRoutine{systemsync};

// Flushes the file or folder at a native path to the disk.
bool flushpath(const std::string &native, bool folder) {
    int fd;
    do {
        // A read-only descriptor is enough for fsync. O_DIRECTORY makes the open fail if the path
        // is not a folder.
        fd = ::open(native.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        seterror();
        return false;
    }
    bool done = SyncRoutine.load()(fd, folder);
    // Comes before the close, which could replace errno.
    if (!done)
        seterror();
    ::close(fd);
    return done;
}
}  // namespace

void plat_setsyncroutine(PlatSyncRoutine routine) { SyncRoutine.store(routine ? routine : systemsync); }

bool plat_filerename(const char *source, const char *target) {
    std::string s, t;
    if (!translate(source, &s) || !translate(target, &t))
        return false;
    // A rename the disk keeps before the bytes it names would leave an
    // empty file in the old one's place after a power loss.
    if (!flushpath(s, false))
        return false;
    if (rename(s.c_str(), t.c_str()) != 0) {
        seterror();
        return false;
    }
    // The folder's own flush makes the new name last. If only this step fails the answer is false
    // although the rename has happened. For "/a" the slash is at 0 and the cut would be empty, so
    // "/" is named instead.
    size_t slash = t.rfind('/');
    return flushpath(slash == 0 ? std::string("/") : t.substr(0, slash), true);
}

bool plat_findfirst(const char *path, char *storedname, size_t size) {
    std::string native;
    struct stat st;
    if (!translate(path, &native) || lstat(native.c_str(), &st) != 0)
        return false;
    // translate has already put in the stored spelling, so the last component is the name on disk.
    // Wildcards are not expanded.
    size_t slash = native.rfind('/');
    return copyout(native.substr(slash + 1), storedname, size);
}

bool plat_readfolder(const char *path, PlatFolderVisit visit, void *context) {
    std::string native;
    if (!visit || !translate(path, &native))
        return false;
    std::unique_ptr<DIR, DirCloser> dir(opendir(native.c_str()));
    if (!dir) {
        seterror();
        return false;
    }
    // This descriptor belongs to the folder stream and must not be closed separately.
    int at = dirfd(dir.get());
    while (dirent *e = readdir(dir.get())) {
        struct stat st;
        // Asking relative to the open folder needs no joined path. Links are not followed and so
        // are skipped, as are folders and entries that vanish during the read. The name passed to
        // visit lasts only for that call.
        if (fstatat(at, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            visit(e->d_name, int64_t(st.st_size), int64_t(st.st_mtime), context);
    }
    return true;
}

// Makes only the last component; its parent must exist. An entry that differs only in case makes
// it fail.
bool plat_makedirectory(const char *path) {
    std::string native;
    if (!translate(path, &native))
        return false;
    if (mkdir(native.c_str(), 0755) != 0) {
        seterror();
        return false;
    }
    return true;
}

bool plat_removedirectory(const char *path) {
    std::string native;
    if (!translate(path, &native))
        return false;
    if (rmdir(native.c_str()) != 0) {
        seterror();
        return false;
    }
    return true;
}

// The current folder belongs to the whole process, so this changes how relative paths resolve on
// all threads.
bool plat_setcurrentdirectory(const char *path) {
    std::string native;
    if (!translate(path, &native))
        return false;
    if (chdir(native.c_str()) != 0) {
        seterror();
        return false;
    }
    return true;
}

uint32_t plat_getcurrentdirectory(char *out, size_t outsize) {
    std::string s;
    if (!windowsform(currentfolder(), &s) || !copyout(s, out, outsize))
        return 0;
    return static_cast<uint32_t>(s.size());
}

bool plat_volumeinfo(const char *root, PlatVolumeInfo *info) {
    std::string native;
    struct statvfs vs;
    if (!translate(root, &native) || statvfs(native.c_str(), &vs) != 0)
        return false;
    // Linux names no sector size for a folder; the block size is the unit
    // the file system allocates in, reported as 512-byte sectors.
    uint64_t block = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
    info->flags = PLAT_VOLCASEPRESERVED | PLAT_VOLUNICODE;
    info->bytespersector = 512;
    // A block of 4096 bytes gives 8 sectors; a block below 512 is reported as 1, never 0.
    info->sectorspercluster = static_cast<uint32_t>(block >= 512 ? block / 512 : 1);
    info->freeclusters = vs.f_bavail;
    info->totalclusters = vs.f_blocks;
    return true;
}

uint64_t plat_diskfree(const char *path) {
    std::string native;
    struct statvfs vs;
    if (!translate(path, &native) || statvfs(native.c_str(), &vs) != 0)
        return 0;
    // Widened to 64 bits before the multiplication, so that large volumes do not overflow.
    return uint64_t(vs.f_bavail) * (vs.f_frsize ? vs.f_frsize : vs.f_bsize);
}
