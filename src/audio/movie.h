// The movie player of start-up and the attract sequence: a ".MAD" file read
// through a chunk stream, its frames decoded ahead into six buffers and
// shown when the movie clock reaches them, its "SC" chunks played as a sound
// stream that the clock follows. Frames that come too late are dropped.
#pragma once
#include <cstdint>

constexpr int32_t MOVIE_CLIPS = 4;
constexpr int32_t MOVIE_BUFFERS = 6;
constexpr int32_t MOVIE_MAXWIDTH = 320, MOVIE_MAXHEIGHT = 240;
constexpr uint32_t MOVIE_STREAMBYTES = 1048576;
// The attract clips in the intro folder, index 0..3, and the two start-up movies.
extern const char *const MovieClipNames[MOVIE_CLIPS];
extern const char *const MovieLogoName;    // cannot be skipped
extern const char *const MovieIntroName;

// The folder the movies are read from (the install's intro folder).
void MOVIE_SetFolder(const char *folder);
// The logo (keys ignored), then the intro (a key ends it).
void MOVIE_PlayIntro();
// 1 for n outside 0..3 or a missing file, else 0 after playing it.
int32_t MOVIE_PlayClip(int32_t n);
// 1 when the file does not exist, else 0 after playing it.
int32_t MOVIE_PlayFile(const char *path, int32_t noskip);
void MOVIE_Nop();

// The picture quality (the display's scale mode) for a processor clock.
int32_t MOVIE_Quality(uint64_t hz);

// The movie clock: system milliseconds since the start, pulled toward the
// sound stream's played position when that runs more than 264 ms away.
struct MovieClockRecord {
    uint32_t start;
    int32_t lastposition;
    int32_t offset;
};
void MOVIE_ClockStart(MovieClockRecord *clock, uint32_t now);
// position: the sound's played milliseconds, or -1 without sound.
int32_t MOVIE_ClockRead(MovieClockRecord *clock, uint32_t now, int32_t position);

// What a played movie did, for tests and the attract sequence's report.
struct MovieStats {
    int32_t shown, decoded;
    int32_t droppedlate;      // "MADe" frames dropped (late or skip mode)
    int32_t droppedtokey;     // chunks dropped up to the next key
    int32_t broken;           // frames that did not decode
    int32_t preroll;          // buffers filled before the clock started
    int32_t sound;            // 1 when the sound stream played to its end
    int32_t drained;          // sound chunks released unplayed (no sound stream)
    int32_t result;           // 0 played, 1 missing, 2 refused (its header or memory)
    uint32_t lastframe;       // the last queued frame's time
};
extern MovieStats MovieLast;

// Where frames go: the display by default; tests record them instead.
struct MovieOutputTable {
    void (*begin)();   // the screen cleared before the file is read
    void (*open)(int32_t x, int32_t y, int32_t width, int32_t height, int32_t quality);
    int32_t (*method)();   // the display method in force (2: software, which drops every "MADe")
    void (*show)(const uint32_t *picture, int32_t rowunits, uint32_t time);
    void (*close)();
};
extern MovieOutputTable MovieOutput;
extern const MovieOutputTable MovieDisplayOutput;
