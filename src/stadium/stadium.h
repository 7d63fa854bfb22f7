// The ballparks: the built-in table of 33 stadium records, the light variant
// of the park's files, and the load of the current park's object file and
// light bank from its archive "x" + code + ".viv" in the stadium art folder.
// The load keeps the objects by class and the collision quads until the
// park is unloaded; the section objects are handed to the wall builder
// while the file image is still loaded.
#pragma once
#include <cstdint>

#include <vector>

#include "stadium/stadiumfile.h"

constexpr int32_t STADIUM_COUNT = 33;

struct StadiumRecord {
    const char *code;           // 4 lower-case characters: archive and entry names
    uint32_t backdrop;          // ARGB
    uint32_t groundtint;        // ARGB
    int32_t windclass;          // prevailing wind in eighths of a turn 0..8; 9 any direction
    int32_t dayp, dayq;         // wind parameters, conditions 2 and up (day, dusk)
    int32_t nightp, nightq;     // conditions 0 and 1 (night)
    int32_t roof;               // 0 open, 1 covered, 2 closed dome
    int32_t groundset;
};
extern StadiumRecord StadiumRecords[STADIUM_COUNT];

// 'D' under a roof, else by time of day (1 day 'D', 2 dusk 'L', 3 night 'N').
char STADIUM_LightingLetter(const StadiumRecord &record, int32_t timeofday);

// The loaded park.
extern StadiumModel Stadium;
extern StadiumRenderSet StadiumRender;
// The park's light bank, kept until the park is unloaded so the drawing can
// colour the polygons again for its device and time of day.
extern LightBank StadiumLights;
// The park's shape file (".FSH", word-aligned, its byte size beside it) and
// texture list (".3tx") as the archive holds them, empty when it has none;
// kept for the scene's textures until the park is unloaded. Untrusted: the
// reader checks both.
extern std::vector<uint32_t> StadiumShapes;
extern uint32_t StadiumShapesSize;
extern std::vector<uint8_t> StadiumTextureList;
extern char STADIUM_Error[200];

// Loads record's park with the light variant letter: 1, or 0 with
// STADIUM_Error naming the park and the file when the archive is missing or
// unreadable, an entry is missing or a file is refused (nothing stays
// loaded). Without a stadium art folder (no install) the park is an empty
// field. sections (may be null) is called with the section descriptors
// while their image is loaded.
using StadiumSections = void (*)(const StadiumDescriptor *work, int32_t count);
int32_t STADIUM_Load(const StadiumRecord &record, char letter, StadiumSections sections);
// The same from images in memory (a null image reads as an empty file).
int32_t STADIUM_LoadImages(const uint8_t *objects, uint32_t objectsize, const uint8_t *lights, uint32_t lightsize,
                           StadiumSections sections);
void STADIUM_Unload();
