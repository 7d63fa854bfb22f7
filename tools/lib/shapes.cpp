// Shapes and shape files from images: PNG in and out through libpng, pixels
// encoded in the library's formats, colour tables attached behind the
// pixels, packed shapes, and the directory of a shape file.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "cmn/bytes.h"
#include "cmn/pack.h"
#include "datatool.h"
#include "win/pixels.h"

namespace {

// Runs when a File leaves scope, so the early error returns in the PNG functions need no fclose of
// their own.
struct FileCloser {
    void operator()(FILE *f) const {
        if (f)
            fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Pads with zero bytes up to the next multiple of four: 18 bytes become 20, and 20 stay 20.
void align4(ToolBytes &b) {
    while (b.size() % 4)
        b.push_back(0);
}

// Scales red, green and blue by alpha and keeps alpha itself. Adding 127 before the division
// rounds to the nearest value: 0x80FF0000 has alpha 128, so red is (255 * 128 + 127) / 255 = 128
// and the result is 0x80800000. Alpha 0 gives 0 whatever the colour was.
uint32_t premultiplied(uint32_t c) {
    uint32_t a = c >> 24;
    if (a == 255)
        return c;
    auto ch = [&](int shift) { return ((((c >> shift) & 255) * a + 127) / 255) << shift; };
    return a << 24 | ch(16) | ch(8) | ch(0);
}

}  // namespace

// Writes to the image only after the whole PNG has been decoded; on failure it is left as it was
// and the error says why.
bool TOOL_ReadPng(const std::string &path, ToolImage *image, std::string &error) {
    File f(fopen(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    png_image png;
    // The simplified libpng interface wants the structure zeroed and its version set before the
    // first call.
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&png, f.get())) {
        error = path + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_BGRA;   // bytes blue, green, red, alpha: a little-endian ARGB word
    // Checked before the buffer is allocated, so a header alone can ask for no more than 16384 *
    // 16384 * 4 bytes, 1 GiB. The read has begun and will not be finished here, so libpng's state
    // has to be freed by hand.
    if (png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        error = path + ": larger than 16384 x 16384";
        return false;
    }
    std::vector<uint32_t> pixels(size_t(png.width) * png.height);
    // A row stride of 0 means rows packed without gaps, top row first, which is the layout that
    // ToolImage indexing by y * width + x relies on.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    image->width = int32_t(png.width);
    image->height = int32_t(png.height);
    image->argb = std::move(pixels);
    return true;
}

// The size check comes before fopen, because opening with "wb" would already have emptied an
// existing file.
bool TOOL_WritePng(const std::string &path, const ToolImage &image) {
    if (image.width <= 0 || image.height <= 0 || image.argb.size() != size_t(image.width) * image.height)
        return false;
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = uint32_t(image.width);
    png.height = uint32_t(image.height);
    png.format = PNG_FORMAT_BGRA;
    File f(fopen(path.c_str(), "wb"));
    if (!f)
        return false;
    bool ok = png_image_write_to_stdio(&png, f.get(), 0, image.argb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// Builds the 16-byte header and puts the pixels behind it. Bytes 1 to 3 stay zero, which means
// that no colour table is attached; TOOL_AttachClut fills them in. Width and height get 16 bits
// each, so callers must keep them within 65535.
ToolBytes TOOL_Shape(uint32_t type, int32_t width, int32_t height, const ToolBytes &pixels, int16_t centrex,
                     int16_t centrey, uint32_t position) {
    ToolBytes s(16 + pixels.size(), 0);
    if (!pixels.empty())
        memcpy(s.data() + 16, pixels.data(), pixels.size());
    s[0] = uint8_t(type);
    put_le16(&s[4], uint32_t(width));
    put_le16(&s[6], uint32_t(height));
    put_le16(&s[8], uint16_t(centrex));
    put_le16(&s[10], uint16_t(centrey));
    put_le32(&s[12], position);
    return s;
}

// A colour table is itself a shape, one row high and as wide as its number of entries. The type
// decides the entry size: three bytes for RGB and VGA, two for the 16 and 15 types, four for the
// others.
ToolBytes TOOL_Clut(uint32_t type, const std::vector<uint32_t> &argb) {
    ToolBytes entries;
    for (uint32_t c : argb) {
        uint8_t b[4];
        switch (type) {
        case CLUT_RGB:
            entries.insert(entries.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
            break;
        case CLUT_VGA:
            // VGA entries run from 0 to 63 and are rounded down: 255 becomes 63, 128 becomes 31.
            entries.insert(entries.end(), {uint8_t(((c >> 16) & 255) * 63 / 255), uint8_t(((c >> 8) & 255) * 63 / 255),
                                           uint8_t((c & 255) * 63 / 255)});
            break;
        case CLUT_16:
            put_le16(b, argbto565(c, true));
            entries.insert(entries.end(), b, b + 2);
            break;
        case CLUT_15:
            put_le16(b, argbto1555(c, true));
            entries.insert(entries.end(), b, b + 2);
            break;
        case CLUT_A16:
            put_le32(b, (c & 0xFF000000u) | argbto565(c, false));
            entries.insert(entries.end(), b, b + 4);
            break;
        default:   // CLUT_ARGB
            put_le32(b, c);
            entries.insert(entries.end(), b, b + 4);
            break;
        }
    }
    return TOOL_Shape(type, int32_t(argb.size()), 1, entries);
}

// Appends the table on a four-byte boundary and stores its distance from the shape's start in
// bytes 1 to 3, low byte first. An 8-bit shape of 5 x 3 takes 16 + 15 = 31 bytes, so its table
// starts at 32. With 24 bits for the offset, the padded shape must stay below 16 MiB.
ToolBytes TOOL_AttachClut(const ToolBytes &shape, const ToolBytes &clut) {
    ToolBytes s = shape;
    align4(s);
    uint32_t offset = uint32_t(s.size());
    s.insert(s.end(), clut.begin(), clut.end());
    s[1] = uint8_t(offset);
    s[2] = uint8_t(offset >> 8);
    s[3] = uint8_t(offset >> 16);
    return s;
}

// Packs the pixels only: the header and an attached table stay readable as they are, and the top
// bit of the type byte marks the shape as packed. Input too short for a header gives an empty
// result.
ToolBytes TOOL_PackShape(const ToolBytes &shape, uint32_t code) {
    if (shape.size() < 16)
        return {};
    uint32_t attach = uint32_t(shape[1]) | uint32_t(shape[2]) << 8 | uint32_t(shape[3]) << 16;
    size_t end = attach ? attach : shape.size();
    ToolBytes pixels(shape.begin() + 16, shape.begin() + long(end));
    // Padding before an attached table is not part of the pixels.
    uint32_t type = shape[0] & 127;
    uint32_t w = get_le16(&shape[4]), h = get_le16(&shape[6]);
    // Pixels of depth 15 still occupy two whole bytes, so they count as 16 bits.
    int32_t s = shapedepth(type) == 15 ? 16 : shapedepth(type);
    // Bytes the pixels really need, used to cut off alignment padding. Rows round up to whole
    // bytes, or to whole 16-bit words for types 64 to 79: five pixels of four bits take 3 bytes,
    // or 4 in that range. The 5 x 3 shape with its table at 32 yields 16 bytes here, trimmed to
    // 15.
    size_t rows = size_t(h) * (type == SHAPE_8 ? w : (type >= 64 && type <= 79 ? (w * s + 15) / 16 * 2 : (w * s + 7) / 8));
    if (pixels.size() > rows)
        pixels.resize(rows);
    ToolBytes packed = code == PACK_RLE ? TOOL_PackRLE(pixels)
                       : code == PACK_PAIR ? TOOL_PackBTree(pixels)
                       : (code == PACK_HUFF || code == PACK_HUFFSUM1 || code == PACK_HUFFSUM2) ? TOOL_PackHuff(pixels, code)
                                                                                               : TOOL_PackLZ(pixels);
    ToolBytes out(16 + packed.size());
    memcpy(out.data(), shape.data(), 16);
    memcpy(out.data() + 16, packed.data(), packed.size());
    out[0] = uint8_t(shape[0] | 0x80);
    // The copied offset belongs to the unpacked length, so it is cleared; attaching the table
    // again stores the new one.
    out[1] = out[2] = out[3] = 0;
    if (attach) {
        ToolBytes clut(shape.begin() + attach, shape.end());
        out = TOOL_AttachClut(out, clut);
        out[0] = uint8_t(shape[0] | 0x80);
    }
    return out;
}

// Lays out a 16-byte header, a directory of eight bytes per shape (name, then offset from the
// file's start), and the shapes on four-byte boundaries. With two shapes the directory ends at 32;
// if the first is 49 bytes long it ends at 81 and the second starts at 84.
ToolBytes TOOL_ShapeFile(const std::vector<ToolShapeEntry> &shapes) {
    ToolBytes f(16 + 8 * shapes.size(), 0);
    memcpy(&f[0], "VSHF", 4);
    put_le32(&f[8], uint32_t(shapes.size()));
    for (size_t i = 0; i < shapes.size(); ++i) {
        align4(f);
        memset(&f[16 + 8 * i], 0, 4);
        memcpy(&f[16 + 8 * i], shapes[i].name.data(), std::min<size_t>(4, shapes[i].name.size()));
        put_le32(&f[20 + 8 * i], uint32_t(f.size()));
        f.insert(f.end(), shapes[i].shape.begin(), shapes[i].shape.end());
    }
    // The total size is known only once the last shape is in.
    put_le32(&f[4], uint32_t(f.size()));
    return f;
}

// An empty result means failure, with the reason in error. The size limit comes from the 16-bit
// width and height in the shape header.
ToolBytes TOOL_ImageToShape(const ToolImage &image, uint32_t type, std::string &error) {
    int32_t w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) {
        error = "the image has no size a shape can hold";
        return {};
    }
    ToolBytes px;
    auto colour = [&](int32_t x, int32_t y) { return image.argb[size_t(y) * w + x]; };
    switch (type) {
    case SHAPE_32:
        px.resize(size_t(w) * h * 4);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                put_le32(&px[(size_t(y) * w + x) * 4], premultiplied(colour(x, y)));
        return TOOL_Shape(type, w, h, px);
    case SHAPE_24:
        // Three bytes a pixel, blue first, with alpha dropped and no padding between rows.
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                uint32_t c = colour(x, y);
                px.insert(px.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
            }
        }
        return TOOL_Shape(type, w, h, px);
    case SHAPE_16:
    case SHAPE_15:
        px.resize(size_t(w) * h * 2);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t c = colour(x, y);
                put_le16(&px[(size_t(y) * w + x) * 2], type == SHAPE_16 ? argbto565(c, true) : argbto1555(c, true));
            }
        return TOOL_Shape(type, w, h, px);
    case SHAPE_8:
    case SHAPE_4: {
        // The image's own colours become the table; transparent pixels take
        // the key index (255 for 8-bit shapes, 0 for 4-bit ones).
        bool four = type == SHAPE_4;
        // The key index is never given to a colour, so 8-bit shapes hold 255 colours at 0 to 254,
        // and 4-bit ones 15 colours at 1 to 15. The key's own table entry stays 0, fully
        // transparent.
        uint32_t key = four ? 0 : 255, limit = four ? 15 : 255;
        std::map<uint32_t, uint32_t> index;
        std::vector<uint32_t> table(four ? 16 : 256, 0);
        uint32_t next = four ? 1 : 0;
        std::vector<uint8_t> indices(size_t(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t c = colour(x, y);
                uint32_t i = key;
                // Alpha is reduced to a yes or no at 128. Forcing it to 255 before the lookup lets
                // pixels that differ only in alpha share one entry.
                if ((c >> 24) >= 128) {
                    c |= 0xFF000000u;
                    auto it = index.find(c);
                    if (it == index.end()) {
                        if (index.size() >= limit) {
                            error = "the image has more colours than the shape type holds";
                            return {};
                        }
                        // Indices follow the order in which colours first appear, row by row from
                        // the top, so the same image gives the same table.
                        it = index.emplace(c, next).first;
                        table[next++] = c;
                    }
                    i = it->second;
                }
                indices[size_t(y) * w + x] = uint8_t(i);
            }
        if (four) {
            size_t rowbytes = (size_t(w) + 1) / 2;
            // Must start at zero, since pixels are ORed in: even x in the low four bits, odd x in
            // the high four. Indices 3 and 10 side by side make 0xA3.
            px.assign(rowbytes * h, 0);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    px[y * rowbytes + x / 2] |= uint8_t(indices[size_t(y) * w + x] << ((x & 1) ? 4 : 0));
        } else {
            px = indices;
        }
        return TOOL_AttachClut(TOOL_Shape(type, w, h, px), TOOL_Clut(CLUT_ARGB, table));
    }
    default:
        error = "no shape type " + std::to_string(type) + " is written from images";
        return {};
    }
}

// Converts every image on the list before writing any file, so a bad line or image leaves the
// output untouched. A failed write can still leave earlier files of the same run in place.
bool GEN_BuildShapeFiles(const std::string &art, const std::string &data, std::string &error) {
    std::ifstream list(art + "/shapes.txt");
    if (!list) {
        error = "cannot read " + art + "/shapes.txt";
        return false;
    }
    // file name -> its shapes, in the order of the list.
    std::vector<std::pair<std::string, std::vector<ToolShapeEntry>>> files;
    std::string line;
    int32_t number = 0;
    while (std::getline(list, line)) {
        ++number;
        // The # counts only in the first column, and a line of nothing but spaces is not skipped:
        // it fails the parse below.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string file, name, source;
        uint32_t type = 0;
        std::string packing;
        if (!(in >> file >> name >> source >> type)) {
            error = art + "/shapes.txt:" + std::to_string(number) + ": want FILE NAME SOURCE TYPE [packed]";
            return false;
        }
        in >> packing;
        if (name.size() != 4) {
            error = art + "/shapes.txt:" + std::to_string(number) + ": shape names have four characters";
            return false;
        }
        ToolImage image;
        if (!TOOL_ReadPng(art + "/" + source, &image, error))
            return false;
        ToolBytes shape = TOOL_ImageToShape(image, type, error);
        if (shape.empty()) {
            error = source + ": " + error;
            return false;
        }
        if (packing == "packed")
            shape = TOOL_PackShape(shape, PACK_LZ);
        // Lines for one file need not stand together; files are written in the order of their
        // first mention.
        auto it = std::find_if(files.begin(), files.end(), [&](auto &f) { return f.first == file; });
        if (it == files.end()) {
            files.emplace_back(file, std::vector<ToolShapeEntry>{});
            // Growing the vector may have moved its elements, so the iterator is taken afresh.
            it = files.end() - 1;
        }
        it->second.push_back({name, shape});
    }
    for (auto &[file, shapes] : files) {
        ToolBytes bytes = TOOL_ShapeFile(shapes);
        // A ".qfs" is the whole shape file packed.
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".qfs") == 0)
            bytes = TOOL_PackLZ(bytes);
        std::string out = data + "/" + file;
        if (!TOOL_WriteFile(out.c_str(), bytes)) {
            error = "cannot write " + out;
            return false;
        }
    }
    return true;
}
