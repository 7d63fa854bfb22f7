/*
 * Queues call events for the thread that owns the calls, picks the telephony backend, and supplies
 * a backend that acts out calls from prepared steps. Making a call, or opening a line in answer
 * mode, starts a player thread; it waits out each step's delay and posts the step's event with
 * TEL_Post, and the owning thread collects it with TEL_Wait. The lines, steps, failure switches
 * and stream ends sit in one shared Script under its mutex. Steps must be set before the call
 * starts, because the player works on a copy.
 */
#include "net/telephony.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex g_queuelock;
std::condition_variable g_queuewake;
std::deque<TelEvent> g_queue;
const TelBackend *g_backend = nullptr;

struct Script {
    std::mutex m;
    std::vector<TelLine> lines;
    int32_t failinit = 0, failcall = 0;
    std::vector<TelScriptStep> steps;
    int32_t open = 0, answered = 0;
    // The two ends of the call's socket pair; -1 means not made yet, or handed out to a caller who
    // must close it.
    int32_t near = -1, far = -1;
    // Must be joined before the process ends: destroying a joinable std::thread terminates the
    // program.
    std::thread player;
    bool stop = false;
};
Script &script() {
    static Script s;
    return s;
}

// Sets the flag under the lock but joins without it, since play takes the same lock on each pass
// and could not finish otherwise.
void stopplayer() {
    Script &s = script();
    {
        std::lock_guard lock(s.m);
        s.stop = true;
    }
    if (s.player.joinable())
        s.player.join();
    s.stop = false;
}

void closepair() {
    Script &s = script();
    std::lock_guard lock(s.m);
    if (s.near >= 0)
        close(s.near);
    if (s.far >= 0)
        close(s.far);
    s.near = s.far = -1;
}

// Plays the call's steps; a connected state first makes the stream.
void play() {
    Script &s = script();
    std::vector<TelScriptStep> steps;
    {
        std::lock_guard lock(s.m);
        steps = s.steps;
    }
    for (const TelScriptStep &step : steps) {
        // The delay is slept in slices of one millisecond so that stopplayer is not held up: a
        // step of 5000 ms is abandoned about 1 ms after stop is set.
        for (uint32_t waited = 0; waited < step.delayms; ++waited) {
            {
                std::lock_guard lock(s.m);
                if (s.stop)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The pair is made before the event is posted, so a thread that reacts to the connected
        // state already finds the stream.
        if (step.event.message == TEL_CALLSTATE && step.event.param1 == TEL_STATE_CONNECTED) {
            std::lock_guard lock(s.m);
            int pair[2];
            if (s.near < 0 && socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0) {
                s.near = pair[0];
                s.far = pair[1];
            }
        }
        TEL_Post(step.event);
    }
}

void startplayer() {
    // Assigning to a std::thread that is still joinable terminates the program, so the earlier
    // player is joined first.
    stopplayer();
    script().player = std::thread(play);
}

int32_t scriptinitialize() {
    Script &s = script();
    std::lock_guard lock(s.m);
    return s.failinit ? -1 : int32_t(s.lines.size());
}

int32_t scriptline(int32_t id, TelLine *out) {
    Script &s = script();
    std::lock_guard lock(s.m);
    if (id < 0 || size_t(id) >= s.lines.size())
        return 0;
    *out = s.lines[size_t(id)];
    return 1;
}

int32_t scriptopen(int32_t id, int32_t answer) {
    Script &s = script();
    {
        std::lock_guard lock(s.m);
        if (id < 0 || size_t(id) >= s.lines.size())
            return 0;
        ++s.open;
    }
    if (answer)
        startplayer();   // the offered call's steps
    return 1;
}

int32_t scriptmakecall(const char *number) {
    Script &s = script();
    {
        std::lock_guard lock(s.m);
        if (s.failcall || !number || !number[0])
            return 0;
    }
    startplayer();
    return 1;
}

int32_t scriptanswer() {
    Script &s = script();
    std::lock_guard lock(s.m);
    ++s.answered;
    return 1;
}

void scriptdrop() { stopplayer(); }

int32_t scriptdatastream() {
    Script &s = script();
    std::lock_guard lock(s.m);
    if (s.near < 0)
        return -1;
    // The descriptor now belongs to the caller; with near back at -1, closepair will not close it
    // a second time.
    int fd = s.near;
    s.near = -1;
    return fd;
}

void scriptclose() {
    stopplayer();
    Script &s = script();
    std::lock_guard lock(s.m);
    if (s.open > 0)
        --s.open;
}

void scriptshutdown() { stopplayer(); }

}  // namespace

const TelBackend TelScripted = {
    .name = "scripted",
    .initialize = scriptinitialize,
    .line = scriptline,
    .open = scriptopen,
    .makecall = scriptmakecall,
    .answer = scriptanswer,
    .drop = scriptdrop,
    .datastream = scriptdatastream,
    .close = scriptclose,
    .shutdown = scriptshutdown,
};

void TEL_SetBackend(const TelBackend *backend) { g_backend = backend; }
const TelBackend *TEL_Backend() { return g_backend ? g_backend : &TelModem; }

int32_t TEL_SelectBackend(const char *name) {
    if (name && (strcmp(name, "modem") == 0 || strcmp(name, "emulator") == 0)) {
        g_backend = &TelModem;
        return 1;
    }
    if (name && strcmp(name, "scripted") == 0) {
        g_backend = &TelScripted;
        return 1;
    }
    fprintf(stderr, "velmora: no telephony backend \"%s\"; there are \"modem\", \"emulator\" and \"scripted\"\n",
            name ? name : "");
    return 0;
}

void TEL_Post(const TelEvent &event) {
    {
        std::lock_guard lock(g_queuelock);
        g_queue.push_back(event);
    }
    g_queuewake.notify_one();
}

int32_t TEL_Wait(TelEvent *event, uint32_t ms) {
    std::unique_lock lock(g_queuelock);
    // The predicate is tested before sleeping, so an event posted earlier is returned at once, and
    // spurious wake-ups do not end the wait.
    if (!g_queuewake.wait_for(lock, std::chrono::milliseconds(ms), [] { return !g_queue.empty(); }))
        return 0;
    *event = g_queue.front();
    g_queue.pop_front();
    return 1;
}

void TEL_Flush() {
    std::lock_guard lock(g_queuelock);
    g_queue.clear();
}

void TEL_ScriptReset() {
    // The player goes first: it could otherwise make a new pair after closepair has run.
    stopplayer();
    closepair();
    Script &s = script();
    std::lock_guard lock(s.m);
    s.lines.clear();
    s.failinit = s.failcall = 0;
    s.steps.clear();
    s.open = s.answered = 0;
}

void TEL_ScriptLine(const char *name, int32_t datamodem) {
    Script &s = script();
    std::lock_guard lock(s.m);
    // Zeroed, so a name cut at TEL_NAMEBYTES - 1 bytes still ends in a NUL.
    TelLine line{};
    line.id = int32_t(s.lines.size());
    strncpy(line.name, name, TEL_NAMEBYTES - 1);
    line.datamodem = datamodem;
    s.lines.push_back(line);
}

void TEL_ScriptFailInit(int32_t fail) {
    std::lock_guard lock(script().m);
    script().failinit = fail;
}

void TEL_ScriptFailCall(int32_t fail) {
    std::lock_guard lock(script().m);
    script().failcall = fail;
}

void TEL_ScriptCall(const TelScriptStep *steps, int32_t count) {
    std::lock_guard lock(script().m);
    script().steps.assign(steps, steps + (count > 0 ? count : 0));
}

int32_t TEL_ScriptFarEnd() {
    Script &s = script();
    std::lock_guard lock(s.m);
    int fd = s.far;
    s.far = -1;
    return fd;
}

int32_t TEL_ScriptOpenCount() {
    std::lock_guard lock(script().m);
    return script().open;
}

int32_t TEL_ScriptAnswered() {
    std::lock_guard lock(script().m);
    return script().answered;
}
