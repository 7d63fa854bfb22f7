// velmora-net: the network test rig by hand. "cable" joins two ptys as a
// null-modem cable, "modem" emulates modems on ptys with an exchange
// between them; each prints the paths to point VELMORA_COM<n> at and runs
// until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "modememu.h"
#include "plat/ptycable.h"

namespace {

// Runs either of two rigs on pseudo-terminals from a command line and keeps it alive until SIGINT
// or SIGTERM. main picks the rig by its first word and passes on the remaining arguments. Each rig
// parses all of them before it opens anything, so a bad argument leaves nothing to undo, then
// prints its pty paths, flushes them and blocks in waitforsignal. The handler and that wait share
// Stop, whose type is one a signal handler may write. Once the wait ends, the rig is closed and
// the exit status is 0.
volatile sig_atomic_t Stop = 0;
void onsignal(int) { Stop = 1; }

// Gives back 2, so callers can write "return usage()"; a rig that gets no pty ends with 1 instead.
int usage() {
    fprintf(stderr,
            "usage: velmora-net cable [seed=N] [drop=N] [corrupt=N] [delay=MS] [baud=N]\n"
            "       velmora-net modem NAME=NUMBER ... [nomodem=NUMBER] [guard=MS] [ring=MS]\n"
            "                   [script=NUMBER:BUSY|NOANSWER|NODIALTONE|CONNECT[:TEXT[:DELAYMS]]]\n"
            "drop and corrupt are chances in 65,536ths; each end or line's pty path is printed.\n");
    return 2;
}

// A positive number, or -1.
long parsenumber(const char *text) {
    // The whole text must be digits up to its end: "250" gives 250, "12x" stops at the x and gives
    // -1. Zero passes. The upper bound also turns away what strtol clamps on overflow, and keeps
    // results within the callers' uint32_t casts.
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    return end && *end == 0 && v >= 0 && v < 100000000 ? v : -1;
}

// pause returns once a handler has run, and the loop then tests Stop again, so other handled
// signals would not end the wait.
void waitforsignal() {
    signal(SIGINT, onsignal);
    signal(SIGTERM, onsignal);
    while (!Stop)
        pause();
}

int cable(int argc, char **argv) {
    PlatPtyCableFaults faults = {};
    for (int i = 0; i < argc; ++i) {
        const char *eq = strchr(argv[i], '=');
        // An argument without "=" gets -1 here, so the one test below refuses it together with a
        // malformed number.
        long v = eq ? parsenumber(eq + 1) : -1;
        std::string key = eq ? std::string(argv[i], size_t(eq - argv[i])) : "";
        if (v < 0)
            return usage();
        if (key == "seed")
            faults.seed = uint32_t(v);
        else if (key == "drop")
            faults.drop = uint32_t(v);
        else if (key == "corrupt")
            faults.corrupt = uint32_t(v);
        else if (key == "delay")
            faults.delayms = uint32_t(v);
        else if (key == "baud")
            faults.baud = uint32_t(v);
        else
            return usage();
    }
    PlatPtyCable *c = plat_ptycableopen(&faults);
    if (!c) {
        fprintf(stderr, "velmora-net: no pseudo-terminals could be had\n");
        return 1;
    }
    printf("%s\n%s\n", plat_ptycablepath(c, 0), plat_ptycablepath(c, 1));
    // With stdout going to a pipe or file the paths would otherwise sit in the buffer for as long
    // as the rig runs, and a script waiting for them would never get them.
    fflush(stdout);
    waitforsignal();
    plat_ptycableclose(c);
    return 0;
}

int modem(int argc, char **argv) {
    ModemEmuSettings settings;
    std::vector<std::pair<std::string, bool>> lines;
    std::vector<ModemEmuScript> scripts;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size())
            return usage();
        // Both sides of the first "=" are non-empty here; a later "=" stays in the value.
        std::string key = arg.substr(0, eq), value = arg.substr(eq + 1);
        if (key == "guard" || key == "ring") {
            long v = parsenumber(value.c_str());
            if (v < 0)
                return usage();
            (key == "guard" ? settings.guardms : settings.ringms) = uint32_t(v);
        } else if (key == "nomodem") {
            lines.push_back({value, true});
        } else if (key == "script") {
            ModemEmuScript s;
            size_t colon = value.find(':');
            if (colon == std::string::npos)
                return usage();
            s.number = value.substr(0, colon);
            std::string rest = value.substr(colon + 1);
            // Without a second colon, find gives npos and substr takes all of rest, so "BUSY"
            // alone works as well as "BUSY:more", whose tail is ignored.
            std::string kind = rest.substr(0, rest.find(':'));
            if (kind == "BUSY")
                s.outcome = MODEMEMU_BUSY;
            else if (kind == "NOANSWER")
                s.outcome = MODEMEMU_NOANSWER;
            else if (kind == "NODIALTONE")
                s.outcome = MODEMEMU_NODIALTONE;
            else if (kind != "CONNECT")
                return usage();
            // For "script=555:CONNECT:CONNECT 9600:250" the tail is "CONNECT 9600:250", which
            // gives the text "CONNECT 9600" and a delay of 250 ms. The text therefore cannot hold
            // a colon itself. Parts left out keep the defaults of ModemEmuScript.
            if (kind == "CONNECT" && rest.find(':') != std::string::npos) {
                std::string tail = rest.substr(rest.find(':') + 1);
                size_t c2 = tail.find(':');
                s.connect = tail.substr(0, c2);
                if (c2 != std::string::npos) {
                    long v = parsenumber(tail.substr(c2 + 1).c_str());
                    if (v < 0)
                        return usage();
                    s.delayms = uint32_t(v);
                }
            }
            scripts.push_back(s);
        } else {
            // Any other key is taken as a line's name, so a misspelt option adds a line. The name
            // is dropped; the output identifies lines by number.
            lines.push_back({value, false});
        }
    }
    if (lines.empty())
        return usage();
    ModemEmu *emu = modememu_create(settings);
    for (const ModemEmuScript &s : scripts)
        modememu_addscript(emu, s);
    for (auto &[number, nomodem] : lines) {
        int32_t line = modememu_addline(emu, number, nomodem, true);
        if (line < 0) {
            fprintf(stderr, "velmora-net: no pseudo-terminal for line %s\n", number.c_str());
            modememu_destroy(emu);
            return 1;
        }
        printf("%s %s\n", number.c_str(), modememu_path(emu, line).c_str());
    }
    fflush(stdout);
    // The thread starts after the scripts and lines are all in place and the paths are out.
    modememu_start(emu);
    waitforsignal();
    modememu_destroy(emu);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return usage();
    if (strcmp(argv[1], "cable") == 0)
        return cable(argc - 2, argv + 2);
    if (strcmp(argv[1], "modem") == 0)
        return modem(argc - 2, argv + 2);
    return usage();
}
