// Game option presets: the gameplay options are one bit field in the
// settings; three fixed presets of it and a custom value, matched again after
// the user changes single options so that the preset shown stays true.
#pragma once
#include <cstdint>

constexpr int32_t OPTIONS_PRESETS = 3;
constexpr uint8_t OPTIONS_CUSTOM = 3;
constexpr uint8_t OPTIONS_NONE = 255;

struct OptionPreset {
    uint32_t options;
    uint8_t cameraview;
};
extern const OptionPreset OptionPresetTable[OPTIONS_PRESETS];

void OPTIONS_ApplyPreset(int32_t preset);
void OPTIONS_ResetPreset(int32_t preset);
void OPTIONS_DetectCustom(int32_t preset);
int32_t OPTIONS_BytesEqual(const void *a, const void *b, int32_t count);
