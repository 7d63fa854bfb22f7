/*
 * Keeps only the device count between calls: initjoystick sets it and the other calls check device
 * numbers against it, so until it has run every device is refused. Capabilities, positions and
 * names are asked of the platform layer afresh on each call. A name takes two registry lookups,
 * with the driver's product name as the fallback. readjoypad builds on readjoystick and reduces
 * its raw values to one bit set.
 */
#include "win/joystick.h"

#include <cstdio>
#include <cstring>

#include "plat/input.h"
#include "plat/registry.h"

int32_t JoystickCount = 0;

namespace {

const char *const SettingsKey = "System\\CurrentControlSet\\Control\\MediaResources\\Joystick";
const char *const OemKey = "System\\CurrentControlSet\\Control\\MediaProperties\\PrivateProperties\\Joystick\\OEM";

// The pad bits of buttons 1 to 10; button 8 sets the same bit as button 5.
const uint32_t PadButtonMasks[10] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200};
// Paired by index with PadButtonMasks: raw buttons 0x6 (2 and 3) give 0x40 | 0x20 = 0x60. The
// values start at 0x10 because the low four bits hold the directions.
const uint32_t PadButtonBits[10] = {0x10, 0x40, 0x20, 0x80, 0x100, 0x200, 0x400, 0x100, 0x8000, 0x10000};

// The OEM name the registry store gives the device, into name (256 bytes);
// false when any step is missing. A value too long for its buffer counts as
// missing, never as a shortened name.
bool registryname(int32_t device, const PlatJoyCaps &caps, char *name) {
    char path[512], value[64], entry[256];
    int n = snprintf(path, sizeof path, "%s\\%s\\%s", SettingsKey, caps.regkey, "CurrentJoystickSettings");
    if (n < 0 || size_t(n) >= sizeof path)
        return false;
    // Values are numbered from 1, so device 0 reads Joystick1OEMName. The text found is not yet
    // the name but the subkey of OemKey that holds it.
    snprintf(value, sizeof value, "Joystick%d%s", device + 1, "OEMName");
    PlatRegKey *key = nullptr;
    if (plat_regopenkey(REG_LOCALMACHINE, path, &key) != REG_OK)
        return false;
    PlatRegStatus got = plat_regquerystring(key, value, entry, sizeof entry);
    plat_regclosekey(key);
    if (got != REG_OK || !entry[0])
        return false;
    n = snprintf(path, sizeof path, "%s\\%s", OemKey, entry);
    if (n < 0 || size_t(n) >= sizeof path)
        return false;
    if (plat_regopenkey(REG_LOCALMACHINE, path, &key) != REG_OK)
        return false;
    got = plat_regquerystring(key, "OEMName", name, JOYNAME_SIZE);
    plat_regclosekey(key);
    if (got != REG_OK)
        name[0] = 0;
    return got == REG_OK;
}

}  // namespace

int32_t initjoystick() {
    JoystickCount = plat_joycount();
    for (int32_t d = 0; d < JoystickCount; ++d) {
        PlatJoyCaps caps;
        plat_joycaps(d, &caps);
    }
    return JoystickCount;
}

int32_t getjoystickinfo(int32_t device, char *name, int32_t *buttons, int32_t *axes) {
    if (device < 0 || device >= JoystickCount)
        return 0;
    PlatJoyCaps caps;
    PlatJoyState probe;
    // The probe's values go unused; its success shows that the device answers now. On failure no
    // output is touched.
    if (!plat_joycaps(device, &caps) || !plat_joyread(device, &probe))
        return 0;
    if (name) {
        name[0] = 0;
        // An empty registry name also falls back. Unlike a registry name, a product name too long
        // for the buffer is cut to fit.
        if (!registryname(device, caps, name) || !name[0])
            snprintf(name, JOYNAME_SIZE, "%s", caps.product);
    }
    if (buttons)
        *buttons = int32_t(caps.buttons);
    if (axes) {
        // X and Y count as present when their range is not empty; the other axes have bits of
        // their own in has.
        int32_t flags = 0;
        if (caps.xmin != caps.xmax)
            flags |= JOYAXIS_X;
        if (caps.ymin != caps.ymax)
            flags |= JOYAXIS_Y;
        if (caps.has & PLAT_JOYHASZ)
            flags |= JOYAXIS_Z;
        if (caps.has & PLAT_JOYHASR)
            flags |= JOYAXIS_R;
        if (caps.has & PLAT_JOYHASU)
            flags |= JOYAXIS_U;
        if (caps.has & PLAT_JOYHASV)
            flags |= JOYAXIS_V;
        if (caps.has & PLAT_JOYHASPOV)
            flags |= JOYAXIS_POV;
        *axes = flags;
    }
    return 1;
}

int32_t readjoystick(int32_t device, uint32_t *buttons, uint32_t *x, uint32_t *y, uint32_t *z, uint32_t *r,
                     uint32_t *u, uint32_t *v, uint32_t *pov) {
    if (device < 0 || device >= JoystickCount)
        return 0;
    PlatJoyState s;
    if (!plat_joyread(device, &s))
        return 0;
    if (buttons)
        *buttons = s.buttons;
    if (x)
        *x = s.x;
    if (y)
        *y = s.y;
    if (z)
        *z = s.z;
    if (r)
        *r = s.r;
    if (u)
        *u = s.u;
    if (v)
        *v = s.v;
    if (pov)
        *pov = s.pov;
    return 1;
}

// Answers 0 both for an idle pad and for a device that cannot be read.
uint32_t readjoypad(int32_t device) {
    uint32_t buttons = 0, x = 0, y = 0;
    if (!readjoystick(device, &buttons, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr))
        return 0;
    // 0x6000 to 0xA000 inclusive is neutral: x = 0x5FFF gives left, 0x6000 gives nothing. Opposite
    // directions can therefore never be set together.
    uint32_t pad = 0;
    if (y < 0x6000)
        pad |= JOYPAD_UP;
    if (y > 0xA000)
        pad |= JOYPAD_DOWN;
    if (x > 0xA000)
        pad |= JOYPAD_RIGHT;
    if (x < 0x6000)
        pad |= JOYPAD_LEFT;
    for (int i = 0; i < 10; ++i)
        if (buttons & PadButtonMasks[i])
            pad |= PadButtonBits[i];
    return pad;
}
