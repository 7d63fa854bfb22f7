// The uniform and in-game textures.
#include "scene/teamtex.h"
#include "scene/teamlayout.h"

#include <cstdio>
#include <cstring>

#include "cmn/memory.h"
#include "grodx/dyntexture.h"
#include "shell/paths.h"
#include "win/pixels.h"
#include "win/quiet.h"
#include "win/shape.h"
#include "win/window.h"

// Keeps one table of the uniform and in-game parts and joins it at load time to the art of the two
// teams playing. A static object writes the fixed columns (set, part, page, rectangle) at program
// start. TEAMTEX_Load then frees the previous game's art, picks the uniforms, loads the three
// packs and hands them to TEAMTEX_FillTable and TEAMTEX_BuildJerseys. The table's shapes and the
// plain jersey images point into the packs, while the mirrored images are windows of their own, so
// the packs must stay loaded as long as those pointers are used.
GameTexture GameTextureTable[TEAMTEX_PARTS];
JerseyImages TeamJerseys[2];
int32_t TeamLettering[2];

namespace {

const char *const Pages[3] = {"TIL0", "TIL1", "TIL2"};

// The layout of names, pages and rectangles (teamlayout.h, which the data
// tool lays its pages out by); what the load fills stays zero.
struct Layout {
    // Records 0 to 69 are the home set, 70 to 139 the visitors', 140 to 279 the in-game parts.
    // Record 120, for example, is visiting row 50, and (50 - 37) / 11 = 1 puts it on TIL1.
    Layout() {
        for (int32_t i = 0; i < TEAMTEX_PARTS; i++) {
            GameTexture &g = GameTextureTable[i];
            g = GameTexture{};
            g.number = i;
            if (i < 2 * TEAMTEX_SETPARTS) {
                const int32_t row = i % TEAMTEX_SETPARTS;
                g.set = i < TEAMTEX_SETPARTS ? TEAMTEX_HOME : TEAMTEX_VISITORS;
                g.part = TEAMTEX_UniformParts[row];
                g.page = row < TEAMTEX_UNIFORMPAGED ? nullptr : Pages[(row - TEAMTEX_UNIFORMPAGED) / 11];
            } else {
                const int32_t row = i - 2 * TEAMTEX_SETPARTS;
                g.set = TEAMTEX_INGAME;
                g.part = TEAMTEX_InGameParts[row];
                g.page = Pages[row < TEAMTEX_INGAMEPAGE1 ? 0 : row < TEAMTEX_INGAMEPAGE2 ? 1 : 2];
            }
            TEAMTEX_PartRect(g.set, i < 2 * TEAMTEX_SETPARTS ? i % TEAMTEX_SETPARTS : i - 2 * TEAMTEX_SETPARTS, g.rect);
        }
    }
};
const Layout layout;

// The teams with an alternate home uniform.
bool hasalternate(int32_t team) {
    static const int32_t teams[] = {0, 1, 2, 4, 5, 7, 8, 9, 12, 13, 14, 16, 17, 19, 21, 22, 23, 26, 28};
    for (int32_t t : teams)
        if (t == team) return true;
    return false;
}

// Indexed by set - 1: home, visitors, in-game. GameTextureTable and TeamJerseys hold pointers into
// these blocks.
void *Packs[3];

// A page the driver can take whole: 15- or 16-bit pixels, not packed, rows
// without padding.
bool ispage(const ShapeHeader *shape) {
    // TEAMTEX_FillTable passes on only the address of the first pixel, so a row has to be exactly
    // width * 2 bytes: 256 for a page 128 texels wide.
    if (!shape || (shape->type & SHAPE_PACKED) || !shape->width || !shape->height) return false;
    const int32_t depth = shapedepth(shape->type);
    return (depth == 15 || depth == 16) && shaperowbytes(shape) == shape->width * 2;
}

// A packed shape file from a folder, checked; 0 when it cannot be had.
void *loadpack(const char *folder, char *(*path)(const char *), const char *name) {
    if (!folder[0]) return nullptr;   // no install: the figures are drawn bare
    return withabortonerror(0, [&] { return loadshapefile(path(name), 0); });
}

// Only the mirrored windows are removed; the plain shapes belong to the packs and are merely
// forgotten. Null entries are skipped, so it can run before the first load or twice in a row.
void freejerseys() {
    for (JerseyImages &j : TeamJerseys) {
        for (Window *&w : j.mirroreddigits)
            if (w) removewindow(w), w = nullptr;
        for (Window *&w : j.mirroredletters)
            if (w) removewindow(w), w = nullptr;
        j = JerseyImages{};
    }
}

// A window copy of a jersey shape, mirrored; null when the shape is not a
// 32-bit image or no window can be had.
Window *mirrored(ShapeHeader *shape) {
    if (!shape || (shape->type & SHAPE_PACKED) || shapedepth(shape->type) != 32 || !shape->width || !shape->height)
        return nullptr;
    Window *w = createwindowquiet(shape->width, shape->height, 32, 0);
    if (!w) return nullptr;
    if (!TEAMTEX_CopyImage(shape, w)) {
        removewindow(w);
        return nullptr;
    }
    // Only the copy is flipped: the pack's own shape is also handed out unmirrored in TeamJerseys.
    horizflip(reinterpret_cast<ShapeHeader *>(w->shape));
    return w;
}

}  // namespace

namespace {
// 1 is not a multiple of 5, so with this draw weekday 7 gives the ordinary home uniform.
int32_t nodraw() { return 1; }
}  // namespace
int32_t (*SceneUniformDraw)() = nodraw;

int32_t TEAMTEX_WearsAlternate(int32_t contest, int32_t hometeam, int32_t weekday, int32_t (*draw)()) {
    int32_t first = 0;
    if (weekday == 7 && draw) {
        // Drawn before the contest and team tests, so the generator moves on by two whatever they
        // decide.
        first = draw();
        (void)draw();   // drawn and not used, so the game's sequence is the same either way
    }
    if (contest || !hasalternate(hometeam)) return 0;
    if (weekday == 0 || weekday == 4) return 1;
    // A first draw of 15 gives the alternate uniform, 16 does not; without a generator the answer
    // is 0.
    return weekday == 7 && draw && first % 5 == 0;
}

int32_t TEAMTEX_Lettering(int32_t side, int32_t team) {
    // These are the teams without lettering: 8 and 11 lack it on both sides, 4 only at home.
    static const int32_t home[] = {4, 8, 10, 11, 28}, visiting[] = {8, 11};
    if (side == 0) {
        for (int32_t t : home)
            if (t == team) return 0;
    } else {
        for (int32_t t : visiting)
            if (t == team) return 0;
    }
    return 1;
}

// The remainder keeps the team to two digits, so team 107 would give "07" and the name fits its 16
// bytes. The alternate flag has no effect on the visitors' name.
void TEAMTEX_PackName(int32_t set, int32_t team, int32_t alternate, char *name) {
    if (set == TEAMTEX_INGAME) snprintf(name, 16, "%cingame.qfs", 'x');
    else
        snprintf(name, 16, "%cytm%02d%c.qfs", 'x', int(team % 100),
                 set == TEAMTEX_VISITORS ? 'a' : alternate ? 'i' : 'h');
}

// Walks the table in order and compares each record only with the one before it, so the records of
// a page must stay next to each other to share its texture. Home rows 37 to 47 form one such run,
// on TIL0.
void TEAMTEX_FillTable(const void *const packs[3]) {
    const GameTexture *previous = nullptr;
    for (GameTexture &g : GameTextureTable) {
        const void *pack = g.set >= 1 && g.set <= 3 ? packs[g.set - 1] : nullptr;
        const char *name = g.page ? g.page : g.part;
        g.shape = pack ? findshape(pack, name) : nullptr;
        g.state = 1;
        if (previous && previous->set != g.set) previous = nullptr;   // a new set starts its own pages
        g.state = 2;
        if (g.page && previous && previous->page && !memcmp(previous->page, g.page, 4)) {
            // A null texture is shared as well: when a page fails on its first record, the rest of
            // the run does not try again.
            g.texture = previous->texture;
        } else if (!memcmp(name, "TIL", 3) && ispage(g.shape)) {
            char texname[16];
            const char *prefix = g.set == 1 ? "H_TILE" : g.set == 2 ? "A_TILE" : g.set == 3 ? "G_TILE" : "UNKNOWN";
            snprintf(texname, sizeof texname, "%s%c", prefix, name[3]);
            g.texture = DTEX_create(g.shape->width, g.shape->height, TEXTURE_ARGB_1555, 0, texname);
            // The pixels start right behind the shape's header, hence shape + 1.
            if (g.texture) DTEX_update(g.texture, g.shape + 1, nullptr);
        } else {
            g.texture = nullptr;   // no page, or a page the pack lacks: drawn without texture
        }
        previous = &g;
    }
}

int32_t TEAMTEX_CopyImage(const ShapeHeader *shape, Window *window) {
    if (!shape || !window || window->kind != WIN_MEMORY || (shape->type & SHAPE_PACKED) ||
        shapedepth(shape->type) != 32 || window->bpp != 32 || window->width != shape->width ||
        window->height != shape->height)
        return 0;
    const uint8_t *from = reinterpret_cast<const uint8_t *>(shape + 1);
    const size_t row = size_t(shape->width) * 4, stride = size_t(shaperowbytes(shape));
    if (stride < row) return 0;
    // Copied row by row because the shape's rows may be padded: the source steps by its stride,
    // the window by its own row addresses, and only width * 4 bytes of each row are taken.
    for (int32_t y = 0; y < window->height; y++) memcpy(windowpixel(*window, 0, y), from + stride * size_t(y), row);
    return 1;
}

void TEAMTEX_BuildJerseys(const void *homepack, const void *visitingpack) {
    freejerseys();
    // Creating and flipping windows may change the current window, so it is saved by value here
    // and put back at the end.
    Window saved = CurrentWindow;
    const void *packs[2] = {homepack, visitingpack};
    char name[8];
    for (int32_t d = 0; d < 10; d++)
        for (int32_t side = 0; side < 2; side++) {
            snprintf(name, sizeof name, "N%02i ", int(d));
            ShapeHeader *shape = packs[side] ? findshape(packs[side], name) : nullptr;
            TeamJerseys[side].digits[d] = shape;
            TeamJerseys[side].mirroreddigits[d] = mirrored(shape);
        }
    for (int32_t l = 0; l < 26; l++)
        for (int32_t side = 0; side < 2; side++) {
            const char c = char('A' + l);
            // A letter's shape is named by the letter three times and a space, "AAA " to "ZZZ ";
            // the digits above are "N00 " to "N09 ".
            snprintf(name, sizeof name, "%c%c%c ", c, c, c);
            ShapeHeader *shape = packs[side] ? findshape(packs[side], name) : nullptr;
            TeamJerseys[side].letters[l] = shape;
            TeamJerseys[side].mirroredletters[l] = mirrored(shape);
        }
    CurrentWindow = saved;
}

int32_t TEAMTEX_Load(const TeamTexGame &game) {
    TEAMTEX_Free();
    const int32_t alternate = TEAMTEX_WearsAlternate(game.contest, game.hometeam, game.weekday, game.draw);
    TeamLettering[0] = TEAMTEX_Lettering(0, game.hometeam);
    TeamLettering[1] = TEAMTEX_Lettering(1, game.visitingteam);
    char name[16];
    if (alternate) {
        TEAMTEX_PackName(TEAMTEX_HOME, game.hometeam, 1, name);
        Packs[0] = loadpack(TeamArtFolder1, PATH_TeamArt1, name);
    }
    // TEAMTEX_Free left the entry null, so this covers both a team in its ordinary uniform and an
    // alternate pack that could not be loaded.
    if (!Packs[0]) {
        TEAMTEX_PackName(TEAMTEX_HOME, game.hometeam, 0, name);
        Packs[0] = loadpack(TeamArtFolder1, PATH_TeamArt1, name);
    }
    TEAMTEX_PackName(TEAMTEX_VISITORS, game.visitingteam, 0, name);
    Packs[1] = loadpack(TeamArtFolder1, PATH_TeamArt1, name);
    TEAMTEX_PackName(TEAMTEX_INGAME, 0, 0, name);
    Packs[2] = loadpack(StadiumArtFolder1, PATH_StadiumArt1, name);
    // Runs even when a pack is missing, so the parts of the packs that did load still get their
    // shapes and textures.
    TEAMTEX_FillTable(Packs);
    TEAMTEX_BuildJerseys(Packs[0], Packs[1]);
    return Packs[0] && Packs[1] && Packs[2];
}

// Drops each pointer into the packs along with the packs themselves; the names, pages and
// rectangles stay, as the static object writes them only once.
void TEAMTEX_Free() {
    freejerseys();
    for (void *&p : Packs)
        if (p) purgememadr(p), p = nullptr;
    for (GameTexture &g : GameTextureTable) {
        g.shape = nullptr;
        g.texture = nullptr;   // the scene's textures go with DTEX_freeall
        g.state = 0;
    }
}
