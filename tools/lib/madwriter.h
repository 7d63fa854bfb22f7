// Writing ".MAD" movies: the coded picture's bit writer, and the encoder that
// turns RGB frames and a sound track into a movie file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "datatool.h"

// Bits into 16-bit little-endian words, each filled from its top bit.
struct MadBits {
    ToolBytes bytes;
    uint32_t acc = 0;
    int32_t count = 0;
    void put(uint32_t value, int32_t n);   // n = 0..16
    void motion(int32_t value);            // -16..16
    // A run/level pair: its code and sign, or the escape for pairs the
    // code has not (level -512..511, run 0..63).
    void pair(int32_t run, int32_t level);
    void endblock();
    void flush();                          // pads the last word with zeros
};
// The code index of a run/level pair (level > 0), or -1 when it needs the escape.
int32_t MAD_CodeIndex(int32_t run, int32_t level);

// A picture in the decoder's terms: 7-bit planes, chroma halved both ways.
struct MadPicture {
    int32_t width = 0, height = 0;          // multiples of 16
    std::vector<uint8_t> y, cb, cr;         // width x height, and a quarter each
};
// RGB to 7-bit YCbCr through the inverse of the display's BT.601 tables.
MadPicture MAD_PictureFromImage(const ToolImage &image);
// The decoder's frame buffer (bordered, as the player keeps it) as planes.
MadPicture MAD_PictureFromUnits(const uint32_t *picture, int32_t rowunits, int32_t width, int32_t height);

struct MadEncodeOptions {
    int32_t quantiser = 3;
    int32_t keyevery = 30;                  // a "MADk" every so many frames
    int32_t dropevery = 0;                  // > 1: every n-th frame is a "MADe"
    uint32_t period = 0x0042AAAB;           // 16.16 ms: 15 frames a second
    double bound = 2.5;                     // per-block mean square error a copy may reach
    int32_t soundahead = 500;               // ms of sound before the pictures
};
struct MadFrameQuality {
    double psnry, psnrc;                    // against the source, 7-bit peak
};
// The movie as it grows, frame by frame; its own reconstruction is the
// game's decoder output.
struct MadEncoder {
    MadEncodeOptions options;
    int32_t width = 0, height = 0;
    ToolBytes file;
    std::vector<MadFrameQuality> quality;
    std::vector<uint32_t> reference, scratch;   // bordered frame buffers
    int32_t frames = 0;
    bool havereference = false;
    // Sound: the stream's chunks, handed out ahead of the pictures.
    std::vector<ToolBytes> soundchunks;
    std::vector<int32_t> soundends;             // ms at which each chunk's sound ends
    size_t soundnext = 0;
};
void MAD_BeginMovie(MadEncoder &e, int32_t width, int32_t height, const MadEncodeOptions &options);
// The sound track (22,050 Hz mono); call before the first frame.
void MAD_SetSound(MadEncoder &e, const std::vector<int16_t> &samples, int32_t rate);
void MAD_AddFrame(MadEncoder &e, const MadPicture &picture);
ToolBytes MAD_EndMovie(MadEncoder &e);
// A decoded frame buffer's picture start: bordered as the player does.
uint32_t *MAD_PictureStart(std::vector<uint32_t> &buffer, int32_t width);
size_t MAD_BufferUnits(int32_t width, int32_t height);
double MAD_Psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);

// The test picture of frame n, and a movie of such frames (with a sound
// track when given); the encoder is kept when asked for.
ToolImage MAD_FixtureFrame(int32_t width, int32_t height, int32_t frame);
ToolBytes MAD_FixtureMovie(int32_t width, int32_t height, int32_t frames, const MadEncodeOptions &options,
                           const std::vector<int16_t> *sound = nullptr, MadEncoder *encoder = nullptr);

// The install's six movies (the logo, the intro, the four attract clips),
// drawn, scored and encoded, or taken from the cache beside the tool (or in
// $VELMORA_MOVIECACHE). False for a name that is none of them, or a movie
// with a frame below the quality floor.
struct MadClipReport {
    double minpsnry, minpsnrc;   // the worst frame's, against the drawn source
};
extern const char *const GenMovieNames[6];
constexpr double MAD_MINPSNRY = 34, MAD_MINPSNRC = 32;   // every frame of an install movie, or it is refused
bool GEN_Movie(const std::string &name, ToolBytes *file, MadClipReport *report);
// The drawn source picture of one frame of an install movie (for tests).
bool GEN_MovieFrame(const std::string &name, int32_t frame, ToolImage *image);

// The movies' ballpark shots are drawn through the game's own scene and 3D
// driver when the program making them fills this table (the data tool does,
// with the software rasteriser); left empty, or when begin fails, they fall
// back on the movies' own simple painter. begin sets a generated park up at
// a time of day (1 day, 2 dusk, 3 night); shot draws it at 320 x 240 from
// eye toward target (field units, 16 to the foot); end takes it down.
// version names the renderer in the movies' cache key.
struct MadParkRenderer {
    const char *version;
    bool (*begin)(int32_t park, int32_t timeofday);
    bool (*shot)(const double eye[3], const double target[3], ToolImage *image);
    void (*end)();
};
extern MadParkRenderer GEN_MovieParks;

// Every video chunk of a movie decoded as the player does (the last "MADk"
// or "MADm" is the reference), as pictures; a frame that breaks is left
// out.
std::vector<MadPicture> MAD_DecodeMovie(const ToolBytes &file, int32_t width, int32_t height);
