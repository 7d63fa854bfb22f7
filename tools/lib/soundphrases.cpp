// The play-by-play's speech set: the offset table "YYYYPBYP.OFF" and the two
// archives, spoken with espeak-ng from the phrase source the game's tables
// are made of and from the player file's names. The phrases go to
// "ZZZZPBYP.BIG", the names to "ZYZZPBYP.BIG"; every clip id the tables do
// not use points at one short silence. The whole set is kept by a hash of
// everything that made it, so a rebuild with nothing changed reads it back.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "data/playerdb.h"
#include "datatool.h"
#include "gamesound/pbpsource.h"

namespace {

constexpr int32_t RATE = 22050;
constexpr const char *VOICE = "en-us+m3";
constexpr int32_t PACE = 168, PITCH = 42;
// Everything after the words, such as the trimming, the encoding and the table's layout, is absent
// from the cache key, so a change there needs new text here or the old set is read back.
constexpr const char *GENERATOR = "speech set 1";

// Taking the running hash as a parameter lets several strings be chained into one key, and the
// order in which they are fed matters.
uint64_t hashof(const std::string &s, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string cachefile(uint64_t key) {
    std::string folder;
    if (const char *v = getenv("VELMORA_SOUNDCACHE")) folder = v;
    else if (const char *x = getenv("XDG_CACHE_HOME"); x && *x) folder = std::string(x) + "/velmora-speech";
    else if (const char *h = getenv("HOME"); h && *h) folder = std::string(h) + "/.cache/velmora-speech";
    if (folder.empty()) return "";
    // mkdir makes one level at a time, so every parent is tried in turn, starting past the root's
    // slash. Results are ignored because most levels usually exist already.
    for (size_t at = 1; (at = folder.find('/', at)) != std::string::npos; ++at) mkdir(folder.substr(0, at).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    char name[48];
    snprintf(name, sizeof name, "/speechset-%016llx.bin", static_cast<unsigned long long>(key));
    return folder + name;
}

// The spoken samples without the speaker's silence at either end, and a
// short breath after, so clips said back to back do not run together.
std::vector<int16_t> trimmed(std::vector<int16_t> s) {
    // Samples under 300 count as silence. If all are, a runs to the end and at most 400 quiet
    // samples are kept.
    size_t a = 0, b = s.size();
    while (a < b && std::abs(s[a]) < 300) ++a;
    while (b > a && std::abs(s[b - 1]) < 300) --b;
    // Up to 400 samples, about 18 ms, stay before the first loud one so a soft consonant is not
    // cut off.
    std::vector<int16_t> out(s.begin() + ptrdiff_t(a > 400 ? a - 400 : 0), s.begin() + ptrdiff_t(b));
    out.resize(out.size() + RATE / 12, 0);
    return out;
}

std::string playername(const ToolBytes &players, int32_t id, int32_t set) {
    if (players.size() < 4) return "";
    uint32_t n = 0;
    memcpy(&n, players.data(), 4);
    if (n > uint32_t(PLAYERDB_PLAYERS) || players.size() != PLAYERDB_FileSize(int32_t(n))) return "";
    // After the 4-byte count come n long records, then the short ones. With n = 100, id 103 is
    // short record 3, behind all 100 long ones.
    size_t at = 4 + (uint32_t(id) < n ? size_t(id) * PLAYERDB_LONG
                                      : size_t(n) * PLAYERDB_LONG + size_t(uint32_t(id) - n) * PLAYERDB_SHORT);
    // Names fill 16 bytes and may lack a terminator; the seventeenth byte stays zero and ends the
    // string.
    char first[17] = {}, last[17] = {};
    memcpy(first, players.data() + at, 16);
    memcpy(last, players.data() + at + 16, 16);
    if (!last[0]) return "";
    switch (set) {
    case 0: return std::string(first) + " " + last;
    case 1: return last;
    case 2: return std::string(last) + "!";
    default: return std::string(first) + " " + last + ", at the plate";
    }
}


void put24(ToolBytes &t, int32_t clip, uint32_t r) {
    t[size_t(3 * clip)] = uint8_t(r), t[size_t(3 * clip) + 1] = uint8_t(r >> 8), t[size_t(3 * clip) + 2] = uint8_t(r >> 16);
}

}  // namespace

std::string GEN_ClipWords(const ToolBytes &players, int32_t clip) {
    // Name sets are tried before phrase groups. The test is strictly greater, so a set's own base
    // clip, player 0, is not looked up as a name. A clip found nowhere gets no words and ends up
    // silent.
    for (int32_t set = 0; set < 4; ++set)
        if (clip > PBP_NAMESET[set] && clip < PBP_NAMESET[set] + PBP_NAMESETSIZE) {
            if (set == 3 && clip == PBP_NONAME4) return "the batter";
            return playername(players, clip - PBP_NAMESET[set], set);
        }
    for (int32_t g = 0; g < PG_COUNT; ++g) {
        int32_t base = PBP_GroupBase(g);
        if (clip >= base && clip < base + PbpSource[g].count) {
            char words[256];
            PBP_SourceWords(g, clip - base, words, sizeof words);
            return words;
        }
    }
    return "";
}

// Words are worked out for every clip first, since they alone decide the cache key. Only on a miss
// are they spoken, encoded in parallel and then packed by one thread, which keeps the archive
// order fixed. With a list in only, the other clips keep empty words. A refused source gives an
// empty result.
std::vector<ToolEntry> GEN_SpeechSet(const ToolBytes &players, const std::vector<int32_t> *only) {
    char fault[200];
    if (!PBP_CheckSource(fault, sizeof fault)) {
        fprintf(stderr, "velmora-data: the phrase source is refused: %s\n", fault);
        return {};
    }
    int32_t end = PBP_ClipEnd();
    std::vector<std::string> words(static_cast<size_t>(end));
    for (int32_t clip = 0; clip < end; ++clip)
        if (!only || std::find(only->begin(), only->end(), clip) != only->end())
            words[size_t(clip)] = GEN_ClipWords(players, clip);
    uint64_t key = hashof(GENERATOR);
    key = hashof(std::string(VOICE) + std::to_string(PACE) + std::to_string(PITCH), key);
    // Empty words still add their newline, so the key depends on which clip says what, and a
    // different list in only gives a different key.
    for (const std::string &w : words) key = hashof(w + "\n", key);
    std::string cached = cachefile(key);
    std::vector<ToolEntry> files;
    if (TOOL_ReadEntryCache(cached, files) && files.size() == 3) return files;
    // A failed or incomplete read may have left entries behind.
    files.clear();

    std::vector<std::string> texts;
    for (const std::string &w : words)
        if (!w.empty()) texts.push_back(w);
    // This must come before the workers start: it fills the per-line cache several speakers at a
    // time, so GEN_Speak mostly just reads files.
    GEN_SpeakBatch(VOICE, PACE, PITCH, texts);

    // Each clip's stream, encoded on a few threads; the silence once.
    std::vector<ToolBytes> streams(static_cast<size_t>(end));
    // Each increment hands one clip to one worker. The workers write separate slots of a vector
    // that is already at full size, so they need no lock.
    std::atomic<int32_t> next{0};
    auto work = [&] {
        for (int32_t clip; (clip = next++) < end;)
            if (!words[size_t(clip)].empty()) {
                std::vector<int16_t> s = trimmed(GEN_Speak(VOICE, PACE, PITCH, words[size_t(clip)]));
                streams[size_t(clip)] = TOOL_WriteSoundStream(s.data(), int32_t(s.size()), 1, RATE, 7, 28 * 80);
            }
    };
    std::vector<std::thread> pool;
    for (int32_t t = 0; t < 3; ++t) pool.emplace_back(work);
    for (std::thread &t : pool) t.join();
    std::vector<int16_t> quiet(RATE / 10, 0);
    ToolBytes silence = TOOL_WriteSoundStream(quiet.data(), int32_t(quiet.size()), 1, RATE, 7, 28 * 80);

    ToolBytes table(size_t(3 * end)), phrases, names;
    // Padding to 256 keeps every start a whole block number. A 600-byte clip placed at block 0
    // fills 768 bytes, so the next starts at block 3.
    auto place = [](ToolBytes &archive, const ToolBytes &clip) {
        uint32_t at = uint32_t(archive.size() / 256);
        archive.insert(archive.end(), clip.begin(), clip.end());
        archive.resize((archive.size() + 255) / 256 * 256, 0);
        return at;
    };
    // Bit 23 marks a block in the phrase archive, and entries without it point into the names. The
    // silence goes in first, at block 0, so its entry is 0x800000 even for a name clip.
    uint32_t quietat = place(phrases, silence) | 0x800000u;
    for (int32_t clip = 0; clip < end; ++clip) {
        // This takes the whole span from the first set's base to the last set's end, so no phrase
        // group may lie between the name sets.
        bool isname = clip >= PBP_NAMESET[0] && clip < PBP_NAMESET[3] + PBP_NAMESETSIZE;
        if (streams[size_t(clip)].empty())
            put24(table, clip, quietat);
        else if (isname)
            put24(table, clip, place(names, streams[size_t(clip)]));
        else
            put24(table, clip, place(phrases, streams[size_t(clip)]) | 0x800000u);
    }
    // The table holds block numbers into both archives, so the three belong together. The cache
    // check above expects exactly this count.
    files = {{"Audio/Speech/YYYYPBYP.OFF", table},
             {"Audio/Speech/ZZZZPBYP.BIG", phrases},
             {"Audio/Speech/ZYZZPBYP.BIG", names}};
    TOOL_WriteEntryCache(cached, files);
    return files;
}
