#include "modememu.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>

#include "plat/ptycable.h"

namespace {

constexpr size_t MAXCOMMAND = 255;   // a longer command line is refused with ERROR

enum Mode { IDLE, DIALLING, ONLINE };

struct Line {
    std::string number;
    bool nomodem = false;
    int master = -1;
    std::string path;
    bool deviceopen = false;
    bool dropped = false;
    // Settings.
    bool echo = true, quiet = false, verbose = true;
    int32_t xlevel = 4, speaker = 1;
    int32_t s[16] = {};
    // The dialogue.
    std::string command;
    bool overflow = false;
    Mode mode = IDLE;
    bool onlinecommand = false;      // escaped from data mode, the call still up
    int32_t peer = -1;               // the emulated line of the call
    int32_t called = -1;             // while dialling an emulated line
    int32_t incoming = -1;           // the line ringing this one
    const ModemEmuScript *script = nullptr;
    uint64_t due = 0;                // of the next step of a dial or of held digits
    uint32_t rings = 0;
    uint32_t datacount = 0;
    std::string helddigits;
    // "+++" between silences.
    uint64_t lastbyte = 0;
    int32_t pluses = 0;
    uint64_t plusat = 0;
    std::string out;
    std::string received;
    std::vector<std::string> log;
};

void defaults(Line &l) {
    l.echo = true;
    l.quiet = false;
    l.verbose = true;
    l.xlevel = 4;
    l.speaker = 1;
    for (int32_t &r : l.s)
        r = 0;
    l.s[2] = 43;
    l.s[3] = 13;
    l.s[4] = 10;
    l.s[5] = 8;
    l.s[7] = 50;
    l.s[11] = 95;
}

struct Code {
    const char *text;
    int32_t code;
};
const Code Codes[] = {
    {"OK", 0},           {"CONNECT", 1},       {"RING", 2},           {"NO CARRIER", 3},
    {"ERROR", 4},        {"CONNECT 1200", 5},  {"NO DIALTONE", 6},    {"BUSY", 7},
    {"NO ANSWER", 8},    {"CONNECT 2400", 10}, {"CONNECT 9600", 13},  {"CONNECT 14400", 25},
    {"CONNECT 28800", 107},
};

}  // namespace

struct ModemEmu {
    ModemEmuSettings settings;
    std::vector<Line> lines;
    std::vector<ModemEmuScript> scripts;
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> stop{false};
};

namespace {

void result(Line &l, const std::string &text) {
    if (l.quiet)
        return;
    if (l.verbose) {
        l.out += "\r\n" + text + "\r\n";
        return;
    }
    int32_t code = 1;
    for (const Code &c : Codes)
        if (text == c.text)
            code = c.code;
    l.out += std::to_string(code) + "\r";
}

// What a failure looks like at the line's X level.
std::string failuretext(const Line &l, ModemEmuOutcome outcome) {
    switch (outcome) {
    case MODEMEMU_BUSY:
        return l.xlevel >= 3 ? "BUSY" : "NO CARRIER";
    case MODEMEMU_NODIALTONE:
        return l.xlevel == 2 || l.xlevel == 4 ? "NO DIALTONE" : "NO CARRIER";
    default:
        return l.xlevel >= 1 ? "NO ANSWER" : "NO CARRIER";
    }
}

std::string connecttext(const Line &l, const std::string &text) { return l.xlevel == 0 ? "CONNECT" : text; }

void dropcarrier(Line &l) {
    if (l.master >= 0) {
        close(l.master);
        l.master = -1;
    }
    l.dropped = true;
    l.deviceopen = false;
}

void goidle(Line &l) {
    l.mode = IDLE;
    l.onlinecommand = false;
    l.peer = l.called = -1;
    l.script = nullptr;
    l.pluses = 0;
    l.helddigits.clear();
}

// Ends this line's call: the far line hears NO CARRIER and loses carrier.
void hangup(ModemEmu *emu, int32_t index) {
    Line &l = emu->lines[size_t(index)];
    int32_t far = l.peer >= 0 ? l.peer : l.called;
    if (far >= 0) {
        Line &f = emu->lines[size_t(far)];
        if (f.peer == index || f.incoming == index) {
            bool wasonline = f.peer == index;
            f.incoming = -1;
            if (wasonline) {
                goidle(f);
                result(f, "NO CARRIER");
                dropcarrier(f);
            }
        }
    }
    goidle(l);
}

void connect(ModemEmu *emu, int32_t caller, int32_t answerer) {
    Line &a = emu->lines[size_t(caller)];
    Line &b = emu->lines[size_t(answerer)];
    b.incoming = -1;
    a.mode = b.mode = ONLINE;
    a.called = -1;
    a.peer = answerer;
    b.peer = caller;
    a.datacount = b.datacount = 0;
    result(a, connecttext(a, emu->settings.connect));
    result(b, connecttext(b, emu->settings.connect));
}

void dial(ModemEmu *emu, int32_t index, const std::string &number, uint64_t now) {
    Line &l = emu->lines[size_t(index)];
    l.mode = DIALLING;
    l.rings = 0;
    for (const ModemEmuScript &s : emu->scripts)
        if (s.number == number) {
            l.script = &s;
            l.due = now + s.delayms;
            return;
        }
    for (size_t i = 0; i < emu->lines.size(); ++i) {
        Line &t = emu->lines[i];
        if (t.number != number || t.nomodem)
            continue;
        if (int32_t(i) == index || !t.deviceopen || t.mode != IDLE || t.incoming >= 0 || t.peer >= 0) {
            static const ModemEmuScript busy = [] {
                ModemEmuScript s;
                s.outcome = MODEMEMU_BUSY;
                return s;
            }();
            l.script = &busy;
            l.due = now + busy.delayms;
            return;
        }
        l.called = int32_t(i);
        t.incoming = index;
        l.due = now;   // the first ring at once
        return;
    }
    static const ModemEmuScript none = [] {
        ModemEmuScript s;
        s.outcome = MODEMEMU_NOANSWER;
        s.delayms = 300;
        return s;
    }();
    l.script = &none;
    l.due = now + none.delayms;
}

int32_t number(const std::string &s, size_t &i) {
    int32_t v = 0;
    bool any = false;
    while (i < s.size() && isdigit(uint8_t(s[i]))) {
        if (v < 100000)
            v = v * 10 + (s[i] - '0');
        ++i;
        any = true;
    }
    return any ? v : 0;
}

// One command line from "AT" on.
void runcommand(ModemEmu *emu, int32_t index, const std::string &text, uint64_t now) {
    Line &l = emu->lines[size_t(index)];
    std::string s;
    for (char c : text)
        s += char(toupper(uint8_t(c)));
    size_t i = 2;
    bool error = false;
    while (i < s.size() && !error) {
        char c = s[i++];
        switch (c) {
        case ' ':
            break;
        case 'E': l.echo = number(s, i) != 0; break;
        case 'Q': l.quiet = number(s, i) != 0; break;
        case 'V': l.verbose = number(s, i) != 0; break;
        case 'L': number(s, i); break;
        case 'X': {
            int32_t v = number(s, i);
            error = v > 4;
            if (!error)
                l.xlevel = v;
            break;
        }
        case 'M': {
            int32_t v = number(s, i);
            error = v > 2;
            if (!error)
                l.speaker = v;
            break;
        }
        case 'H':
            if (number(s, i) == 0 && (l.peer >= 0 || l.script))
                hangup(emu, index);
            break;
        case 'Z':
            number(s, i);
            if (l.peer >= 0 || l.script)
                hangup(emu, index);
            defaults(l);
            break;
        case '&':
            if (i < s.size() && s[i] == 'F') {
                ++i;
                defaults(l);
            } else if (i < s.size() && isalpha(uint8_t(s[i]))) {
                ++i;
                number(s, i);
            } else {
                error = true;
            }
            break;
        case 'S': {
            int32_t reg = number(s, i);
            if (reg > 15 || i >= s.size()) {
                error = true;
            } else if (s[i] == '=') {
                ++i;
                l.s[reg] = number(s, i) & 255;
            } else if (s[i] == '?') {
                ++i;
                char value[8];
                snprintf(value, sizeof value, "%03d", l.s[reg]);
                result(l, value);
            } else {
                error = true;
            }
            break;
        }
        case 'O':
            number(s, i);
            if (l.onlinecommand && (l.peer >= 0 || l.script)) {
                l.onlinecommand = false;
                l.mode = ONLINE;
                result(l, "CONNECT");
            } else {
                error = true;
            }
            return;
        case 'A':
            if (l.incoming >= 0) {
                connect(emu, l.incoming, index);
            } else {
                result(l, "NO CARRIER");
            }
            return;
        case 'D': {
            if (l.peer >= 0 || l.mode != IDLE) {
                error = true;
                break;
            }
            std::string dialled;
            for (; i < s.size(); ++i)
                if (isdigit(uint8_t(s[i])) || s[i] == '*' || s[i] == '#')
                    dialled += s[i];
            if (dialled.empty()) {
                result(l, "OK");   // off-hook, nothing dialled
                return;
            }
            dial(emu, index, dialled, now);
            return;
        }
        default:
            error = true;
        }
    }
    result(l, error ? "ERROR" : "OK");
}

void commandbyte(ModemEmu *emu, int32_t index, uint8_t c, uint64_t now) {
    Line &l = emu->lines[size_t(index)];
    if (l.echo)
        l.out += char(c);
    if (c == '\r') {
        std::string line = l.command;
        bool overflow = l.overflow;
        l.command.clear();
        l.overflow = false;
        // What stands before "AT" (such as a "+++" sent in command mode) is
        // not part of the command.
        size_t at = std::string::npos;
        for (size_t i = 0; i + 1 < line.size(); ++i)
            if (toupper(uint8_t(line[i])) == 'A' && toupper(uint8_t(line[i + 1])) == 'T') {
                at = i;
                break;
            }
        if (at == std::string::npos)
            return;
        l.log.push_back(line.substr(at));
        if (overflow) {
            result(l, "ERROR");
            return;
        }
        runcommand(emu, index, line.substr(at), now);
        return;
    }
    if (c == 8 || c == 127) {
        if (!l.command.empty())
            l.command.pop_back();
        return;
    }
    if (c == '\n')
        return;
    if (l.command.size() < MAXCOMMAND)
        l.command += char(c);
    else
        l.overflow = true;
}

void relay(ModemEmu *emu, Line &l, const std::string &bytes) {
    if (l.peer >= 0) {
        emu->lines[size_t(l.peer)].out += bytes;
        return;
    }
    if (!l.script)
        return;
    if (l.script->echo)
        l.out += bytes;
    l.datacount += uint32_t(bytes.size());
    if (l.script->nocarrierafter && l.datacount >= l.script->nocarrierafter) {
        goidle(l);
        result(l, "NO CARRIER");
    }
}

void databyte(ModemEmu *emu, int32_t index, uint8_t c, uint64_t now) {
    Line &l = emu->lines[size_t(index)];
    uint64_t guard = emu->settings.guardms;
    if (c == '+' && l.pluses < 3 &&
        (l.pluses > 0 ? now - l.plusat < guard : now - l.lastbyte >= guard || l.lastbyte == 0)) {
        l.pluses += 1;
        l.plusat = now;
        l.lastbyte = now;
        return;
    }
    std::string bytes(size_t(l.pluses), '+');
    l.pluses = 0;
    bytes += char(c);
    l.lastbyte = now;
    relay(emu, l, bytes);
}

}  // namespace

ModemEmu *modememu_create(const ModemEmuSettings &settings) {
    auto *emu = new ModemEmu;
    emu->settings = settings;
    emu->lines.reserve(64);
    emu->scripts.reserve(64);
    return emu;
}

void modememu_destroy(ModemEmu *emu) {
    if (!emu)
        return;
    emu->stop.store(true);
    if (emu->thread.joinable())
        emu->thread.join();
    for (Line &l : emu->lines)
        if (l.master >= 0)
            close(l.master);
    delete emu;
}

int32_t modememu_addline(ModemEmu *emu, const std::string &number, bool nomodem, bool withpty) {
    std::lock_guard<std::mutex> hold(emu->lock);
    if (emu->lines.size() >= 64)
        return -1;
    Line l;
    defaults(l);
    l.number = number;
    l.nomodem = nomodem;
    if (withpty) {
        char path[64];
        l.master = plat_ptyopen(path, sizeof path);
        if (l.master < 0)
            return -1;
        l.path = path;
    } else {
        l.deviceopen = true;
    }
    emu->lines.push_back(l);
    return int32_t(emu->lines.size() - 1);
}

void modememu_addscript(ModemEmu *emu, const ModemEmuScript &script) {
    std::lock_guard<std::mutex> hold(emu->lock);
    if (emu->scripts.size() < 64)
        emu->scripts.push_back(script);
}

std::string modememu_path(ModemEmu *emu, int32_t line) {
    std::lock_guard<std::mutex> hold(emu->lock);
    return line >= 0 && size_t(line) < emu->lines.size() ? emu->lines[size_t(line)].path : "";
}

void modememu_feed(ModemEmu *emu, int32_t index, const void *data, size_t length, uint64_t now) {
    if (index < 0 || size_t(index) >= emu->lines.size())
        return;
    auto *bytes = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < length; ++i) {
        Line &l = emu->lines[size_t(index)];
        l.received += char(bytes[i]);
        if (l.nomodem || l.dropped)
            continue;
        if (l.mode == ONLINE) {
            databyte(emu, index, bytes[i], now);
        } else if (l.mode == DIALLING) {
            // Any byte abandons a dial.
            if (l.called >= 0)
                emu->lines[size_t(l.called)].incoming = -1;
            goidle(l);
            result(l, "NO CARRIER");
        } else {
            commandbyte(emu, index, bytes[i], now);
        }
    }
}

void modememu_tick(ModemEmu *emu, uint64_t now) {
    for (size_t i = 0; i < emu->lines.size(); ++i) {
        Line &l = emu->lines[i];
        if (!l.helddigits.empty() && now >= l.due) {
            l.out += l.helddigits;
            l.helddigits.clear();
        }
        if (l.mode == ONLINE && l.pluses > 0 && now - l.plusat >= emu->settings.guardms) {
            if (l.pluses == 3) {
                l.pluses = 0;
                l.mode = IDLE;
                l.onlinecommand = true;
                result(l, "OK");
            } else {
                std::string held(size_t(l.pluses), '+');
                l.pluses = 0;
                relay(emu, l, held);
            }
        }
        if (l.mode != DIALLING || now < l.due)
            continue;
        if (l.script) {
            const ModemEmuScript *s = l.script;
            if (s->outcome != MODEMEMU_CONNECT) {
                goidle(l);
                result(l, failuretext(l, s->outcome));
                continue;
            }
            l.mode = ONLINE;
            l.datacount = 0;
            std::string text = connecttext(l, s->connect);
            if (s->holddigitsms && l.verbose && !l.quiet) {
                size_t digits = text.find_first_of("0123456789");
                if (digits != std::string::npos) {
                    l.out += "\r\n" + text.substr(0, digits);
                    l.helddigits = text.substr(digits) + "\r\n";
                    l.due = now + s->holddigitsms;
                    continue;
                }
            }
            result(l, text);
            continue;
        }
        if (l.called < 0)
            continue;
        Line &t = emu->lines[size_t(l.called)];
        if (t.incoming != int32_t(i)) {   // the called line went away
            goidle(l);
            result(l, "NO CARRIER");
            continue;
        }
        if (l.rings >= emu->settings.maxrings) {
            t.incoming = -1;
            goidle(l);
            result(l, failuretext(l, MODEMEMU_NOANSWER));
            continue;
        }
        l.rings += 1;
        result(t, "RING");
        if (t.s[0] > 0 && l.rings >= uint32_t(t.s[0])) {
            connect(emu, int32_t(i), l.called);
            continue;
        }
        l.due = now + emu->settings.ringms;
    }
}

std::string modememu_takeoutput(ModemEmu *emu, int32_t line) {
    if (line < 0 || size_t(line) >= emu->lines.size())
        return "";
    std::string out;
    out.swap(emu->lines[size_t(line)].out);
    return out;
}

void modememu_deviceclosed(ModemEmu *emu, int32_t index, uint64_t) {
    if (index < 0 || size_t(index) >= emu->lines.size())
        return;
    Line &l = emu->lines[size_t(index)];
    if (l.called >= 0 && emu->lines[size_t(l.called)].incoming == index)
        emu->lines[size_t(l.called)].incoming = -1;
    if (l.peer >= 0)
        hangup(emu, index);
    goidle(l);
    l.command.clear();
    l.out.clear();
}

namespace {

uint64_t nowms() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void run(ModemEmu *emu) {
    while (!emu->stop.load()) {
        std::vector<pollfd> fds;
        std::vector<size_t> which;
        {
            std::lock_guard<std::mutex> hold(emu->lock);
            for (size_t i = 0; i < emu->lines.size(); ++i)
                if (emu->lines[i].master >= 0) {
                    fds.push_back({emu->lines[i].master, POLLIN, 0});
                    which.push_back(i);
                }
        }
        poll(fds.data(), fds.size(), 2);
        bool quiet = true;
        std::lock_guard<std::mutex> hold(emu->lock);
        uint64_t now = nowms();
        for (size_t k = 0; k < fds.size(); ++k) {
            Line &l = emu->lines[which[k]];
            if (l.master != fds[k].fd)
                continue;
            bool open = !(fds[k].revents & POLLHUP) || (fds[k].revents & POLLIN);
            if (l.deviceopen && !open)
                modememu_deviceclosed(emu, int32_t(which[k]), now);
            l.deviceopen = open;
            if (fds[k].revents & POLLIN) {
                uint8_t buffer[4096];
                ssize_t n = read(l.master, buffer, sizeof buffer);
                if (n > 0) {
                    modememu_feed(emu, int32_t(which[k]), buffer, size_t(n), now);
                    quiet = false;
                }
            }
        }
        modememu_tick(emu, now);
        for (Line &l : emu->lines) {
            if (l.master < 0 || l.out.empty() || !l.deviceopen)
                continue;
            ssize_t n = write(l.master, l.out.data(), l.out.size());
            if (n > 0)
                l.out.erase(0, size_t(n));
        }
        if (quiet)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

}  // namespace

void modememu_start(ModemEmu *emu) {
    if (!emu->thread.joinable())
        emu->thread = std::thread(run, emu);
}

std::vector<std::string> modememu_commands(ModemEmu *emu, int32_t line) {
    std::lock_guard<std::mutex> hold(emu->lock);
    return line >= 0 && size_t(line) < emu->lines.size() ? emu->lines[size_t(line)].log : std::vector<std::string>{};
}

void modememu_clearcommands(ModemEmu *emu, int32_t line) {
    std::lock_guard<std::mutex> hold(emu->lock);
    if (line >= 0 && size_t(line) < emu->lines.size()) {
        emu->lines[size_t(line)].log.clear();
        emu->lines[size_t(line)].received.clear();
    }
}

bool modememu_online(ModemEmu *emu, int32_t line) {
    std::lock_guard<std::mutex> hold(emu->lock);
    return line >= 0 && size_t(line) < emu->lines.size() && emu->lines[size_t(line)].mode == ONLINE;
}

bool modememu_dropped(ModemEmu *emu, int32_t line) {
    std::lock_guard<std::mutex> hold(emu->lock);
    return line >= 0 && size_t(line) < emu->lines.size() && emu->lines[size_t(line)].dropped;
}

std::string modememu_received(ModemEmu *emu, int32_t line) {
    std::lock_guard<std::mutex> hold(emu->lock);
    return line >= 0 && size_t(line) < emu->lines.size() ? emu->lines[size_t(line)].received : "";
}

ModemEmuFlags modememu_flags(ModemEmu *emu, int32_t line) {
    std::lock_guard<std::mutex> hold(emu->lock);
    if (line < 0 || size_t(line) >= emu->lines.size())
        return {};
    const Line &l = emu->lines[size_t(line)];
    return {l.echo, l.quiet, l.verbose, l.xlevel, l.s[0], l.s[7], l.s[11], l.speaker};
}
