// Files, folders and drives over POSIX, in place of the system file services
// the file layer was written against. The game spells paths the Windows way
// ("C:\Games\Velmora\data\FRONT.FSH"): backslashes become '/', a drive letter
// names a configured root folder, and each component is matched against the
// folder's entries ignoring case, so mixed-case names find the files on disk.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t PLAT_MAXPATH = 4096;

// ---- drives and path translation ----

// Makes a drive letter name a root folder (an absolute native path); a null
// root removes the drive. Until a drive is set, C: is "/".
bool plat_setdriveroot(char letter, const char *root);
// The drive's root folder, or null when the letter names no drive.
const char *plat_driveroot(char letter);
// Bit n set for each configured drive, bit 0 = A.
uint32_t plat_logicaldrives();

// Translates a Windows-style path into a native one: 1, or 0 when the path
// names no configured drive, is a network path or does not fit outsize.
// Relative paths start at the current folder; ".." never climbs above the
// drive's root. A component that matches no entry is kept as spelled, so a
// new file is created under the caller's name.
bool plat_translatepath(const char *path, char *out, size_t outsize);
// The Windows-style spelling of a native absolute path under the drive with
// the longest matching root: "C:\dir\name", or 0 when no drive holds it.
bool plat_windowspath(const char *native, char *out, size_t outsize);

// The path a message shows the user: the native path a game path names
// ("C:\tmp\install\Data" as "/tmp/install/Data"), or the path as given
// when it names no drive. Never null; the text lasts until the calling
// thread's next call.
const char *plat_shownpath(const char *path);

// The full Windows-style path of path, relative parts resolved and each
// existing component spelled as stored on disk.
bool plat_fullpathname(const char *path, char *out, size_t outsize);

// The per-user folder that writable data (saves, replays, options) goes to,
// created when missing: $VELMORA_USERDATA when set, else
// $XDG_DATA_HOME/velmora, else ~/.local/share/velmora. 0 when none can be
// named or made, or the path does not fit outsize.
// A VELMORA_USERDATA that is set must be an absolute path.
bool plat_userdatafolder(char *out, size_t outsize);
// Why the last plat_userdatafolder on this thread failed, naming the setting
// and the folder.
const char *plat_userdatafault();

// ---- files ----

// Access, share, disposition and hint words, as the file layer passes them.
enum : uint32_t {
    PLAT_READ = 0x1,
    PLAT_WRITE = 0x2,
};
enum : uint32_t {
    PLAT_SHAREREAD = 0x1,    // accepted; Linux has no mandatory sharing
    PLAT_SHAREWRITE = 0x2,
};
enum : uint32_t {
    PLAT_OPENEXISTING = 0,
    PLAT_CREATEALWAYS = 1,     // create, replacing any file
    PLAT_CREATENEW = 2,        // create, failing if it exists
    PLAT_TRUNCATEEXISTING = 3,
};
enum : uint32_t {
    PLAT_UNBUFFERED = 0x1,     // a hint: the page cache is kept
    PLAT_SEQUENTIAL = 0x2,
    PLAT_WRITETHROUGH = 0x4,
};

using PlatFile = int32_t;            // a file descriptor
constexpr PlatFile PLAT_NOFILE = -1;

// Opens or creates a file; PLAT_NOFILE and the error in plat_lasterror().
// A folder is not a file and is refused; devices open like files.
PlatFile plat_fileopen(const char *path, uint32_t access, uint32_t share, uint32_t disposition, uint32_t hints);
// Bytes moved, or -1 on failure; fewer than asked only at the end of the
// file (reads) or when the device is full (writes). Interrupted transfers
// are resumed.
int64_t plat_fileread(PlatFile file, void *buffer, uint32_t count);
int64_t plat_filewrite(PlatFile file, const void *buffer, uint32_t count);
// Sets the position from the start; the new position or -1.
int64_t plat_fileseek(PlatFile file, int64_t position);
int64_t plat_filetell(PlatFile file);
int64_t plat_filesize(PlatFile file);
// Ends the file at the current position.
bool plat_filesetend(PlatFile file);
bool plat_fileclose(PlatFile file);

// Maps the whole file (read-only, or read-write when writable); null for an
// empty file or when the system refuses.
void *plat_filemap(PlatFile file, uint64_t size, bool writable);
void plat_fileunmap(void *view, uint64_t size);

bool plat_filedelete(const char *path);
// Replaces target with source in one step (both in one folder). The source's
// bytes reach the disk before the rename and the folder's new entry after
// it, so a power loss leaves the old file or the whole new one, never an
// empty one: 0, with nothing renamed, when the source cannot be flushed.
bool plat_filerename(const char *source, const char *target);
// Tests: stands in for the system's flush of an open file (folder false) or
// of a folder (folder true); answers whether it reached the disk. Null puts
// the system's back.
using PlatSyncRoutine = bool (*)(int32_t descriptor, bool folder);
void plat_setsyncroutine(PlatSyncRoutine routine);
// 1 and the stored name (the last component as it is on disk) of the first
// file or folder that path names; 0 when there is none.
bool plat_findfirst(const char *path, char *storedname, size_t size);

// ---- folders ----

// Calls visit for each file (not folder) in the folder path names, from one
// read of it: the stored name, its size and its time of last change (seconds
// since 1970). 0 when the folder cannot be read.
using PlatFolderVisit = void (*)(const char *name, int64_t size, int64_t changed, void *context);
bool plat_readfolder(const char *path, PlatFolderVisit visit, void *context);

bool plat_makedirectory(const char *path);
bool plat_removedirectory(const char *path);
bool plat_setcurrentdirectory(const char *path);
// The current folder in Windows form; its length, or 0 when it does not fit
// or lies under no drive.
uint32_t plat_getcurrentdirectory(char *out, size_t outsize);

// ---- volumes ----

enum : uint32_t {
    PLAT_VOLCASEPRESERVED = 0x2,
    PLAT_VOLUNICODE = 0x4,
};
struct PlatVolumeInfo {
    uint32_t flags;
    uint32_t bytespersector;
    uint32_t sectorspercluster;
    uint64_t freeclusters;
    uint64_t totalclusters;
};
// The volume whose root is a drive root ("C:\"); 0 when it cannot be asked.
bool plat_volumeinfo(const char *root, PlatVolumeInfo *info);
// Free bytes for the caller on the volume holding path, in 64 bits.
uint64_t plat_diskfree(const char *path);
