// A small moving picture for tests and the benchmark: a sky gradient, a
// field, and a ball and a bat that move across it, so motion, flat areas
// and edges all occur.
#include <cmath>

#include "madwriter.h"

ToolImage MAD_FixtureFrame(int32_t width, int32_t height, int32_t frame) {
    // Widening width before the multiply keeps the pixel count from overflowing 32 bits on a large
    // picture.
    ToolImage im{width, height, std::vector<uint32_t>(size_t(width) * height)};
    // The ball gains 2.5 pixels a frame and wraps after width + 20, so it runs from 10 pixels left
    // of the picture to 10 right of it. With its radius of 4 it is wholly out of sight when it
    // jumps back.
    double bx = std::fmod(frame * 2.5, width + 20.0) - 10, by = height * 0.35 + std::sin(frame * 0.2) * height * 0.2;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t r, g, b;
            if (y < height / 2) {
                r = uint32_t(90 + y * 80 / height);
                g = uint32_t(140 + y * 60 / height);
                b = 230;
            } else {
                bool stripe = ((x + frame) / 8 + y / 6) % 2;
                r = stripe ? 40 : 52;
                g = stripe ? 140 : 160;
                b = stripe ? 40 : 48;
            }
            double dx = x - bx, dy = y - by;
            if (dx * dx + dy * dy < 16)
                r = g = b = 245;
            int32_t batx = width / 3 + (frame % 40) - 20;
            // Drawn after the ball, so the bat covers it where they meet. The strict bounds leave
            // three rows: 123 to 125 at height 240.
            if (y > height / 2 + 2 && y < height / 2 + 6 && x > batx && x < batx + width / 4)
                r = 150, g = 100, b = 50;
            im.argb[size_t(y) * width + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return im;
}

ToolBytes MAD_FixtureMovie(int32_t width, int32_t height, int32_t frames, const MadEncodeOptions &options,
                           const std::vector<int16_t> *sound, MadEncoder *encoder) {
    // Stands in when the caller passes no encoder; a caller's own keeps its state after the movie
    // ends.
    MadEncoder local;
    MadEncoder &e = encoder ? *encoder : local;
    MAD_BeginMovie(e, width, height, options);
    if (sound)
        MAD_SetSound(e, *sound, 22050);
    for (int32_t f = 0; f < frames; ++f) MAD_AddFrame(e, MAD_PictureFromImage(MAD_FixtureFrame(width, height, f)));
    return MAD_EndMovie(e);
}
