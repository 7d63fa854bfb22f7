/*
 * Paints the background behind the park as full-width colour bands. SKY_Setup leaves the two
 * gradient colours and the dome flag in SkyState; SKY_Draw turns the pitch in CurrentView into
 * screen rows, clips them to the display and sends the bands to the driver. SceneFrame.horizonrow
 * must already hold this frame's value, since it decides where the park's backdrop begins.
 */
#include "scene/sky.h"

#include "scene/stadiumpass.h"

#include "ballgame/park.h"
#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "grodx/scenecalls.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "stadium/stadium.h"

SkyStateRecord SkyState;

const uint32_t SkyColours[6][2] = {
    {0x484848, 0x0A0A0A}, {0x737373, 0x161616}, {0xE2E4E5, 0x6C8AD4},
    {0xC9CBCC, 0x686D76}, {0xBD6C56, 0x748BC6}, {0x9D8966, 0x686868},
};

namespace {

// Channels are cut to whole numbers and shifted without a mask, so each must lie in 0..255 or it
// spills into its neighbour.
uint32_t argb(const float c[3]) {
    return 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}

void unpack(uint32_t word, float out[3]) {
    out[0] = float(word >> 16 & 0xFF);
    out[1] = float(word >> 8 & 0xFF);
    out[2] = float(word & 0xFF);
}

// The flat band from row a to row b in the two colours, at the far end of
// the depth range.
void band(int32_t width, int32_t a, uint32_t ca, int32_t b, uint32_t cb) {
    constexpr float z = 0.99998474f, q = 1.0f / 65535.0f;
    const MeshVertex v[4] = {
        {0, float(a), z, q, ca, 0, 0, 0},
        {float(width), float(a), z, q, ca, 0, 0, 0},
        {float(width), float(b), z, q, cb, 0, 0, 0},
        {0, float(b), z, q, cb, 0, 0, 0},
    };
    if (GrodexDriverTable.drawquad) GrodexDriverTable.drawquad(&v[0], &v[1], &v[2], &v[3]);
}

int32_t setstate(int32_t id, GrodexValue value) {
    return GrodexDriverTable.setstate ? GrodexDriverTable.setstate(id, value) : 0;
}

}  // namespace

// Conditions outside 0..5 use entry 2. A roof value other than 0, 1 or 2 keeps the previous
// colours and dome flag.
void SKY_Setup(int32_t conditions, int32_t roof) {
    SkyState.ready = 0;
    if (roof == 0 || roof == 1) {
        const uint32_t *entry = SkyColours[conditions >= 0 && conditions < 6 ? conditions : 2];
        unpack(entry[0], SkyState.horizon);
        unpack(entry[1], SkyState.top);
        SkyState.dome = 0;
    } else if (roof == 2) {
        unpack(0, SkyState.horizon);
        unpack(0, SkyState.top);
        SkyState.dome = 1;
    }
}

uint32_t SKY_HorizonColour() { return argb(SkyState.horizon); }
uint32_t SKY_TopColour() { return argb(SkyState.top); }

// Linear in the angle: with height 480 and halfv 4096, angle 0 gives row 240 and -3276 gives 240 -
// 191 = 49. The int16_t cast wraps the angle to a signed half turn, and a zero halfv becomes 1 to
// avoid dividing by zero.
int32_t SKY_AngleToRow(int32_t angle) {
    const int32_t h = DisplaySize().height;
    const int32_t v = CurrentView.halfv ? CurrentView.halfv : 1;
    return h / 2 + int32_t(int64_t(h / 2) * int16_t(angle) / v);
}

void SKY_Draw(const CameraRecord &) {
    if (!SkyState.ready) {
        SkyState.ready = 1;
        return;
    }
    if (SkyState.dome) {
        if (SceneDevice.card == 2) {
            setstate(SCENE_STATE_CLEARCOLOUR, GrodexValue(0xFF000000u));
            if (GrodexDriverTable.clearwindow) GrodexDriverTable.clearwindow();
        }
        return;
    }
    const DisplaySizeRecord d = DisplaySize();
    const int32_t h = d.height;
    // State 5 is changed only after the early returns above, so every path that sets it also
    // restores it.
    const GrodexValue saved = rgetstate(5);
    setstate(5, 1);
    // Flat colour: whatever texture the last frame left selected is not the sky's.
    SceneSetTexture(nullptr);
    int32_t yh = SKY_AngleToRow(CurrentView.pitch), yt = SKY_AngleToRow(CurrentView.pitch - 3276);
    // Clipping alters these copies, not SkyState, which must keep the full gradient for the next
    // frame.
    float ch[3], ct[3];
    for (int i = 0; i < 3; i++) {
        ch[i] = SkyState.horizon[i];
        ct[i] = SkyState.top[i];
    }
    // The colour of the unclipped gradient at a row.
    const int32_t yh0 = yh, yt0 = yt;
    // Called only for rows between yt0 and yh0, so t stays within 0..1 and the channels stay in
    // range for argb.
    auto at = [&](int32_t row, float out[3]) {
        const float t = yh0 != yt0 ? float(row - yt0) / float(yh0 - yt0) : 0.0f;
        for (int i = 0; i < 3; i++) out[i] = SkyState.top[i] + (SkyState.horizon[i] - SkyState.top[i]) * t;
    };
    // A gradient wholly off the screen collapses to one edge row, which makes the gradient band
    // below drop out.
    if (yh < 0) yh = yt = 0;
    if (yt >= h) yh = yt = h - 1;
    if (yh >= h) {
        yh = h - 1;
        at(yh, ch);
    }
    if (yt < 0) {
        yt = 0;
        at(0, ct);
    }
    const int32_t ground = SceneFrame.horizonrow;
    if (yt != yh) band(d.width, yt, argb(ct), yh, argb(ch));
    if (yh < h - 1 && yh < ground) band(d.width, yh, argb(ch), ground, argb(ch));
    if (ground < h - 1) {
        const uint32_t backdrop = PARK_Current().backdrop | 0xFF000000u;
        band(d.width, ground, backdrop, h - 1, backdrop);
    }
    if (yt > 0) band(d.width, 0, argb(ct), yt, argb(ct));
    setstate(5, saved);
}
