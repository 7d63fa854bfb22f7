// Unpack throughput of every pack code on real data of three kinds, beside
// zlib's inflate of the same bytes at levels 1, 6 and 9: text from the
// machine's documentation, a machine binary, and 16-bit 5:6:5 images
// converted from the pictures on the machine (each generated when the
// machine has none). Every run checks its output byte for byte; the ratios at
// the end are zlib's time over the code's, so above 1 means faster.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "cmn/pack.h"
#include "datatool.h"
#include "ratios.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// 4 MiB, or 4,194,304 bytes, for each kind of data.
constexpr size_t SETSIZE = 4u << 20;

// Gives at most the asked number of bytes from the start of the file. A file that is missing or
// cannot be read gives an empty result, since gcount is then 0.
Bytes readfile(const fs::path &path, size_t most) {
    std::ifstream f(path, std::ios::binary);
    Bytes d(most);
    f.read(reinterpret_cast<char *>(d.data()), std::streamsize(most));
    d.resize(size_t(f.gcount()));
    return d;
}

// Regular files under root in path order, so every run reads the same ones.
std::vector<fs::path> filesunder(const char *root, const char *extension) {
    std::vector<fs::path> paths;
    std::error_code ec;
    // With an error code the walk throws nothing: a root that is missing gives no paths, and an
    // error on the way ends the list there.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Symbolic links are left out, so a file linked from elsewhere is not taken twice.
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && (!extension || it->path().extension() == extension))
            paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Text has no zero byte and at least 95 in 100 bytes of printable ASCII, tab or line end: of 1,000
// bytes, 50 others still pass and 51 do not.
bool looksliketext(const Bytes &d) {
    if (d.empty())
        return false;
    size_t plain = 0;
    for (uint8_t b : d) {
        if (b == 0)
            return false;
        plain += (b >= 32 && b < 127) || b == '\n' || b == '\t' || b == '\r';
    }
    return plain * 100 >= d.size() * 95;
}

// ---- generated stand-ins ----

Bytes generatedtext() {
    // A fixed seed, so the same bytes come out on every machine. Whole words are added, so the
    // result can run up to 7 bytes over the set size.
    std::mt19937 rng(1998);
    const char *words[] = {"the ", "pitcher ", "throws ", "a ", "curve ", "ball ", "and ", "runner ", "steals ",
                           "second ", "base ", "while ", "catcher ", "league ", "season ", "of ", "game\n"};
    Bytes d;
    while (d.size() < SETSIZE)
        for (const char *w = words[rng() % 17]; *w; ++w)
            d.push_back(uint8_t(*w));
    return d;
}

// Records of six bytes: one of four values, one of three, two random bytes and two zeros, so the
// packers find both repetition and noise.
Bytes generatedbinary() {
    std::mt19937 rng(1999);
    Bytes d;
    while (d.size() < SETSIZE) {
        uint32_t op = rng() % 4;
        d.push_back(uint8_t(0x48 + op));
        d.push_back(uint8_t(0x89 + (rng() % 3)));
        for (int i = 0; i < 4; i++)
            d.push_back(uint8_t(i < 2 ? rng() : 0));
    }
    return d;
}

Bytes generatedimage() {
    std::mt19937 rng(2000);
    Bytes d;
    while (d.size() < SETSIZE) {
        // Each run of 256 pixels is flat or climbs by 1 or 2 a pixel. Should c pass 0xFFFF, the
        // two byte casts keep its low 16 bits.
        uint32_t c = rng() & 0xFFFF, step = rng() % 3;
        for (int i = 0; i < 256; i++, c += step) {
            d.push_back(uint8_t(c));
            d.push_back(uint8_t(c >> 8));
        }
    }
    return d;
}

// ---- the machine's own data ----

Bytes machinetext() {
    Bytes d;
    for (const fs::path &p : filesunder("/usr/share/doc", nullptr)) {
        if (p.extension() == ".gz")
            continue;
        // Asks only for the room that is left, so the last file is cut and the set ends at exactly
        // its size.
        Bytes f = readfile(p, SETSIZE - d.size());
        if (looksliketext(f))
            d.insert(d.end(), f.begin(), f.end());
        if (d.size() >= SETSIZE)
            break;
    }
    // All or nothing: too little text on the machine means the generated set, not a mixture.
    return d.size() >= SETSIZE ? d : generatedtext();
}

Bytes machinebinary() {
    const char *candidates[] = {"/usr/bin/cmake", "/usr/bin/gdb", "/usr/bin/python3", "/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1"};
    for (const char *c : candidates) {
        Bytes d = readfile(c, SETSIZE);
        // A candidate that is missing or shorter than the set size gives fewer bytes and is passed
        // over.
        if (d.size() == SETSIZE)
            return d;
    }
    return generatedbinary();
}

// A non-interlaced 8-bit PNG (grey, RGB, palette, grey with alpha, RGBA) as
// 5:6:5 pixels, little-endian, or nothing.
Bytes pngto565(const Bytes &f) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the 8-byte signature and the complete header chunk, 4 + 4 + 13 + 4.
    if (f.size() < 33 || memcmp(f.data(), signature, 8) != 0)
        return {};
    // Makes no bounds check of its own; the loop condition and the length tests below cover each
    // read.
    auto be32 = [&](size_t at) {
        return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
    };
    uint32_t width = 0, height = 0, type = 0;
    Bytes idat, palette;
    // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, so 12 bytes
    // besides the body. The condition also keeps the subtraction in the length test from wrapping.
    // The checksum is not looked at.
    for (size_t at = 8; at + 12 <= f.size();) {
        uint32_t len = be32(at);
        if (len > f.size() - at - 12)
            return {};
        const uint8_t *body = f.data() + at + 8;
        std::string kind(reinterpret_cast<const char *>(f.data() + at + 4), 4);
        if (kind == "IHDR" && len >= 13) {
            width = be32(at + 8);
            height = be32(at + 12);
            type = body[9];
            // Other bit depths and interlaced images are turned away, since the row code below
            // assumes whole bytes and rows in order.
            if (body[8] != 8 || body[12] != 0)
                return {};
        } else if (kind == "PLTE") {
            palette.assign(body, body + len);
        } else if (kind == "IDAT") {
            // The image data is one zlib stream that may be split over several chunks, so the
            // pieces are joined before inflating.
            idat.insert(idat.end(), body, body + len);
        }
        at += 12 + size_t(len);
    }
    // Bytes a pixel for each colour type; a type not listed gives 0 and is refused.
    uint32_t channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
    if (!channels || !width || !height || width > 8192 || height > 8192)
        return {};
    size_t stride = size_t(width) * channels;
    // Every row has a filter byte ahead of it: 100 RGB pixels take 301 bytes.
    Bytes raw((stride + 1) * height);
    uLongf rawsize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawsize, idat.data(), uLong(idat.size())) != Z_OK || rawsize != raw.size())
        return {};
    Bytes rows(stride * height), out;
    for (uint32_t y = 0; y < height; y++) {
        uint8_t filter = raw[y * (stride + 1)];
        const uint8_t *in = raw.data() + y * (stride + 1) + 1;
        uint8_t *row = rows.data() + y * stride;
        const uint8_t *up = y ? row - stride : nullptr;
        for (size_t x = 0; x < stride; x++) {
            // The bytes to the left, above and above left, as already restored, with 0 outside the
            // image. Left means one whole pixel back, so red is predicted from red. Rows must
            // therefore be done from the top.
            int a = x >= channels ? row[x - channels] : 0, b = up ? up[x] : 0;
            int c = x >= channels && up ? up[x - channels] : 0;
            int v = in[x];
            switch (filter) {
            case 1: v += a; break;
            case 2: v += b; break;
            // The sum is made in int, so 200 and 100 average to 150 and do not wrap at 256.
            case 3: v += (a + b) / 2; break;
            case 4: {
                // Takes whichever neighbour lies nearest to a + b - c, ties going to a, then b.
                // With a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6,
                // and b is used.
                int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            }
            // Filters work modulo 256, and the cast does that reduction.
            row[x] = uint8_t(v);
        }
        for (uint32_t x = 0; x < width; x++) {
            const uint8_t *px = row + size_t(x) * channels;
            uint32_t r, g, bl;
            if (type == 3) {
                // An index beyond the palette discards the whole image.
                if (size_t(px[0]) * 3 + 2 >= palette.size())
                    return {};
                r = palette[px[0] * 3];
                g = palette[px[0] * 3 + 1];
                bl = palette[px[0] * 3 + 2];
            } else if (channels <= 2) {
                // Grey serves for all three colours; any alpha byte is ignored.
                r = g = bl = px[0];
            } else {
                r = px[0];
                g = px[1];
                bl = px[2];
            }
            // Drops the low bits of each colour: 255, 128, 0 becomes 31, 32, 0, which is 0xFC00,
            // stored as 00 FC.
            uint32_t v = (r >> 3) << 11 | (g >> 2) << 5 | bl >> 3;
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        }
    }
    return out;
}

Bytes machineimages() {
    Bytes d;
    for (const char *root : {"/usr/share/doc", "/usr/share/icons", "/usr/share/pixmaps"}) {
        for (const fs::path &p : filesunder(root, ".png")) {
            Bytes img = pngto565(readfile(p, 16u << 20));
            d.insert(d.end(), img.begin(), img.end());
            if (d.size() >= SETSIZE) {
                // The size is even, so the cut never splits a pixel.
                d.resize(SETSIZE);
                return d;
            }
        }
    }
    return generatedimage();
}

// ---- colour blocks ----

// Packs 16-bit pixels as 4 x 4 colour blocks, 256 pixels wide (the data cut
// to whole bands), and gives the pixels the blocks stand for, which the
// decoder must reproduce: each pixel becomes the nearest of the block's four
// colours, the darkest and lightest pixel and two between.
constexpr uint32_t BLOCKWIDTH = 256;

void packcolourblocks(const Bytes &pixels, Bytes *packed, Bytes *expected) {
    // One band is four rows of 256 pixels at two bytes, 2,048 bytes.
    uint32_t bandbytes = BLOCKWIDTH * 8;
    // The size goes into the header as three bytes, so the data must stay under 16 MiB.
    uint32_t size = uint32_t(pixels.size() / bandbytes * bandbytes);
    *packed = {0x18, 0xFB, uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size), 0,
               uint8_t(BLOCKWIDTH >> 8), uint8_t(BLOCKWIDTH)};
    expected->assign(size, 0);
    auto pixel = [&](uint32_t x, uint32_t y) {
        size_t at = (size_t(y) * BLOCKWIDTH + x) * 2;
        return uint32_t(pixels[at] | pixels[at + 1] << 8);
    };
    for (uint32_t band = 0; band < size / bandbytes; band++) {
        for (uint32_t bx = 0; bx < BLOCKWIDTH / 4; bx++) {
            uint32_t lo = 0xFFFF, hi = 0;
            for (uint32_t y = 0; y < 4; y++)
                for (uint32_t x = 0; x < 4; x++) {
                    uint32_t p = pixel(bx * 4 + x, band * 4 + y);
                    // Pixels are compared as plain 16-bit numbers, in which red weighs most, then
                    // green, then blue.
                    lo = std::min(lo, p);
                    hi = std::max(hi, p);
                }
            uint8_t block[8] = {uint8_t(hi), uint8_t(hi >> 8), uint8_t(lo), uint8_t(lo >> 8), 0x1B, 0x1B, 0x1B, 0x1B};
            uint16_t probe[16];
            // Row indices 3, 2, 1, 0 from x = 0 show the block's four colours.
            decodecolourblock(block, probe, 4);
            // The colours come from the decoder itself, so the expected pixels have its exact
            // rounding for the two between, and a block of one colour needs no case of its own.
            const uint16_t colour[4] = {probe[3], probe[2], probe[1], probe[0]};
            for (uint32_t y = 0; y < 4; y++) {
                for (uint32_t x = 0; x < 4; x++) {
                    uint32_t p = pixel(bx * 4 + x, band * 4 + y), best = 0, bestdist = ~0u;
                    for (uint32_t i = 0; i < 4; i++) {
                        int dr = int(p >> 11) - int(colour[i] >> 11), dg = int((p >> 5) & 63) - int((colour[i] >> 5) & 63),
                            db = int(p & 31) - int(colour[i] & 31);
                        // A step of 5-bit red or blue is about twice as large as one of 6-bit
                        // green, and doubling a difference multiplies its square by 4.
                        uint32_t dist = uint32_t(dr * dr * 4 + dg * dg + db * db * 4);
                        if (dist < bestdist) {
                            bestdist = dist;
                            best = i;
                        }
                    }
                    // Two bits for each pixel, x = 0 lowest. The old index is cleared before the
                    // new one goes in: 0x1B with index 3 at x = 2 becomes 0x0B, then 0x3B.
                    block[4 + y] = uint8_t((block[4 + y] & ~(3u << (2 * x))) | best << (2 * x));
                    size_t at = ((size_t(band) * 4 + y) * BLOCKWIDTH + bx * 4 + x) * 2;
                    (*expected)[at] = uint8_t(colour[best]);
                    (*expected)[at + 1] = uint8_t(colour[best] >> 8);
                }
            }
            packed->insert(packed->end(), block, block + 8);
        }
    }
}

// ---- the runs ----

struct DataSet {
    const char *name;
    Bytes data;
};

const std::vector<DataSet> &datasets() {
    // Built at the first call and kept, so every code and zlib level works on the same bytes.
    static const std::vector<DataSet> sets = {
        {"text", machinetext()}, {"binary", machinebinary()}, {"images", machineimages()}};
    return sets;
}

struct Case {
    Bytes packed;
    Bytes expected;
};

void unpackloop(benchmark::State &state, const Case &c) {
    Bytes out(c.expected.size());
    for (auto _ : state) {
        uint32_t n = unpack(c.packed.data(), uint32_t(c.packed.size()), out.data(), uint32_t(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        // The length is checked on every pass because it costs next to nothing; the bytes are
        // compared once after the loop, outside the timing.
        if (n != out.size()) {
            state.SkipWithError("unpack failed");
            return;
        }
    }
    if (out != c.expected)
        state.SkipWithError("output differs from the original");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    // Packed size over unpacked size: 0.25 means a quarter of the original.
    state.counters["packed"] = double(c.packed.size()) / double(out.size());
}

void inflateloop(benchmark::State &state, const Case &c) {
    Bytes out(c.expected.size());
    for (auto _ : state) {
        // Set anew on each pass, since uncompress takes the room from it and leaves the length in
        // it.
        uLongf n = uLongf(out.size());
        int r = uncompress(out.data(), &n, c.packed.data(), uLong(c.packed.size()));
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
        if (r != Z_OK || n != out.size()) {
            state.SkipWithError("inflate failed");
            return;
        }
    }
    if (out != c.expected)
        state.SkipWithError("output differs from the original");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    state.counters["packed"] = double(c.packed.size()) / double(out.size());
}

Bytes deflated(const Bytes &d, int level) {
    // The bound is the worst case, so the output fits even for data that does not shrink;
    // compress2 then puts the true length in n and the buffer is cut to it.
    uLongf n = compressBound(uLong(d.size()));
    Bytes p(n);
    compress2(p.data(), &n, d.data(), uLong(d.size()), level);
    p.resize(n);
    return p;
}

struct Code {
    const char *name;
    // The lambdas capture nothing, so they turn into plain function pointers. An empty result
    // leaves that code out for the set.
    Bytes (*pack)(const Bytes &);
};
const Code CODES[] = {
    {"lz", [](const Bytes &d) { return TOOL_PackLZ(d); }},
    {"huffman", [](const Bytes &d) { return TOOL_PackHuff(d, 0x30); }},
    {"huffsum1", [](const Bytes &d) { return TOOL_PackHuff(d, 0x32); }},
    {"huffsum2", [](const Bytes &d) { return TOOL_PackHuff(d, 0x34); }},
    {"pair", [](const Bytes &d) { return TOOL_PackBTree(d); }},
    {"rle", [](const Bytes &d) { return TOOL_PackRLE(d); }},
};
const int LEVELS[] = {1, 6, 9};

// Holds the packed data from registration until the runs; each benchmark looks its case up by
// name.
std::map<std::string, Case> g_cases;

std::vector<RatioPair> registerall() {
    std::vector<RatioPair> pairs;
    for (const DataSet &set : datasets()) {
        std::string zlib6 = std::string("BM_zlib6/") + set.name;
        for (int level : LEVELS) {
            std::string name = "BM_zlib" + std::to_string(level) + "/" + set.name;
            g_cases[name] = Case{deflated(set.data, level), set.data};
            // The name is captured by value, because this variable is gone by the time the
            // benchmark runs.
            benchmark::RegisterBenchmark(name.c_str(), [name](benchmark::State &s) { inflateloop(s, g_cases[name]); })
                ->Unit(benchmark::kMillisecond);
        }
        auto add = [&](const std::string &name, Case c, bool everylevel) {
            g_cases[name] = std::move(c);
            benchmark::RegisterBenchmark(name.c_str(), [name](benchmark::State &s) { unpackloop(s, g_cases[name]); })
                ->Unit(benchmark::kMillisecond);
            for (int level : LEVELS)
                if (everylevel || level == 6)
                    pairs.push_back({name, "BM_zlib" + std::to_string(level) + "/" + set.name});
        };
        for (const Code &code : CODES) {
            Bytes packed = code.pack(set.data);
            if (packed.empty())
                continue;
            std::string name = std::string("BM_") + code.name + "/" + set.name;
            // The Huffman codes and "lz" are set against all three zlib levels, the others against
            // level 6 alone.
            add(name, Case{std::move(packed), set.data}, std::string(code.name).rfind("huff", 0) == 0 || std::string(code.name) == "lz");
        }
        if (std::string(set.name) == "images") {
            Case blocks;
            // Colour blocks lose detail, so what must come back is the picture the blocks stand
            // for, not the set's own pixels.
            packcolourblocks(set.data, &blocks.packed, &blocks.expected);
            add("BM_blocks/images", std::move(blocks), false);
        }
    }
    return pairs;
}

}  // namespace

int main(int argc, char **argv) {
    // The pair packer takes its work memory from class 0.
    initmem(64u << 20);
    // Reads, generates and packs all the data before any benchmark starts, and must follow
    // initmem.
    std::vector<RatioPair> pairs = registerall();
    int result = runwithratios(argc, argv, pairs);
    deinitmem();
    return result;
}
