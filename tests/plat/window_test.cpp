// The headless script's syntax and the key map the backends share.
#include <gtest/gtest.h>

#include "plat/window.h"

namespace {

TEST(HeadlessScript, MalformedLinesAreRefusedWithTheirNumber) {
    struct Case {
        const char *script;
        int32_t line;   // 0: accepted
    } cases[] = {
        {"key a\nkeydown lshift 3\n# a comment\n\nmove 1 2  # trailing\nclose\n", 0},
        {"text hello world\nmsg 0x400 1 2\nsyscommand 0xF140\nfocus 0\nsetting Name\n", 0},
        {"key a\nkey nosuchkey\n", 2},
        {"keyup a 2\n", 1},
        {"keydown a 0\n", 1},
        {"move 1\n", 1},
        {"down thumb 1 2\n", 1},
        {"focus 2\n", 1},
        {"msg 0 1 2\n", 1},
        {"move 1 2\r\nfly 3\r\n", 2},
        {"text\n", 1},
    };
    for (const auto &c : cases) {
        plat_headlessreset();
        int32_t bad = 0;
        EXPECT_EQ(plat_headlessscript(c.script, &bad), c.line == 0) << c.script;
        EXPECT_EQ(bad, c.line) << c.script;
        if (c.line) {
            EXPECT_EQ(plat_headless().scriptleft, 0) << "nothing of a refused script is kept";
        }
    }
    plat_headlessreset();
}

TEST(KeyMap, EveryKeyIsFoundByEachOfItsCodes) {
    const char *names[] = {"a", "z", "0", "return", "escape", "f1", "f12", "up", "kp8", "numlock", "pause",
                           "rctrl", "lshift", "ralt", "lwin", "menu", "printscreen", "kpenter", "ro"};
    for (const char *n : names) {
        const PlatKeyInfo *k = plat_keybyname(n);
        ASSERT_NE(k, nullptr) << n;
        EXPECT_EQ(plat_keybyusb(k->usb), k) << n;
        const PlatKeyInfo *s = plat_keybyscan(k->scan, k->extended);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(s->scan, k->scan);
        EXPECT_EQ(s->vk, k->vk) << n;
    }
    // The extended flag tells the pairs apart that share a scan code.
    struct Pair {
        const char *plain, *extended;
    } pairs[] = {{"kp8", "up"}, {"lctrl", "rctrl"}, {"lalt", "ralt"}, {"return", "kpenter"}, {"pause", "numlock"}};
    for (const auto &p : pairs) {
        const PlatKeyInfo *a = plat_keybyname(p.plain), *b = plat_keybyname(p.extended);
        EXPECT_EQ(a->scan, b->scan) << p.plain;
        EXPECT_EQ(a->extended, 0) << p.plain;
        EXPECT_EQ(b->extended, 1) << p.extended;
    }
    EXPECT_EQ(plat_keybyusb(0), nullptr);
    EXPECT_EQ(plat_keybyname("nosuchkey"), nullptr);
    EXPECT_EQ(plat_keylparam(3, 0x48, true, true, true, true), 0xE1480003u);
}

}  // namespace
