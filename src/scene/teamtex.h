// The uniform and in-game textures: the 280 parts of the two uniform packs
// and the in-game pack, each placed on its texture page, with the pages made
// into textures; the jersey number and letter images of both sides and
// their mirrored copies; which home uniform is worn and which uniforms carry
// lettering.
#pragma once
#include <cstdint>

struct DynTexture;
struct ShapeHeader;
struct Window;

constexpr int32_t TEAMTEX_PARTS = 280;
constexpr int32_t TEAMTEX_SETPARTS = 70;   // rows of one uniform set

// Packs of the parts: 1 home uniform, 2 visiting uniform, 3 in-game.
enum : int32_t { TEAMTEX_HOME = 1, TEAMTEX_VISITORS = 2, TEAMTEX_INGAME = 3 };

struct GameTexture {
    int32_t set;
    const char *page;            // "TIL0".."TIL2", null for a part that is a shape of its own
    const char *part;            // 4 characters
    int32_t number;              // the record's own index
    float rect[8];               // (u, v): left top, right top, right bottom, left bottom, of the page
    ShapeHeader *shape;          // filled at load: the page (or the part's own shape)
    int32_t spare[2];
    DynTexture *texture;         // filled at load: the page's, null without a page
    int32_t state;               // 1 while filled, 2 when done
};
extern GameTexture GameTextureTable[TEAMTEX_PARTS];

// The home team wears its alternate uniform: never in the home-run contest,
// only for the teams that have one, on weekday values 0 and 4, and on 7
// (no schedule) when the first of two draws is a multiple of 5. draw is
// called twice exactly when the weekday value is 7, before anything else.
int32_t TEAMTEX_WearsAlternate(int32_t contest, int32_t hometeam, int32_t weekday, int32_t (*draw)());
// 0 when the side's uniform (0 home, 1 visitors) of the team shows no
// lettering, else 1.
int32_t TEAMTEX_Lettering(int32_t side, int32_t team);
// The pack's file name ("xytm07h.qfs", "xytm07i.qfs", "xytm07a.qfs",
// "xingame.qfs") into name (16 bytes).
void TEAMTEX_PackName(int32_t set, int32_t team, int32_t alternate, char *name);

// Fills the table from the three packs (any may be null: its parts get no
// shape and no texture): every record's shape, each page made a texture
// once per run of records on it, named "H_TILE"/"A_TILE"/"G_TILE" and the
// page digit; records without a page have none.
void TEAMTEX_FillTable(const void *const packs[3]);

// The jersey images of a side (0 home, 1 visitors): the pack's shapes and
// mirrored window copies, null where the pack has none.
struct JerseyImages {
    ShapeHeader *digits[10], *letters[26];
    Window *mirroreddigits[10], *mirroredletters[26];
};
extern JerseyImages TeamJerseys[2];
extern int32_t TeamLettering[2];
// Copies the number and letter shapes of both uniform packs into windows of
// their own and mirrors the copies; the current window is kept. A shape
// that is not a 32-bit image of its stated size is left without a copy.
void TEAMTEX_BuildJerseys(const void *homepack, const void *visitingpack);
// Copies width x height 32-bit pixels of shape into the window's shape, when
// both are 32-bit images of that size: 1, else 0 and nothing copied.
int32_t TEAMTEX_CopyImage(const ShapeHeader *shape, Window *window);

// What the load needs of the game.
struct TeamTexGame {
    int32_t hometeam, visitingteam;
    int32_t contest, weekday;
    int32_t (*draw)();           // the game's generator
};
// Decides the uniforms, loads the three packs (the "i" pack falling back to
// "h"), fills the table and builds the jersey images: 1 when all three
// packs were had.
int32_t TEAMTEX_Load(const TeamTexGame &game);
// The two draws the scene's load makes for weekday value 7: until the ball
// game's start makes them on every road, a stand-in that never picks the
// alternate uniform, so the drawn game's sequence stays the headless one's.
extern int32_t (*SceneUniformDraw)();
// Purges the packs and removes the 72 windows; the table keeps its layout.
void TEAMTEX_Free();
