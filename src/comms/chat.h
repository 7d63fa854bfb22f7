// The chat line of a network game as the scene sees it: drawn over the
// frame, and holding the keys while a message is typed.
#pragma once
#include <cstdint>

void CHAT_Overlay();
int32_t CHAT_IsTyping();   // 1 while a message is being typed
