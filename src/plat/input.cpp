/*
 * Answers joystick queries through one backend, chosen and opened at the first query or by an
 * explicit selection. Each public call takes JoyMutex and then goes through backend(), which runs
 * choose while Backend is still null. When a backend that was asked for cannot be had, the
 * headless one takes over with its device lists emptied, so queries go on working and report no
 * devices. Tests fill those same lists through plat_headlessjoysticks.
 */
#include "plat/input.h"

#include <cstdio>
#include <iterator>
#include <mutex>
#include <vector>

#include "plat/backend.h"
#include "plat/inputbackend.h"

namespace {

constexpr int32_t MAXDEVICES = 16;

// ---- the headless backend: the devices a test describes ----

std::vector<PlatJoyCaps> FakeCaps;
// Runs parallel to FakeCaps: both are filled with the same count and cleared together.
std::vector<PlatJoyState> FakeStates;

bool hl_available() { return true; }
bool hl_open() { return true; }
const char *hl_error() { return ""; }
int32_t hl_count() { return int32_t(FakeCaps.size()); }
// The cast turns a negative device into a huge index, so the single comparison refuses it too.
bool hl_caps(int32_t device, PlatJoyCaps *caps) {
    if (size_t(device) >= FakeCaps.size())
        return false;
    *caps = FakeCaps[size_t(device)];
    return true;
}
bool hl_read(int32_t device, PlatJoyState *state) {
    if (size_t(device) >= FakeStates.size())
        return false;
    *state = FakeStates[size_t(device)];
    return true;
}

const PlatInputBackend HeadlessInputBackend = {
    .name = "headless",
    .available = hl_available,
    .whynot = nullptr,
    .open = hl_open,
    .error = hl_error,
    .count = hl_count,
    .caps = hl_caps,
    .read = hl_read,
};

// ---- the layer ----

const PlatInputBackend *const Order[] = {
#ifdef VELMORA_HAVE_SDL2
    &SdlInputBackend,
#endif
    &HeadlessInputBackend,
};

// Held by the public functions around all use of the state below and of the backend; choose and
// backend() expect it to be held already.
std::mutex JoyMutex;
const PlatInputBackend *Backend = nullptr;
char InputError[512];
bool ChoiceFailed = false;   // asked for a backend that could not be had

// Chosen and opened on first use. A backend asked for that cannot start
// leaves the layer without devices; one found by looking falls back to the
// next, headless last.
const PlatInputBackend *choose(const char *name) {
    // The environment setting is offered only when the caller gave no name.
    PlatBackendChoice choice = plat_choosebackend("input", name ? nullptr : "VELMORA_INPUT", name, Order, InputError,
                                                  sizeof InputError);
    ChoiceFailed = choice.index < 0;
    if (choice.index < 0) {
        fprintf(stderr, "velmora: %s; no joysticks are read\n", InputError);
        FakeCaps.clear();
        FakeStates.clear();
        Backend = &HeadlessInputBackend;
        return Backend;
    }
    for (int32_t i = choice.index;; ++i) {
        // The last entry is tried without asking whether it is available, so the search cannot run
        // past the end of Order.
        if (i < int32_t(std::size(Order)) - 1 && !Order[i]->available())
            continue;
        if (Order[i]->open()) {
            Backend = Order[i];
            return Backend;
        }
        snprintf(InputError, sizeof InputError, "the %s input backend cannot start: %s", Order[i]->name,
                 Order[i]->error());
        // With SDL built in and nothing asked for, a failed open of entry 0 moves on to entry 1,
        // the headless backend. Had SDL been asked for, the search ends here with no devices.
        if (choice.asked || i + 1 >= int32_t(std::size(Order))) {
            ChoiceFailed = true;
            fprintf(stderr, "velmora: %s; no joysticks are read\n", InputError);
            FakeCaps.clear();
            FakeStates.clear();
            Backend = &HeadlessInputBackend;
            return Backend;
        }
        fprintf(stderr, "velmora: %s; using the %s backend instead\n", InputError, Order[i + 1]->name);
    }
}

// The caller must hold JoyMutex, since the first call sets Backend.
const PlatInputBackend *backend() { return Backend ? Backend : choose(nullptr); }

}  // namespace

int32_t plat_joycount() {
    std::lock_guard<std::mutex> hold(JoyMutex);
    return backend()->count();
}

bool plat_joycaps(int32_t device, PlatJoyCaps *caps) {
    std::lock_guard<std::mutex> hold(JoyMutex);
    return device >= 0 && backend()->caps(device, caps);
}

bool plat_joyread(int32_t device, PlatJoyState *state) {
    std::lock_guard<std::mutex> hold(JoyMutex);
    return device >= 0 && backend()->read(device, state);
}

const char *plat_inputbackendname() {
    std::lock_guard<std::mutex> hold(JoyMutex);
    return backend()->name;
}

// Chooses anew even when a backend is already in use. False means the wanted one could not be had,
// yet the layer still has a working backend without devices.
bool plat_selectinputbackend(const char *name) {
    std::lock_guard<std::mutex> hold(JoyMutex);
    choose(name);
    return !ChoiceFailed;
}

const char *plat_inputerror() {
    std::lock_guard<std::mutex> hold(JoyMutex);
    return InputError;
}

// Replaces whatever backend was in use. The count is held to 0 to MAXDEVICES, so 20 becomes 16,
// and both arrays must have at least that many entries; they are copied, so the caller may reuse
// them.
void plat_headlessjoysticks(int32_t count, const PlatJoyCaps *caps, const PlatJoyState *states) {
    std::lock_guard<std::mutex> hold(JoyMutex);
    Backend = &HeadlessInputBackend;
    if (count < 0)
        count = 0;
    if (count > MAXDEVICES)
        count = MAXDEVICES;
    FakeCaps.assign(caps, caps + count);
    FakeStates.assign(states, states + count);
}
