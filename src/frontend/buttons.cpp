/*
 * Drives the state and appearance of front-end elements: buttons, sliders, frames, spinners and
 * radio groups. An FE_BUTTON keeps its state in value and shows it by hiding one child and showing
 * another; slider arrows are such buttons, so a slider move can press one for a while.
 * FE_RevertTimedStates has to be run regularly to end these timed states. Spinner and radio
 * records are tied to their buttons through onselect and userdata, so the init functions must run
 * before the buttons are used, and the records must stay alive as long as the buttons point to
 * them.
 */
#include "frontend/buttons.h"

#include <cstring>

#include "cmn/ticks.h"
#include "data/nvram.h"
#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/input.h"
#include "frontend/page.h"
#include "frontend/screen.h"

namespace {

constexpr const char *LOOKS[4] = {"BN", "BP", "BH", "BD"};

uint32_t now() { return TimerTicks.load(std::memory_order_relaxed); }
bool isbutton(const FeElement *e) { return e && (e->type == FE_BUTTON || e->type == FE_TEXTBUTTON); }
bool isslider(const FeElement *e) { return e && (e->type == FE_HSLIDER || e->type == FE_VSLIDER); }

FeElement *childat(FeElement *e, int32_t n) {
    if (n < 0)
        return nullptr;
    FeElement *c = e ? e->child : nullptr;
    while (c && n-- > 0)
        c = c->next;
    return c;
}

// Zero or negative ticks mean no timer. Unsigned subtraction survives a wrap of the counter: start
// 0xFFFFFFF0 and now 0x10 give 32 elapsed ticks. The comparison is strict, so a timer of 20 runs
// out when 21 have passed.
bool expired(uint32_t start, uint32_t ticks) { return int32_t(ticks) > 0 && now() - start > ticks; }

// A look child of a BU: by its name, else (a layout that names its looks
// otherwise) by its position.
FeElement *look(FeElement *e, int32_t n) {
    if (FeElement *c = FE_FindByName(e->child, LOOKS[n]))
        return c;
    return childat(e, n);
}

}  // namespace

// ---- buttons ----

void FE_SetButtonStateElem(FeElement *e, int32_t state, int32_t duration) {
    // Sets a state subject to the button's rules: a pressed radio button of type FE_BUTTON stays
    // pressed, and a disabled button accepts nothing but FE_NORMAL. FE_SetButtonLookElem applies
    // neither rule.
    if (!isbutton(e))
        return;
    if (e->type == FE_BUTTON && e->area.button.radio && e->value == FE_PRESSED)
        return;
    if (e->value == FE_DISABLED && state != FE_NORMAL)
        return;
    if (e->type == FE_BUTTON) {
        if (state < 0 || state > 3)
            return;
        if (e->value != state) {
            e->flags |= FEF_CHANGED;
            // States pick children by position here, not by name first as look does. A button
            // hidden by look -1 has value -1, for which childat gives null, so there is no old
            // look to hide.
            if (FeElement *old = childat(e, e->value)) {
                FE_HideElem(old);
                e->value = int16_t(state);
            }
        }
        if (FeElement *c = childat(e, state)) {
            FE_ShowElem(c);
            e->value = int16_t(state);
            if (duration > 0) {
                // The timer sits on the look child for this type and on the element itself for
                // text buttons; FE_RevertTimedStates tests them in the same places.
                c->area.button.timedstart = now();
                c->area.button.timedticks = uint32_t(duration);
            }
        }
        return;
    }
    if (state < 0)
        return;
    if (e->value != state) {
        e->flags |= FEF_CHANGED;
        e->value = int16_t(state);
    }
    if (duration > 0) {
        e->area.button.timedstart = now();
        e->area.button.timedticks = uint32_t(duration);
    }
}
void FE_SetButtonState(int32_t row, int32_t state, int32_t duration) {
    FE_SetButtonStateElem(FE_Elem(row), state, duration);
}

// Walks the siblings and puts expired timed states back to s. Hidden elements are skipped with
// everything beneath them. Shown elements that are not buttons are descended into, which is how
// slider arrows are reached. Radio buttons are left alone, since their group decides their state.
void FE_RevertTimedStates(FeElement *e, int32_t s) {
    for (; e; e = e->next) {
        if (!(e->flags & FEF_SHOWN))
            continue;
        if (isbutton(e) && e->area.button.radio)
            continue;
        if (e->type == FE_BUTTON) {
            if (e->value == FE_DISABLED) {
                e->area.button.timedticks = 0;
                continue;
            }
            FeElement *c = childat(e, e->value);
            if (c && expired(c->area.button.timedstart, c->area.button.timedticks)) {
                c->area.button.timedticks = c->area.button.timedstart = 0;
                FE_HideElem(c);
                FE_ShowElem(childat(e, s));
                e->value = int16_t(s);
                e->flags |= FEF_CHANGED;
            }
        } else if (e->type == FE_TEXTBUTTON) {
            if (expired(e->area.button.timedstart, e->area.button.timedticks)) {
                e->area.button.timedticks = 0;
                e->value = int16_t(s);
                e->flags |= FEF_CHANGED;
            }
        } else {
            FE_RevertTimedStates(e->child, s);
        }
    }
}

// Puts a button back to normal, except that hidden, disabled and pressed radio buttons keep their
// state.
void FE_ReleaseButtonElem(FeElement *e) {
    if (!isbutton(e) || !(e->flags & FEF_SHOWN) || e->value == FE_DISABLED)
        return;
    if (e->area.button.radio && e->value == FE_PRESSED)
        return;
    FE_SetButtonStateElem(e, FE_NORMAL, 0);
}

void FE_ReleaseButtons(FeElement *e) {
    for (; e; e = e->next) {
        // A negative value, as set by look -1, leaves out the element and its children.
        if (e->value < 0)
            continue;
        FE_ReleaseButtonElem(e);
        FE_ReleaseButtons(e->child);
    }
}

// Forces a look: -1 hides the element, 0 to 3 show it with that look, and other numbers change
// nothing. The four looks are hidden first so that no earlier one stays visible beside the new
// one.
void FE_SetButtonLookElem(FeElement *e, int32_t n) {
    if (!e)
        return;
    if (n == -1) {
        FE_HideElem(e);
        e->value = -1;
        return;
    }
    if (n < 0 || n > 3)
        return;
    FE_ShowElem(e);
    e->area.button.timedticks = 0;
    if (e->type == FE_BUTTON) {
        for (int32_t i = 0; i < 4; ++i)
            FE_HideElem(look(e, i));
        FE_ShowElem(look(e, n));
    }
    e->value = int16_t(n);
    e->flags |= FEF_CHANGED;
}
void FE_SetButtonLook(int32_t row, int32_t n) { FE_SetButtonLookElem(FE_Elem(row), n); }
void FE_SetButtonLookByName(FeElement *root, const char *name, int32_t n) {
    FE_SetButtonLookElem(FE_FindByName(root, name), n);
}

// For an FE_BUTTON the answer comes from what is visible, not from value, and the first shown look
// wins. A missing or hidden element gives -1, the same number that hides one.
int32_t FE_GetButtonLookElem(const FeElement *e) {
    if (!e || !(e->flags & FEF_SHOWN))
        return -1;
    if (e->type != FE_BUTTON)
        return e->value;
    for (int32_t i = 0; i < 4; ++i)
        if (FeElement *c = look(const_cast<FeElement *>(e), i); c && (c->flags & FEF_SHOWN))
            return i;
    return -1;
}
int32_t FE_GetButtonLook(int32_t row) { return FE_GetButtonLookElem(FE_Elem(row)); }
int32_t FE_GetButtonLookByName(FeElement *root, const char *name) {
    return FE_GetButtonLookElem(FE_FindByName(root, name));
}

void FE_SetSliderArrowLook(FeElement *slider, int32_t which, int32_t n) {
    if (!isslider(slider))
        return;
    const char *name = slider->type == FE_HSLIDER ? (which ? "SR" : "SL") : (which ? "SU" : "SD");
    FE_SetButtonLookElem(FE_FindByName(slider->child, name), n);
}

// Reaches the element and its direct children, no deeper. Child buttons are forced to the disabled
// look, and FE_EnableElem later makes them normal whatever they showed before.
void FE_DisableElem(FeElement *e) {
    if (!e)
        return;
    e->flags &= ~FEF_SELECTABLE;
    for (FeElement *c = e->child; c; c = c->next) {
        c->flags &= ~FEF_SELECTABLE;
        if (c->type == FE_BUTTON)
            FE_SetButtonLookElem(c, FE_DISABLED);
    }
}
void FE_EnableElem(FeElement *e) {
    if (!e)
        return;
    e->flags |= FEF_SELECTABLE;
    for (FeElement *c = e->child; c; c = c->next) {
        c->flags |= FEF_SELECTABLE;
        if (c->type == FE_BUTTON)
            FE_SetButtonLookElem(c, FE_NORMAL);
    }
}
void FE_Disable(int32_t row) { FE_DisableElem(FE_Elem(row)); }
void FE_Enable(int32_t row) { FE_EnableElem(FE_Elem(row)); }

int32_t FE_QuitPopup() {
    // Only answer 2 goes on; any other result leaves the setup untouched. Setup and sequence are
    // reset before SCREEN_Select so that they are in place when the screen changes.
    if (FE_ModalByName("QUITMODE", "QUITMODENO", "QUITMODEYES", nullptr) != 2)
        return 0;
    GameSetupBlock.mode = 0;
    GameSetupBlock.gametype = 0;
    FeState.sequence = SEQ_EXHIBITION;
    FeState.index = 0;
    SCREEN_Select(1);
    return 1;
}

// ---- sliders ----

void FE_SetSliderElem(FeElement *e, int32_t p, int32_t feedback) {
    if (!isslider(e))
        return;
    int32_t n = e->count;
    // Positions run from 0 to n - 1, and 0 is also taken when n is 0. Outside that range the call
    // does nothing unless the slider wraps: with n = 4, p = 4 goes to 0 and p = -1 to 3.
    if (p < 0 || (p >= n && p != 0)) {
        if (!e->area.button.wrap)
            return;
        p = p < 0 ? n - 1 : 0;
        e->value = int16_t(p);
    }
    bool horizontal = e->type == FE_HSLIDER;
    if (feedback) {
        if (!FeInGame)
            FE_Sound(1004);
        const char *arrow = p - e->value >= 0 ? (horizontal ? "SR" : "SD") : (horizontal ? "SL" : "SU");
        // Holds the arrow pressed for 20 ticks; FE_RevertTimedStates ends it.
        FE_SetButtonStateElem(FE_FindByName(e->child, arrow), FE_PRESSED, 20);
        e->flags |= FEF_CHANGED;
    }
    FeElement *track = FE_FindByName(e->child, "SB"), *thumb = FE_FindByName(e->child, "SS");
    if (track && thumb) {
        int32_t start = horizontal ? track->x : track->y;
        int32_t length = horizontal ? track->w : track->h;
        int32_t size = horizontal ? thumb->w : thumb->h;
        int32_t avail = length - size, at;
        // The ends are set exactly; between them the division's remainder is spread over the inner
        // steps so that no gap piles up at the end. With start 10, length 100, size 20 and n = 4,
        // avail 80 gives 26 a step and 2 left over: positions 10, 37, 64 and 90. The n > 2 test
        // guards the division by n - 2.
        if (p <= 0 || n < 2)
            at = start;
        else if (p >= n - 1)
            at = start + length - size;
        else
            at = start + (avail / (n - 1)) * p + (n > 2 ? ((avail % (n - 1)) * p) / (n - 2) : 0);
        FE_SetPosElem(thumb, horizontal ? at : thumb->x, horizontal ? thumb->y : at);
        thumb->flags |= FEF_CHANGED;
    }
    e->value = int16_t(p);
    e->flags |= FEF_CHANGED;
}

namespace {
void setslider(FeElement *e, int32_t count, int32_t p) {
    if (!isslider(e))
        return;
    // The count goes in first because FE_SetSliderElem checks p against it. A negative count keeps
    // the old one, and 255 is the most its byte holds.
    if (count >= 0)
        e->count = uint8_t(count > 255 ? 255 : count);
    FE_SetSliderElem(e, p, 0);
    e->flags |= FEF_CHANGED;
}
// Changes the range alone; value and thumb stay where they are until the next position is set.
void setcount(FeElement *e, int32_t count) {
    if (e && count > 0)
        e->count = uint8_t(count > 255 ? 255 : count);
}
FeElement *getslider(FeElement *e, int32_t *count, int32_t *p) {
    *count = e ? e->count : -1;
    *p = e ? e->value : -1;
    return e;
}
}  // namespace

void FE_SetSlider(int32_t row, int32_t count, int32_t p) { setslider(FE_Elem(row), count, p); }
void FE_SetSliderByName(const char *name, int32_t count, int32_t p) {
    setslider(FE_FindByName(FePage.root, name), count, p);
}
void FE_SetSliderCount(int32_t row, int32_t count) { setcount(FE_Elem(row), count); }
void FE_SetSliderCountByName(const char *name, int32_t count) {
    setcount(FE_FindByName(FePage.root, name), count);
}
FeElement *FE_GetSlider(int32_t row, int32_t *count, int32_t *p) { return getslider(FE_Elem(row), count, p); }
FeElement *FE_GetSliderByName(const char *name, int32_t *count, int32_t *p) {
    return getslider(FE_FindByName(FePage.root, name), count, p);
}

int32_t FE_SliderStepUp(FeElement *e) {
    // At the last position the new value equals count, so FE_SetSliderElem decides: a wrapping
    // slider goes to 0, another stays.
    if (!isslider(e) || e->value >= e->count)
        return 0;
    FE_SetSliderElem(e, e->value + 1, 0);
    e->flags |= FEF_CHANGED;
    return 1;
}
int32_t FE_SliderStepDown(FeElement *e) {
    if (!isslider(e) || e->value <= 0)
        return 0;
    FE_SetSliderElem(e, e->value - 1, 0);
    e->flags |= FEF_CHANGED;
    return 1;
}

void FE_HighlightSliderArrow(FeElement *slider, int32_t code) {
    const char *name = code == FE_EVSCROLLUP     ? "SU"
                       : code == FE_EVSCROLLDOWN ? "SD"
                       : code == FE_EVSCROLLLEFT ? "SL"
                       : code == FE_EVSCROLLRIGHT ? "SR"
                                                  : nullptr;
    FeElement *arrow = name && slider ? FE_FindByName(slider->child, name) : nullptr;
    if (!arrow)
        return;
    // An arrow showing its pressed look is left as it is, so highlighting does not cut short a
    // timed press.
    FeElement *pressedlook = childat(arrow, 1);
    if (!(pressedlook && (pressedlook->flags & FEF_SHOWN)))
        FE_SetButtonStateElem(arrow, FE_HIGHLIGHTED, 0);
}

// A missing element gives -1, but so does a button hidden by look -1; the returned pointer tells
// them apart.
FeElement *FE_GetValueElem(FeElement *e, int32_t *value) {
    *value = e ? e->value : -1;
    return e;
}
int32_t FE_GetValue(int32_t row) {
    int32_t v;
    FE_GetValueElem(FE_Elem(row), &v);
    return v;
}
int32_t FE_GetValueByName(const char *name) {
    int32_t v;
    FE_GetValueElem(FE_FindByName(FePage.root, name), &v);
    return v;
}
FeElement *FE_GetValueAt(int32_t row, int32_t *value) {
    return FE_GetValueElem(FE_FindByIndex(FePage.root, row), value);
}
FeElement *FE_GetValueOfName(const char *name, int32_t *value) {
    return FE_GetValueElem(FE_FindByName(FePage.root, name), value);
}

// ---- frames ----

namespace {
// A frame within the element's count; others change nothing.
void setframe(FeElement *e, int32_t frame) {
    if (e && frame >= 0 && frame < e->count)
        FE_SetFrameElem(e, frame);
}
}  // namespace

void FE_SetFrame(int32_t row, int32_t frame) { setframe(FE_Elem(row), frame); }
void FE_SetFrameByName(const char *name, int32_t frame) { setframe(FE_FindByName(FePage.root, name), frame); }
void FE_SetFrameByNameIn(FeElement *root, const char *name, int32_t frame) {
    setframe(FE_FindByName(root, name), frame);
}
// Steps without wrapping: setframe ignores a target outside 0 to count - 1. FE_NextFrameElem and
// FE_PrevFrameElem wrap instead.
void FE_StepFrameElem(FeElement *e, int32_t delta) {
    if (e)
        setframe(e, e->value + delta);
}
void FE_StepFrame(int32_t row, int32_t delta) { FE_StepFrameElem(FE_Elem(row), delta); }
void FE_NextFrameElem(FeElement *e) {
    if (e && e->count)
        FE_SetFrameElem(e, e->value + 1 >= e->count ? 0 : e->value + 1);
}
void FE_PrevFrameElem(FeElement *e) {
    if (e && e->count)
        FE_SetFrameElem(e, e->value - 1 < 0 ? e->count - 1 : e->value - 1);
}

// ---- spinners ----

namespace {

// The range must fit the texts array, since value - minimum is its index. Widening to 64 bits
// keeps the subtraction from overflowing for extreme limits.
bool spinnerfits(const FeSpinner *s) {
    return s->minimum <= s->maximum && int64_t(s->maximum) - s->minimum < FE_SPINNERTEXTS;
}
// The value kept within the record's range before it indexes the texts.
int32_t spinnerclamp(const FeSpinner *s, int32_t v) { return v < s->minimum ? s->minimum : v > s->maximum ? s->maximum : v; }
const char *spinnertext(const FeSpinner *s) {
    const char *t = s->texts[s->value - s->minimum];
    return t ? t : "";
}

void showvalue(FeSpinner *s, bool copy) {
    if (!s->text)
        return;
    // Without copy the element points straight at the record's string, so that string must stay
    // alive while the element uses it.
    if (copy)
        FE_CopyTextElem(s->text, spinnertext(s));
    else
        s->text->text = spinnertext(s);
    s->text->flags |= FEF_CHANGED;
}

void step(FeElement *button, int32_t delta, bool copy) {
    FeSpinner *s = button ? static_cast<FeSpinner *>(button->userdata) : nullptr;
    if (!s || !spinnerfits(s))
        return;
    // Clamped first, then moved and wrapped: in a range of 0 to 3, a step up from 3 gives 4 and so
    // 0. A range of one value ends where it began and makes no sound.
    int32_t v = spinnerclamp(s, s->value) + delta;
    if (v < s->minimum)
        v = s->maximum;
    if (v > s->maximum)
        v = s->minimum;
    if (v == s->value)
        return;
    s->value = v;
    FE_Sound(1006);
    showvalue(s, copy);
}
void downplain(FeElement *b) { step(b, -1, false); }
void upplain(FeElement *b) { step(b, 1, false); }
void downcopy(FeElement *b) { step(b, -1, true); }
void upcopy(FeElement *b) { step(b, 1, true); }

int32_t initspinners(FeSpinner *records, int32_t n, bool byname) {
    for (int32_t i = 0; i < n; ++i) {
        FeSpinner *s = &records[i];
        // A bad range stops the run here; records before it stay wired.
        if (!spinnerfits(s))
            return 0;
        s->value = spinnerclamp(s, s->value);
        FeElement *l = byname ? FE_FindByName(FePage.root, s->leftname) : FE_Elem(s->left);
        FeElement *r = byname ? FE_FindByName(FePage.root, s->rightname) : FE_Elem(s->right);
        s->text = byname ? FE_FindByName(FePage.root, s->textname) : FE_Elem(s->textrow);
        if (l) {
            l->onselect = byname ? downcopy : downplain;
            l->userdata = s;
        }
        if (r) {
            r->onselect = byname ? upcopy : upplain;
            r->userdata = s;
        }
        showvalue(s, byname);
    }
    return 1;
}

void spinnerset(FeSpinner *s, int32_t v, bool copy) {
    // Unlike in step, a value out of range is refused rather than wrapped, and no sound is played.
    if (!s || !spinnerfits(s) || v < s->minimum || v > s->maximum)
        return;
    s->value = v;
    showvalue(s, copy);
}

}  // namespace

int32_t FE_InitSpinners(FeSpinner *records, int32_t n) { return initspinners(records, n, false); }
int32_t FE_InitSpinnersByName(FeSpinner *records, int32_t n) { return initspinners(records, n, true); }
void FE_SpinnerSet(FeSpinner *s, int32_t v) { spinnerset(s, v, false); }
void FE_SpinnerSetCopy(FeSpinner *s, int32_t v) { spinnerset(s, v, true); }
void FE_SpinnerDown(FeElement *b) { downplain(b); }
void FE_SpinnerUp(FeElement *b) { upplain(b); }

// ---- radio groups ----

namespace {

int32_t radioinit(FeRadioGroup *g, bool byname) {
    if (!g || g->count < 0 || g->count > FE_RADIOBUTTONS)
        return 0;
    for (int32_t i = 0; i < g->count; ++i) {
        FeElement *e = byname ? FE_FindByName(FePage.root, g->names[i]) : FE_Elem(g->rows[i]);
        // The slot is stored even when null, so refresh and select can skip it while the other
        // slots keep their index into values and disabled.
        g->buttons[i] = e;
        if (!e)
            continue;
        e->area.button.radio = 1;
        e->onselect = byname ? FE_RadioSelectByName : FE_RadioSelect;
        e->userdata = g;
    }
    return 1;
}

void radiolook(FeElement *e, int32_t n) {
    if (!e)
        return;
    // The look is shown with the radio rule lifted for a moment.
    uint8_t radio = e->area.button.radio;
    e->area.button.radio = 0;
    FE_SetButtonLookElem(e, n);
    e->area.button.radio = radio;
}

void refresh(FeRadioGroup *g, bool disabled) {
    if (!g || g->count < 0 || g->count > FE_RADIOBUTTONS)
        return;
    for (int32_t i = 0; i < g->count; ++i) {
        if (!g->buttons[i])
            continue;
        g->buttons[i]->flags |= FEF_CHANGED;
        // The current choice is shown pressed even when it is marked disabled. Buttons that share
        // the current value are all shown pressed.
        int32_t n = g->values[i] == g->current ? FE_PRESSED
                    : disabled && g->disabled[i] ? FE_DISABLED
                                                 : FE_NORMAL;
        radiolook(g->buttons[i], n);
    }
}

void select(FeElement *button, bool disabled) {
    FeRadioGroup *g = button ? static_cast<FeRadioGroup *>(button->userdata) : nullptr;
    if (!g || g->count < 0 || g->count > FE_RADIOBUTTONS)
        return;
    for (int32_t i = 0; i < g->count; ++i) {
        FeElement *e = g->buttons[i];
        if (!e)
            continue;
        e->flags |= FEF_CHANGED;
        // Here the button itself decides, not its value, so of two buttons with one value just the
        // chosen one is pressed.
        if (e == button) {
            g->current = g->values[i];
            FE_Sound(1007);
            radiolook(e, FE_PRESSED);
        } else {
            radiolook(e, disabled && g->disabled[i] ? FE_DISABLED : FE_NORMAL);
        }
    }
}

}  // namespace

int32_t FE_InitRadioGroup(FeRadioGroup *g) {
    if (!radioinit(g, false))
        return 0;
    FE_RefreshRadioGroup(g);
    return 1;
}
int32_t FE_InitRadioGroupByName(FeRadioGroup *g) {
    if (!radioinit(g, true))
        return 0;
    FE_RefreshRadioGroupByName(g);
    return 1;
}
void FE_RefreshRadioGroup(FeRadioGroup *g) { refresh(g, true); }
// The by-name variants do not consult the group's disabled marks, so these buttons show either
// pressed or normal.
void FE_RefreshRadioGroupByName(FeRadioGroup *g) { refresh(g, false); }
void FE_RadioSelect(FeElement *button) { select(button, true); }
void FE_RadioSelectByName(FeElement *button) { select(button, false); }

// ---- hold repeat ----

void FE_SetFocusWordElem(FeElement *e, int32_t word) {
    if (e)
        e->holdrepeat = word;
}
void FE_SetFocusWordIn(FeElement *root, int32_t row, int32_t word) {
    // A null search result is passed on and ignored by FE_SetFocusWordElem.
    FE_SetFocusWordElem(FE_FindByIndex(root, row), word);
}
void FE_SetFocusWordByName(FeElement *root, const char *name, int32_t word) {
    FE_SetFocusWordElem(FE_FindByName(root, name), word);
}
