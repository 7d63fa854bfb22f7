// The park's static polygons drawn row by row from 31 to 0: the ground-level
// pass (classes 0, 1, 12, 2) and the section pass (the visible sections 3 to
// 10, then class 11), after a visibility test of the eight sections and a
// transform on frames whose view changed. Also the strike-zone outline.
#pragma once
#include <cstdint>
#include <vector>

struct CameraRecord;
struct DynTexture;

// The park's textures by the polygons' texture index; an index past the end
// draws untextured.
constexpr uint32_t STADIUMTEX_SEETHROUGH = 2;   // flags bit 1: drawn with state 104
struct StadiumTexture {
    DynTexture *texture;
    uint32_t flags;
    int32_t width, height;       // the texture shape's, in texels
};
extern std::vector<StadiumTexture> StadiumTextures;

extern int32_t SectionVisible[8];
// How the passes select a texture (DTEX_settexture; tests count through it).
extern int32_t (*SceneSetTexture)(DynTexture *texture);

// Rebuilds the park's render polygons for the device, the time of day and
// the see-through textures, from the light bank kept with the park.
void SCENE_RebuildStadiumPolygons(int32_t software, int32_t night);

// The outline's words of the at-bat state: heights, the two lateral edges
// and the reference point (lateral, depth, height), diamond units.
struct StrikeZoneWords {
    int16_t bottom, top, edge[2];
    int16_t lateral, depth, height;
};
StrikeZoneWords SCENE_StrikeZoneWords();
void SCENE_DrawStrikeZoneWords(const StrikeZoneWords &z, const CameraRecord &cam);
