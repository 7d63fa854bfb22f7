// The library's files: handles that name slots of the file table, reads and
// writes in whole transfer units under one lock per drive, a fallback that
// finds a name missing on disk in the current archive, the whole-file loaders
// every data file comes through, and the folder and drive utilities.
#pragma once
#include <atomic>
#include <cstdint>

// Open flags.
enum : uint32_t {
    FILE_READ = 0x1,
    FILE_WRITE = 0x2,
    FILE_SHAREREAD = 0x4,
    FILE_SHAREWRITE = 0x8,
    FILE_CREATE = 0x10,       // with FILE_TRUNCATE: create, replacing; alone: create new
    FILE_TRUNCATE = 0x20,     // alone: truncate an existing file
    FILE_UNBUFFERED = 0x100,
    FILE_SEQUENTIAL = 0x200,
    FILE_WRITETHROUGH = 0x400,
    FILE_MAPPED = 0x800,
};
constexpr uint32_t FILE_OPENREAD = 0x205;    // openhandle
constexpr uint32_t FILE_OPENWRITE = 0x232;   // openhandlew
constexpr uint32_t FILE_OPENMAP = 0x805;     // openmaphandle
constexpr uint32_t FILE_DEFAULTUNIT = 16384;
constexpr int32_t FILE_DEFAULTSLOTS = 64;
constexpr int32_t FILE_DRIVES = 32;

// One slot of the table. Lives only in memory; the view is a native pointer.
struct FileRecord {
    uint8_t inuse;
    uint8_t drive;               // 0 none, 1 = A ...
    std::atomic<uint8_t> busy;   // 1 while fileread runs; another thread may clear it
    int32_t syshandle;           // -1 for a memory file
    uint32_t flags;
    uint32_t unit;               // transfer unit in bytes
    int32_t maphandle;           // -1 when not mapped
    uint8_t *view;               // mapped bytes, or null
    uint32_t position;
    uint32_t size;
};

// Size of the file read last by loadfileadr or loadfileat.
extern uint32_t LastLoadSize;

// Every block loadfileadr and the scatter load read passes through it: the
// block to keep (possibly shortened in place), or 0 to refuse it.
using LoadFileRoutine = void *(*)(void *block, const char *name, uint32_t type);
extern LoadFileRoutine LoadFileCallback;

// Not 0 once the display has been pre-initialised; the display sets it.
// Kept here because the file layer, below the display, reads it.
extern std::atomic<int32_t> GraphicsState;

// ---- the table and its low-level calls ----
int32_t initfiletable(int32_t slots);
int32_t closefiletable();
int32_t filetableexists();
int32_t allocfileslot();
// The transfer unit for an asked unit on a volume's sectors.
uint32_t filetransferunit(uint32_t asked, uint32_t sectorbytes);

int32_t fileopen(const char *name, uint32_t flags, uint32_t unit, int32_t *handle);
int32_t fileinfo(int32_t handle, uint32_t *flags, uint32_t *unit, uint32_t *size, uint32_t *clusterbytes);
uint32_t fileread(int32_t handle, void *buffer, uint32_t count);
uint32_t filewrite(int32_t handle, const void *buffer, uint32_t count);
int32_t fileseek(int32_t handle, int32_t position);
uint32_t filetell(int32_t handle);
int32_t fileclose(int32_t handle);
int32_t filedrive(int32_t handle);
int32_t openmemfile(void *address, uint32_t size, int32_t drive, uint32_t unit, int32_t *handle);
void *filemapaddress(int32_t handle);
int32_t filesetend(int32_t handle, int32_t position);
int32_t filecancelread(int32_t handle);
int32_t filelock(int32_t handle);
int32_t fileunlock(int32_t handle);
int32_t filedelete(const char *name);

// ---- handle calls of the loaders ----
// Reports through the abort convention when called on the main thread while
// a display surface is locked; answers 0 then, 1 otherwise.
int32_t checksurfacelock(const char *name);
int32_t openhandle(const char *name, int32_t *handle, uint32_t *base, uint32_t *size);
int32_t openhandlew(const char *name, int32_t *handle, uint32_t *base, uint32_t *size);
void *openmaphandle(const char *name, int32_t *handle, uint32_t *base, uint32_t *size);
int32_t libclosehandle(int32_t handle);
uint32_t readhandle(int32_t handle, void *buffer, uint32_t count);
uint32_t writehandle(int32_t handle, const void *buffer, uint32_t count);
uint32_t seekhandle(int32_t handle, int32_t position);

// ---- whole files ----
// A new block named name holding the whole file, or 0 (missing, empty, not
// read in full, not reserved, or refused by the load callback).
void *loadfileadr(const char *name, uint32_t type);
void *loadfileadrquiet(const char *name, uint32_t type);
// Reads the whole file into buffer, which holds buffersize bytes: buffer, or
// 0 when the file is missing, empty, larger than the buffer or read short.
void *loadfileat(const char *name, void *buffer, uint32_t buffersize);
void *loadfileatquiet(const char *name, void *buffer, uint32_t buffersize);
uint32_t sizeoffile(const char *name);
uint32_t sizeoffilequiet(const char *name);
int32_t fileexists(const char *name);
// Writes the buffer to a new file beside name and renames it over name, so a
// failed save leaves the old file whole: size, or 0 when any byte failed.
uint32_t savefileadr(const char *name, const void *buffer, uint32_t size);
uint32_t savefileadrquiet(const char *name, const void *buffer, uint32_t size);
// The unpacked contents of a packed file in a new block (the block itself
// when the file is not packed), or 0.
void *loadpackadr(const char *name, uint32_t type);
void *loadpackadrquiet(const char *name, uint32_t type);

// ---- the data-file trailer check ----
constexpr uint32_t CRC_TRAILERBYTES = 12;
void setloadfilecallback();
void *kxcloadfilecallback(void *block, const char *name, uint32_t type);
int32_t hascrctrailer(const void *block);
int32_t checkcrctrailer(const void *block);

// ---- folders and drives ----
constexpr uint32_t FILE_MAXPATH = 260;
int32_t setdirectory(const char *path);
uint32_t getdirectory(char *buffer);   // 512 bytes
int32_t isslash(int32_t c);
void pathroot(const char *path, char *out);   // out: 260 bytes
int32_t fullpathname(const char *path, char *out, uint32_t outsize);
uint32_t getdrives();
int32_t pathdriveletter(const char *path, char *out);   // out: 260 bytes
int32_t driveletter(const char *path);
int32_t drivenumber(const char *path);
// Free bytes of the volume, in 64 bits so a large disk is not taken for a
// full one.
uint64_t diskfree(const char *root);
uint64_t freebytes(uint64_t clusters, uint32_t sectorspercluster, uint32_t bytespersector);
