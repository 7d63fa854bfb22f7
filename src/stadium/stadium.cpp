/*
 * Holds the table of parks and the single live park that the rest of the program draws and plays
 * in. STADIUM_Load turns a record and a letter into file names, finds the entries in the archive
 * image and passes them to loadimages, which parses the lights, then the objects, and builds the
 * first set of render polygons. What must outlive the call is parsed or copied before the archive
 * image is released at the end. A refusal goes through STADIUM_Unload, so no half-read park stays
 * live.
 */
#include "stadium/stadium.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "cmn/memory.h"
#include "shell/paths.h"
#include "win/archive.h"
#include "win/files.h"
#include "win/quiet.h"

namespace {

// The two colours are the same for each park; the other arguments follow the field order of
// StadiumRecord. pk04, for example, gets wind class 9, wind parameters 10 and 25 by day and by
// night, an open roof and ground set 1.
StadiumRecord row(const char *code, int32_t wind, int32_t dp, int32_t dq, int32_t np, int32_t nq, int32_t roof,
                  int32_t ground) {
    return {code, 0xFF507048u, 0xFFA87040u, wind, dp, dq, np, nq, roof, ground};
}

}  // namespace

// The rows are in code order, so the index equals the number in the code: pk00 is at 0 and pk32 at
// 32.
StadiumRecord StadiumRecords[STADIUM_COUNT] = {
    row("pk00", 2, 5, 15, 5, 15, 0, 1),  row("pk01", 2, 5, 15, 5, 15, 0, 1),   row("pk02", 1, 5, 15, 5, 15, 0, 1),
    row("pk03", 2, 5, 15, 5, 15, 1, 1),  row("pk04", 9, 10, 25, 10, 25, 0, 1), row("pk05", 9, 5, 15, 5, 15, 0, 1),
    row("pk06", 2, 5, 15, 5, 15, 1, 1),  row("pk07", 2, 5, 15, 5, 15, 0, 1),   row("pk08", 0, 0, 0, 0, 0, 2, 2),
    row("pk09", 6, 5, 15, 5, 15, 0, 1),  row("pk10", 9, 5, 15, 5, 15, 0, 1),   row("pk11", 2, 5, 15, 5, 15, 0, 1),
    row("pk12", 0, 0, 0, 0, 0, 2, 6),    row("pk13", 1, 5, 6, 5, 10, 1, 2),    row("pk14", 8, 5, 6, 5, 12, 0, 7),
    row("pk15", 2, 5, 15, 5, 15, 0, 1),  row("pk16", 2, 5, 15, 5, 15, 0, 1),   row("pk17", 2, 5, 15, 5, 15, 1, 1),
    row("pk18", 9, 10, 25, 12, 30, 1, 1), row("pk19", 9, 5, 15, 5, 15, 0, 3),  row("pk20", 2, 5, 15, 5, 15, 1, 2),
    row("pk21", 0, 0, 0, 0, 0, 2, 1),    row("pk22", 2, 5, 15, 5, 15, 0, 1),   row("pk23", 2, 5, 15, 5, 15, 1, 2),
    row("pk24", 2, 5, 15, 5, 15, 1, 1),  row("pk25", 2, 5, 15, 5, 15, 0, 1),   row("pk26", 2, 5, 15, 5, 15, 1, 1),
    row("pk27", 5, 5, 2, 5, 4, 1, 4),    row("pk28", 2, 5, 15, 5, 15, 0, 1),   row("pk29", 2, 5, 15, 5, 15, 1, 2),
    row("pk30", 2, 5, 15, 5, 15, 0, 1),  row("pk31", 2, 5, 15, 5, 15, 0, 1),   row("pk32", 2, 5, 15, 5, 15, 0, 1),
};

StadiumModel Stadium;
StadiumRenderSet StadiumRender;
LightBank StadiumLights;
std::vector<uint32_t> StadiumShapes;
uint32_t StadiumShapesSize;
std::vector<uint8_t> StadiumTextureList;
char STADIUM_Error[200];

// The roof is tested first, so pk03 (roof 1) gets 'D' even at time 3, where the open pk00 gets
// 'N'. A time other than 2 or 3 also gives 'D'.
char STADIUM_LightingLetter(const StadiumRecord &record, int32_t timeofday) {
    if (record.roof) return 'D';
    return timeofday == 2 ? 'L' : timeofday == 3 ? 'N' : 'D';
}

namespace {

// Reads both files into the live park; on a refusal names the file at fault
// (the light bank is read first, as the drawing needs it before the objects).
int32_t loadimages(const uint8_t *objects, uint32_t objectsize, const char *objname, const uint8_t *lights,
                   uint32_t lightsize, const char *lightname, StadiumSections sections) {
    char why[160];
    // The bank stays local until both files have been accepted; STADIUM_ReadObjects, by contrast,
    // fills the live Stadium directly.
    LightBank bank;
    if (!STADIUM_ReadLightBank(lights, lightsize, &bank, why, sizeof why)) {
        snprintf(STADIUM_Error, sizeof STADIUM_Error, "the light bank %s was refused: %s", lightname, why);
        STADIUM_Unload();
        return 0;
    }
    if (!STADIUM_ReadObjects(objects, objectsize, &Stadium, why, sizeof why)) {
        snprintf(STADIUM_Error, sizeof STADIUM_Error, "the object file %s was refused: %s", objname, why);
        STADIUM_Unload();
        return 0;
    }
    // The callback gets the descriptors of classes 3 to 10 and must take what it needs before
    // returning. It is also called for an empty field, with a count of 0.
    if (sections) sections(Stadium.work, Stadium.workcount);
    // The drawing rebuilds these with its device and textures; until then
    // every polygon is coloured and linked as on a hardware device by day.
    STADIUM_BuildRenderPolygons(Stadium, bank, 0, 0, nullptr, &StadiumRender);
    // The groups point into the bank's own data vector. Moving hands that buffer over and keeps
    // them valid; copying would leave them pointing at memory freed on return.
    StadiumLights = std::move(bank);
    // The descriptors point into the image, which goes now.
    memset(Stadium.work, 0, sizeof Stadium.work);
    Stadium.workcount = 0;
    return 1;
}

}  // namespace

// There are no entry names here, so a refusal reads "the light bank (lights) was refused" and so
// on.
int32_t STADIUM_LoadImages(const uint8_t *objects, uint32_t objectsize, const uint8_t *lights, uint32_t lightsize,
                           StadiumSections sections) {
    return loadimages(objects, objectsize, "(objects)", lights, lightsize, "(lights)", sections);
}

int32_t STADIUM_Load(const StadiumRecord &record, char letter, StadiumSections sections) {
    STADIUM_Error[0] = 0;
    StadiumShapes = {};
    StadiumShapesSize = 0;
    StadiumTextureList = {};
    if (!StadiumArtFolder1[0])   // no install: a field without stands or walls
        return loadimages(nullptr, 0, "", nullptr, 0, "", sections);
    char archive[16], objname[16], lightname[16];
    // For pk04 with letter 'N' this gives the archive xpk04.viv and the entries pk04N.3ob and
    // pk04N.3lt.
    snprintf(archive, sizeof archive, "x%s.viv", record.code);
    snprintf(objname, sizeof objname, "%s%c.3ob", record.code, letter);
    snprintf(lightname, sizeof lightname, "%s%c.3lt", record.code, letter);
    void *image = withabortonerror(0, [&] { return loadfileadrquiet(PATH_StadiumArt1(archive), 0); });
    uint32_t size = image ? LastLoadSize : 0;
    const uint8_t *objects = nullptr, *lights = nullptr;
    uint32_t objectsize = 0, lightsize = 0;
    // A park without its stands and walls would play as an open field, so a
    // missing archive or entry refuses the park as a damaged one does.
    const char *missing = nullptr;
    bool archived = image && withabortonerror(0, [&] { return typeofbigfile(image, size); }) != 0;
    auto entry = [&](const char *name, const uint8_t **at, uint32_t *bytes) {
        // The offset is compared with size first, so that size - offset cannot wrap below zero. In
        // an image of 1000 bytes, an entry at 900 claiming 200 is rejected because only 100
        // remain.
        uint32_t offset = 0;
        bool found = withabortonerror(0, [&] { return findbigentry(image, size, name, 0, &offset, bytes); }) &&
                     offset <= size && *bytes <= size - offset;
        if (found) *at = static_cast<uint8_t *>(image) + offset;
        else if (!missing) missing = name;
    };
    // The object file is looked up first and missing keeps the first name, so when both entries
    // are absent the message names the object file.
    if (archived) {
        entry(objname, &objects, &objectsize);
        entry(lightname, &lights, &lightsize);
    }
    // The images and their list are the drawing's; a park without them is
    // drawn untextured, so their absence refuses nothing.
    auto optional = [&](const char *name, const uint8_t **at, uint32_t *bytes) {
        uint32_t offset = 0;
        *at = nullptr;
        *bytes = 0;
        // A failed lookup, or an entry reaching past the image, leaves a null pointer together
        // with a size of 0. The copying further down relies on that pairing.
        if (archived && withabortonerror(0, [&] { return findbigentry(image, size, name, 0, &offset, bytes); }) &&
            offset <= size && *bytes <= size - offset)
            *at = static_cast<uint8_t *>(image) + offset;
        else
            *bytes = 0;
    };
    char shapename[16], listname[16];
    snprintf(shapename, sizeof shapename, "%s.FSH", record.code);
    snprintf(listname, sizeof listname, "%s.3tx", record.code);
    const uint8_t *shapes = nullptr, *list = nullptr;
    uint32_t shapesize = 0, listsize = 0;
    optional(shapename, &shapes, &shapesize);
    optional(listname, &list, &listsize);
    int32_t ok = 0;
    // The previous park is dropped on these two refusals as well, so a failed load does not leave
    // the old one in play.
    if (!archived) {
        STADIUM_Unload();
        snprintf(STADIUM_Error, sizeof STADIUM_Error, "park %s: its archive %s is %s", record.code, archive,
                 image ? "not an archive" : "missing or unreadable");
    } else if (missing) {
        STADIUM_Unload();
        snprintf(STADIUM_Error, sizeof STADIUM_Error, "park %s: %s is missing from its archive %s", record.code,
                 missing, archive);
    } else {
        ok = loadimages(objects, objectsize, objname, lights, lightsize, lightname, sections);
        if (ok) {
            // The size is rounded up to whole words and zero-filled: 10 bytes take 3 words with 2
            // zero bytes at the end, while StadiumShapesSize stays 10.
            StadiumShapes.assign((shapesize + 3) / 4, 0);
            if (shapesize) memcpy(StadiumShapes.data(), shapes, shapesize);
            StadiumShapesSize = shapesize;
            StadiumTextureList.assign(list, list + listsize);
        }
        if (!ok) {
            // The message is copied out first because snprintf must not read from the buffer it
            // writes. The prefix "park pk04: " takes 11 characters, so with at most 180 more the
            // text fits the 200 bytes.
            char reason[sizeof STADIUM_Error];
            snprintf(reason, sizeof reason, "%s", STADIUM_Error);
            snprintf(STADIUM_Error, sizeof STADIUM_Error, "park %s: %.180s", record.code, reason);
        }
    }
    // Reached on success and failure alike once the image was loaded; nothing kept points into it
    // by now.
    if (image) purgememadr(image);
    return ok;
}

// Also clears up after a refusal partway through loading, and may run with nothing loaded.
// STADIUM_Error is left alone, because loadimages writes its message before calling this.
void STADIUM_Unload() {
    STADIUM_FreeModel(&Stadium);
    StadiumRender.polygons.clear();
    StadiumRender.polygons.shrink_to_fit();
    StadiumLights = LightBank{};
    StadiumShapes = {};
    StadiumShapesSize = 0;
    StadiumTextureList = {};
}
