// Until the chat line is built nothing is typed and nothing is drawn; weak,
// so the chat module replaces both.
#include "comms/chat.h"

__attribute__((weak)) void CHAT_Overlay() {}
__attribute__((weak)) int32_t CHAT_IsTyping() { return 0; }
