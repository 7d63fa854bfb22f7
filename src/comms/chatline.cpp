// The chat history and its messages on the link. A received line is data:
// cut to the line's room, ended with a NUL, anything but printable ASCII
// turned into a blank, so it can be drawn as it is.
#include <atomic>
#include <cstring>

#include "comms/chat.h"
#include "comms/comms.h"

namespace {

constexpr int32_t PEERSLOTS = 4;

// One history entry; tag is 0 for a line sent here and 1 for one received from the peer.
struct ChatLine {
    char text[CHAT_LINEBYTES];
    int32_t tag;
};
ChatLine History[CHAT_HISTORY];
char LocalName[COMMS_NAMEBYTES] = "Player";
char PeerNames[PEERSLOTS][COMMS_NAMEBYTES] = {"Opponent", "Opponent", "Opponent", "Opponent"};
std::atomic<int32_t> Typing{0};

// Stops at a NUL, after available bytes, or with one byte of room left for the terminator, so from
// needs no NUL when available bounds it. Room must be at least 1; a room of 80 takes 79
// characters.
void copyclean(char *to, const char *from, uint32_t room, uint32_t available) {
    uint32_t n = 0;
    while (n + 1 < room && n < available && from[n]) {
        const unsigned char c = static_cast<unsigned char>(from[n]);
        to[n] = (c >= 0x20 && c <= 0x7E) ? char(c) : ' ';
        ++n;
    }
    to[n] = 0;
}

void add(const char *text, uint32_t available, int32_t tag) {
    // Moving entries 1..29 down to 0..28 drops the oldest line and frees index 29. The ranges
    // overlap, hence memmove.
    std::memmove(&History[0], &History[1], sizeof(ChatLine) * (CHAT_HISTORY - 1));
    copyclean(History[CHAT_HISTORY - 1].text, text, CHAT_LINEBYTES, available);
    History[CHAT_HISTORY - 1].tag = tag;
}

}  // namespace

int32_t CHAT_IsTyping() { return Typing.load(std::memory_order_relaxed); }
void CHAT_SetTyping(int32_t on) { Typing.store(on ? 1 : 0, std::memory_order_relaxed); }

void CHAT_ClearHistory() { std::memset(History, 0, sizeof History); }

// The chat box types into its own line; there are no keys to serve here.
void CHAT_InGameKeys() {}

// Peeks first, so a message of another type stays queued for whoever reads it; only a chat line is
// taken off. Answers 1 when a line was added.
int32_t CHAT_ReceiveLine() {
    uint8_t message[COMMS_MAXMESSAGE];
    const uint32_t n = COMMS_Peek(message, sizeof message);
    if (n < 1 || message[0] != CHAT_MESSAGE) return 0;
    COMMS_Receive(message, sizeof message);
    // The type byte is left out, and n - 1 bounds the copy because the peer's text may lack a NUL.
    add(reinterpret_cast<const char *>(message + 1), n - 1, 1);
    return 1;
}

void CHAT_SendLine(const char *text) {
    if (!text) return;
    // The line enters the history before sending and stays there even if the link refuses it. What
    // goes out is the cleaned and cut copy.
    add(text, CHAT_LINEBYTES, 0);
    uint8_t message[1 + CHAT_LINEBYTES];
    message[0] = CHAT_MESSAGE;
    const uint32_t n = uint32_t(std::strlen(History[CHAT_HISTORY - 1].text));
    std::memcpy(message + 1, History[CHAT_HISTORY - 1].text, n + 1);
    // Type byte, text and NUL: "hi" has n = 2 and sends 4 bytes.
    COMMS_Send(message, n + 2);
}

int32_t CHAT_GetLine(int32_t index, char *out) {
    if (!out) return 0;
    out[0] = 0;
    if (index < 0 || index >= CHAT_HISTORY) return 0;
    copyclean(out, History[index].text, CHAT_LINEBYTES, CHAT_LINEBYTES);
    return out[0] ? 1 : 0;
}

int32_t CHAT_GetLineTag(int32_t index) {
    if (index < 0 || index >= CHAT_HISTORY) return 0;
    return History[index].tag;
}

void COMMS_GetLocalName(char *out) {
    if (out) copyclean(out, LocalName, COMMS_NAMEBYTES, COMMS_NAMEBYTES);
}
void COMMS_GetPeerName(char *out, int32_t slot) {
    if (!out) return;
    // An unknown slot reads as slot 0, whereas COMMS_SetPeerName ignores one.
    if (slot < 0 || slot >= PEERSLOTS) slot = 0;
    copyclean(out, PeerNames[slot], COMMS_NAMEBYTES, COMMS_NAMEBYTES);
}
int32_t COMMS_GetPeerSlot() { return 0; }
void COMMS_SetLocalName(const char *name) {
    if (name) copyclean(LocalName, name, COMMS_NAMEBYTES, COMMS_NAMEBYTES);
}
void COMMS_SetPeerName(int32_t slot, const char *name) {
    if (name && slot >= 0 && slot < PEERSLOTS) copyclean(PeerNames[slot], name, COMMS_NAMEBYTES, COMMS_NAMEBYTES);
}
