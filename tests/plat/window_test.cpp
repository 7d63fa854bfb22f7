// The headless script's syntax and the key map the backends share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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

// The backend is chosen by one rule: the name asked for must work (an
// unknown name lists the choices), else each available backend in order,
// falling back with a word when one cannot open its window, headless last.
namespace {
struct Env {
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<std::string> unset;
    void set(const char *name, const char *value) {
        const char *old = getenv(name);
        if (old) saved.emplace_back(name, old); else unset.push_back(name);
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~Env() {
        for (auto &p : saved) setenv(p.first.c_str(), p.second.c_str(), 1);
        for (auto &n : unset) unsetenv(n.c_str());
        plat_selectwindowbackend("headless");
    }
};
uint32_t noproc(PlatWindow, uint32_t, uint32_t, uint32_t) { return 0; }
}  // namespace

TEST(WindowBackend, OneRuleChoosesIt) {
    PlatWindowSpec desc{"t", 0, 0, 64, 48, false, false, noproc};
    {
        Env env;
        env.set("VELMORA_WINDOW", "bogus");
        EXPECT_FALSE(plat_selectwindowbackend(nullptr));
        EXPECT_NE(std::string(plat_windowerror()).find("VELMORA_WINDOW=bogus names no window backend; the choices are"),
                  std::string::npos) << plat_windowerror();
        EXPECT_NE(std::string(plat_windowerror()).find("headless"), std::string::npos);
        EXPECT_EQ(plat_createwindow(&desc), 0u);   // refused, not quietly headless
    }
#ifdef VELMORA_HAVE_SDL2
    {
        // SDL asked for with nothing to show on fails at once.
        Env env;
        env.set("VELMORA_WINDOW", "sdl");
        env.set("DISPLAY", nullptr);
        env.set("WAYLAND_DISPLAY", nullptr);
        env.set("SDL_VIDEODRIVER", nullptr);
        EXPECT_FALSE(plat_selectwindowbackend(nullptr));
        EXPECT_NE(std::string(plat_windowerror()).find("no display"), std::string::npos) << plat_windowerror();
        EXPECT_EQ(plat_createwindow(&desc), 0u);
        // Without a name and without a display: headless.
        env.set("VELMORA_WINDOW", nullptr);
        EXPECT_TRUE(plat_selectwindowbackend(nullptr));
        EXPECT_STREQ(plat_windowbackendname(), "headless");
    }
    {
        // Found by looking but unable to start: the next one, headless.
        Env env;
        env.set("VELMORA_WINDOW", nullptr);
        env.set("SDL_VIDEODRIVER", "nosuchdriver");
        ASSERT_TRUE(plat_selectwindowbackend(nullptr));
        EXPECT_STREQ(plat_windowbackendname(), "sdl");
        PlatWindow w = plat_createwindow(&desc);
        ASSERT_NE(w, 0u);
        EXPECT_STREQ(plat_windowbackendname(), "headless");
        plat_destroywindow(w);
        // Asked for by name, the same failure is an error.
        ASSERT_TRUE(plat_selectwindowbackend("sdl"));
        EXPECT_EQ(plat_createwindow(&desc), 0u);
        EXPECT_NE(std::string(plat_windowerror()).find("the sdl window cannot be opened"), std::string::npos)
            << plat_windowerror();
    }
#endif
}
