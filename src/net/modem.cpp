/*
 * Talks to a modem on a serial port with AT commands and wraps that dialogue as a packet device.
 * modemcommand sends a line and waits for its echo, then modemresponse matches what follows
 * against the response table. Opening a connection runs attention, the init strings, a dial or an
 * answer, and then a loop over call results; closing only queues a hang-up for a system task. The
 * waits share ModemCancel and return early once it is set, so the open and the hang-up task clear
 * it before their dialogue starts.
 */
#include "net/modem.h"

#include <cstdio>
#include <cstring>

#include "cmn/capture.h"
#include "cmn/debug.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "win/comm.h"
#include "win/threads.h"

// A numeric code needs a control byte on both sides: after the echo of a command, its echoed CR, a
// 0 and another CR arrive as "_0_". The search runs from the last row up, so "_6_" finds the "NO
// DIAL TONE" row before the "NO DIALTONE" one; both carry code 6.
const ModemResponseRow ModemResponseTable[MODEM_RESPONSES] = {
    {"OK", "_0_", 0},
    {"CONNECT", "_1_", 1},
    {"RING", "_2_", 2},
    {"NO CARRIER", "_3_", 3},
    {"ERROR", "_4_", 4},
    {"CONNECT 1200", "_5_", 5},
    {"NO DIALTONE", "_6_", 6},
    {"NO DIAL TONE", "_6_", 6},
    {"BUSY", "_7_", 7},
    {"NO ANSWER", "_8_", 8},
    {"CONNECT 2400", "_10_", 10},
    {"CONNECT 9600", "_13_", 13},
    {"CONNECT 9600/ARQ", "_17_", 17},
    {"CONNECT 9600/HST", "_23_", 23},
    {"CONNECT 9600/ARQ/HST", "_27_", 27},
    {"CONNECT 14400", "_25_", 25},
    {"CONNECT 14400/ARQ", "_26_", 26},
    {"CONNECT 14400/HST", "_35_", 35},
    {"CONNECT 14400/ARQ/HST", "_36_", 36},
    {"CONNECT 28800", "_107_", 107},
};

std::atomic<int32_t> ModemCancel{0};
std::atomic<int32_t> ModemNumeric{0};

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
const char AttentionCommand[] = "ATE1\r";

char g_lastresponse[MODEM_RESPONSEBYTES + 1];
std::atomic<int32_t> g_guard{0};            // fixed at first use
// One bit per port, set by deviceclose and taken back by hanguptask.
std::atomic<uint32_t> g_hangupmask{0};
// The opening connection whose wait-abort the dialogue's waits ask.
std::atomic<NetConnection *> g_abortwatch{nullptr};

int32_t hz() { return timerrate(); }

// A quarter of timerrate, but at least 1: a rate of 60 gives 15, a rate of 3 gives 1. If two
// threads arrive together, the compare-exchange lets one value stand and the reload hands it to
// both.
int32_t guardtime() {
    int32_t guard = g_guard.load();
    if (guard == 0) {
        int32_t made = hz() / 4 ? hz() / 4 : 1;
        g_guard.compare_exchange_strong(guard, made);
        guard = g_guard.load();
    }
    return guard;
}

bool cancelled() {
    if (ModemCancel.load())
        return true;
    NetConnection *watched = g_abortwatch.load();
    if (watched && watched->waitabort && watched->waitabort(watched)) {
        // Latches the connection's yes, so the remaining steps stop too without depending on the
        // callback giving the same answer again.
        ModemCancel.store(1);
        return true;
    }
    return false;
}

// One dialogue wait: on the main thread the system tasks run meanwhile and
// a negative answer cancels; elsewhere a sleep of the same length.
void dialoguewait(int32_t ticks) {
    if (cancelled() || ticks <= 0)
        return;
    bool main = isthread(THREAD_MAIN);
    TickWait wait = startwait();
    while (tickswaited(wait) < ticks) {
        if (main && int32_t(runsystemtasks(0)) < 0) {
            ModemCancel.store(1);
            return;
        }
        if (cancelled())
            return;
        // The system tasks may have used up the rest of the wait, so the time is checked again
        // before pausing.
        if (tickswaited(wait) < ticks) {
            if (main)
                waitpause();
            else
                threadsleepticks(1);
        }
    }
}

// Reads one byte, waiting at most one tick for it.
bool readbyte(int32_t port, uint8_t *byte) {
    if (serialread(port, 1, byte) == 1)
        return true;
    dialoguewait(1);
    // After a cancel the second read is skipped, which leaves a byte that has just arrived unread.
    return !cancelled() && serialread(port, 1, byte) == 1;
}

bool writetext(int32_t port, const char *text) {
    int32_t length = int32_t(strlen(text));
    return length == 0 || serialwrite(port, length, text) == length;
}

// A NUL kept as it came would end the string early and hide later bytes from strstr; as '_' it
// also serves as a frame for numeric codes.
char kept(uint8_t byte) { return byte < 0x20 ? '_' : char(byte); }

bool isdigitbyte(uint8_t byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

const char *modemlastresponse() { return g_lastresponse; }

int32_t modemcommand(int32_t port, const char *command, int32_t purgeoutput) {
    if (!command || strlen(command) > size_t(MODEM_MAXCOMMAND))
        return 0;
    if (cancelled())
        return 0;
    if (purgeoutput)
        serialpurgeout(port);
    dialoguewait(hz() / 10);
    if (cancelled())
        return 0;
    // Drops leftovers of an earlier exchange just before the write, so they can't pass for this
    // command's echo or response.
    serialpurgein(port);
    // Room for 49 characters, the CR and the NUL, so a command that passed the length check is
    // never cut.
    char line[MODEM_MAXCOMMAND + 2];
    snprintf(line, sizeof line, "%s\r", command);
    if (!writetext(port, line))
        return 0;
    debugprintf(&ModemDebugLevel, 1, "Modem command [%s]\n", command);
    char echo[MODEM_ECHOBYTES + 1] = {};
    int32_t length = 0;
    TickWait wait = startwait();
    while (tickswaited(wait) < hz() / 5 && !cancelled()) {
        uint8_t byte;
        if (!readbyte(port, &byte))
            continue;
        if (length == MODEM_ECHOBYTES) {
            // Full: keep the latest bytes, so an echo after noise is still found.
            memmove(echo, echo + 1, MODEM_ECHOBYTES - 1);
            // With 59 bytes held, indexes 1 to 58 have moved to 0 to 57; the new byte goes to 58
            // and the NUL to 59, the last slot.
            length -= 1;
        }
        echo[length++] = kept(byte);
        echo[length] = 0;
        // Stops at the command's last character. Its echoed CR and the reply stay unread for
        // modemresponse, which needs that CR to frame a numeric code.
        if (strstr(echo, command))
            return 1;
    }
    debugprintf(&ModemDebugLevel, 1, "failed to get echo from modem\n");
    return 0;
}

// Searches the whole buffer again after each byte, so a response is recognised as soon as its last
// character arrives, whatever came before it. Verbose texts are tried before numeric codes.
int32_t modemresponse(int32_t port, int32_t ticks) {
    g_lastresponse[0] = 0;
    char buffer[MODEM_RESPONSEBYTES + 1] = {};
    int32_t length = 0;
    int32_t digits = -1;   // where the first run of digits starts
    TickWait wait = startwait();
    while (tickswaited(wait) < ticks && !cancelled() && length < MODEM_RESPONSEBYTES) {
        uint8_t byte;
        if (!readbyte(port, &byte))
            continue;
        buffer[length] = kept(byte);
        buffer[++length] = 0;
        if (digits < 0 && isdigitbyte(byte))
            digits = length - 1;
        const ModemResponseRow *found = nullptr;
        bool numeric = false;
        for (int32_t row = MODEM_RESPONSES - 1; row >= 0 && !found; --row)
            if (strstr(buffer, ModemResponseTable[row].verbose))
                found = &ModemResponseTable[row];
        for (int32_t row = MODEM_RESPONSES - 1; row >= 0 && !found; --row)
            if (strstr(buffer, ModemResponseTable[row].numeric)) {
                found = &ModemResponseTable[row];
                numeric = true;
            }
        int32_t code;
        if (found) {
            if (numeric)
                ModemNumeric.store(1);
            debugprintf(&ModemDebugLevel, 1, "Modem response [%s] matched to [%s]\n", buffer, found->verbose);
            code = found->code;
        } else if (digits >= 0 && !isdigitbyte(byte) && ModemNumeric.load()) {
            // A code outside the table: its value saturates, however long
            // the run, and anything from 10 up counts as a connection.
            int32_t value = 0;
            // For "_12_" the value goes 1, then 12, and the code becomes 1; for "_9_" it stays 9.
            // A third digit sets it to 10, so a long run can't overflow.
            for (int32_t i = digits; i < length && isdigitbyte(uint8_t(buffer[i])); ++i)
                value = value >= 10 ? 10 : value * 10 + (buffer[i] - '0');
            code = value <= 9 ? value : 1;
        } else {
            continue;
        }
        // The code is held back until the guard time has passed; a cancel during that time turns
        // it into -3.
        dialoguewait(guardtime());
        if (cancelled())
            return -3;
        if (found)
            snprintf(g_lastresponse, sizeof g_lastresponse, "%s", found->verbose);
        return code;
    }
    // A buffer filled with 41 bytes and no match also ends here, as -1, just like a time-out.
    return cancelled() ? -3 : -1;
}

int32_t modemattention(int32_t port) {
    if (cancelled())
        return 0;
    debugprintf(&ModemDebugLevel, 1, "getting modem attention\n");
    // A modem in data mode takes "+++" as its escape only with silence before and after it;
    // without these two pauses the pluses would count as data.
    dialoguewait(3 * hz() / 2);
    if (!cancelled())
        writetext(port, "+++");
    dialoguewait(3 * hz() / 2);
    // Turns the echo on, because modemcommand accepts a command only when it reads it back. The
    // reply to this line is purged below.
    if (!cancelled())
        writetext(port, AttentionCommand);
    dialoguewait(guardtime());
    if (!cancelled()) {
        serialpurgein(port);
        if (modemcommand(port, "AT", 0) && modemresponse(port, 2 * hz()) == 0) {
            debugprintf(&ModemDebugLevel, 1, "modem is attentive\n");
            return 1;
        }
    }
    debugprintf(&ModemDebugLevel, 1, "could not get modem attention\n");
    return 0;
}

int32_t modeminit(int32_t port, const char *init) {
    if (!modemcommand(port, init, 0))
        return -2;
    int32_t code = modemresponse(port, 2 * hz());
    if (code != 0)
        return code;
    // The caller's string may have changed the echo or result codes that this dialogue reads, so
    // E1 and Q0 switch both on again, and X4 selects the extended results. The code of this second
    // command is the one returned.
    if (!modemcommand(port, "ATE1Q0X4", 0))
        return -2;
    return modemresponse(port, 2 * hz());
}

int32_t modemreset(int32_t port) { return modeminit(port, "ATZS7=60S11=55"); }

int32_t modemhangup(int32_t port) {
    if (!modemcommand(port, "ATH0", 0))
        return -2;
    return modemresponse(port, 2 * hz());
}

int32_t modemdial(int32_t port, const char *number, const char *prefix, int32_t tone) {
    modemhangup(port);
    char command[MODEM_MAXCOMMAND + 8];
    // With no prefix, tone 1 and number 5551234 this builds ATDT5551234. snprintf answers the full
    // length even when it cuts the text, so the check below also catches a number too long for the
    // array.
    int n = snprintf(command, sizeof command, "%s%s%s", prefix && *prefix ? prefix : "ATD", tone ? "T" : "P",
                     number ? number : "");
    if (n < 0 || n > MODEM_MAXCOMMAND)
        return 0;   // refused before anything is written
    return modemcommand(port, command, 1);
}

int32_t modemanswer(int32_t port) {
    modemhangup(port);
    // Arms the modem to pick up at the first ring. The OK is left unread here; modemcallresult
    // later takes it as nothing yet.
    return modemcommand(port, "ATS0=1", 1);
}

int32_t modemcallresult(int32_t port) {
    int32_t code = modemresponse(port, hz());
    // A time-out, OK or RING decides nothing, so the caller asks again. Codes 1, 5 and 10 upward
    // are connections; what remains, such as NO CARRIER, BUSY or a cancel's -3, becomes 4.
    if (code == -1 || code == 0 || code == 2)
        return 0;
    if (code == 1 || code == 5 || code >= 10)
        return code;
    return 4;
}

int32_t modemspeakeroff(int32_t port) {
    if (!modemcommand(port, "ATM0", 0))
        return -2;
    return modemresponse(port, 2 * hz());
}

void modemanswernow(int32_t port) { writetext(port, "ATA\r"); }

// Unlike modemdial, hangs up nothing first and adds no T or P, so the number follows ATD exactly
// as given.
int32_t modemdialplain(int32_t port, const char *number) {
    char command[MODEM_MAXCOMMAND + 8];
    int n = snprintf(command, sizeof command, "ATD%s", number ? number : "");
    if (n < 0 || n > MODEM_MAXCOMMAND)
        return 0;
    return modemcommand(port, command, 1);
}

int32_t modemoffhook(int32_t port) {
    if (!modemcommand(port, "ATD", 0))
        return -2;
    return modemresponse(port, 2 * hz());
}

// --- ModemDevice ------------------------------------------------------------

namespace {

ModemArea *area(NetConnection *connection) { return CONN_devicearea<ModemArea>(connection); }

void failure(const char *what) {
    if (PacketCaptureLevel.load(relaxed) >= 1)
        capturedata(what, nullptr, nullptr, 0, 1, 0);
}

bool portinrange(int32_t port) { return port >= 0 && port < SERIAL_PORTS; }

uint32_t hanguptask(uint32_t, uint32_t) {
    // While the surface is locked the ports stay queued, and the task stays installed to try again
    // later.
    if (issurfacelocked())
        return 0;
    ModemCancel.store(0);
    for (int32_t port = 0; port < 32; ++port) {
        uint32_t bit = 1u << port;
        // The bit is taken before the slow dialogue, whose waits can run system tasks: if this
        // task is entered again meanwhile, it won't start on the same port, and a new close can
        // still queue the port afresh.
        if (!(g_hangupmask.fetch_and(~bit) & bit))
            continue;
        modemattention(port);
        modemhangup(port);
        modemreset(port);
    }
    // The mask is read again because a port may have been queued during the dialogues above; the
    // task then stays for it.
    if (g_hangupmask.load() == 0)
        removesystemtask(hanguptask);
    return 0;
}

int32_t deviceopen(NetConnection *connection, ConnNotify notify) {
    ModemArea *m = area(connection);
    m->connected = 0;
    connection->devicenotify = notify;
    int32_t port = m->port;
    if (portinrange(port))
        serialopen(port);
    if (!portinrange(port) || !serialisopen(port)) {
        failure("InvalidSerialPort");
        ModemCancel.store(0);
        return 0;
    }
    serialset(port, m->speed, m->parity, m->stop, m->data);
    ModemCancel.store(0);
    if (!modemattention(port)) {
        // A modem that gave no answer gets one more try on a port closed and opened afresh, with
        // the line settings applied again.
        serialclose(port);
        serialopen(port);
        dialoguewait(hz() / 10);
        bool attentive = false;
        if (serialisopen(port)) {
            serialset(port, m->speed, m->parity, m->stop, m->data);
            attentive = !cancelled() && modemattention(port);
        }
        if (!attentive) {
            serialclose(port);
            ModemCancel.store(0);
            return 0;
        }
    }
    int32_t code = 0;
    for (int32_t i = 0; i < 3 && code == 0 && !cancelled(); ++i) {
        // Only the first slot has a default; a null in the other two is passed over and leaves the
        // code at 0. The first non-zero code ends the sequence and fails the open.
        const char *init = m->init[i];
        if (i == 0 && !init)
            init = "AT";
        if (init)
            code = modeminit(port, init);
    }
    if (code != 0 || cancelled()) {
        failure("resetmodem Failed");
        serialclose(port);
        ModemCancel.store(0);
        return 0;
    }
    if (m->speakeroff)
        modemspeakeroff(port);
    // From here the caller's wait-abort ends the dialogue's waits within a
    // tick, as a cancel does.
    g_abortwatch.store(connection);
    if (m->number && *m->number)
        modemdial(port, m->number, m->prefix, m->tone);
    else
        modemanswer(port);
    // Sets no time limit itself: it ends with a connection, a failed call, a cancel, the caller's
    // wait-abort or a negative answer from the system tasks. Each round listens for up to
    // timerrate ticks.
    for (;;) {
        if (cancelled() || (connection->waitabort && connection->waitabort(connection)))
            break;
        if (isthread(THREAD_MAIN)) {
            if (int32_t(runsystemtasks(0)) < 0)
                break;
        } else {
            threadsleep(0);
        }
        int32_t result = modemcallresult(port);
        if (result == 4)
            break;
        if (result != 0) {
            m->connected = 1;
            break;
        }
    }
    // Cleared on success and failure alike, so that later dialogues, such as the queued hang-up,
    // don't ask a connection that may be gone by then.
    g_abortwatch.store(nullptr);
    if (!m->connected) {
        writetext(port, "\r");   // abandons a dial in progress
        modemreset(port);
        serialclose(port);
        ModemCancel.store(0);
        return 0;
    }
    ModemCancel.store(0);
    return 1;
}

int32_t deviceclose(NetConnection *connection) {
    ModemArea *m = area(connection);
    // The hang-up takes seconds, so it is left to the task and the close returns at once. Clearing
    // connected makes a second close queue nothing.
    if (m->connected && portinrange(m->port)) {
        g_hangupmask.fetch_or(1u << m->port);
        addsystemtask(hanguptask, 0, 0);
        m->connected = 0;
    }
    return 1;
}

int32_t devicepoll(NetConnection *connection) {
    ModemArea *m = area(connection);
    // Waiting bytes are announced before the carrier is checked, so data that came in ahead of a
    // dropped line is still offered to the connection.
    if (connection->devicenotify && serialreadcount(m->port) > 0)
        connection->devicenotify(connection);
    return m->connected && serialcarrier(m->port) ? 1 : 0;
}

int32_t devicewritespace(NetConnection *connection) { return serialwritespace(area(connection)->port); }
int32_t devicereadcount(NetConnection *connection) { return serialreadcount(area(connection)->port); }
int32_t deviceread(NetConnection *connection, void *buffer, int32_t length) {
    return serialread(area(connection)->port, length, buffer);
}
int32_t devicewrite(NetConnection *connection, const void *data, int32_t length) {
    return serialwrite(area(connection)->port, length, data);
}

}  // namespace

const PacketDevice ModemDevice = {
    .open = deviceopen,
    .close = deviceclose,
    .poll = devicepoll,
    .writespace = devicewritespace,
    .readcount = devicereadcount,
    .read = deviceread,
    .write = devicewrite,
    .maxframe = 0,
    .minpayload = 0,
    .datagram = 0,
};

int32_t modemopenconnection(NetConnection *connection, int32_t size, uint32_t options) {
    const ConnType *type = options & 0xFF ? ConnPacketReliable : ConnPacketUnreliable;
    if (!type)
        return 0;
    if (connection) {
        // A value the caller has set survives; only zeros are filled. At a rate of 64, ackdelay
        // becomes 4 and the other two 16. The retry count, by contrast, is overwritten.
        if (!connection->ackdelay)
            connection->ackdelay = uint16_t(hz() / 16);
        if (!connection->nakrepeat)
            connection->nakrepeat = uint16_t(hz() / 4);
        if (!connection->resend)
            connection->resend = uint16_t(hz() / 4);
        connection->retries = 4;
    }
    return CONN_open(connection, type, &ModemDevice, size, options);
}

uint32_t modemhangupmask() { return g_hangupmask.load(); }
