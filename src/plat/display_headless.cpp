// The headless display: a scripted mode list, modes that fail to set on
// request, and the last frame kept for tests to look at.
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "plat/displaybackend.h"

namespace {

// Stands in for a screen: it answers mode queries from a list that tests can replace, refuses mode
// sets on request and keeps a copy of the frame presented last. One shared Headless object holds
// all this under its own mutex. The display layer reaches it through the backend table, while the
// plat_ddheadless calls script it and read it back.
struct Headless {
    std::mutex mutex;
    std::vector<PlatDisplayMode> modes;
    std::vector<PlatDisplayMode> failing;
    int32_t noexclusive = 0;
    std::vector<uint32_t> frame;
    int32_t width = 0, height = 0;
    std::atomic<int32_t> frames{0};
};
Headless &headless() {
    static Headless h;
    return h;
}

std::vector<PlatDisplayMode> defaultmodes() {
    std::vector<PlatDisplayMode> m;
    // Nine modes, the sizes repeated for each pixel size. At 640 pixels and 16 bits the pitch is
    // 640 * 2 = 1280.
    for (int32_t bits : {8, 16, 32})
        for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}})
            m.push_back({w, h, bits, bits, 60, w * (bits / 8), 2, PLAT_MODE_FLIP});
    return m;
}

bool hl_available() { return true; }
bool hl_open(bool) { return true; }
void hl_close() {}
uint32_t hl_caps() { return PLAT_CAPS_FLIP | PLAT_CAPS_BLIT | PLAT_CAPS_FILL | PLAT_CAPS_KEYBLIT | PLAT_CAPS_SYSBLIT; }
bool hl_cooperate(PlatWindow, bool) { return true; }

int32_t hl_modes(PlatDisplayMode *out, int32_t capacity) {
    Headless &h = headless();
    std::lock_guard<std::mutex> hold(h.mutex);
    // An empty list is refilled here, so a test that clears the modes gets the defaults back, not
    // a display without modes.
    if (h.modes.empty())
        h.modes = defaultmodes();
    for (int32_t i = 0; i < capacity && i < int32_t(h.modes.size()); ++i)
        out[i] = h.modes[size_t(i)];
    // The full count, even when fewer were written; a capacity of 0 just asks for it.
    return int32_t(h.modes.size());
}

int32_t hl_setmode(const PlatDisplayMode *m) {
    Headless &h = headless();
    std::lock_guard<std::mutex> hold(h.mutex);
    // Counted down before the failing modes are looked at: after plat_ddheadlessnoexclusive(2),
    // two sets answer "try later" and the third gets its real result.
    if (h.noexclusive > 0) {
        --h.noexclusive;
        return PLAT_DD_NOEXCLUSIVE;
    }
    for (const PlatDisplayMode &f : h.failing)
        if (f.width == m->width && f.height == m->height && f.bits == m->bits)
            return PLAT_DD_FAILED;
    return PLAT_DD_OK;
}

int32_t hl_desktopbits() { return 16; }
void hl_restoremode() {}

void hl_present(const uint32_t *argb, int32_t width, int32_t height) {
    Headless &h = headless();
    std::lock_guard<std::mutex> hold(h.mutex);
    h.frame.assign(argb, argb + size_t(width) * height);
    h.width = width;
    h.height = height;
    // Atomic so that plat_ddheadlessframes can read it without the mutex. The count is not reset
    // by a new mode list.
    h.frames++;
}

}  // namespace

const PlatDisplayBackend HeadlessDisplayBackend = {
    .name = "headless",
    .available = hl_available,
    .whynot = nullptr,
    .open = hl_open,
    .close = hl_close,
    .caps = hl_caps,
    .cooperate = hl_cooperate,
    .modes = hl_modes,
    .setmode = hl_setmode,
    .desktopbits = hl_desktopbits,
    .restoremode = hl_restoremode,
    .present = hl_present,
};

void plat_ddheadlessmodes(const PlatDisplayMode *modes, int32_t count) {
    Headless &h = headless();
    std::lock_guard<std::mutex> hold(h.mutex);
    h.modes.assign(modes, modes + (count > 0 ? count : 0));
    if (!modes)
        h.modes.clear();
    // A new list also drops the scripted failures, so call plat_ddheadlessfailmode and
    // plat_ddheadlessnoexclusive after it.
    h.failing.clear();
    h.noexclusive = 0;
}

void plat_ddheadlessfailmode(int32_t width, int32_t height, int32_t bits) {
    Headless &h = headless();
    std::lock_guard<std::mutex> hold(h.mutex);
    // hl_setmode compares just width, height and bits, so the remaining fields are fillers.
    h.failing.push_back({width, height, bits, bits, 0, 0, 0, 0});
}

void plat_ddheadlessnoexclusive(int32_t times) {
    Headless &h = headless();
    std::lock_guard<std::mutex> hold(h.mutex);
    h.noexclusive = times;
}

int32_t plat_ddheadlessframes() { return headless().frames.load(); }

const uint32_t *plat_ddheadlessframe(int32_t *width, int32_t *height) {
    Headless &h = headless();
    std::lock_guard<std::mutex> hold(h.mutex);
    *width = h.width;
    *height = h.height;
    // Null until a first frame with pixels has been presented.
    return h.frame.empty() ? nullptr : h.frame.data();
}

#ifndef VELMORA_HAVE_SDL2
// The SDL display defines this function itself when it is built in, so the guard keeps the two
// definitions from clashing.
int32_t plat_ddscreenshot(std::vector<uint32_t> *, int32_t *, int32_t *) { return 0; }
#endif
