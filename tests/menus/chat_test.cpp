// The chat box: what it takes from the keys, what it sends, how it shows
// the history and its cursor, and a line carried between two link ends.
#include <gtest/gtest.h>

#include "cmn/ticks.h"
#include "comms/comms.h"
#include "menufixture.h"

namespace {

struct ChatBox : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        PaintRecorder::install();
        CHAT_ClearHistory();
        open(&ChatPage);
        MENU_Tick();
    }
    void TearDown() override {
        CHAT_SetTyping(0);
        MenuState.editing = 0;
        MenuFixture::TearDown();
    }
    static std::string line(int32_t i) {
        char out[CHAT_LINEBYTES];
        CHAT_GetLine(i, out);
        return out;
    }
};

TEST_F(ChatBox, TypingStopsAt63CharactersOrHalfTheScreen) {
    EXPECT_EQ(CHAT_IsTyping(), 1);
    EXPECT_EQ(MenuState.editing, 1);
    struct Case { int32_t screen, charwidth, chars; } cases[] = {{1280, 4, 63}, {1280, 8, 39}, {400, 8, 24}};
    for (const Case &c : cases) {
        PaintRecorder::width() = c.screen;
        PaintRecorder::charwidth() = c.charwidth;
        ChatInput[0] = 0;
        for (int32_t i = 0; i < 80; ++i) {
            key('m');
            MENU_Tick();
        }
        EXPECT_EQ(int32_t(std::strlen(ChatInput)), c.chars) << c.screen << " " << c.charwidth;
    }
}

TEST_F(ChatBox, ElevenKeysATickAndEscapeInTheBufferEndsTheTicksTaking) {
    PaintRecorder::charwidth() = 1;
    type("abcdefghijklmnopqrst");
    MENU_Tick();
    EXPECT_STREQ(ChatInput, "abcdefghijk");
    MENU_Tick();
    EXPECT_STREQ(ChatInput, "abcdefghijklmnopqrst");
    ChatInput[0] = 0;
    type("ab\x1b" "cd");
    MENU_Tick();
    EXPECT_STREQ(ChatInput, "ab");
    MENU_Tick();
    EXPECT_STREQ(ChatInput, "abcd");
    EXPECT_TRUE(MENU_IsOpen());   // the Escape key is no escape button
}

TEST_F(ChatBox, EnterSendsALineButNeverAnEmptyOne) {
    key(13);
    MENU_Tick();
    EXPECT_EQ(line(29), "");
    type("hello");
    key(8);
    key(13);
    MENU_Tick();
    EXPECT_EQ(line(29), "hell");
    EXPECT_EQ(CHAT_GetLineTag(29), 0);
    EXPECT_STREQ(ChatInput, "");
    // Outside the history's lines nothing is read.
    char out[CHAT_LINEBYTES] = "x";
    EXPECT_EQ(CHAT_GetLine(30, out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(CHAT_GetLine(-1, out), 0);
}

TEST_F(ChatBox, TheBoxShowsTheTenNewestLinesWithTheirSpeakersAndABlinkingCursor) {
    COMMS_SetLocalName("Ann");
    COMMS_SetPeerName(0, "Bob%s%n");   // a name is data, never a format
    for (int32_t i = 0; i < 12; ++i) {
        std::string text = "line" + std::to_string(i);
        CHAT_SendLine(text.c_str());
    }
    // A line from the other player, through the link.
    CommsLink *a, *b;
    CommsLoopback *pair = COMMS_NewLoopback(&a, &b);
    const char message[] = "Cfrom the peer";
    CommsCurrent = a;
    COMMS_Send(message, sizeof message);
    CommsCurrent = b;
    ASSERT_EQ(CHAT_ReceiveLine(), 1);
    CommsCurrent = nullptr;
    COMMS_FreeLoopback(pair);
    TimerTicks = 1000;
    MenuState.blinkTime = 0;
    ChatCursor = '_';
    MENU_Draw();
    EXPECT_EQ(PaintRecorder::text("line2"), nullptr);   // the 11th newest is not shown
    const PaintCall *newest = PaintRecorder::text("from the peer"), *tenth = PaintRecorder::text("line3");
    ASSERT_NE(newest, nullptr);
    ASSERT_NE(tenth, nullptr);
    EXPECT_GT(newest->y, tenth->y);   // newest at the bottom
    EXPECT_NE(PaintRecorder::text("Ann: "), nullptr);
    const PaintCall *peer = PaintRecorder::text("Bob%s%n: ");
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->y, newest->y);
    EXPECT_EQ(peer->x + 8 * int32_t(std::strlen("Bob%s%n: ")), newest->x);   // the prefix ends at the text column
    EXPECT_NE(PaintRecorder::text("SEND: _"), nullptr);
    EXPECT_EQ(MenuState.blinkTime, 1000 + timerrate() / 2);
    // The cursor turns on the timer, however often the frame is drawn.
    for (int32_t frame = 0; frame < 5; ++frame) {
        PaintRecorder::calls().clear();
        MENU_Draw();
    }
    EXPECT_NE(PaintRecorder::text("SEND: _"), nullptr);
    TimerTicks = uint32_t(1001 + timerrate() / 2);
    PaintRecorder::calls().clear();
    MENU_Draw();
    EXPECT_NE(PaintRecorder::text("SEND:  "), nullptr);
    COMMS_SetLocalName("Player");
    COMMS_SetPeerName(0, "Opponent");
}

TEST_F(ChatBox, EscapeClosesTheMenuAndGivesTheKeysBack) {
    press(MB_BACK);
    EXPECT_EQ(MENU_CurrentPage(), &ChatPage);
    press(MB_ESCAPE);
    EXPECT_FALSE(MENU_IsOpen());
    EXPECT_EQ(CHAT_IsTyping(), 0);
    EXPECT_EQ(GameArea.status.menuopen, 0);
}

TEST(ChatLink, ALineSentAtOneEndIsShownAtTheOtherAsTheirs) {
    CommsLink *a, *b;
    CommsLoopback *pair = COMMS_NewLoopback(&a, &b);
    CHAT_ClearHistory();
    CommsCurrent = a;
    CHAT_SendLine("play ball");
    CommsCurrent = b;
    ASSERT_EQ(CHAT_ReceiveLine(), 1);
    char out[CHAT_LINEBYTES];
    CHAT_GetLine(29, out);
    EXPECT_STREQ(out, "play ball");
    EXPECT_EQ(CHAT_GetLineTag(29), 1);
    EXPECT_EQ(CHAT_GetLineTag(28), 0);
    EXPECT_EQ(CHAT_ReceiveLine(), 0);
    // A peer's line without an end and with bytes outside print is cut to the line's room.
    uint8_t hostile[COMMS_MAXMESSAGE];
    std::memset(hostile, 0x07, sizeof hostile);
    hostile[0] = CHAT_MESSAGE;
    hostile[5] = '%';
    CommsCurrent = a;
    COMMS_Send(hostile, sizeof hostile);
    CommsCurrent = b;
    ASSERT_EQ(CHAT_ReceiveLine(), 1);
    CHAT_GetLine(29, out);
    EXPECT_EQ(std::strlen(out), CHAT_LINEBYTES - 1);
    EXPECT_EQ(out[0], ' ');
    EXPECT_EQ(out[4], '%');
    // Other messages are left for the game.
    const uint8_t other[2] = {'J', 0};
    CommsCurrent = a;
    COMMS_Send(other, 2);
    CommsCurrent = b;
    EXPECT_EQ(CHAT_ReceiveLine(), 0);
    CommsCurrent = nullptr;
    COMMS_FreeLoopback(pair);
    CHAT_ClearHistory();
}

}  // namespace
