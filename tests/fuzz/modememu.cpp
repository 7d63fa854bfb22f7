// fuzz-deps: netemu cmn
// The modem emulator's parser over any bytes: three lines in memory (two
// modems and a plain line) and a scripted number; the input is chunks of a
// header byte (the line in bits 0-1, the milliseconds to let pass in bits
// 2-7, times 40) and up to 32 bytes typed on that line. Whatever is typed,
// every call ends and the lines' output stays bounded.
#include <cstdlib>
#include <string>

#include "fuzz.h"
#include "modememu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    ModemEmuSettings settings;
    settings.guardms = 200;
    settings.ringms = 100;
    settings.maxrings = 4;
    ModemEmu *emu = modememu_create(settings);
    modememu_addline(emu, "1", false, false);
    modememu_addline(emu, "2", false, false);
    modememu_addline(emu, "3", true, false);
    ModemEmuScript script;
    script.number = "4";
    script.nocarrierafter = 16;
    script.holddigitsms = 50;
    script.echo = true;
    modememu_addscript(emu, script);
    uint64_t now = 1;
    size_t at = 0, output = 0;
    while (at < size) {
        uint8_t header = data[at++];
        int32_t line = header & 3;
        size_t length = size - at < 32 ? size - at : 32;
        modememu_feed(emu, line, data + at, length, now);
        at += length;
        now += uint64_t(header >> 2) * 40;
        modememu_tick(emu, now);
        if (line == 3)
            modememu_deviceclosed(emu, header >> 7, now);
        for (int32_t l = 0; l < 3; ++l)
            output += modememu_takeoutput(emu, l).size();
    }
    // Each typed byte gives its echo and at most one result of bounded size.
    if (output > size * 64 + 4096)
        abort();
    modememu_destroy(emu);
    return 0;
}
