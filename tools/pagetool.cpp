/*
 * Shows or renders one front-end page outside the game, and builds the common archive from a
 * style. PAGE_Png draws a page into a window in memory and writes its pixels out. PAGE_Window
 * brings up a real display, then either shows the page still or, with --run, hands it to runpage,
 * which drives it with live input. Both take archives through hold and texts through readtexts
 * before a page opens, because the page code reads them from the globals FeFiles and FelTextEntry.
 * PAGE_Common needs none of that state.
 */
#include "pagetool.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "datatool.h"
#include "font/font.h"
#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/images.h"
#include "frontend/input.h"
#include "frontend/page.h"
#include "frontend/layout/fel.h"
#include "frontend/pageview.h"
#include "frontend/zones.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "plat/window.h"
#include "scene/scene.h"
#include "win/display.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/pixels.h"
#include "win/threads.h"
#include "win/window.h"

namespace {

// Kept at file scope because the FelTextEntry lambdas capture nothing; the pointers they hand out
// last until readtexts clears the list.
std::vector<std::string> Texts;

// Copies the file into memory from reservememadr, since the ToolBytes vector is gone on return
// while the archive must outlive it. An empty file counts as unreadable.
bool hold(const std::string &path, FeArchive &archive) {
    ToolBytes bytes;
    if (!TOOL_ReadFile(path.c_str(), &bytes) || bytes.empty()) {
        std::fprintf(stderr, "velmora-data: cannot read %s\n", path.c_str());
        return false;
    }
    archive.data = reservememadr("page archive", int32_t(bytes.size()), 0);
    archive.size = uint32_t(bytes.size());
    std::memcpy(archive.data, bytes.data(), bytes.size());
    return true;
}

// The front-end text table of the install ("zfetext.eng" or ".spa"): its
// offsets checked against the file; a missing table leaves texts empty.
void readtexts(const std::string &install, bool spanish) {
    Texts.clear();
    ToolBytes t;
    if (!TOOL_ReadFile((install + "/Data/zfetext" + (spanish ? ".spa" : ".eng")).c_str(), &t) || t.size() < 4)
        return;
    // The offset table comes first, so the first text's offset is also the table's size in bytes:
    // 0C 00 00 00 is 12, hence three entries. Checking it against the file's size keeps the table
    // reads below in bounds.
    uint32_t first = uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
    if (first % 4 || first > t.size())
        return;
    for (uint32_t i = 0; i < first / 4; ++i) {
        uint32_t at = uint32_t(t[i * 4]) | uint32_t(t[i * 4 + 1]) << 8 | uint32_t(t[i * 4 + 2]) << 16 |
                      uint32_t(t[i * 4 + 3]) << 24;
        std::string s;
        // A text ends at its zero byte or at the end of the file. An offset past the end adds an
        // empty string, so the numbers of later texts do not shift.
        for (; at < t.size() && t[at]; ++at)
            s += char(t[at]);
        Texts.push_back(s);
    }
}

// The page opened as the front end shows it: archives held, texts of the
// language, the background at the first page's frame.
bool openpage(const std::string &install, const char *layout, bool spanish) {
    FeArchiveHook = nullptr;
    if (!hold(install + "/Data/zlayout.big", FeFiles.layouts) || !hold(install + "/Data/zcommon.big", FeFiles.common))
        return false;
    readtexts(install, spanish);
    // A number outside the table gives null, not an empty text.
    FelTextEntry = [](int32_t n) -> const char * {
        return n >= 0 && size_t(n) < Texts.size() ? Texts[size_t(n)].c_str() : nullptr;
    };
    char why[256] = {};
    if (!FE_OpenLayoutView(layout, why, sizeof why)) {
        std::fprintf(stderr, "velmora-data: %s\n", why);
        return false;
    }
    // The remainder wraps the frame: a counter of 3 gives frame 4, and 8 gives frame 0.
    FE_SetFrameElem(FE_FindByName(FePage.root, "BACKGROUND"), (FeBackgroundCounter + 1) % 9);
    return true;
}

// Takes the first match out by moving later arguments down and lowering the caller's argc, so the
// caller can then check an exact count of positional arguments wherever the flag stood.
bool flag(int &argc, char **argv, const char *name) {
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) {
            for (int k = i; k + 1 < argc; ++k)
                argv[k] = argv[k + 1];
            --argc;
            return true;
        }
    return false;
}

// Like flag, but removes the name and its value together. A name in last place has no value and is
// not matched; it stays in argv and makes the caller's count check fail.
const char *option(int &argc, char **argv, const char *name) {
    for (int i = 0; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) {
            const char *v = argv[i + 1];
            for (int k = i; k + 2 < argc; ++k)
                argv[k] = argv[k + 2];
            argc -= 2;
            return v;
        }
    return nullptr;
}

}  // namespace

int PAGE_Png(int argc, char **argv) {
    bool spanish = flag(argc, argv, "--spanish");
    // The count includes the program and command names, so INSTALL is argv[2].
    if (argc != 5) {
        std::fprintf(stderr, "usage: velmora-data page-png INSTALL LAYOUT OUT.png [--spanish]\n");
        return 2;
    }
    initrow();
    Window *w = createwindow(640, 480, 16, 0);
    setcurrentwindow(w);
    if (!openpage(argv[2], argv[3], spanish))
        return 1;
    FE_DrawPageView();
    ToolImage image{640, 480, std::vector<uint32_t>(640 * 480)};
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            const uint8_t *p = windowpixel(*w, x, y);
            // A pixel is two bytes, low byte first: 1F F8 reads as 0xF81F. The alpha bits are
            // forced on, so the picture is opaque throughout.
            image.argb[size_t(y) * 640 + x] = getargb(uint32_t(p[0]) | uint32_t(p[1]) << 8) | 0xFF000000u;
        }
    if (!TOOL_WritePng(argv[4], image)) {
        std::fprintf(stderr, "velmora-data: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}

// The page run by the page engine with the mouse, as a screen runs it: a
// click on the opener (an element of the page) runs the overlay modally
// with its two buttons. layoutfile, when given, is a layout source whose
// page is run in place of the install's.
int runpage(const char *layout, const char *layoutfile, const char *modal, int32_t limit) {
    if (layoutfile) {
        std::string text, error;
        if (!GEN_ExpandLayout(layoutfile, text, error)) {
            std::fprintf(stderr, "velmora-data: %s\n", error.c_str());
            return 1;
        }
        // PAGE_Window does not load the install's layouts when a layout file is given, so there
        // may be nothing to free.
        if (FeFiles.layouts.data)
            purgememadr(FeFiles.layouts.data);
        char entry[64];
        // The archive holds a single entry named after the layout up to its first dot: "main.fel"
        // becomes "main.qfe".
        std::snprintf(entry, sizeof entry, "%.*s.qfe", int(std::strcspn(layout, ".") % 50), layout);
        ToolBytes archive = TOOL_WriteAlignedArchive({{entry, ToolBytes(text.begin(), text.end())}}, 2, 4);
        FeFiles.layouts.data = reservememadr("page layouts", int32_t(archive.size()), 0);
        FeFiles.layouts.size = uint32_t(archive.size());
        std::memcpy(FeFiles.layouts.data, archive.data(), archive.size());
    }
    // OVERLAY:OPENER:FIRST:SECOND
    std::string parts[4];
    // "quit:QUIT:YES:NO" fills the four parts in order; colons after the third stay in the last
    // part. A null modal leaves them all empty, and the empty opener then switches the overlay off
    // in the loop.
    for (int32_t i = 0, k = 0; modal && modal[k]; ++k) {
        if (modal[k] == ':' && i < 3)
            ++i;
        else
            parts[i] += modal[k];
    }
    static FeNameEntry none[] = {{nullptr, nullptr}};
    if (!FE_LoadPage(none, nullptr, layout))
        return 1;
    FE_InitInput();
    FE_StartPage();
    // A limit of zero or less runs until Escape.
    for (int32_t frame = 0; limit <= 0 || frame < limit; ++frame) {
        int32_t code = FE_PollInput();
        FE_Dispatch(code);
        // While an element is being edited, Escape does not end the run.
        if (FeFocus.editing == nullptr && (FE_GetKey(&FeInputState) & 0x100))
            break;   // Escape
        // Asked after FE_Dispatch has handled this frame's input. The modal call holds up this
        // loop until it has an answer, so time spent in the overlay does not count towards the
        // frame limit.
        if (!parts[1].empty() && FE_WasActivatedByName(FePage.root, parts[1].c_str())) {
            int32_t answer = FE_ModalByName(parts[0].c_str(), parts[2].empty() ? nullptr : parts[2].c_str(),
                                            parts[3].empty() ? nullptr : parts[3].c_str(), nullptr);
            std::printf("velmora-data: %s answered %d\n", parts[0].c_str(), answer);
            std::fflush(stdout);
        }
        FE_UpdatePage();
        threadsleep(10);
    }
    FE_EndPage();
    FE_ClosePage();
    return 0;
}

int PAGE_Window(int argc, char **argv) {
    bool spanish = flag(argc, argv, "--spanish");
    // Flags and options are all taken out before the count check, which then sees just the
    // program, the command, INSTALL and LAYOUT.
    bool run = flag(argc, argv, "--run");
    const char *layoutfile = option(argc, argv, "--layout-file");
    const char *modal = option(argc, argv, "--modal");
    const char *frames = option(argc, argv, "--frames");
    const char *backend = option(argc, argv, "--window");
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora-data page-window INSTALL LAYOUT [--frames N] [--spanish] [--window sdl]\n");
        return 2;
    }
    std::string window = backend ? backend : "sdl";
    initthreads();
    if (!plat_selectwindowbackend(window.c_str()) ||
        (window != "headless" && !plat_selectdisplaybackend(window.c_str()))) {
        std::fprintf(stderr, "velmora-data: no %s window here: %s\n", window.c_str(), plat_windowerror());
        return 1;
    }
    // Static, so that the characters WinModule.title is given stay valid after this function
    // returns.
    static std::string title;
    title = std::string("velmora page ") + argv[3];
    WinModule.title = title.c_str();
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    if (!GRODEX_setdriver("!softtri") || inithal() != 1) {
        std::fprintf(stderr, "velmora-data: the software rasteriser does not start from %s\n", VELMORA_DRIVER_DIR);
        return 1;
    }
    DisplayFlags = 20;
    DisplayPages = 2;
    if (initgraphics(640, 480, 16) != 1) {
        std::fprintf(stderr, "velmora-data: the display did not start\n");
        return 1;
    }
    // The 3D-device path of a page: drawn into the work window, its zones
    // copied to the driver's page.
    SceneDevice.kind = SCENE_SOFTWARE;
    Window *work = createwindow(640, 480, 16, 0);
    FeDisplay.work = work;
    setcurrentwindow(work);
    if (run) {
        // This path opens no layout view: runpage loads the page itself, so the archives and texts
        // are set up here instead of through openpage. With a layout file, zlayout.big need not
        // exist.
        FeArchiveHook = nullptr;
        if (!hold(std::string(argv[2]) + "/Data/zcommon.big", FeFiles.common) ||
            (!layoutfile && !hold(std::string(argv[2]) + "/Data/zlayout.big", FeFiles.layouts)))
            return 1;
        readtexts(argv[2], spanish);
        FelTextEntry = [](int32_t n) -> const char * {
            return n >= 0 && size_t(n) < Texts.size() ? Texts[size_t(n)].c_str() : nullptr;
        };
        // The result is kept rather than returned at once, so that the display, the HAL and the
        // driver are shut down even when the page failed to load.
        int result = runpage(argv[3], layoutfile, modal, frames ? std::atoi(frames) : 0);
        FeDisplay.work = nullptr;   // the page's end took it
        restoregraphics();
        restorehal();
        GRODEX_closedll();
        return result;
    }
    if (!openpage(argv[2], argv[3], spanish))
        return 1;
    // Clears the changed mark on everything in the draw list before the zones are set up.
    for (int32_t i = 0; i < FePage.drawcount; ++i)
        FePage.drawlist[i]->flags &= ~FEF_CHANGED;
    FE_ZoneInit(FE_DrawAll, FE_PAGEZONES);
    // No --frames, or text that is not a number, gives 0, which means no limit.
    int32_t limit = frames ? std::atoi(frames) : 0;
    std::printf("velmora-data: %s shown; q or Escape closes the window\n", argv[3]);
    std::fflush(stdout);
    for (int32_t frame = 0; limit <= 0 || frame < limit; ++frame) {
        // Only the low byte is compared, so higher bits in the key code do not matter; a capital Q
        // does not close the window.
        uint32_t key = readkey() & 0xFF;
        if (key == 'q' || key == 27)
            break;
        FE_Present();
        threadsleep(10);
    }
    // Taken down in the reverse of the order it was brought up: zones, page view, display, HAL and
    // last the driver's library.
    zonefree();
    FE_ClosePageView();
    restoregraphics();
    restorehal();
    GRODEX_closedll();
    return 0;
}

int PAGE_Common(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora-data common STYLE OUT\n");
        return 2;
    }
    FrontStyle style;
    ToolBytes archive;
    std::string error;
    // The archive is built only if the style was read, and whichever step fails leaves its reason
    // in the same error string.
    if (!GEN_ReadFrontStyle(argv[2], style, error) || !GEN_CommonArchive(style, archive, error)) {
        std::fprintf(stderr, "velmora-data: %s\n", error.c_str());
        return 1;
    }
    if (!TOOL_WriteFile(argv[3], archive)) {
        std::fprintf(stderr, "velmora-data: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
