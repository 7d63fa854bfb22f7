/*
 * Carries one screen from its layout text to drawn frames. FE_LoadPage parses the layout into the
 * element tree at FePage.root and binds the name table to it, FE_StartPage fills the image and
 * font tables and builds the draw list, and FE_UpdatePage then redraws from that tree. FE_EndPage
 * gives up the zones and the work window, and FE_ClosePage frees the tree, so they run in that
 * order. FE_ModalRun loops over input and FE_UpdatePage itself and returns only when a button or
 * the page callback ends it. The list menu code works on a FeListMenu the screen owns and keeps
 * its highlight inside a scrolling window of rows.
 */
#include "frontend/page.h"

#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "cmn/abort.h"
#include "cmn/memory.h"
#include "cmn/pack.h"
#include "cmn/random.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "frontend/buttons.h"
#include "frontend/draw.h"
#include "frontend/elemdirty.h"
#include "frontend/elemops.h"
#include "frontend/femain.h"
#include "frontend/grid.h"
#include "frontend/images.h"
#include "frontend/input.h"
#include "frontend/layout/fel.h"
#include "frontend/pointer.h"
#include "frontend/textentry.h"
#include "frontend/zones.h"
#include "plat/threads.h"
#include "scene/scene.h"
#include "shell/paths.h"
#include "win/archive.h"
#include "win/display.h"
#include "win/files.h"
#include "win/keyboard.h"
#include "win/videowin.h"
#include "win/window.h"

FeSoundLogRecord FeSoundLog;
void (*FePlayerCardBind)() = nullptr;
uint32_t FePageRepaint;

namespace {

constexpr uint32_t MAXLAYOUT = 1u << 20;   // bytes an unpacked layout may take

// Cleared by FE_LoadPage, so a screen has to set its callback after loading, not before.
FePageCallback PageCallback;
void *PageCallbackArg;

// Lives on the stack of FE_ModalRun while the dialog is open; the buttons reach it through
// userdata. A result of 0 keeps the loop running.
struct ModalState {
    int32_t result;
    FeElement *buttons[3];
};

// Finds the pressed button by its address: the second one gives result 2 and sound 1007.
// FE_ModalRun leaves this handler on the buttons afterwards but nulls userdata, so a later press
// ends at the null test.
void modalbutton(FeElement *e) {
    ModalState *m = static_cast<ModalState *>(e->userdata);
    if (!m)
        return;
    for (int32_t i = 0; i < 3; ++i)
        if (m->buttons[i] == e) {
            m->result = i + 1;
            FE_Sound(i == 0 ? 1008 : 1007);
            return;
        }
}

void networktasks() {
    if (FeNetworkSetUp && FeNetworkSetUp())
        runsystemtasks(0);
}

// The layout entry unpacked into "unpackedfel" from the high end and parsed.
int32_t parselayout(const char *layout) {
    // The name up to its first "." is cut to 50 characters, so with ".qfe" and the terminator it
    // fits the 64 bytes: "roster.v2" becomes "roster.qfe".
    char entry[64];
    snprintf(entry, sizeof entry, "%.*s.qfe", int(strcspn(layout, ".") > 50 ? 50 : strcspn(layout, ".")), layout);
    const FeArchive &a = FeFiles.layouts;
    uint32_t offset = 0, size = 0;
    // The offset is tested before the subtraction, which would otherwise wrap around for an offset
    // beyond the archive and let a bad size through.
    if (!a.data || !findbigentry(a.data, a.size, entry, -1, &offset, &size) || offset > a.size ||
        size > a.size - offset) {
        MAIN_FatalExit("FE_LoadPage - the layout %s is not in zlayout.big\n", layout);
        return 0;
    }
    const uint8_t *packed = static_cast<const uint8_t *>(a.data) + offset;
    char why[256] = {};
    uint32_t n = unpacksize(packed, size);
    int32_t ok = 0;
    // A size of 0 means the entry is not packed, and its bytes are parsed as they lie in the
    // archive.
    if (!n) {
        ok = FEL_Parse(reinterpret_cast<const char *>(packed), size, layout, nullptr, why, sizeof why);
    } else if (n <= MAXLAYOUT) {
        char *text = static_cast<char *>(reservememadr("unpackedfel", int32_t(n + 1024), MEM_HIGH));
        if (text && unpack(packed, size, text, n) == n)
            ok = FEL_Parse(text, n, layout, nullptr, why, sizeof why);
        else
            snprintf(why, sizeof why, "layout \"%s\" does not unpack", layout);
        // The text goes as soon as the parse ends, so the tree must not keep pointers into it.
        if (text)
            purgememadr(text);
    } else {
        snprintf(why, sizeof why, "layout \"%s\": %u bytes unpacked, more than a layout may have", layout, n);
    }
    if (!ok)
        MAIN_FatalExit("FE_LoadPage - %s\n", why);
    return ok;
}

// An empty slot counts as enabled, so a list may have gaps without stopping the search in listgo.
bool disabled(const FeListMenu *m, int32_t i) { return m->items[i] && m->items[i]->value == FE_DISABLED; }
// Keeps current and first within 0..last and last below FE_LISTITEMS, which is what makes the
// array indexes in listmove and FE_ListMenuPlace valid. The window shows rows first to first +
// span, so a span of 4 is five rows.
bool listvalid(const FeListMenu *m) {
    return m && m->last >= 0 && m->last < FE_LISTITEMS && m->current >= 0 && m->current <= m->last &&
           m->first >= 0 && m->first <= m->last && m->span >= 0;
}
bool anyenabled(const FeListMenu *m) {
    for (int32_t i = 0; i <= m->last; ++i)
        if (!disabled(m, i))
            return true;
    return false;
}
// Hidden rows move too, so a row that scrolls into view later is already in its place.
void moveall(FeListMenu *m, int32_t dy) {
    for (int32_t i = 0; i <= m->last; ++i) {
        if (FeElement *e = m->items[i])
            FE_SetPosElem(e, e->x, e->y + dy);
        if (FeElement *e = m->values[i])
            FE_SetPosElem(e, e->x, e->y + dy);
    }
}
int32_t itemheight(const FeListMenu *m, int32_t i) { return m->items[i] ? m->items[i]->h : 0; }

// One move down (1) or up (-1); false when it could not move.
bool listmove(FeListMenu *m, int32_t dir) {
    int32_t c = m->current;
    if (dir > 0) {
        // Inside the window only the highlight moves. When the window is longer than the list,
        // current may already be last; it then stays, and the comparison at the end returns false.
        if (c < m->first + m->span) {
            // The row being left decides on the sound, so a run of disabled rows passed in one go
            // clicks once, not once a row.
            if (!disabled(m, c))
                FE_Sound(1005);
            if (c < m->last)
                m->current = c + 1;
        } else if (c < m->last) {
            if (!disabled(m, c))
                FE_Sound(1005);
            FE_HideElem(m->items[m->first]);
            FE_HideElem(m->values[m->first]);
            // Measured before first changes, because the list shifts by the height of the row that
            // leaves: 16 high with spacing 4 moves everything up 20.
            int32_t dy = itemheight(m, m->first) + m->spacing;
            m->first++;
            m->current = c + 1;
            moveall(m, -dy);
            FE_ShowElem(m->items[m->current]);
            FE_ShowElem(m->values[m->current]);
        } else {
            return false;
        }
        FE_ListMenuPlace(m);
        FE_SetButtonStateElem(m->down, FE_HIGHLIGHTED, 10);
        return m->current != c;
    }
    if (c > m->first) {
        if (!disabled(m, c))
            FE_Sound(1005);
        m->current = c - 1;
    } else if (c > 0) {
        if (!disabled(m, c))
            FE_Sound(1005);
        // The row below the window exists only when the window ends within the list; otherwise
        // there is nothing to hide.
        if (m->first + m->span <= m->last) {
            FE_HideElem(m->items[m->first + m->span]);
            FE_HideElem(m->values[m->first + m->span]);
        }
        m->first--;
        m->current = c - 1;
        // Here first has already been lowered, so the shift is the height of the row coming in at
        // the top, the exact reverse of scrolling down.
        moveall(m, itemheight(m, m->first) + m->spacing);
        FE_ShowElem(m->items[m->current]);
        FE_ShowElem(m->values[m->current]);
    } else {
        return false;
    }
    FE_ListMenuPlace(m);
    FE_SetButtonStateElem(m->up, FE_HIGHLIGHTED, 10);
    return true;
}

// Moves on past disabled items, turning at either end; at most the item
// count of moves each way.
void listgo(FeListMenu *m, int32_t dir) {
    if (!listvalid(m) || !anyenabled(m))
        return;
    // With rows 0 to 4, row 4 disabled and the highlight on 3, down reaches 4, cannot go further,
    // turns and comes back to rest on 3. From an enabled end row the first failed move returns at
    // once, so the highlight does not turn back.
    for (int32_t turns = 0; turns < 2; ++turns) {
        for (int32_t moves = 0; moves <= m->last; ++moves) {
            bool moved = listmove(m, dir);
            if (!disabled(m, m->current))
                return;
            if (!moved)
                break;
        }
        dir = -dir;
    }
}

}  // namespace

void FE_Sound(int32_t code) {
    // Count is taken modulo the log size before it grows, so the 65th code overwrites slot 0.
    FeSoundLog.codes[FeSoundLog.count % FE_SOUNDLOG] = code;
    FeSoundLog.count++;
    AUDIO_Event(code, -1, -1, -1);
}

void FE_SetPageCallback(FePageCallback fn, void *arg) {
    PageCallback = fn;
    PageCallbackArg = arg;
}

// Everything the previous screen left in the shared state is dropped before the new layout is
// parsed. A null layout returns 0 without the fatal exit.
int32_t FE_LoadPage(FeNameEntry *table, const char *archive, const char *layout) {
    FeNames = table;
    clearcurrentwindow();
    FE_Sound(1000);
    FeFiles.imagecount = FeFiles.fontcount = 0;
    FE_ClearOverlayRoots();
    FePage.root = nullptr;
    FeFocus.focus = FeFocus.subfocus = FeFocus.prevfocus = FeFocus.prevsubfocus = nullptr;
    FeFocus.changed = 0;
    // The old archive is released before the new one loads, so the two are not held together.
    if (FeFiles.page.data) {
        purgememadr(FeFiles.page.data);
        FeFiles.page = {};
    }
    if (archive) {
        char name[64];
        snprintf(name, sizeof name, "%.*s.big", int(strcspn(archive, ".") > 50 ? 50 : strcspn(archive, ".")),
                 archive);
        // A page archive that does not load is no error: data stays null, size 0, and loading goes
        // on. LastLoadSize belongs to the latest load, so it is read right here.
        FeFiles.page.data = loadfileadrquiet(PATH_Frontend(name), 0);
        FeFiles.page.size = FeFiles.page.data ? LastLoadSize : 0;
    }
    networktasks();
    // Back to the defaults, so that no setting of one screen carries over into the next; a screen
    // makes its own settings after this call.
    FE_SetEditFilter(0);
    PageCallback = nullptr;
    PageCallbackArg = nullptr;
    FeDrag = {};
    FeHelp = {{-1, -1, -1}, nullptr};
    FeQuitPopupEnabled = 1;
    FeLetterStepBlank = 1;
    FE_ClearPlaceholder();
    networktasks();
    FE_GridInstall();
    if (!layout || !parselayout(layout)) {
        FeNames = nullptr;
        return 0;
    }
    FeNames = table;
    // Needs the parsed tree, and the card binding after it can count on the names being bound.
    FEL_BindNames(FePage.root, table);
    if (FePlayerCardBind)
        FePlayerCardBind();
    return 1;
}

void FE_StartPage() {
    FE_ResetPointerMode();
    FeFiles.imagecount = FeFiles.fontcount = 0;
    FE_LoadImages(FePage.root);
    FE_LoadFonts(FePage.root);
    FE_GridResetAll();
    FE_BuildDrawList(FePage.root);
    FE_FocusFirst(FePage.root);
    FE_ZoneInit(FE_DrawAll, FE_PAGEZONES);
    // The work window is made only when there is a scene device, and is kept until FE_EndPage.
    if (SceneDevice.kind != SCENE_NODEVICE) {
        if (!FeDisplay.work)
            FeDisplay.work = createwindow(640, 480, 16, 0);
        if (FeDisplay.work) {
            setcurrentwindow(FeDisplay.work);
            fillclip(0);
        }
    }
    FE_ResetInputTiming(&FeInputState);
    flushkeys();
    FE_NextBackground();
    // Taking the counter now keeps repaints requested before the start from marking the whole page
    // dirty again in the first update.
    FePageRepaint = RepaintCounter.load();
}

void FE_UpdatePage() {
    // Runs ahead of the activity test, so the hook is called even while the window is inactive.
    if (FeFrameHook)
        FeFrameHook();
    if (!FE_WindowActive()) {
        // Paused: nothing is drawn until the window is active again.
        plat_sleep(10);
        return;
    }
    uint32_t repaint = RepaintCounter.load();
    // Only a difference matters, so several repaint requests between two frames cost one full
    // redraw.
    if (repaint != FePageRepaint) {
        FePageRepaint = repaint;
        FE_DirtyAll();
    }
    AUDIO_Service();
    getrandom();
    FE_BuildDrawList(FePage.root);
    if (SceneDevice.kind != SCENE_NODEVICE && FeDisplay.work)
        setcurrentwindow(FeDisplay.work);
    else if (LibDisplay.backwindow)
        setcurrentwindow(LibDisplay.backwindow);
    FE_FlushDirty();
    // After the page's elements, so the pointer lies on top of them, and before the frame is
    // presented.
    FE_DrawPointer();
    FE_Present();
    // An activation lasts through one drawn frame. A paused update returns earlier and leaves it
    // standing.
    if (FeFocus.lastactivated) {
        FeFocus.lastactivated->flags &= ~FEF_ACTIVATED;
        FeFocus.lastactivated = nullptr;
    }
}

void FE_EndPage() {
    if (!FeInGame)
        zonefree();
    if (FeDisplay.work) {
        // The work window may be the current one, so it is deselected before it is removed.
        clearcurrentwindow();
        removewindow(FeDisplay.work);
        FeDisplay.work = nullptr;
    }
    FeInputState.key = 0;
    FE_ResetInputTiming(&FeInputState);
}

void FE_ClosePage() {
    FE_Sound(1001);
    if (FeFocus.editing)
        FeFocus.editing = nullptr;
    FEL_FreeTree();
    FePage.root = nullptr;
    FePage.drawcount = 0;
    // The focus state points at elements of the tree just freed, so all of it is reset.
    FeFocus = FeFocusState{};
    if (FeFiles.page.data) {
        purgememadr(FeFiles.page.data);
        FeFiles.page = {};
    }
    FE_FreePlaceholder();
    FeFiles.imagecount = FeFiles.fontcount = 0;
    setbig(nullptr);
    FeNames = nullptr;
}

int32_t FE_ModalRun(FeElement *overlay, FeElement *b1, FeElement *b2, FeElement *b3) {
    if (!overlay)
        return 0;
    // Kept in a local, so a dialog opened from within another gives back the value it found.
    int32_t quitword = FeQuitPopupEnabled;
    FeQuitPopupEnabled = 0;
    ModalState m{0, {b1, b2, b3}};
    for (FeElement *b : m.buttons)
        if (b) {
            b->onselect = modalbutton;
            b->flags &= ~FEF_ACTIVATED;
            b->userdata = &m;
        }
    FePointerSave saved;
    FE_SavePointer(&saved);
    FE_TrapPointerRect(overlay->x, overlay->y, overlay->w, overlay->h);
    FE_ShowElem(overlay);
    FeElement *root = FeFocus.inputroot;
    FeElement *focus = FeFocus.focus, *subfocus = FeFocus.subfocus;
    FeFocus.inputroot = overlay;
    while (m.result == 0) {
        int32_t code = FE_PollInput();
        FE_Dispatch(code);
        // Asked after the dispatch, so a cancel in the same frame as a button press wins and the
        // result is -1. With no buttons given, this is the only way out of the loop.
        if (PageCallback && PageCallback(PageCallbackArg))
            m.result = -1;
        FE_UpdatePage();
    }
    FE_RestorePointer(&saved);
    FeFocus.inputroot = root;
    FE_HideElem(overlay);
    // The focus goes back to where it was: the dialog's buttons are hidden
    // now, and a hidden element must not keep the focus.
    FE_SetFocusElem(focus);
    // Put back after the focus call, which may disturb it, and changed is cleared so the screen
    // does not take the return for a focus move.
    FeFocus.subfocus = subfocus;
    FeFocus.changed = 0;
    // The buttons keep the handler; the state they point at is gone.
    for (FeElement *b : m.buttons)
        if (b)
            b->userdata = nullptr;
    FeQuitPopupEnabled = quitword;
    return m.result;
}

int32_t FE_ModalByName(const char *overlay, const char *b1, const char *b2, const char *b3) {
    FeElement *o = overlay ? FE_FindByName(FePage.root, overlay) : nullptr;
    if (!o)
        return 0;
    // Buttons are searched for among the overlay's own children only. A name not found gives null,
    // and the dialog runs without that button.
    auto button = [&](const char *name) { return name ? FE_FindByName(o->child, name) : nullptr; };
    return FE_ModalRun(o, button(b1), button(b2), button(b3));
}

int32_t FE_Modal(int32_t overlayrow, int32_t b1row, int32_t b2row, int32_t b3row) {
    return FE_ModalRun(FE_Elem(overlayrow), FE_Elem(b1row), FE_Elem(b2row), FE_Elem(b3row));
}

void FE_ListMenuPlace(FeListMenu *m) {
    if (!listvalid(m))
        return;
    FeElement *item = m->items[m->current], *h = m->highlight;
    if (!item || !h)
        return;
    // Ten pixels to each side of the item, at least 104 wide and still centred: an item at x 100,
    // 60 wide, gives 80 from 90, widened to 104 from 78, both centred on 130.
    int32_t w = item->w + 20, x = item->x - 10;
    if (w < 104) {
        x -= (104 - w) / 2;
        w = 104;
    }
    const ShapeHeader *shape = static_cast<const ShapeHeader *>(item->h > 16 ? m->largeshape : m->smallshape);
    h->shape = const_cast<ShapeHeader *>(shape);
    h->x = int16_t(x);
    h->w = int16_t(w);
    h->h = int16_t(shape ? shape->height : h->h);
    h->y = int16_t(item->y - 2);
    h->flags |= FEF_CHANGED;
    if (FeElement *mk = m->marker) {
        // The marker sits at the highlight's right edge, centred in height: highlight y 98 and
        // height 20 with a marker 9 high gives y 103.
        FE_SetPosElem(mk, h->x + h->w, h->y + h->h / 2 - (mk->h + 1) / 2);
        mk->flags |= FEF_CHANGED;
    }
}

void FE_ListMenuDown(FeListMenu *m) { listgo(m, 1); }
void FE_ListMenuUp(FeListMenu *m) { listgo(m, -1); }
