// Speech for the install's sound, spoken by espeak-ng when the data tool
// runs (no recordings exist). Each line is cached by a hash of its voice and
// text, so a second build reads the cache instead of speaking again. Without
// the speaker the line becomes a voiced hum of its length and a warning is
// given once, so an install can always be built.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datatool.h"

namespace {

// The result names the cached files, so any change to it leaves the existing ones unused.
uint64_t fnv(const std::string &s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string cachefolder() {
    // A folder given this way is returned as it stands and is not created here. An empty value
    // turns the per-line cache off.
    if (const char *v = getenv("VELMORA_SOUNDCACHE")) return v;
    std::string base;
    if (const char *x = getenv("XDG_CACHE_HOME"); x && *x) base = x;
    else if (const char *h = getenv("HOME"); h && *h) base = std::string(h) + "/.cache";
    else return "";
    // The base has to exist before the folder inside it can be made.
    mkdir(base.c_str(), 0755);
    std::string f = base + "/velmora-speech";
    mkdir(f.c_str(), 0755);
    return f;
}

// Bytes are appended to out, so callers pass an empty vector. A false return means the file could
// not be opened and out is untouched, which lets GEN_Speak reuse the same buffer.
bool readfile(const std::string &path, std::vector<uint8_t> &out) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return true;
}

// The samples of a mono 16-bit WAV file's data chunk.
std::vector<int16_t> wavdata(const std::vector<uint8_t> &w) {
    std::vector<int16_t> s;
    // The first 12 bytes are the RIFF header; chunks follow, each with a 4-byte name and a
    // little-endian size.
    size_t at = 12;
    while (at + 8 <= w.size()) {
        uint32_t size = uint32_t(w[at + 4]) | uint32_t(w[at + 5]) << 8 | uint32_t(w[at + 6]) << 16 | uint32_t(w[at + 7]) << 24;
        if (memcmp(&w[at], "data", 4) == 0) {
            // The stated size may run past the file's end, so it is cut to what is there. An odd
            // last byte is dropped.
            size_t end = std::min(w.size(), at + 8 + size_t(size));
            for (size_t i = at + 8; i + 1 < end; i += 2) s.push_back(int16_t(w[i] | w[i + 1] << 8));
            break;
        }
        // Chunks are padded to even length: one of 35 bytes takes 8 + 35 + 1 = 44. Without a data
        // chunk the result is empty.
        at += 8 + size + (size & 1);
    }
    return s;
}

std::vector<int16_t> hum(const std::string &text) {
    // The length follows the text at 1378 samples a character plus four: ten characters give 19292
    // samples, about 0.87 seconds.
    size_t n = 22050 / 16 * (text.size() + 4);
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / 22050, f0 = 110 + 30 * std::sin(6.2831853 * 3 * t);
        double v = 0;
        for (int h = 1; h < 12; ++h) v += std::sin(6.2831853 * f0 * h * t) / h;
        // The weights 1/h for h up to 11 add up to about 3.02 and the swell peaks at 1.0, so no
        // sample passes about 18120 and the cast cannot overflow.
        s[i] = int16_t(v * 6000 * (0.6 + 0.4 * std::sin(6.2831853 * 5 * t)));
    }
    return s;
}

}  // namespace

// Tries the cached file, then the speaker, then the hum, so a missing speaker still yields
// samples.
std::vector<int16_t> GEN_Speak(const std::string &voice, int32_t speed, int32_t pitch, const std::string &text) {
    static bool warned = false;
    // GEN_SpeakBatch builds the same key and file name. Both must change together, or what it
    // prepares is never found here.
    std::string key = voice + "|" + std::to_string(speed) + "|" + std::to_string(pitch) + "|" + text;
    std::string folder = cachefolder();
    char name[32];
    snprintf(name, sizeof name, "%016llx.wav", static_cast<unsigned long long>(fnv(key)));
    std::string cached = folder.empty() ? "" : folder + "/" + name;
    std::vector<uint8_t> wav;
    if (!cached.empty() && readfile(cached, wav)) return wavdata(wav);
    // The speaker writes under a name with the process id and the file is renamed once complete,
    // so a half-written one never passes for a cached line.
    std::string out = (folder.empty() ? std::string("/tmp") : folder) + "/" + name + "." + std::to_string(getpid());
    pid_t child = fork();
    if (child == 0) {
        std::string s = std::to_string(speed), p = std::to_string(pitch);
        freopen("/dev/null", "w", stderr);
        // The text is passed as one argument without a shell, so quotes and exclamation marks need
        // no escaping.
        execlp("espeak-ng", "espeak-ng", "-v", voice.c_str(), "-s", s.c_str(), "-p", p.c_str(), "-w", out.c_str(),
               text.c_str(), static_cast<char *>(nullptr));
        // Reached only when the speaker could not be started. _exit leaves the parent's copied
        // stdio buffers unflushed, and 127 tells the parent it failed.
        _exit(127);
    }
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && readfile(out, wav)) {
        if (!cached.empty()) rename(out.c_str(), cached.c_str());
        else unlink(out.c_str());
        return wavdata(wav);
    }
    unlink(out.c_str());
    if (!warned) {
        fprintf(stderr, "velmora-data: warning: espeak-ng did not speak (is it installed?); the ballpark's voices are hums\n");
        warned = true;
    }
    return hum(text);
}

// Only fills the cache and reports nothing. A line that fails here has no file, so GEN_Speak tries
// it again and falls back to the hum.
void GEN_SpeakBatch(const std::string &voice, int32_t speed, int32_t pitch, const std::vector<std::string> &texts) {
    std::string folder = cachefolder();
    if (folder.empty()) return;
    constexpr size_t SPEAKERS = 6;
    std::vector<std::pair<pid_t, std::string>> running;   // child, its output
    // Waits for the oldest speaker by its id, never for any child: the
    // process may have children of its own.
    auto reap = [&](bool all) {
        // With all false this stops as soon as a slot is free, at five running; with true it
        // drains the list.
        while (!running.empty() && (all || running.size() >= SPEAKERS)) {
            int status = 0;
            pid_t done = waitpid(running.front().first, &status, 0);
            std::string out = running.front().second;
            // Cutting at the last dot turns "x.wav.123b4" back into "x.wav", so the suffix added
            // below must not contain a dot.
            std::string cached = out.substr(0, out.rfind('.'));
            if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) rename(out.c_str(), cached.c_str());
            else unlink(out.c_str());
            running.erase(running.begin());
        }
    };
    for (const std::string &text : texts) {
        std::string key = voice + "|" + std::to_string(speed) + "|" + std::to_string(pitch) + "|" + text;
        char name[32];
        snprintf(name, sizeof name, "%016llx.wav", static_cast<unsigned long long>(fnv(key)));
        std::string cached = folder + "/" + name;
        struct stat st;
        if (stat(cached.c_str(), &st) == 0) continue;
        bool queued = false;
        // A repeated text may still be in the making, with no cached file for stat to find; its
        // output name already starts with the same path.
        for (auto &r : running) queued = queued || r.second.compare(0, cached.size(), cached) == 0;
        if (queued) continue;
        reap(false);
        std::string out = cached + "." + std::to_string(getpid()) + "b" + std::to_string(running.size());
        pid_t child = fork();
        if (child == 0) {
            std::string s = std::to_string(speed), p = std::to_string(pitch);
            freopen("/dev/null", "w", stderr);
            execlp("espeak-ng", "espeak-ng", "-v", voice.c_str(), "-s", s.c_str(), "-p", p.c_str(), "-w", out.c_str(),
                   text.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        // Lines not yet started are left to GEN_Speak, while the speakers already running are
        // still collected below.
        if (child < 0) break;
        running.push_back({child, out});
    }
    // The caller reads the cache right after this returns, so every output must have its final
    // name by then.
    reap(true);
}
