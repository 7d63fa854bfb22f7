// Shapes and shape files: the directory of a loaded file, row lengths,
// packed shapes and mirroring, and drawing a shape into the current window
// by a DrawTable (copy, premultiplied alpha, faded, colour key, scaled).
#pragma once
#include <cstdint>

#include "win/pixels.h"
#include "win/window.h"

// A shape file in memory, little-endian: id, size, count, 4 spare bytes,
// then count entries of a 4-character name and the offset of the shape's
// header from the start of the file.
constexpr uint32_t SHAPEFILE_HEADER = 16;
constexpr uint32_t SHAPEFILE_ENTRY = 8;
// Attached blocks followed from one shape before the chain counts as broken.
constexpr int32_t SHAPE_MAXATTACH = 8;

// 1 when the directory, every shape's rows (or its packed size) and every
// attached block lie inside size bytes; loaders call it once on every file
// they accept, so the drawing code behind it can trust the file.
int32_t checkshapefile(const void *file, uint32_t size);
// A shape file (".fsh", or ".qfs" packed whole) loaded and checked: a new
// block the caller purges, or 0 when missing, unreadable or malformed.
void *loadshapefile(const char *name, uint32_t type);

int32_t shapefilecount(const void *file);
// The last shape of that 4-character name, or 0 (reported while AbortOnError is set).
ShapeHeader *locateshape(const void *file, const char *name);
ShapeHeader *findshape(const void *file, const char *name);   // no report
ShapeHeader *locateshapenum(const void *file, int32_t n);

int32_t shaperowbytes(const ShapeHeader *shape);
// The shape itself when it is not packed, else a new "unshp" block (the
// caller purges it) with the pixels unpacked and its colour table copied
// behind them; 0 when the packed data is bad. The packed data is bounded by
// the memory block that holds the shape.
ShapeHeader *unpackf(const ShapeHeader *shape);
void horizflip(ShapeHeader *shape);

struct DrawTable {
    RowRoutine rows[6];   // for windows of 4, 8, 15, 16, 24 and 32 bits
    RowRoutine all;       // used for every depth when set
    int32_t mode;         // 2: a direct converter is itself the row routine; 1: paletted sources through RemapTable
    int32_t target;       // the type the source must have; 0 = the window's
};
extern const DrawTable CopyDrawTables[4];
extern const DrawTable AlphaDrawTable;
extern const DrawTable FadedDrawTable;
extern const DrawTable KeyDrawTable;

enum : int32_t { COPY_DWORD, COPY_FPU, COPY_FILD, COPY_MMX, COPY_UNDECIDED = -1 };
extern int32_t CopyMode;
extern int32_t PixelBudget;   // pixels drawn into a video window between re-locks

void movdfl(const ShapeHeader *shape, int32_t x, int32_t y, const DrawTable *table);
void drawshape(const ShapeHeader *shape, int32_t x, int32_t y);
void drawshapepos(const ShapeHeader *shape);
void drawshapecentre(const ShapeHeader *shape, int32_t x, int32_t y);
void drawshapealpha(const ShapeHeader *shape, int32_t x, int32_t y);
void drawshapefaded(const ShapeHeader *shape, int32_t x, int32_t y, int32_t level);
void drawshapefadedpos(const ShapeHeader *shape, int32_t level);
void drawshapefadedcentre(const ShapeHeader *shape, int32_t x, int32_t y, int32_t level);
void drawshapekey(const ShapeHeader *shape, int32_t x, int32_t y);
void drawshapekeypos(const ShapeHeader *shape);
// Bilinear and alpha-blended, to w x h; the edge pixels repeat where the
// kernel would reach past the shape.
void drawshapescaled(const ShapeHeader *shape, int32_t x, int32_t y, int32_t w, int32_t h);

constexpr int32_t SHAPE_ROWTABLE = 1280;
int32_t initshaperowtbl(const ShapeHeader *shape);   // 0 when the shape is too tall
void setfadelevel(int32_t level);
void fadepixel(const uint8_t *source, uint8_t *destination);
void blendpixel8(uint8_t *pixel, uint32_t argb);
