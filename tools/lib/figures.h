// The generated figures: the 33 model records of the main motion file built
// from one table of boxes on the players' skeleton (heads with the face the
// morphs move, jerseys, sleeves and skin, gloves, trousers and shoes; the
// umpires dark with a chest protector; a base, a ball and a bat), and the
// head-morph file that moves the generated face.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datatool.h"

struct ToolPoly {
    uint16_t v[4];
    uint8_t c[4];               // normal indices
    uint16_t slot;
    int32_t u[4], w[4];         // UV set 0 per corner, 1/256 of the part
};
struct ToolModel {
    uint16_t skeleton = 1;
    std::vector<std::array<int16_t, 3>> verts, normals;   // in joint order
    std::vector<uint16_t> jointverts, jointnormals;       // one count per joint of the skeleton
    std::vector<std::vector<std::pair<uint16_t, uint16_t>>> blends;   // influence (vertex, weight / 32768)
    std::vector<ToolPoly> tris, quads;
};

// The 33 generated records.
std::vector<ToolModel> GEN_FigureModels();
// Writes the records into a main-file image (quads after the fixed regions,
// growing it); equal per-joint count tables are shared. False, with the
// region that overflowed in error, when the records do not fit; fill says
// how full each region came out.
bool GEN_WriteModels(ToolBytes &image, const std::vector<ToolModel> &models, std::string &error,
                     std::string *fill = nullptr);
// The head-morph file of the generated head: eight entries (blink, mouth
// open, smile, chew, talk, frown, squint, surprise) of 1 to 5 frames.
ToolBytes GEN_FigureMorphFile();
constexpr int32_t FIGURE_HEADVERTS = 41;
