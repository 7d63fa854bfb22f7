/*
 * Builds a checker texture and draws a cube with it, doing its own face culling and lighting. The
 * camera is set first, and the corners then go to the transform unrotated, since the camera
 * carries both rotation and position. Visible faces are packed to the front of the arrays, so the
 * counts passed on cover just those.
 */
#include "grodx/cube.h"

#include <algorithm>
#include <cmath>

#include "grodx/rdraw.h"
#include "grodx/rmath.h"

namespace {
// Each face: its normal axis and sign, then its corners in order.
const float Corners[6][4][3] = {
    {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},     {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
    {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
};
// Must keep the face order of Corners, as one index f selects from both tables.
const float Normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const float UV[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
}  // namespace

void rcubetexture(uint16_t texels[64 * 64]) {
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Three texels on each side: 0 to 2 and 61 to 63. The checks inside are 8 texels wide.
            bool frame = x < 3 || y < 3 || x > 60 || y > 60;
            bool check = ((x >> 3) ^ (y >> 3)) & 1;
            texels[y * 64 + x] = frame ? 0xFFE0 : check ? 0xF9A6 : 0x1D5F;
        }
}

int32_t rdrawcube(float angle, const float position[3], float size) {
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m[9];
    mat3rotatey(identity, angle, m);
    mat3rotatex(m, angle * 0.7f + 0.07f, m);   // tilted toward the eye: the top shows
    rsetcamera(m, position);
    rsetvertexstride(32);

    float points[24][3];
    MeshVertex vertices[24];
    uint8_t codes[24];
    uint32_t quads[6][4];
    int32_t faces = 0;
    const float light[3] = {0.40f, 0.62f, -0.67f};   // toward the light: up, left of the eye
    for (int f = 0; f < 6; ++f) {
        float n[3], c[3];
        mat3transform(1, Normals[f], m, n);
        // The rotated normal times size, plus position, is the face's centre, because the cube
        // reaches size to each side of its middle.
        mat3transform(1, Normals[f], m, c);
        for (int k = 0; k < 3; ++k) c[k] = c[k] * size + position[k];
        // Screen y grows downward, camera y upward: facing the eye when n . c < 0.
        if (n[0] * c[0] + n[1] * c[1] + n[2] * c[2] >= 0) continue;
        // A face turned from the light keeps 0.35, which becomes grey 89 of 255.
        float lit = 0.35f + 0.65f * std::max(0.0f, n[0] * -light[0] + n[1] * light[1] + n[2] * light[2]);
        uint32_t grey = static_cast<uint32_t>(std::clamp(lit, 0.0f, 1.0f) * 255.0f);
        for (int k = 0; k < 4; ++k) {
            int32_t i = faces * 4 + k;
            for (int a = 0; a < 3; ++a) points[i][a] = Corners[f][k][a] * size;
            vertices[i].colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
            vertices[i].spare = 0;
            vertices[i].u = UV[k][0];
            vertices[i].v = UV[k][1];
            quads[faces][k] = static_cast<uint32_t>(i);
        }
        ++faces;
    }
    rtransformpoints(faces * 4, &points[0][0], vertices, codes);
    rdrawquadmesh(faces, vertices, faces * 4, &quads[0][0], codes);
    return faces;
}
