// The chat box of a network game: a page without items whose keys type one
// line; Enter sends it to the other player, and the box shows the ten
// newest lines of the shared history with their speakers' names.
#include <cstdio>
#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/ticks.h"
#include "comms/chat.h"
#include "ingame/devices.h"
#include "ingame/poll.h"
#include "menus/menupaint.h"
#include "menus/pause.h"
#include "shell/lang.h"
#include "win/keyboard.h"

char ChatInput[CHAT_INPUTBYTES];
char ChatCursor = '_';

namespace {
// Limits the keys handled in one call; the rest wait for the next.
constexpr int32_t KEYSPERTICK = 11;
const char G84[] = "\x84", G80[] = "\x80";
const MenuLegend ChatLegend = {2, {{G84, G84, GameTextTable[239], GameTextTable[242]},
                                   {G80, G80, GameTextTable[240], GameTextTable[233]}}};

// Half the screen's width, but never more than 320 pixels.
int32_t widthlimit() {
    const int32_t half = MPAINT_ScreenWidth() / 2;
    return half < 320 ? half : 320;
}
}  // namespace

MenuPage ChatPage = {0, 0, 1, 0, nullptr, MENU_ChatKeys, MENU_ChatTick, MENU_DrawChat, &ChatLegend, {}};

// Acts only on the page's first tick. A blinkTime of 0 makes the next draw start the cursor's
// timer, and the flush keeps keys typed before the box opened out of the line.
void MENU_ChatTick(uint8_t first) {
    if (!first) return;
    MenuState.blinkTime = 0;
    ChatInput[0] = 0;
    CHAT_SetTyping(1);
    MenuState.editing = 1;
    INPUT_BeginTextEntry();
    flushkeys();
}

int32_t MENU_ChatKeys(uint32_t) {
    for (int32_t taken = 0; taken < KEYSPERTICK; ++taken) {
        const uint32_t key = nextkey();
        // Key 27 only ends the reading; the page is closed by the MENU_PressedKeys test below.
        if (!key || key == 27) break;
        size_t n = std::strlen(ChatInput);
        if (key == 8) {
            if (n) ChatInput[n - 1] = 0;
        } else if (key == 13) {
            // Enter on an empty line sends nothing.
            if (n) {
                CHAT_SendLine(ChatInput);
                ChatInput[0] = 0;
            }
        } else if (key >= 0x20 && key <= 0x7E && n < size_t(CHAT_INPUTCHARS)) {
            ChatInput[n] = char(key);
            ChatInput[n + 1] = 0;
            // The character is added first and measured with the line, then taken back if the text
            // reaches the limit.
            if (MPAINT_Width(ChatInput) >= widthlimit()) ChatInput[n] = 0;
        }
    }
    if (MENU_PressedKeys() == MB_ESCAPE) {
        MENU_CloseAll();
        CHAT_SetTyping(0);
        return -1;
    }
    return 1;
}

void MENU_DrawChat() {
    const float s = MPAINT_Scale();
    const int32_t L = MPAINT_LinePitch(), m = int32_t(2 * s);
    char name[COMMS_NAMEBYTES], local[COMMS_NAMEBYTES + 4], peer[COMMS_NAMEBYTES + 4];
    COMMS_GetLocalName(name);
    std::snprintf(local, sizeof local, "%s: ", name);
    COMMS_GetPeerName(name, COMMS_GetPeerSlot());
    std::snprintf(peer, sizeof peer, "%s: ", name);
    // The widest prefix sets the column, so names end and messages begin at one edge.
    int32_t column = MPAINT_Width("SEND: ");
    if (MPAINT_Width(local) > column) column = MPAINT_Width(local);
    if (MPAINT_Width(peer) > column) column = MPAINT_Width(peer);

    const int32_t now = int32_t(TimerTicks.load(std::memory_order_relaxed));
    // Zero means no timer is running. One draw sets the time half a second ahead; the first draw
    // past it flips the cursor and returns to zero, and the draw after that starts again.
    if (MenuState.blinkTime == 0) {
        MenuState.blinkTime = now + timerrate() / 2;
    } else if (now - MenuState.blinkTime > 0) {
        MenuState.blinkTime = 0;
        ChatCursor = ChatCursor == '_' ? ' ' : '_';
    }

    // Twelve lines hold the title, ten messages and the input line.
    const int32_t w = int32_t(500 * s), h = 12 * L + 4 * m;
    const int32_t x = (MPAINT_ScreenWidth() - w) / 2, y = (MPAINT_ScreenHeight() - h) / 2;
    MPAINT_Fill(x, y, w, h, 0xFF000000u);
    // At small scales m rounds down to 0, so the frame is kept at least one pixel thick.
    MPAINT_Frame(x, y, w, h, 0xFFFFFFFFu, m > 0 ? m : 1);
    MPAINT_TextCentred(x + w / 2, y + m, "Chat Box", 0xFFFFFFFFu, 0);
    const int32_t left = x + 2 * m, textx = left + column;
    for (int32_t i = 20; i < CHAT_HISTORY; ++i) {
        char line[CHAT_LINEBYTES];
        if (!CHAT_GetLine(i, line)) continue;
        // Entry 20 lands on the first line below the title; an absent entry leaves its row blank.
        const int32_t ry = y + m + (i - 19) * L;
        const char *prefix = CHAT_GetLineTag(i) == 0 ? local : peer;
        MPAINT_TextRight(textx, ry, prefix, 0xFFFFFFFFu, 0);
        MPAINT_Text(textx, ry, line, 0xFFFFFFFFu, 0);
    }
    // The 8 extra bytes cover the six of the prompt and the cursor; the terminator is already
    // counted in CHAT_INPUTBYTES.
    char bottom[CHAT_INPUTBYTES + 8];
    std::snprintf(bottom, sizeof bottom, "%s%s%c", "SEND: ", ChatInput, ChatCursor);
    MPAINT_Text(left, y + h - m - L, bottom, 0xFFFFFFFFu, 0);
}
