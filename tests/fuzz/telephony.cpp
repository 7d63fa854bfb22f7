// fuzz-deps: net
// Any sequence of telephony events: each three bytes a message, a call state
// (or reply error) and a disconnect mode, from the layer's own codes and
// from anywhere. Straight into the line callback, the call state must stay
// one of the device's; and the same events played by the scripted backend
// to a dialling modem thread must end the open with one of them too,
// leaving no line open and no thread behind.
#include <chrono>
#include <cstdlib>
#include <vector>

#include "cmn/memory.h"
#include "fuzz.h"
#include "net/tapimodem.h"
#include "net/telephony.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

bool known(uint32_t state) {
    switch (state) {
    case MODEM_STARTING: case MODEM_NOTHREAD: case MODEM_WAITING: case MODEM_NOLINES: case MODEM_CONNECTED:
    case MODEM_STARTFAILED: case MODEM_DISCONNECTED: case MODEM_BUSY: case MODEM_NOANSWER: case MODEM_PICKEDUP:
    case MODEM_REQUESTFAILED: case MODEM_NOTLISTED:
        return true;
    default:
        return false;
    }
}

const int32_t Messages[] = {TEL_CALLINFO, TEL_CALLSTATE, TEL_LINEDEVSTATE, TEL_REPLY, 77};
const int32_t States[] = {TEL_STATE_IDLE, TEL_STATE_OFFERING, TEL_STATE_BUSY, TEL_STATE_CONNECTED,
                          TEL_STATE_DISCONNECTED, 0x20, -1};
const int32_t Modes[] = {TEL_DISC_NORMAL, TEL_DISC_UNKNOWN, TEL_DISC_REJECT, TEL_DISC_PICKUP,
                         TEL_DISC_BUSY, TEL_DISC_NOANSWER, 0, 0x7FFF};

// A call that never comes to anything is given up after a little while.
std::chrono::steady_clock::time_point Started;
int32_t patience(NetConnection *) {
    return std::chrono::steady_clock::now() - Started > std::chrono::milliseconds(100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static bool ready = [] {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        inittimer(100);
        TapiWaitTimes = {0, 0, 0};
        return TEL_SelectBackend("scripted") == 1;
    }();
    (void)ready;
    if (size > 3 * 64)
        return 0;
    std::vector<TelScriptStep> steps;
    for (size_t i = 0; i + 3 <= size; i += 3) {
        TelEvent e{Messages[data[i] % 5], 0, 0, int32_t(data[i])};
        e.param1 = data[i + 1] & 0x80 ? States[data[i + 1] % 7] : int32_t(data[i + 1]);
        e.param2 = e.message == TEL_REPLY ? int32_t(data[i + 2] & 1) : Modes[data[i + 2] % 8];
        steps.push_back({0, e});
        MODEM_LineCallback(0, e.message, 0, e.param1, e.param2, e.param3);
        if (!known(MODEM_CallState()))
            abort();
    }
    TEL_ScriptReset();
    TEL_ScriptLine("fuzz modem", 1);
    TEL_ScriptCall(steps.data(), int32_t(steps.size()));
    NetConnection c{};
    auto *a = CONN_devicearea<TapiArea>(&c);
    a->index = 0;
    a->number = size % 2 ? "5551234" : nullptr;
    c.waitabort = patience;
    Started = std::chrono::steady_clock::now();
    int32_t up = tapiopen(&c, nullptr);
    if (!known(MODEM_CallState()) || (up && MODEM_CallState() != MODEM_CONNECTED))
        abort();
    
    tapiclose(&c);
    if (MODEM_ThreadRunning() || TEL_ScriptOpenCount() != 0)
        abort();
    TEL_ScriptReset();
    return 0;
}
