// fuzz-deps: mix
// A crowd file from outside: checked, and when the check passes, set up,
// started, stepped through its events and ticks, paused and shut down. The
// engine may read nothing outside the file.
#include <vector>

#include "fuzz.h"
#include "mix/crowd.h"
#include "mix/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    std::vector<uint8_t> file(data, data + size);   // exactly the input's bytes
    SndLib.initialised = 1;
    SndLib.maxvoices = 32;
    if (!CROWD_CheckFile(file.data(), uint32_t(file.size())) &&
        SNDcrowdinit(-1, file.data(), uint32_t(file.size())) == 0) {
        SNDcrowdstart(100);
        SNDcrowdcontrol(300);
        for (int32_t tick = 0; tick < 400; ++tick) {
            if (tick % 40 == 0)
                SNDcrowdevent(tick / 40);
            iSNDcrowdtick();
        }
        SNDcrowdpause(20);
        for (int32_t tick = 0; tick < 30; ++tick)
            iSNDcrowdtick();
        SNDcrowdresume(5);
        iSNDcrowdtick();
        SNDcrowdshutdown();
    }
    SndLib = SndLibState{};
    return 0;
}
