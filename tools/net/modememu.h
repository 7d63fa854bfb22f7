// A Hayes-style modem emulator for tests and the network tool: each line is
// the master end of a pty whose slave a serial port opens; an exchange
// joins two emulated lines by number and relays their data, and numbers
// with a script answer as that script says. Its core runs on bytes and a
// millisecond clock, so the fuzz target feeds it without ptys.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ModemEmuOutcome : int32_t {
    MODEMEMU_CONNECT = 0,
    MODEMEMU_BUSY = 1,
    MODEMEMU_NOANSWER = 2,
    MODEMEMU_NODIALTONE = 3,
};

// What dialling a number that is no emulated line gives.
struct ModemEmuScript {
    std::string number;
    ModemEmuOutcome outcome = MODEMEMU_CONNECT;
    std::string connect = "CONNECT 28800";   // the verbose result of a connection
    uint32_t delayms = 100;                  // from the dial to the result
    uint32_t holddigitsms = 0;               // the result's digits follow this much later
    uint32_t nocarrierafter = 0;             // bytes received in data mode before NO CARRIER; 0 never
    bool echo = false;                       // the far end sends back what it gets
};

struct ModemEmuSettings {
    uint32_t guardms = 1000;      // the silence around "+++"
    uint32_t ringms = 400;        // between rings on a called line
    uint32_t maxrings = 8;        // then the caller gets NO ANSWER
    std::string connect = "CONNECT 28800";   // between two emulated lines
};

struct ModemEmu;
ModemEmu *modememu_create(const ModemEmuSettings &settings);
void modememu_destroy(ModemEmu *emu);
// A line with its number; nomodem: answers nothing, like a plain cable.
// withpty: on a pty (its slave path by modememu_path), else only in memory.
// Answers the line's index, -1 when no pty could be had.
int32_t modememu_addline(ModemEmu *emu, const std::string &number, bool nomodem, bool withpty);
void modememu_addscript(ModemEmu *emu, const ModemEmuScript &script);
std::string modememu_path(ModemEmu *emu, int32_t line);
// The pty lines' thread: starts moving bytes; destroy stops it.
void modememu_start(ModemEmu *emu);

// The core, for lines in memory (and the fuzz target): bytes from the
// device at a time, the clock's progress, and what the modem sends back.
void modememu_feed(ModemEmu *emu, int32_t line, const void *data, size_t length, uint64_t nowms);
void modememu_tick(ModemEmu *emu, uint64_t nowms);
std::string modememu_takeoutput(ModemEmu *emu, int32_t line);
// The device end of a line has closed (as a pty's slave closing).
void modememu_deviceclosed(ModemEmu *emu, int32_t line, uint64_t nowms);

// What a test asks: the command lines a line received from "AT" on, in
// order; whether it is in data mode; whether its carrier was dropped.
std::vector<std::string> modememu_commands(ModemEmu *emu, int32_t line);
void modememu_clearcommands(ModemEmu *emu, int32_t line);
bool modememu_online(ModemEmu *emu, int32_t line);
bool modememu_dropped(ModemEmu *emu, int32_t line);
// Everything the device wrote to the line, as received.
std::string modememu_received(ModemEmu *emu, int32_t line);
// The line's flags, for the table test: echo, quiet, verbose, X level, S0.
struct ModemEmuFlags {
    bool echo, quiet, verbose;
    int32_t xlevel, s0, s7, s11, speaker;
};
ModemEmuFlags modememu_flags(ModemEmu *emu, int32_t line);
