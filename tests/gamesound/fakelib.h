// The game sound over a recording sound library: every play with its
// record, every volume, ramp, bend, position and stop by handle, the crowd
// engine's calls and the clip bank's requests; voices end when a test says.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "data/nvram.h"
#include "gamesound/clips.h"
#include "gamesound/clipvoice.h"
#include "gamesound/core.h"
#include "gamesound/events.h"
#include "gamesound/mood.h"
#include "gamesound/soundlib.h"
#include "ingame/gamehold.h"

// Lets tests run the game sound without a real audio library and check afterwards what it asked
// for. The functions of RecordingLib log into one shared Recorder, Rec, and take answers from it,
// so a test sets up answers such as pollanswer or finished first and reads the logs later. The
// handle that play gives out ties the later volume, bend, position and stop records to their
// Played entry. The GameSound fixture renews the recorder, puts the shared game globals into a
// known state and installs the game sound, then uninstalls it and restores the globals after the
// test.
struct Played {
    int32_t handle, patch, bank, vol, keynum, azimuth, use3d, bend;
};
// What a and b hold depends on the list: vols and bends keep their value in a and leave b 0, while
// autovols keeps the target volume in b.
struct HandleCall {
    int32_t handle, a, b;
};
struct Recorder {
    std::vector<Played> plays;
    std::vector<HandleCall> vols, autovols, bends, positions;
    std::vector<int32_t> stops;
    std::vector<std::pair<std::string, int32_t>> crowd;
    std::set<int32_t> finished;
    uint32_t playing = 0;        // the library's voice mask
    // Counts up through a whole test, and clear() does not rewind it, so a handle kept from before
    // a clear() cannot match a later voice.
    int32_t nexthandle = 100;
    // the clip bank
    std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> requests;
    int32_t pollanswer = 0;      // what the read answers: 0 reading, negative failed, else a bank id
    int32_t clipfrees = 0, clipcancels = 0;
    // files the game sound loads, by name (the last path component)
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::vector<std::string> loaded;
    std::vector<std::pair<std::string, uint32_t>> sizes;   // archives

    int32_t count(int32_t patch) const {
        return int32_t(std::count_if(plays.begin(), plays.end(), [&](const Played &p) { return p.patch == patch; }));
    }
    // Searches from the newest play backwards. The pointer aims into plays, so use it before the
    // next play or clear(), either of which can invalidate it.
    const Played *last(int32_t patch) const {
        for (auto i = plays.rbegin(); i != plays.rend(); ++i)
            if (i->patch == patch) return &*i;
        return nullptr;
    }
    int32_t crowdcalls(const std::string &name) const {
        return int32_t(std::count_if(crowd.begin(), crowd.end(), [&](auto &c) { return c.first == name; }));
    }
    // Empties the call logs only. Answers and state such as finished, playing, pollanswer, files
    // and the clip counters stay as they were; SetUp assigns a new Recorder for a full reset.
    void clear() {
        plays.clear(), vols.clear(), autovols.clear(), bends.clear(), positions.clear(), stops.clear();
        crowd.clear(), requests.clear();
    }
};
inline Recorder Rec;

inline const SoundLibrary RecordingLib = {
    .play = [](const SndPlayOpts *o) {
        int32_t h = Rec.nexthandle++;
        Rec.plays.push_back({h, o->patch, o->bank, o->vol, o->keynum, o->azimuth, o->use3d, o->bend});
        return h;
    },
    .vol = [](int32_t h, int32_t v) { Rec.vols.push_back({h, v, 0}); return int32_t(0); },
    .autovol = [](int32_t h, int32_t t, int32_t v) { Rec.autovols.push_back({h, t, v}); return int32_t(0); },
    .pitchbend = [](int32_t h, int32_t b) { Rec.bends.push_back({h, b, 0}); return int32_t(0); },
    .pos3d = [](int32_t h, int32_t a, int32_t e) { Rec.positions.push_back({h, a, e}); return int32_t(0); },
    .stop = [](int32_t h) { Rec.stops.push_back(h); return int32_t(0); },
    .done = [](int32_t h) { return Rec.finished.count(h) ? int32_t(1) : int32_t(0); },
    .playingmask = [] { return Rec.playing; },
    .mastervol = [](int32_t) { return int32_t(0); },
    .bankadd = [](int8_t *bank, void *, uint32_t) { *bank = 9; return int32_t(7); },
    .bankremove = [](int32_t) { return int32_t(0); },
    .crowdinit = [](int32_t b, const void *, uint32_t) { Rec.crowd.push_back({"init", b}); return int32_t(0); },
    .crowdstart = [](int32_t v) { Rec.crowd.push_back({"start", v}); return int32_t(0); },
    .crowdevent = [](int32_t n) { Rec.crowd.push_back({"event", n}); return int32_t(0); },
    .crowdcontrol = [](int32_t l) { Rec.crowd.push_back({"control", l}); return int32_t(0); },
    .crowdpause = [](int32_t t) { Rec.crowd.push_back({"pause", t}); return int32_t(0); },
    .crowdvol = [](int32_t v) { Rec.crowd.push_back({"vol", v}); return int32_t(0); },
    .crowdshutdown = [] { Rec.crowd.push_back({"shutdown", 0}); },
    .clipbankrequest = [](const char *path, const uint32_t *entry) {
        // The path and both words are copied. The answer is the number of requests logged, so the
        // first one gets 1, and numbering starts again after clear().
        Rec.requests.push_back({path, {entry[0], entry[1]}});
        return int32_t(Rec.requests.size());
    },
    .clipbankpoll = [] { return Rec.pollanswer; },
    .clipbankcancel = [] { ++Rec.clipcancels; },
    .clipbankfree = [] { ++Rec.clipfrees; },
    .loadcrowdbank = [](uint32_t *size) -> void * {
        *size = 4;
        return new uint8_t[4]{};
    },
    .loadfile = [](const char *path, uint32_t *size) -> void * {
        // Keeps what follows the last slash or backslash. Without either, find_last_of gives npos,
        // and npos + 1 wraps to 0, which keeps the whole path.
        std::string p = path, name = p.substr(p.find_last_of("\\/") + 1);
        for (auto &f : Rec.files)
            if (f.first == name && !f.second.empty()) {
                *size = uint32_t(f.second.size());
                // The caller gets its own block, so freeing it through freefile leaves Rec.files
                // intact for another load.
                uint8_t *copy = new uint8_t[f.second.size()];
                memcpy(copy, f.second.data(), f.second.size());
                Rec.loaded.push_back(name);
                return copy;
            }
        *size = 0;
        return nullptr;
    },
    .freefile = [](void *block) { delete[] static_cast<uint8_t *>(block); },
    .filesize = [](const char *path) {
        std::string p = path, name = p.substr(p.find_last_of("\\/") + 1);
        for (auto &f : Rec.sizes)
            if (f.first == name) return f.second;
        return uint32_t(0);
    },
    .streamstatus = [](int32_t, int32_t out[3]) { out[0] = 1, out[1] = 0, out[2] = 750; return int32_t(0); },
    .streamstop = [](int32_t s) { Rec.stops.push_back(1000 + s); return int32_t(0); },
};

// An offset table of n entries for clips of size bytes laid end to end.
inline std::vector<uint8_t> offsettable(int32_t n, uint32_t size) {
    std::vector<uint8_t> t(8 * size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        // Entry i is an offset and a length: with 64-byte clips entry 3 holds 192 and 64.
        uint32_t v[2] = {uint32_t(i) * size, size};
        memcpy(&t[8 * size_t(i)], v, 8);
    }
    return t;
}

struct GameSound : ::testing::Test {
    AudioSettings settings{65536, 65536, 65536, 65536, 0, 0};
    // Read when the fixture is constructed, before SetUp points AudioOptions at the local
    // settings.
    AudioSettings *savedoptions = AudioOptions;
    void SetUp() override {
        Rec = Recorder{};
        SoundLib = RecordingLib;
        AudioOptions = &settings;
        memset(&GameArea, 0, sizeof GameArea);
        GameArea.status.inning = 1;
        GameArea.status.innings = 9;
        GameSetupBlock.gametype = 0;
        STATLINE_ReleaseGame();
        CrowdMood = CrowdMoodRecord{};
        SOUND_ClearQueue();
        SoundClock = 0;
        AUDIO_ClipReset();
        SoundRecords.effectsbank = 3;
        // -1 can never match a recorded voice, since handles start at 100.
        for (TrackedVoice &t : SoundRecords.tracked) t = {-1, 0};
        SOUND_FillRecord(&SoundRecords.crowd);
        // A fixed seed gives the same draws on every run, so the tests' statistical bounds do not
        // pass or fail by chance.
        SOUND_SeedRandom(12345);
        SOUND_ListenerHook = nullptr;
        GAMESOUND_Install();
    }
    void TearDown() override {
        GAMESOUND_Uninstall();
        // Must come before SoundLib is put back: clipfamilies allocates with new[], and the
        // recording freefile is the matching delete[]. A null entry is harmless to delete[].
        for (int32_t f = 0; f < CLIP_FAMILIES; ++f) {
            SoundLib.freefile(SoundData.table[f]);
            SoundData.table[f] = nullptr;
        }
        SoundLib = SoundLibDefaults;
        AudioOptions = savedoptions;
        SOUND_ListenerHook = nullptr;
        STATLINE_ReleaseGame();
        memset(&GameArea, 0, sizeof GameArea);
    }
    // Every clip family present with its needed entries in archives of 64-byte clips.
    void clipfamilies() {
        for (int32_t f = 0; f < CLIP_FAMILIES; ++f) {
            std::vector<uint8_t> t = offsettable(ClipFamilies[f].needed, 64);
            // Overwrites the pointer without freeing an earlier table, so call clipfamilies once
            // per test; TearDown frees the result.
            SoundData.table[f] = new uint8_t[t.size()];
            memcpy(SoundData.table[f], t.data(), t.size());
            SoundData.tablebytes[f] = uint32_t(t.size());
            // Makes the last entry end exactly at the archive's end: ten entries give 640 bytes,
            // and the tenth runs from 576 to 640.
            SoundData.archivebytes[f] = 64u * uint32_t(ClipFamilies[f].needed);
            snprintf(SoundData.archivepath[f], sizeof SoundData.archivepath[f], "%s", ClipFamilies[f].archive);
        }
    }
    // Runs the queue for n ticks, one tick a run.
    static void run(int32_t n) {
        for (int32_t i = 0; i < n; ++i) SOUND_RunQueue(0, 1);
    }
    static int32_t queued(SoundCallback k) {
        int32_t n = 0;
        for (const SoundEvent &e : SoundEventQueue) n += e.used && e.callback == k;
        return n;
    }
    static int32_t queuedcount() {
        int32_t n = 0;
        for (const SoundEvent &e : SoundEventQueue) n += e.used != 0;
        return n;
    }
    // The clip voice's last request: the family's archive and its clip index.
    static int32_t lastclip() {
        if (Rec.requests.empty()) return -1;
        // Turns the offset back into an index, which holds only for the 64-byte clips of
        // clipfamilies: offset 192 is clip 3.
        return int32_t(Rec.requests.back().second.first / 64);
    }
    static std::string lastarchive() { return Rec.requests.empty() ? "" : Rec.requests.back().first; }
    // Finishes the clip voice: the read done, the voice played and ended.
    static void finishclip() {
        // Any positive answer stands for a loaded bank. It must be set before the service call,
        // and is put back to 0 below so that the next request is again seen as still reading.
        Rec.pollanswer = 5;
        AUDIO_ClipServiceNow();
        // The voice is marked as ended only after the service has had its chance to start it; a
        // negative handle means there is no voice to end.
        if (AmbienceClipVoice.handle >= 0) Rec.finished.insert(AmbienceClipVoice.handle);
        Rec.pollanswer = 0;
    }
};
