// The chat line of a network game: a history of the last 30 lines both
// players sent, each tagged with its speaker, carried to the peer as
// general messages of the link; and the typing flag that holds the keys
// from the game while a line is typed.
#pragma once
#include <cstdint>

constexpr int32_t CHAT_HISTORY = 30;
constexpr uint32_t CHAT_LINEBYTES = 80;    // a line and its NUL
constexpr uint32_t COMMS_NAMEBYTES = 32;   // a player's name and its NUL
constexpr uint8_t CHAT_MESSAGE = 'C';      // the link message of a chat line

void CHAT_Overlay();
int32_t CHAT_IsTyping();   // 1 while a message is being typed
void CHAT_SetTyping(int32_t on);

// Adds the line to the history as this player's (tag 0) and sends it to the
// peer; lines are cut to 79 characters.
void CHAT_SendLine(const char *text);
// Line index 0..29 (29 the newest) into out (CHAT_LINEBYTES), always
// NUL-terminated; an index outside gives an empty line. 1 when the line
// holds text.
int32_t CHAT_GetLine(int32_t index, char *out);
int32_t CHAT_GetLineTag(int32_t index);    // 0 this player's, 1 the peer's; 0 outside
// Names (COMMS_NAMEBYTES, NUL-terminated); the network set-up sets them.
void COMMS_GetLocalName(char *out);
void COMMS_GetPeerName(char *out, int32_t slot);
int32_t COMMS_GetPeerSlot();
void COMMS_SetLocalName(const char *name);
void COMMS_SetPeerName(int32_t slot, const char *name);
