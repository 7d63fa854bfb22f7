// The ballpark's files: the object file (".3ob": ground, stands, the wall
// sections and the collision object) and the light bank (".3lt": corner
// colours by object), read from untrusted images. Every count, index and
// offset is checked against the image before use; a file that fails a check
// is refused whole with a reason. The collision quads the ball is swept
// against are built here too.
#pragma once
#include <cstdint>
#include <vector>

constexpr uint32_t STADIUM_OBJMAGIC = 0xABCDEF02;
constexpr int32_t STADIUM_CLASSES = 13;
constexpr int32_t STADIUM_CLASSCAP = 8;     // objects per class
constexpr int32_t STADIUM_WORKCAP = 32;     // section descriptors for the wall builder
constexpr int32_t STADIUM_ROWS = 32;
constexpr uint32_t STADIUM_OBJHEADER = 74;
constexpr uint16_t POLY_WALL = 0x40;
constexpr uint16_t POLY_SOLID = 0x100, POLY_VALUE = 0x200;

// One object's header as read, pointing into the file image: the wall
// builder reads the section objects through these.
struct StadiumDescriptor {
    uint32_t kind;
    int32_t vertices, polygons, extras, uvs;
    const uint8_t *extra, *vertex, *uv, *polygon;   // into the image; null when the count is 0
    int16_t box[8][3];
};
// A vertex of a descriptor (i16 x, y, z) and a polygon's fields.
void STADIUM_DescVertex(const StadiumDescriptor &d, int32_t i, int32_t out[3]);
struct StadiumPolygon {
    uint16_t flags, corners, row, texture;
    uint16_t vertex[4], uv[4];
};
StadiumPolygon STADIUM_DescPolygon(const StadiumDescriptor &d, int32_t i);

struct StadiumObject {
    uint32_t kind;
    int32_t vertexcount, polygoncount, uvcount;
    float box[8][3];
    std::vector<uint8_t> extra;          // kept, not interpreted
    std::vector<float> vertices;         // x, y, z each
    std::vector<float> uvs;              // u, v each
    std::vector<StadiumPolygon> polygons;
};
struct StadiumClass {
    int32_t count;
    StadiumObject objects[STADIUM_CLASSCAP];
};

// One collision quad, in 1/256 foot (16 times field units).
struct CollisionQuad {
    uint16_t flags;             // bit 0 solid, bit 1 value set
    uint16_t value;
    float plane[4];             // unit normal and d: n . p + d = 0 on the surface
    float edges[4][4];          // inward unit normals and d of edges 0-1, 1-2, 2-3, 3-0
};
struct CollisionHit {
    uint16_t flags, value;
    int32_t normal[3];          // 16.16
    int32_t point[3];           // 1/256 foot
};

struct StadiumModel {
    StadiumClass classes[STADIUM_CLASSES];
    StadiumDescriptor work[STADIUM_WORKCAP];   // unfilled ones have all counts 0
    int32_t workcount;
    std::vector<CollisionQuad> quads;
    int32_t skipped;            // objects left out: a full class or work array, an unknown kind
};

// The class of an object kind, or -1 (8 is the collision object; others are skipped).
int32_t STADIUM_ClassOf(uint32_t kind);

// Reads an object file image into the model (cleared first): 1, or 0 with
// the reason in why (the model is left empty). A null image (a missing
// entry) reads as a park with no objects.
int32_t STADIUM_ReadObjects(const uint8_t *image, uint32_t size, StadiumModel *model, char *why, uint32_t whysize);
void STADIUM_FreeModel(StadiumModel *model);

// Heights with -limit < y < limit become h (outside the field square only
// when outsideonly is set).
void STADIUM_FlattenObject(StadiumObject *object, float limit, int32_t outsideonly, float h);

// The collision quads of the collision object's four-cornered polygons.
void COLLIDE_BuildQuads(const StadiumDescriptor &d, std::vector<CollisionQuad> *quads);
int32_t COLLIDE_InsideQuad(const float p[3], const CollisionQuad &q);
// The segment a -> b (1/256 foot) against the quads in record order: the
// first quad it passes through from its front gives the hit (1), else 0.
int32_t STADIUM_CollideSegment(const std::vector<CollisionQuad> &quads, const int32_t a[3], const int32_t b[3],
                               CollisionHit *hit);

void VEC_Cross(const float a[3], const float b[3], float out[3]);
void VEC_Normalise(float v[3]);
float VEC_Dot(const float a[3], const float b[3]);

// The light bank: a palette and, per object kind, groups of one palette
// index per polygon corner.
struct LightGroup {
    uint32_t kind;
    uint32_t bytes;
    const uint8_t *data;        // into the bank's copy
};
struct LightBank {
    std::vector<uint8_t> palette;        // 4 bytes an entry: red, green, blue (0..127), unused
    std::vector<uint8_t> data;
    std::vector<LightGroup> groups;
};
// 1, or 0 with the reason; a null image is an empty bank.
int32_t STADIUM_ReadLightBank(const uint8_t *image, uint32_t size, LightBank *bank, char *why, uint32_t whysize);
// The j-th group of the kind, or null.
const LightGroup *STADIUM_LightGroup(const LightBank &bank, uint32_t kind, int32_t j);
// The colour of a palette entry: each channel 2x, 255 from 127 up; alpha 255.
uint32_t STADIUM_PaletteColour(const LightBank &bank, uint8_t index);

// Ready-to-draw polygons of the objects, coloured from the light bank and
// linked into one list per class and row (a row's list holds its polygons in
// the reverse of file order). Links are indices (-1 ends a list).
struct RenderCorner {
    float x, y, depth, rhw;     // written per frame by the drawing
    uint32_t colour;            // ARGB
    uint32_t unused;
    float u, v;
};
struct RenderPolygon {
    int32_t type;               // 0 not drawn, 1 triangle, 2 quadrilateral
    int32_t next;
    uint16_t flags, texture, row;
    uint16_t vertex[4];
    uint8_t outcodes[4];
    RenderCorner corners[4];
};
struct StadiumRenderSet {
    std::vector<RenderPolygon> polygons;
    int32_t rows[STADIUM_CLASSES][STADIUM_ROWS];   // first polygon of each list, -1 none
};
// softwaredevice: the ground classes 0 and 1 make no render polygons.
// seethrough(texture) tells whether a texture is drawn see-through (only at
// night: night is set); null means no see-through textures.
void STADIUM_BuildRenderPolygons(const StadiumModel &model, const LightBank &bank, int32_t softwaredevice,
                                 int32_t night, int32_t (*seethrough)(uint16_t texture), StadiumRenderSet *out);
