// Until the network chat is built nothing is drawn over the frame; weak, so
// the chat module replaces it.
#include "comms/chat.h"

__attribute__((weak)) void CHAT_Overlay() {}
