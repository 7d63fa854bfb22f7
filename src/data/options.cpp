/*
 * Puts one of three fixed option words, or the stored custom word, into the shared game settings.
 * The live option word is written in OPTIONS_ApplyPreset alone, and OPTIONS_DetectCustom calls it
 * to compare the user's options with the preset in force.
 */
#include "data/options.h"

#include <cstring>

#include "data/nvram.h"

// Bits 6..7 are the game speed: preset 0 normal, 1 bit 6, 2 bit 7.
const OptionPreset OptionPresetTable[OPTIONS_PRESETS] = {{0x125, 2}, {0xA50, 1}, {0x1490, 0}};

void OPTIONS_ApplyPreset(int32_t preset) {
    GameSetup &s = GameSetupBlock;
    if (preset == OPTIONS_CUSTOM) {
        s.options = s.customoptions;
        s.preset = OPTIONS_CUSTOM;
        return;
    }
    if (preset < 0 || preset >= OPTIONS_PRESETS) return;
    const OptionPreset &p = OptionPresetTable[preset];
    s.options = p.options;
    if (SetupHooks.setview) {
        SetupHooks.setview(p.cameraview, 1);
        SetupHooks.setview(p.cameraview, 0);
    }
    s.cameraview[0] = s.cameraview[1] = p.cameraview;
    s.preset = uint8_t(preset);
}

void OPTIONS_ResetPreset(int32_t preset) {
    GameSetupBlock.preset = OPTIONS_NONE;
    OPTIONS_ApplyPreset(preset);
}

void OPTIONS_DetectCustom(int32_t preset) {
    GameSetup &s = GameSetupBlock;
    // Applying the preset overwrites the options, so the user's value and the preset number are
    // saved first.
    uint32_t changed = s.options;
    uint8_t current = s.preset;
    OPTIONS_ApplyPreset(preset);
    // A different preset number means a real switch, so the freshly applied options stand.
    if (s.preset != current) return;
    if (OPTIONS_BytesEqual(&s.options, &changed, 4)) return;
    s.customoptions = changed;
    OPTIONS_ApplyPreset(OPTIONS_CUSTOM);
    for (int32_t k = 0; k < OPTIONS_PRESETS; ++k)
        if (OptionPresetTable[k].options == changed) {
            OPTIONS_ApplyPreset(k);
            break;
        }
}

int32_t OPTIONS_BytesEqual(const void *a, const void *b, int32_t count) {
    return count < 1 || memcmp(a, b, size_t(count)) == 0 ? 1 : 0;
}
