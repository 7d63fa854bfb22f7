// File-system devices: one worker thread per drive number serving a queue of
// file operations ordered by priority, then by the order they were queued.
// A caller queues an operation, gets its id at once, polls or waits for it
// (or has a routine called on the device's thread) and collects the result
// with FILE_completeop, which gives the record back to the fixed pool.
// Archives added to the devices are mapped whole; their entries open as
// memory files by name alone or as "archive|entry".
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/queue.h"
#include "plat/threads.h"
#include "win/threads.h"

constexpr int32_t FILE_DEVICES = 32;
constexpr uint32_t FILE_CHUNKBYTES = 8192;
constexpr uint32_t FILE_SEQUENCEWRAP = 16777215;
constexpr uint32_t FILE_ARCHIVENAMEBYTES = 260;

// Operation types.
enum : uint32_t {
    FILEOP_OPEN = 0,
    FILEOP_CLOSE = 1,
    FILEOP_READ = 2,
    FILEOP_WRITE = 3,
    FILEOP_SIZE = 4,
    FILEOP_SETEND = 5,
    FILEOP_EXISTS = 6,
    FILEOP_DELETE = 7,
    FILEOP_SYNC = 8,
    FILEOP_ADDBIG = 9,
    FILEOP_REMOVEBIG = 10,
};

// Flags of an operation.
enum : uint8_t {
    FILEOP_OWNSNAME = 0x1,
    FILEOP_CANCELLED = 0x2,
    FILEOP_HASROUTINE = 0x4,
    FILEOP_ROUTINECALLED = 0x8,
};

// Status byte of an operation.
enum : uint8_t { FILEOP_PENDING = 0, FILEOP_DONE = 1, FILEOP_FAILED = 0xFE };

// What FILE_opstatus and FILE_waitop answer.
enum : int32_t {
    FILE_STATUSPENDING = 0,
    FILE_STATUSDONE = 1,
    FILE_STATUSCANCELLED = -1,
    FILE_STATUSFAILED = -2,
    FILE_STATUSNONE = -3,
};

// Modes of FILE_open.
enum : uint32_t {
    FILEMODE_READONLY = 0x1,   // read, others may read; archives searched
    FILEMODE_CREATE = 0x2,     // fails if the file exists
    FILEMODE_TRUNCATE = 0x4,   // with FILEMODE_CREATE: create, replacing
    FILEMODE_MAP = 0x8,
    FILEMODE_UNBUFFERED = 0x10,
    FILEMODE_SEQUENTIAL = 0x20,
};

// Called with the operation's id, -1 for a cancelled one else its signed
// status (1 done, -2 failed), and the user word.
using FileOpRoutine = void (*)(uint32_t id, int32_t status, uintptr_t user);
// Run by FILE_atomic with the priority and the argument.
using FileAtomicRoutine = uint32_t (*)(uint32_t priority, uintptr_t argument);

// A record of the operation pool. Lives only in memory.
struct FileOp {
    QueueLink link;
    uint32_t id;          // sequence x 32 + device; 0 while free
    uint32_t type;
    uint8_t flags;
    uint8_t status;
    uint8_t priority;     // 0 served first
    uint8_t spare;
    uint32_t error;       // system error code of a failed operation
    int32_t handle;       // library file handle, or the result of an open
    uintptr_t user;
    FileOpRoutine routine;
    uint32_t word8;       // mode, position, size or result (by type)
    uint32_t word9;       // byte count or result (by type)
    void *word10;         // buffer, copied name or AddedArchive (by type)
};

// An archive added to the devices: a memory block named with its name.
struct AddedArchive {
    QueueLink link;
    int32_t id;           // -1, -2, ...
    int32_t device;       // of its name
    int32_t handle;       // 0 until opened
    uint8_t *view;        // the mapped archive; its header is at the start
    uint32_t size;        // bytes of the view
    char name[FILE_ARCHIVENAMEBYTES];
};

struct FileDevice {
    std::atomic<int32_t> running;
    ThreadRecord thread;
    FileOp *current;                  // under the queue lock
    Queue waiting;                    // ordered by FILE_opkey
    Queue completed;                  // shares the waiting queue's lock
    PlatHandle wake;                  // auto-reset
    LockRecord *atomiclock;
    PlatHandle done;                  // manual-reset
    uint32_t sequence;                // under the queue lock
    std::atomic<uint32_t> ceiling;    // operations above it are not started
};

// ---- set-up ----
int32_t FILE_init(int32_t slots, int32_t operations);
void FILE_shutdown();
int32_t FILE_initialised();
int32_t FILE_startdevice(int32_t device);
// Records the pool holds (for tests).
uint32_t FILE_poolrecords();

// ---- operations ----
FileOp *FILE_allocateop(uint32_t type, int32_t priority, uintptr_t user, int32_t device);
uint32_t FILE_queueop(FileOp *op);
uint32_t FILE_opkey(void *op, uintptr_t user);
// A name's device: 0 for "archive|entry", else its drive number.
int32_t FILE_namedevice(const char *name);

uint32_t FILE_open(const char *name, uint32_t mode, int32_t priority, uintptr_t user);
uint32_t FILE_close(int32_t handle, int32_t priority, uintptr_t user);
uint32_t FILE_read(int32_t handle, uint32_t position, void *buffer, uint32_t count, int32_t priority, uintptr_t user);
uint32_t FILE_write(int32_t handle, uint32_t position, const void *buffer, uint32_t count, int32_t priority,
                    uintptr_t user);
uint32_t FILE_size(int32_t handle, int32_t priority, uintptr_t user);
uint32_t FILE_setend(int32_t handle, uint32_t position, int32_t priority, uintptr_t user);
uint32_t FILE_exists(const char *name, int32_t priority, uintptr_t user);
uint32_t FILE_delete(const char *name, int32_t priority, uintptr_t user);
uint32_t FILE_sync(int32_t device, int32_t priority, uintptr_t user);
uint32_t FILE_addbig(const char *name, uint32_t type, int32_t priority, uintptr_t user);
uint32_t FILE_removebig(int32_t id, int32_t priority, uintptr_t user);

// ---- control ----
int32_t FILE_opstatus(uint32_t id);
int32_t FILE_waitop(uint32_t id);
uint32_t FILE_completeop(uint32_t id);
void FILE_callbackop(uint32_t id, FileOpRoutine routine);
void FILE_requeueop(uint32_t id, int32_t priority);
int32_t FILE_cancelop(uint32_t id);
uint32_t FILE_operror(uint32_t id);
int32_t FILE_opdevice(uint32_t id);
uintptr_t FILE_opuser(uint32_t id);
uint32_t FILE_atomic(FileAtomicRoutine routine, int32_t device, int32_t priority, uintptr_t argument);

// Opens name with the library's open flags: "archive|entry" only in that
// added archive, otherwise the disk first and then, when asked, every added
// archive in the order they were added. A handle or 0.
int32_t FILE_openname(const char *name, uint32_t flags, int32_t searcharchives);

// ---- blocking calls ----
uint32_t FILE_closewait(int32_t handle, int32_t priority);
uint32_t FILE_sizewait(int32_t handle, int32_t priority);
uint32_t FILE_setendwait(int32_t handle, uint32_t position, int32_t priority);
uint32_t FILE_removebigwait(int32_t id, int32_t priority);
uint32_t FILE_existswait(const char *name, int32_t priority);
uint32_t FILE_deletewait(const char *name, int32_t priority);
int32_t FILE_openwait(const char *name, uint32_t mode, int32_t priority, int32_t *handle);
int32_t FILE_addbigwait(const char *name, uint32_t type, int32_t priority, int32_t *id);
uint32_t FILE_readwait(int32_t handle, uint32_t position, void *buffer, uint32_t count, int32_t priority);
uint32_t FILE_writewait(int32_t handle, uint32_t position, const void *buffer, uint32_t count, int32_t priority);

// ---- forwards to the file layer ----
int32_t FILE_fullpathname(const char *path, char *out);   // out: 260 bytes
int32_t FILE_setdirectory(const char *path);
uint32_t FILE_getdirectory(char *buffer);
int32_t FILE_filedrive(int32_t handle);
void *FILE_filemapaddress(int32_t handle);
uint32_t FILE_memorystatus();
