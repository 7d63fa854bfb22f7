// What a window backend provides to the common window layer, and the queue
// services the backends feed. Only the plat layer includes this.
#pragma once
#include "plat/window.h"

// Filled with designated initializers; chosen by plat_choosebackend.
struct PlatWindowBackend {
    const char *name;
    bool anythread;   // every operation below may run on any thread
    bool (*available)();
    const char *(*whynot)();   // why it is not available here; may be null
    bool (*create)(const PlatWindowSpec *desc);
    const char *(*error)();    // why the last create failed
    void (*destroy)();
    // Turns pending desktop events into messages, waiting up to waitms for
    // one; returns early when plat_wakequeue is called.
    void (*pump)(uint32_t waitms);
    void (*wake)();
    void (*raise)();
    bool (*minimised)();
    void (*setclientrect)(int32_t x, int32_t y, int32_t width, int32_t height);
    bool (*clientorigin)(int32_t *x, int32_t *y);
    void (*screensize)(int32_t *width, int32_t *height);
    void (*showcursor)(bool shown);
    void (*warp)(int32_t x, int32_t y);
    bool (*screensaver)();
    void (*setscreensaver)(bool enabled);
    bool (*lockstate)(int32_t lock);
    void (*setlockstate)(int32_t lock, bool on);
    bool (*keyheld)(uint32_t vk);
    void (*keyboardtype)(int32_t *type, int32_t *subtype);
    // Translation of a key-down: answers a character to deliver now, or 0
    // when the desktop's text input will bring the characters.
    uint32_t (*translate)(const PlatMessage *message);
    void (*syscommand)(uint32_t command);   // minimise, maximise, restore
    void (*paint)();
    // Null when people can see the window and use it, else why not.
    const char *(*unseen)();
};
extern const PlatWindowBackend HeadlessWindowBackend;
#ifdef VELMORA_HAVE_SDL2
extern const PlatWindowBackend SdlWindowBackend;
#endif

// Appends a message for the current window (window thread).
void plat_queuemessage(uint32_t message, uint32_t wparam, uint32_t lparam);
// Text from the desktop's input method: becomes WM_CHAR only when the
// key-down before it was translated.
void plat_queuetext(uint32_t character, uint32_t lparam);
// Waits until a message is queued, plat_wakequeue is called, or waitms pass
// (the headless pump).
void plat_waitqueue(uint32_t waitms);
void plat_wakequeue();
// Runs the key filter; nonzero swallows the key.
int32_t plat_filterkey(uint32_t vk, uint32_t lparam);
// The window procedure of the current window, for messages a backend must
// deliver at once.
uint32_t plat_callwindowproc(uint32_t message, uint32_t wparam, uint32_t lparam);
