// The interactive elements: image buttons with four looks ("BN", "BP",
// "BH", "BD" children), text buttons with a state, sliders (arrows "SL"
// "SR" / "SU" "SD", track "SB", thumb "SS"), animated images' frames,
// spinners stepping through value texts, radio groups and the toolbar's
// quit popup. By row, by name or by element; absent elements do nothing
// and answer -1.
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

// Buttons. duration in timer ticks; 0 or -1 for no limit.
void FE_SetButtonState(int32_t row, int32_t state, int32_t duration);
void FE_SetButtonStateElem(FeElement *e, int32_t state, int32_t duration);
void FE_RevertTimedStates(FeElement *root, int32_t state);
void FE_ReleaseButtonElem(FeElement *e);
void FE_ReleaseButtons(FeElement *root);
// Shows look 0..3 whatever the radio and disabled rules say; -1 hides.
void FE_SetButtonLook(int32_t row, int32_t look);
void FE_SetButtonLookByName(FeElement *root, const char *name, int32_t look);
void FE_SetButtonLookElem(FeElement *e, int32_t look);
int32_t FE_GetButtonLook(int32_t row);
int32_t FE_GetButtonLookByName(FeElement *root, const char *name);
int32_t FE_GetButtonLookElem(const FeElement *e);
void FE_SetSliderArrowLook(FeElement *slider, int32_t which, int32_t look);
void FE_Disable(int32_t row);
void FE_Enable(int32_t row);
void FE_DisableElem(FeElement *e);
void FE_EnableElem(FeElement *e);
// "QUITMODE" run modally; 1 when "QUITMODEYES" was chosen (the main menu
// is selected then).
int32_t FE_QuitPopup();

// Sliders.
void FE_SetSliderElem(FeElement *e, int32_t position, int32_t feedback);
void FE_SetSlider(int32_t row, int32_t count, int32_t position);
void FE_SetSliderByName(const char *name, int32_t count, int32_t position);
void FE_SetSliderCount(int32_t row, int32_t count);
void FE_SetSliderCountByName(const char *name, int32_t count);
FeElement *FE_GetSlider(int32_t row, int32_t *count, int32_t *position);
FeElement *FE_GetSliderByName(const char *name, int32_t *count, int32_t *position);
int32_t FE_SliderStepUp(FeElement *e);
int32_t FE_SliderStepDown(FeElement *e);
void FE_HighlightSliderArrow(FeElement *slider, int32_t code);
int32_t FE_GetValue(int32_t row);
int32_t FE_GetValueByName(const char *name);
FeElement *FE_GetValueAt(int32_t row, int32_t *value);
FeElement *FE_GetValueOfName(const char *name, int32_t *value);
FeElement *FE_GetValueElem(FeElement *e, int32_t *value);

// Animated images: frames within 0..count-1 only (FE_SetFrameElem of
// elemops.h takes any frame and clears the shape past the file's).
void FE_SetFrame(int32_t row, int32_t frame);
void FE_SetFrameByName(const char *name, int32_t frame);
void FE_SetFrameByNameIn(FeElement *root, const char *name, int32_t frame);
void FE_StepFrame(int32_t row, int32_t delta);
void FE_StepFrameElem(FeElement *e, int32_t delta);
void FE_NextFrameElem(FeElement *e);
void FE_PrevFrameElem(FeElement *e);

// A spinner: two buttons stepping a value through its texts.
constexpr int32_t FE_SPINNERTEXTS = 25;
struct FeSpinner {
    int32_t left, right, textrow;          // rows of the name table
    const char *leftname, *rightname, *textname;   // the by-name form's
    int32_t value, minimum, maximum;
    FeElement *text;                       // filled in
    const char *texts[FE_SPINNERTEXTS];    // one per value from the minimum
};
// 0 when a record is refused (more values than texts, minimum above
// maximum); the records before it are set up.
int32_t FE_InitSpinners(FeSpinner *records, int32_t n);
int32_t FE_InitSpinnersByName(FeSpinner *records, int32_t n);   // the texts copied into the element
void FE_SpinnerSet(FeSpinner *s, int32_t value);
void FE_SpinnerSetCopy(FeSpinner *s, int32_t value);
void FE_SpinnerDown(FeElement *button);
void FE_SpinnerUp(FeElement *button);

constexpr int32_t FE_RADIOBUTTONS = 10;
struct FeRadioGroup {
    int32_t count;
    int32_t current;
    int32_t values[FE_RADIOBUTTONS];
    int16_t rows[FE_RADIOBUTTONS];
    const char *names[FE_RADIOBUTTONS];   // the by-name form's
    int16_t disabled[FE_RADIOBUTTONS];
    FeElement *buttons[FE_RADIOBUTTONS];  // filled in
};
// 0 when the count is outside 0..10 (nothing set up).
int32_t FE_InitRadioGroup(FeRadioGroup *g);
int32_t FE_InitRadioGroupByName(FeRadioGroup *g);
void FE_RefreshRadioGroup(FeRadioGroup *g);
void FE_RefreshRadioGroupByName(FeRadioGroup *g);
void FE_RadioSelect(FeElement *button);
void FE_RadioSelectByName(FeElement *button);

// The hold-repeat word: non-zero makes a held button click again.
void FE_SetFocusWordIn(FeElement *root, int32_t row, int32_t word);
void FE_SetFocusWordByName(FeElement *root, const char *name, int32_t word);
void FE_SetFocusWordElem(FeElement *e, int32_t word);
