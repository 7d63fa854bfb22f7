// The ".MAD" encoder. It predicts from the game decoder's own output, so
// what it measures is what the player shows; every choice is deterministic.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cmn/bytes.h"
#include "madwriter.h"
#include "mix/mad.h"

namespace {
// In pixels on each side of the picture. Two pixels share one 32-bit unit, so the left margin is 8
// units wide.
constexpr int32_t BORDER = 16;

int32_t clampi(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The decoder's basis images for one quantiser: the samples one level of
// each coefficient adds, and their squared norms.
struct Basis {
    int32_t quantiser = -1;
    int32_t entry[64];
    double g[8][8];   // g[k][n]: the transform's gain times the cosine
    double norm[64];
};
// Keeps one table and rebuilds it only when the quantiser changes, so a reference from an earlier
// call shows the new values after a rebuild. The rebuild goes through MAD_StartFrame with no data
// and so replaces the decoder's frame state: never call this between starting a frame and decoding
// its macroblocks.
const Basis &basis(int32_t quantiser) {
    static Basis b;
    if (b.quantiser == quantiser)
        return b;
    MAD_StartFrame(nullptr, 0, 0, quantiser);
    std::memcpy(b.entry, MAD_DequantTable(), sizeof b.entry);
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t n = 0; n < 8; ++n)
            b.g[k][n] = (k ? 2.0 * std::cos(k * M_PI / 16) : 1.0) * std::cos((2 * n + 1) * k * M_PI / 16);
    for (int32_t u = 0; u < 8; ++u)
        for (int32_t v = 0; v < 8; ++v) {
            // Entries are 16.16 fixed point. A basis image is a column cosine times a row cosine,
            // so its squared norm over 64 samples splits into e * e * su * sv.
            double su = 0, sv = 0, e = b.entry[u * 8 + v] / 65536.0;
            for (int32_t n = 0; n < 8; ++n) su += b.g[u][n] * b.g[u][n], sv += b.g[v][n] * b.g[v][n];
            b.norm[u * 8 + v] = e * e * su * sv;
        }
    b.quantiser = quantiser;
    return b;
}

// Takes bits 16 to 23 as a signed byte, which floors the 16.16 value and wraps it modulo 256
// before the clamp. So -0.5 becomes -1 and is stored as 63, while 128.0 wraps to -128 and ends up
// as 0.
uint8_t clampstored(int32_t word) {
    int32_t s = int8_t(uint8_t(uint32_t(word) >> 16));
    return uint8_t(clampi(s, -64, 63) + 64);
}

int32_t motionbits(int32_t v) { return v ? 6 : 1; }

// One intra block: its levels in scan order, the bits they take and the
// stored values the decoder will produce.
struct IntraBlock {
    // In half sample steps around the stored middle value 64, kept to what a signed byte holds.
    int32_t dc = 0;
    int32_t levels[64] = {};   // by scan position, 1..63
    int32_t bits = 0;
    uint8_t out[64];
    // Mean squared error per sample, the same measure as CopyBlock::error, so MAD_AddFrame can
    // compare the two directly.
    double error = 0;
};

// Chooses the levels by projecting the block onto the decoder's basis images, then rebuilds the
// samples with the decoder's own inverse transform to get the true error. Nothing is written here;
// writeintra does that later if the block is chosen.
void encodeintra(const uint8_t *src, int32_t stride, int32_t quantiser, IntraBlock &b) {
    const Basis &B = basis(quantiser);
    double target[64], mean = 0;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            target[y * 8 + x] = src[y * stride + x] - 64 + 0.5;   // the decoder floors
            mean += target[y * 8 + x] / 64;
        }
    // Twice the mean, because one step is half a sample. A flat block of 70 gives targets of 6.5
    // and a dc of 13, and taking off 13 / 2 below leaves nothing for the other coefficients.
    b.dc = clampi(int32_t(std::lround(mean * 2)), -128, 127);
    int32_t coef[64] = {};
    coef[0] = b.dc * B.entry[0];
    for (double &t : target) t -= b.dc / 2.0;
    // Counts what writeintra puts for every block: the dc byte and the end mark.
    b.bits = 8 + MAD_EOBLENGTH;
    // The projections, separably: rows first, then columns.
    double rows[8][8], dots[64];
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t v = 0; v < 8; ++v) {
            double s = 0;
            for (int32_t x = 0; x < 8; ++x) s += target[y * 8 + x] * B.g[v][x];
            rows[y][v] = s;
        }
    // Second half of the projection: dots[n] is the inner product of the block with basis image n.
    // Splitting it into two passes costs 1024 multiplications instead of 4096.
    for (int32_t u = 0; u < 8; ++u)
        for (int32_t v = 0; v < 8; ++v) {
            double s = 0;
            for (int32_t y = 0; y < 8; ++y) s += rows[y][v] * B.g[u][y];
            dots[u * 8 + v] = s * B.entry[u * 8 + v] / 65536.0;
        }
    int32_t run = 0;
    for (int32_t i = 1; i < 64; ++i) {
        int32_t n = MadZigzag[i];
        // The inner product over the squared norm is the least-squares amount of this basis image,
        // in quantiser levels.
        double l = dots[n] / B.norm[n];
        // Adding 0.6 before truncating rounds up from a fraction of 0.4, on both signs alike: 0.39
        // becomes 0, 0.4 becomes 1 and -1.5 becomes -2.
        int32_t level = clampi(int32_t(std::trunc(l + (l < 0 ? -0.6 : 0.6))), -511, 511);
        b.levels[i] = level;
        if (!level) {
            ++run;
            continue;
        }
        // Codes pair a run of zero levels with the next nonzero magnitude. A negative index means
        // the table has no such pair, and the escape form is counted instead.
        int32_t code = MAD_CodeIndex(run, level < 0 ? -level : level);
        b.bits += code >= 0 ? MadCodes[code].length + 1 : MAD_ESCLENGTH + 16;
        coef[n] = level * B.entry[n];
        run = 0;
    }
    // With no nonzero level the transform is skipped and coef[0] alone stands for all 64 samples.
    bool ac = false;
    for (int32_t i = 1; i < 64; ++i) ac = ac || b.levels[i];
    if (ac)
        MAD_InverseDct(coef);
    b.error = 0;
    for (int32_t p = 0; p < 64; ++p) {
        b.out[p] = clampstored(ac ? coef[p] : coef[0]);
        double d = double(b.out[p]) - src[(p / 8) * stride + p % 8];
        b.error += d * d / 64;
    }
}

// Must walk the levels exactly as encodeintra counted them. Zeros after the last nonzero level are
// not written, since the end mark covers them.
void writeintra(MadBits &bits, const IntraBlock &b) {
    // The mask keeps the two's complement byte, so a dc of -3 goes out as 253.
    bits.put(uint32_t(b.dc) & 255, 8);
    int32_t run = 0;
    for (int32_t i = 1; i < 64; ++i) {
        if (!b.levels[i]) {
            ++run;
            continue;
        }
        bits.pair(run, b.levels[i]);
        run = 0;
    }
    bits.endblock();
}

// The reference picture as planes with a border of 64 (what the decoder's
// buffer border holds), for the copies.
struct Planes {
    const MadPicture *p;
    // Coordinates may lie outside the picture; those samples read as 64, which is what the
    // 0x40404040 fill leaves in the buffer's border.
    int32_t y(int32_t x, int32_t yy) const {
        return x < 0 || yy < 0 || x >= p->width || yy >= p->height ? 64 : p->y[size_t(yy) * p->width + x];
    }
    int32_t c(const std::vector<uint8_t> &plane, int32_t x, int32_t yy) const {
        int32_t w = p->width / 2, h = p->height / 2;
        return x < 0 || yy < 0 || x >= w || yy >= h ? 64 : plane[size_t(yy) * w + x];
    }
};

// Clamps around the middle value as clampstored does, without wrapping: 120 with a delta of 16
// gives 56 + 16 = 72, held at 63 and stored as 127.
uint8_t withdelta(int32_t v, int32_t d) { return uint8_t(clampi(v - 64 + d, -64, 63) + 64); }

struct CopyBlock {
    int32_t delta = 0;
    double error = 0;
};

// A copied block's delta and error: luma block k at (bx, by) in the macroblock.
CopyBlock copyluma(const MadPicture &src, const Planes &ref, int32_t mbx, int32_t mby, int32_t k, int32_t mx,
                   int32_t my) {
    // Bit 0 of k selects the right-hand column and bit 1 the lower row, so k = 2 is the bottom
    // left block.
    int32_t bx = mbx + (k & 1) * 8, by = mby + (k >> 1) * 8;
    double sum = 0;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) sum += src.y[size_t(by + y) * src.width + bx + x] - ref.y(bx + x + mx, by + y + my);
    CopyBlock c;
    // The mean difference is the single offset that best fits the block; a source brighter by 3.6
    // on average gets 4. The limit of 16 matches that of the vectors, as both are written with
    // MadBits::motion.
    c.delta = clampi(int32_t(std::lround(sum / 64)), -16, 16);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            double d = double(withdelta(ref.y(bx + x + mx, by + y + my), c.delta)) - src.y[size_t(by + y) * src.width + bx + x];
            c.error += d * d / 64;
        }
    return c;
}

// Chroma follows the decoder: whole units (mx >> 1) and the rows of the
// luma displacement, each chroma row taken from luma row 2r + my, whose
// chroma is that of its row pair.
CopyBlock copychroma(const MadPicture &src, const std::vector<uint8_t> &splane, const Planes &ref,
                     const std::vector<uint8_t> &rplane, int32_t mbx, int32_t mby, int32_t mx, int32_t my) {
    int32_t cx = mbx / 2, cy = mby / 2, w = src.width / 2;
    auto refat = [&](int32_t x, int32_t r) {
        int32_t row = mby + 2 * r + my;
        // Both shifts round towards minus infinity: an mx of -3 moves chroma by -2 columns. With
        // mby = 16, my = 3 and r = 0 the luma row is 19, so chroma comes from row 9.
        return ref.c(rplane, cx + x + (mx >> 1), row >> 1);
    };
    double sum = 0;
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t x = 0; x < 8; ++x) sum += splane[size_t(cy + r) * w + cx + x] - refat(x, r);
    CopyBlock c;
    c.delta = clampi(int32_t(std::lround(sum / 64)), -16, 16);
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t x = 0; x < 8; ++x) {
            double d = double(withdelta(refat(x, r), c.delta)) - splane[size_t(cy + r) * w + cx + x];
            c.error += d * d / 64;
        }
    return c;
}

int64_t lumasad(const MadPicture &src, const Planes &ref, int32_t mbx, int32_t mby, int32_t mx, int32_t my) {
    int64_t s = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            s += std::abs(src.y[size_t(mby + y) * src.width + mbx + x] - ref.y(mbx + x + mx, mby + y + my));
    return s;
}

// Accepts a vector only within 16 pixels each way and only if the whole 16x16 source area lies in
// the picture. cx is the left pixel of the area chroma reads, which for an odd mx starts one pixel
// further left.
bool inside(const MadPicture &p, int32_t mbx, int32_t mby, int32_t mx, int32_t my) {
    int32_t cx = mbx + 2 * (mx >> 1);
    return mx >= -16 && mx <= 16 && my >= -16 && my <= 16 && mbx + mx >= 0 && mbx + mx + 16 <= p.width &&
           mby + my >= 0 && mby + my + 16 <= p.height && cx >= 0 && cx + 16 <= p.width;
}

// A small diamond search from the still position and the previous vector.
void motionsearch(const MadPicture &src, const Planes &ref, int32_t mbx, int32_t mby, int32_t &mx, int32_t &my) {
    int32_t bx = 0, by = 0;
    int64_t best = lumasad(src, ref, mbx, mby, 0, 0);
    if (inside(src, mbx, mby, mx, my)) {
        int64_t s = lumasad(src, ref, mbx, mby, mx, my);
        // Strictly less, so a tie keeps the still position.
        if (s < best)
            best = s, bx = mx, by = my;
    }
    for (int32_t step : {4, 2, 1}) {
        for (bool moved = true; moved;) {
            moved = false;
            const int32_t d[4][2] = {{step, 0}, {-step, 0}, {0, step}, {0, -step}};
            // Offsets apply to the best position so far, which can move within one pass. A move
            // needs a strictly smaller sum, so the search cannot cycle and must end.
            for (auto &o : d) {
                int32_t x = bx + o[0], y = by + o[1];
                if (!inside(src, mbx, mby, x, y))
                    continue;
                int64_t s = lumasad(src, ref, mbx, mby, x, y);
                if (s < best)
                    best = s, bx = x, by = y, moved = true;
            }
        }
    }
    mx = bx, my = by;
}

// The peak is 127 because stored samples have seven bits. Equal pictures give 99 rather than
// infinity, and a mean squared error of 1 gives about 42.1 dB.
double psnr(double mse) { return mse <= 0 ? 99.0 : 10 * std::log10(127.0 * 127.0 / mse); }

void putchunk(ToolBytes &out, const ToolBytes &chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); }

// A chunk starts where the one before it ends, so it is due once that end lies before upto, in
// milliseconds. The first chunk goes out on the first call whatever the time. soundnext only moves
// forward, so no chunk is written twice.
void emitsound(MadEncoder &e, int64_t upto) {
    while (e.soundnext < e.soundchunks.size() &&
           (e.soundnext == 0 || e.soundends[e.soundnext - 1] < upto)) {
        putchunk(e.file, e.soundchunks[e.soundnext]);
        ++e.soundnext;
    }
}
}  // namespace

double MAD_Psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    double s = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) s += double(int32_t(a[i]) - b[i]) * (int32_t(a[i]) - b[i]);
    return psnr(a.empty() ? 0 : s / double(a.size()));
}

MadPicture MAD_PictureFromImage(const ToolImage &image) {
    MadPicture p;
    // Rounded down to whole macroblocks; extra columns on the right and extra rows at the bottom
    // are cropped.
    p.width = image.width / 16 * 16;
    p.height = image.height / 16 * 16;
    int32_t w = p.width, h = p.height;
    p.y.resize(size_t(w) * h);
    p.cb.resize(size_t(w / 2) * (h / 2));
    p.cr.resize(p.cb.size());
    std::vector<double> fb(size_t(w) * h), fr(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t c = image.argb[size_t(y) * image.width + x];
            double r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
            double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            // Brings 0..255 down to seven bits: 255 gives 127, while 0 gives -0.5, which rounds to
            // -1 and is clamped to 0.
            p.y[size_t(y) * w + x] = uint8_t(clampi(int32_t(std::lround((luma - 1) / 2)), 0, 127));
            // The divisors scale both colour differences to about -63.75..63.75. The 63.5 added
            // after averaging centres them, and the clamp trims the small overshoot at either end.
            fb[size_t(y) * w + x] = (b - luma) / (2 * 1.772);
            fr[size_t(y) * w + x] = (r - luma) / (2 * 1.402);
        }
    for (int32_t y = 0; y < h / 2; ++y)
        for (int32_t x = 0; x < w / 2; ++x) {
            double b = 0, r = 0;
            for (int32_t k = 0; k < 4; ++k) {
                // k walks the 2x2 pixels that share one chroma sample.
                size_t at = size_t(2 * y + k / 2) * w + 2 * x + k % 2;
                b += fb[at] / 4;
                r += fr[at] / 4;
            }
            p.cb[size_t(y) * (w / 2) + x] = uint8_t(clampi(int32_t(std::lround(b + 63.5)), 0, 127));
            p.cr[size_t(y) * (w / 2) + x] = uint8_t(clampi(int32_t(std::lround(r + 63.5)), 0, 127));
        }
    return p;
}

// Reads from the picture's first pixel, not the buffer's, stepping rowunits per row to pass over
// the border. Width and height must be even.
MadPicture MAD_PictureFromUnits(const uint32_t *picture, int32_t rowunits, int32_t width, int32_t height) {
    MadPicture p;
    p.width = width;
    p.height = height;
    p.y.resize(size_t(width) * height);
    p.cb.resize(size_t(width / 2) * (height / 2));
    p.cr.resize(p.cb.size());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t u = 0; u < width / 2; ++u) {
            // From the top byte down: left luma, right luma, Cb, Cr. Chroma is taken from even
            // rows only, giving one sample per 2x2 pixels.
            uint32_t v = picture[size_t(y) * rowunits + u];
            p.y[size_t(y) * width + 2 * u] = uint8_t(v >> 24);
            p.y[size_t(y) * width + 2 * u + 1] = uint8_t(v >> 16);
            if (!(y & 1)) {
                p.cb[size_t(y / 2) * (width / 2) + u] = uint8_t(v >> 8);
                p.cr[size_t(y / 2) * (width / 2) + u] = uint8_t(v);
            }
        }
    return p;
}

size_t MAD_BufferUnits(int32_t width, int32_t height) {
    // Sizes round up to whole macroblocks before the border is added: 320x240 becomes 352x272
    // pixels, or 176 * 272 = 47872 units.
    int32_t w = (width + 15) / 16 * 16 + 2 * BORDER, h = (height + 15) / 16 * 16 + 2 * BORDER;
    return size_t(w / 2) * h;
}

uint32_t *MAD_PictureStart(std::vector<uint32_t> &buffer, int32_t width) {
    int32_t rowunits = ((width + 15) / 16 * 16 + 2 * BORDER) / 2;
    // Skips the top border rows, then the left border. For a width of 320 that is 16 * 176 + 8 =
    // 2824 units. The pointer lasts only as long as the vector's storage.
    return buffer.data() + BORDER * rowunits + BORDER / 2;
}

// Clears everything, sound included, so MAD_SetSound has to come after it.
void MAD_BeginMovie(MadEncoder &e, int32_t width, int32_t height, const MadEncodeOptions &options) {
    e = MadEncoder{};
    e.options = options;
    e.width = width;
    e.height = height;
    e.reference.assign(MAD_BufferUnits(width, height), 0x40404040u);
    e.scratch = e.reference;
}

// Cuts the sound stream into its chunks and notes when each one ends, so that emitsound can
// interleave them with the frames. Call it before the first MAD_AddFrame, or the early sound lands
// behind frames already written.
void MAD_SetSound(MadEncoder &e, const std::vector<int16_t> &samples, int32_t rate) {
    ToolBytes s = TOOL_WriteSoundStream(samples.data(), int32_t(samples.size()), 1, rate, 7, 28 * 53);
    int64_t played = 0;
    for (size_t at = 0; at + 8 <= s.size();) {
        // The size counts the 8 byte chunk header too. A smaller value would stall the loop, and
        // one past the end would read outside the stream.
        uint32_t size = get_le32(&s[at + 4]);
        if (size < 8 || at + size > s.size())
            break;
        // Only these chunks advance the clock, by the sample count after their header. Others take
        // the time reached so far: after 11025 samples at a rate of 22050 that is 500 ms.
        if (std::memcmp(&s[at], "SCDl", 4) == 0)
            played += get_le32(&s[at + 8]);
        e.soundchunks.emplace_back(s.begin() + long(at), s.begin() + long(at + size));
        e.soundends.push_back(int32_t(played * 1000 / rate));
        at += size;
    }
}

// Encodes one picture, appends its chunk after the sound due by then, and decodes that chunk again
// to obtain the next reference. The picture must have the movie's size, in whole macroblocks,
// because blocks are read without bounds checks.
void MAD_AddFrame(MadEncoder &e, const MadPicture &src) {
    const MadEncodeOptions &o = e.options;
    const int32_t index = e.frames++;
    // The period is milliseconds in 16.16: at 4369067 (about 66.67 ms) frame 30 falls at 2000. The
    // product is widened first so that long movies don't overflow.
    const int64_t time = (int64_t(index) * o.period) >> 16;
    emitsound(e, time + o.soundahead);
    bool key = !e.havereference || (o.keyevery > 0 && index % o.keyevery == 0);
    // The last frame of each group may be dropped: with dropevery at 3 these are frames 2, 5, 8
    // and so on, unless one is a key frame.
    bool droppable = !key && o.dropevery > 1 && index % o.dropevery == o.dropevery - 1;
    // A buffer for a height of 16 has 48 rows, so dividing by that leaves the units in one row,
    // border included.
    const int32_t rowunits = int32_t(MAD_BufferUnits(e.width, 16) / (16 + 2 * BORDER));
    MadPicture refpic = MAD_PictureFromUnits(MAD_PictureStart(e.reference, e.width), rowunits, e.width, e.height);
    Planes ref{&refpic};
    MadBits bits;
    for (int32_t mby = 0; mby < e.height; mby += 16) {
        // The vector carried from block to block starts again at zero on each macroblock row.
        int32_t mx = 0, my = 0;
        for (int32_t mbx = 0; mbx < e.width; mbx += 16) {
            IntraBlock intra[6];
            for (int32_t k = 0; k < 4; ++k)
                encodeintra(&src.y[size_t(mby + (k >> 1) * 8) * src.width + mbx + (k & 1) * 8], src.width, o.quantiser,
                            intra[k]);
            encodeintra(&src.cb[size_t(mby / 2) * (src.width / 2) + mbx / 2], src.width / 2, o.quantiser, intra[4]);
            encodeintra(&src.cr[size_t(mby / 2) * (src.width / 2) + mbx / 2], src.width / 2, o.quantiser, intra[5]);
            // Key frames hold six intra blocks per macroblock with no mode bits or vector, so the
            // search is skipped.
            if (key) {
                for (const IntraBlock &b : intra) writeintra(bits, b);
                continue;
            }
            motionsearch(src, ref, mbx, mby, mx, my);
            CopyBlock copy[6];
            uint32_t flags = 0;
            for (int32_t k = 0; k < 6; ++k) {
                copy[k] = k < 4 ? copyluma(src, ref, mbx, mby, k, mx, my)
                                : copychroma(src, k == 4 ? src.cb : src.cr, ref, k == 4 ? refpic.cb : refpic.cr, mbx,
                                             mby, mx, my);
                // A copy wins if it is within the bound, even when intra would be closer, or if it
                // is no worse than intra. With a bound of 4, a copy error of 3 beats an intra
                // error of 1; a copy error of 5 needs an intra error of at least 5.
                if (copy[k].error <= std::max(o.bound, intra[k].error))
                    flags |= 1u << k;
            }
            // Three modes: all six blocks copied, a mix with one flag bit per block, or all intra.
            // The vector follows only if something is copied, and then the blocks in order: four
            // luma, Cb, Cr.
            if (flags == 63) {
                bits.put(1, 1);
            } else if (flags) {
                bits.put(1, 2);
                bits.put(flags, 6);
            } else {
                bits.put(0, 2);
            }
            if (flags) {
                bits.motion(mx);
                bits.motion(my);
            }
            for (int32_t k = 0; k < 6; ++k) {
                if (flags >> k & 1)
                    bits.motion(copy[k].delta);
                else
                    writeintra(bits, intra[k]);
            }
        }
    }
    // The last partial byte has to be out before the length is measured. Zero bytes then pad
    // header and data together to a multiple of 4.
    bits.flush();
    while ((MAD_HEADER + bits.bytes.size()) % 4) bits.bytes.push_back(0);
    ToolBytes chunk(MAD_HEADER);
    put_le32(&chunk[0], key ? MAD_KEY : droppable ? MAD_DROP : MAD_REF);
    put_le32(&chunk[4], uint32_t(MAD_HEADER + bits.bytes.size()));
    put_le32(&chunk[12], o.period);
    put_le16(&chunk[16], uint16_t(e.width));
    put_le16(&chunk[18], uint16_t(e.height));
    chunk[21] = uint8_t(o.quantiser);
    chunk.insert(chunk.end(), bits.bytes.begin(), bits.bytes.end());
    putchunk(e.file, chunk);

    // The decoder's own reconstruction becomes the reference.
    std::vector<uint32_t> &out = droppable ? e.scratch : e.reference;
    const uint32_t *refstart = MAD_PictureStart(e.reference, e.width);
    // Decoding needs a separate target, as macroblocks still to come copy from the old reference.
    // The fill also gives the new picture its border of 64.
    std::vector<uint32_t> decoded(out.size(), 0x40404040u);
    uint32_t *dst = MAD_PictureStart(decoded, e.width);
    // Has to follow all encodeintra calls, since basis may restart the decoder with no data.
    MAD_StartFrame(bits.bytes.data(), uint32_t(bits.bytes.size()), key ? 0 : 1, o.quantiser);
    for (int32_t y = 0; y < e.height; y += 16)
        for (int32_t x = 0; x < e.width; x += 16) {
            // Pixel position turned into units, two pixels each; the decoder is given its row
            // pitch in pixels.
            int32_t at = (y * rowunits * 2 + x) / 2;
            MAD_DecodeMacroblock(refstart + at, dst + at, rowunits * 2);
        }
    out = decoded;
    MadPicture shown = MAD_PictureFromUnits(dst, rowunits, e.width, e.height);
    double cy = MAD_Psnr(shown.y, src.y);
    // Cb and Cr are joined so that chroma gets one figure over both planes.
    std::vector<uint8_t> sc = src.cb, dc = shown.cb;
    sc.insert(sc.end(), src.cr.begin(), src.cr.end());
    dc.insert(dc.end(), shown.cr.begin(), shown.cr.end());
    e.quality.push_back(MadFrameQuality{cy, MAD_Psnr(dc, sc)});
    if (!droppable)
        e.havereference = true;
}

// Writes whatever sound remains, whatever its time, and returns a copy of the finished file.
ToolBytes MAD_EndMovie(MadEncoder &e) {
    emitsound(e, INT64_MAX);
    return e.file;
}

// Plays the file back as MAD_AddFrame did while encoding, with the same fill and reference rule.
// The size comes from the caller, not from the frame headers. Chunks with other tags are stepped
// over, and a bad chunk size ends the loop with the pictures found so far.
std::vector<MadPicture> MAD_DecodeMovie(const ToolBytes &file, int32_t width, int32_t height) {
    std::vector<MadPicture> out;
    std::vector<uint32_t> ref(MAD_BufferUnits(width, height), 0x40404040u), cur = ref;
    const int32_t rowunits = int32_t(MAD_BufferUnits(width, 16) / (16 + 2 * BORDER));
    for (size_t at = 0; at + 8 <= file.size();) {
        uint32_t tag = get_le32(&file[at]), size = get_le32(&file[at + 4]);
        if (size < 8 || at + size > file.size())
            break;
        if ((tag == MAD_KEY || tag == MAD_REF || tag == MAD_DROP) && size >= MAD_HEADER) {
            std::fill(cur.begin(), cur.end(), 0x40404040u);
            MAD_StartFrame(&file[at + MAD_HEADER], size - MAD_HEADER, tag != MAD_KEY, file[at + 21]);
            const uint32_t *r = MAD_PictureStart(ref, width);
            uint32_t *d = MAD_PictureStart(cur, width);
            bool ok = true;
            for (int32_t y = 0; y < height && ok; y += 16)
                for (int32_t x = 0; x < width && ok; x += 16) {
                    int32_t u = (y * rowunits * 2 + x) / 2;
                    // A nonzero result stops the frame: its picture is left out and the reference
                    // stays as it was, while decoding goes on with the next chunk.
                    ok = MAD_DecodeMacroblock(r + u, d + u, rowunits * 2) == 0;
                }
            if (ok) {
                out.push_back(MAD_PictureFromUnits(d, rowunits, width, height));
                // Dropped-type frames are shown but never predicted from, matching the encoder's
                // use of scratch.
                if (tag != MAD_DROP)
                    ref = cur;
            }
        }
        at += size;
    }
    return out;
}
