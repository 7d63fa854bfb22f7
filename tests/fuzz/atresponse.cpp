// fuzz-deps: net
// The AT dialogue's readers over any bytes a modem might send: the input's
// first byte picks the operation and the numeric mode, the next gives a
// command's length, then the command and the modem's side, which a socket
// standing in for the modem puts in the port's input ring. The dialogue
// runs in step mode, so its waits cost no real time. Every answer must be
// one the table or the digit rule can give, a time-out or a cancel.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "cmn/memory.h"
#include "fuzz.h"
#include "net/modem.h"
#include "win/comm.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

int Far = -1;
constexpr int32_t Port = 0;

bool start() {
    if (!memisinitialised())
        initdefaultmem();
    initthreads();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0)
        return false;
    Far = pair[1];
    settimersteps(1);
    return serialopenhandle(Port, pair[0]) == Port;
}

void drainfar() {
    char buffer[4096];
    while (recv(Far, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

bool validcode(int32_t code) {
    if (code == -1 || code == -3 || (code >= 0 && code <= 9))
        return true;
    for (const ModemResponseRow &row : ModemResponseTable)
        if (row.code == code)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static bool ready = start();
    if (!ready)
        abort();
    if (size < 2)
        return 0;
    uint8_t op = data[0];
    size_t commandlength = data[1] % 64;
    if (commandlength > size - 2)
        commandlength = size - 2;
    std::string command(reinterpret_cast<const char *>(data + 2), commandlength);
    command = command.c_str();   // up to a 0 byte, as a caller's string
    const uint8_t *modem = data + 2 + commandlength;
    size_t modemlength = size - 2 - commandlength;
    if (modemlength > SERIAL_RINGSIZE)
        modemlength = SERIAL_RINGSIZE;

    serialpurgein(Port);
    drainfar();
    ModemCancel.store(0);
    ModemNumeric.store(op & 1);
    if (modemlength && send(Far, modem, modemlength, 0) != ssize_t(modemlength))
        return 0;
    // The bytes reach the ring on the I/O thread's real time.
    for (int i = 0; i < 2000 && serialreadcount(Port) < int32_t(modemlength); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));

    switch ((op >> 1) % 3) {
    case 0: {
        int32_t code = modemresponse(Port, 1 + (op >> 3) % 60);
        if (!validcode(code) || strlen(modemlastresponse()) >= MODEM_RESPONSEBYTES)
            abort();
        break;
    }
    case 1: {
        int32_t echoed = modemcommand(Port, command.c_str(), op & 8);
        if (echoed != 0 && echoed != 1)
            abort();
        if (echoed && command.size() > size_t(MODEM_MAXCOMMAND))
            abort();   // an overlong command is refused before anything else
        break;
    }
    default: {
        int32_t result = modemcallresult(Port);
        if (result != 0 && result != 4 && !(result == 1 || result == 5 || result >= 10))
            abort();
        break;
    }
    }
    drainfar();
    return 0;
}
