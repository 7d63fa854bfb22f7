// Joysticks over headless devices: the count, the name from the registry
// store or the product, the axis flags, raw reads and the pad bits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "plat/input.h"
#include "plat/registry.h"
#include "win/joystick.h"

namespace {

// Two headless devices and a registry store of their own, so the results do not depend on the
// host's hardware or settings.
struct Joysticks : testing::Test {
    std::string store;
    PlatJoyCaps caps[2]{};
    PlatJoyState states[2]{};
    void SetUp() override {
        // mkstemp is used only to find a name nobody else has. The file is removed again at once,
        // so each test starts with a store that has no entries.
        char pattern[] = "/tmp/velmora-joy-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        unlink(pattern);
        store = pattern;
        setenv("VELMORA_REGISTRY", store.c_str(), 1);
        // After the two names come the button count, then the lowest and highest x and the lowest
        // and highest y. The second device has a y range of 0 to 0, which the axis test relies on.
        caps[0] = {"Pad One", "SDL", 10, 0, 65535, 0, 65535, PLAT_JOYHASZ | PLAT_JOYHASPOV};
        caps[1] = {"Stick Two", "SDL", 2, 0, 65535, 0, 0, PLAT_JOYHASR | PLAT_JOYHASU | PLAT_JOYHASV};
        // The order is buttons, x, y, z, r, u, v and the hat position; the raw read test depends
        // on it.
        states[0] = {0, 32768, 32768, 1, 2, 3, 4, 9000};
        states[1] = {3, 0, 65535, 0, 0, 0, 0, PLAT_POVCENTRED};
        plat_headlessjoysticks(2, caps, states);
        // The devices have to be in place before this call, which answers with their count.
        ASSERT_EQ(initjoystick(), 2);
    }
    void TearDown() override {
        unlink(store.c_str());
        unsetenv("VELMORA_REGISTRY");
    }
};

TEST_F(Joysticks, NamesFromTheRegistryStoreElseTheProduct) {
    char name[JOYNAME_SIZE];
    int32_t buttons = 0, axes = 0;
    ASSERT_EQ(getjoystickinfo(1, name, &buttons, &axes), 1);
    EXPECT_STREQ(name, "Stick Two");   // no registry entries
    EXPECT_EQ(buttons, 2);
    // x and y count as axes when their range is not empty, while the others come from the
    // capability flags.
    EXPECT_EQ(axes, JOYAXIS_X | JOYAXIS_R | JOYAXIS_U | JOYAXIS_V);   // y range empty

    // First step of the name lookup: under the key for the device's "SDL" string, the value
    // Joystick1OEMName belongs to index 0, as the number in the value is the index plus one. Its
    // text names the OEM key to look in next.
    ASSERT_EQ(plat_regsetstring(REG_LOCALMACHINE,
                                "System\\CurrentControlSet\\Control\\MediaResources\\Joystick\\SDL\\"
                                "CurrentJoystickSettings",
                                "Joystick1OEMName", "VID_1234"),
              REG_OK);
    // The settings name an OEM entry that is not there yet: still the product.
    ASSERT_EQ(getjoystickinfo(0, name, nullptr, nullptr), 1);
    EXPECT_STREQ(name, "Pad One");
    // Second step: the OEM key now exists, and its OEMName is the name shown in place of the
    // product's.
    ASSERT_EQ(plat_regsetstring(REG_LOCALMACHINE,
                                "System\\CurrentControlSet\\Control\\MediaProperties\\PrivateProperties\\"
                                "Joystick\\OEM\\VID_1234",
                                "OEMName", "Korvex Batting Pad"),
              REG_OK);
    ASSERT_EQ(getjoystickinfo(0, name, &buttons, &axes), 1);
    EXPECT_STREQ(name, "Korvex Batting Pad");
    EXPECT_EQ(buttons, 10);
    EXPECT_EQ(axes, JOYAXIS_X | JOYAXIS_Y | JOYAXIS_Z | JOYAXIS_POV);
    // The second device's settings value is Joystick2OEMName: not set.
    ASSERT_EQ(getjoystickinfo(1, name, nullptr, nullptr), 1);
    EXPECT_STREQ(name, "Stick Two");
    // A name too long for 256 bytes is no name at all, never a shortened one.
    ASSERT_EQ(plat_regsetstring(REG_LOCALMACHINE,
                                "System\\CurrentControlSet\\Control\\MediaProperties\\PrivateProperties\\"
                                "Joystick\\OEM\\VID_1234",
                                "OEMName", std::string(300, 'n').c_str()),
              REG_OK);
    ASSERT_EQ(getjoystickinfo(0, name, nullptr, nullptr), 1);
    EXPECT_STREQ(name, "Pad One");
    // Valid indexes are 0 and 1, so both neighbours of that range are refused.
    EXPECT_EQ(getjoystickinfo(2, name, nullptr, nullptr), 0);
    EXPECT_EQ(getjoystickinfo(-1, name, nullptr, nullptr), 0);
}

TEST_F(Joysticks, RawReadsOnlyForKnownDevices) {
    // b starts at 99 because the expected answer is 0; without that, a call that stored nothing
    // would pass.
    uint32_t b = 99, x = 0, y = 0, z = 0, r = 0, u = 0, v = 0, pov = 0;
    ASSERT_EQ(readjoystick(0, &b, &x, &y, &z, &r, &u, &v, &pov), 1);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(x, 32768u);
    EXPECT_EQ(z, 1u);
    EXPECT_EQ(v, 4u);
    EXPECT_EQ(pov, 9000u);
    // Each output may be null when the caller does not need it.
    EXPECT_EQ(readjoystick(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pov), 1);
    EXPECT_EQ(pov, PLAT_POVCENTRED);
    EXPECT_EQ(readjoystick(-1, &b, &x, &y, &z, &r, &u, &v, &pov), 0);
    EXPECT_EQ(readjoystick(JoystickCount, &b, &x, &y, &z, &r, &u, &v, &pov), 0);
}

TEST_F(Joysticks, PadBits) {
    // The centre zone runs from 0x6000 to 0xA000 inclusive: y of 0x5FFF is up, 0x6000 is nothing
    // and 0xA001 is down. Buttons 2 and 3 map crosswise, to 0x40 and 0x20. The last row holds ten
    // buttons at once, and since 5 and 8 share a bit they add up to 0xF0 + 0x700 + 0x8000 +
    // 0x10000 = 0x187F0.
    struct Case {
        uint32_t buttons, x, y, pad;
    } cases[] = {
        {0, 32768, 32768, 0},
        {0, 32768, 0x5FFF, JOYPAD_UP},
        {0, 32768, 0x6000, 0},
        {0, 32768, 0xA001, JOYPAD_DOWN},
        {0, 0xA000, 32768, 0},
        {0, 0xA001, 0, JOYPAD_RIGHT | JOYPAD_UP},
        {0, 0, 0xFFFF, JOYPAD_LEFT | JOYPAD_DOWN},
        {0x001, 32768, 32768, 0x10},
        {0x002, 32768, 32768, 0x40},
        {0x004, 32768, 32768, 0x20},
        {0x008, 32768, 32768, 0x80},
        {0x010, 32768, 32768, 0x100},
        {0x020, 32768, 32768, 0x200},
        {0x040, 32768, 32768, 0x400},
        {0x080, 32768, 32768, 0x100},   // button 8 shares button 5's bit
        {0x100, 32768, 32768, 0x8000},
        {0x200, 32768, 32768, 0x10000},
        {0x400, 32768, 32768, 0},       // button 11 has no bit
        {0x3FF, 32768, 32768, 0x187F0},
    };
    for (const auto &c : cases) {
        // The axes are set together with the buttons, as a stick left at 0 would add left and up
        // to the result.
        states[0] = {c.buttons, c.x, c.y, 0, 0, 0, 0, 0};
        plat_headlessjoysticks(2, caps, states);
        EXPECT_EQ(readjoypad(0), c.pad) << std::hex << c.buttons << " " << c.x << " " << c.y;
    }
    // An index with no device gives no bits at all.
    EXPECT_EQ(readjoypad(5), 0u);
}

}  // namespace
