// Key codes from scan codes, the key buffer ring, the key handlers' effect on
// KeyStates and the buffer, and the reverse search.
#include <gtest/gtest.h>

#include "plat/window.h"
#include "win/keyboard.h"
#include "win/mainwin.h"

namespace {

// The value itself does not matter; the handlers act only when a message's window equals the one
// in the display record.
constexpr PlatWindow MAINWINDOW = 7;

struct Keyboard : testing::Test {
    WinDisplayRecord display;
    void SetUp() override {
        display.window = MAINWINDOW;
        initkeybuffer(KEYBUFFER_MAX);
        // The key states and mode switches are globals that outlive a test, so each one starts
        // from known values.
        for (auto &k : KeyStates)
            k = 0;
        CapsLockState = 0;
        KeyStateMode = 0;
        BreakKeyEnabled = 0;
        ScanRemapTable = nullptr;
    }
    // Returns the handler's answer: 1 when the key was dealt with, 0 when it is left for a
    // character message to deliver.
    uint32_t down(uint32_t vk, uint32_t scan, uint32_t repeat, bool extended = false) {
        uint32_t result = 0;
        return lib_keydown(&display, MAINWINDOW, WM_KEYDOWN, vk, plat_keylparam(repeat, scan, extended, false, false, false),
                           &result);
    }
    void up(uint32_t scan) {
        uint32_t result = 0;
        // The virtual key is 0 because a release is recognised by its scan code alone. The last
        // two flags are set as Windows sets them for a release: the key was down before and is now
        // going up.
        lib_keyup(&display, MAINWINDOW, WM_KEYUP, 0, plat_keylparam(1, scan, false, false, true, true), &result);
    }
};

TEST_F(Keyboard, TranslateScanUnderEachModifier) {
    // Keys that give a character yield its ASCII code, and most others yield a code in the high
    // byte with the low byte 0, such as 0x3B00 for F1. The held codes are 0x1D for Ctrl, 0x38 for
    // Alt, and 0x2A and 0x36 for the two Shifts. Caps Lock affects letters only, and a code of 0
    // means that no key results.
    struct Case {
        const char *what;
        uint8_t held;      // scan code held down, 0 for none
        bool caps;
        uint8_t scan;
        uint32_t code;
    } cases[] = {
        {"plain a", 0, false, 0x1E, 'a'},
        {"ctrl a", 0x1D, false, 0x1E, 0x01},
        {"alt a", 0x38, false, 0x1E, 0x1E00},
        {"shift a", 0x2A, false, 0x1E, 'A'},
        {"right shift a", 0x36, false, 0x1E, 'A'},
        {"caps a", 0, true, 0x1E, 'A'},
        {"caps and shift a: shift wins", 0x2A, true, 0x1E, 'A'},
        {"caps 1 stays a digit", 0, true, 0x02, '1'},
        {"caps [ stays", 0, true, 0x1A, '['},
        {"shift [", 0x2A, false, 0x1A, '{'},
        {"ctrl 2", 0x1D, false, 0x03, 0},
        {"ctrl 6", 0x1D, false, 0x07, 0x1E},
        {"ctrl =", 0x1D, false, 0x0D, 0x3300},
        {"ctrl m", 0x1D, false, 0x32, 0x3200},
        {"ctrl backspace", 0x1D, false, 0x0E, 0x7F},
        {"shift tab", 0x2A, false, 0x0F, 0x8F00},
        {"alt q", 0x38, false, 0x10, 0x1000},
        {"alt p", 0x38, false, 0x19, 0x1900},
        {"alt l", 0x38, false, 0x26, 0x2600},
        {"alt m", 0x38, false, 0x32, 0x3200},
        {"alt [", 0x38, false, 0x1A, '{'},
        {"escape", 0, false, 0x01, 0x1B},
        {"F1", 0, false, 0x3B, 0x3B00},
        {"F10", 0, false, 0x44, 0x4400},
        {"shift F1", 0x2A, false, 0x3B, 0x5400},
        {"ctrl F10", 0x1D, false, 0x44, 0x6700},
        {"alt F1", 0x38, false, 0x3B, 0x7800},
        {"alt F9", 0x38, false, 0x43, 0x8000},
        {"alt F10", 0x38, false, 0x44, 0x8100},
        {"F11", 0, false, 0x57, 0x8700},
        {"alt F12", 0x38, false, 0x58, 0x8E00},
        {"keypad 8 is cursor up", 0, false, 0x48, 0x4800},
        {"keypad minus", 0, false, 0x4A, '-'},
        {"keypad star", 0, false, 0x37, '*'},
        {"shift keypad star", 0x2A, false, 0x37, 0},
        {"space", 0x1D, false, 0x39, ' '},
        {"scan 90", 0, false, 90, 0},
        {"scan beyond the tables", 0, false, 91, 0},
        {"scan 0x7F", 0x38, false, 0x7F, 0},
    };
    for (const auto &c : cases) {
        for (auto &k : KeyStates)
            k = 0;
        if (c.held)
            KeyStates[c.held] = 1;
        CapsLockState = c.caps;
        EXPECT_EQ(translatescan(c.scan), c.code) << c.what;
    }
}

TEST_F(Keyboard, CapsLockTogglesOnTranslationAndGivesNoKey) {
    // Translating the Caps Lock scan code is itself what flips the state, so translatescan is not
    // free of side effects.
    EXPECT_EQ(translatescan(0x3A), 0u);
    EXPECT_EQ(CapsLockState, 1);
    EXPECT_EQ(translatescan(0x1E), uint32_t('A'));
    // Pressed twice through the buffer: back as it was, no key read.
    KeyStateMode = 1;
    // The state is 1 at this point, so two presses take it to 0 and back to 1.
    down(0x14, 0x3A, 1);
    down(0x14, 0x3A, 1);
    EXPECT_EQ(getkey(), 0u);
    EXPECT_EQ(CapsLockState, 1);
}

TEST_F(Keyboard, FortyRepeatsKeepTheThirtyOneNewest) {
    KeyStateMode = 1;
    // All 40 repeats of the one message are put in the ring, which keeps 31 of them.
    EXPECT_EQ(down(0x41, 0x1E, 40), 1u);
    int read = 0;
    while (uint32_t k = getkey()) {
        // An entry holds the scan code from bit 16 up and the key code in the low 16 bits, so 0x1E
        // and 'a' make 0x1E0061.
        EXPECT_EQ(k, 0x1E0000u | 'a');
        ++read;
    }
    EXPECT_EQ(read, 31);
    // The ring drops the oldest: after 32 puts of numbered codes 1..32 the
    // reader sees 2..32.
    for (uint32_t i = 1; i <= 32; ++i)
        putkey(i, 0, 0);
    // The numbering starts at 1 because getkey answers 0 for an empty ring. Code 1 has been pushed
    // out by the 32nd put.
    for (uint32_t i = 2; i <= 32; ++i)
        EXPECT_EQ(getkey() & 0xFFFF, i);
    EXPECT_EQ(getkey(), 0u);
}

TEST_F(Keyboard, KeyDownOutsideKeyStateModeLeavesCharactersToTranslation) {
    EXPECT_EQ(down('A', 0x1E, 1), 0u);   // not handled: a character message follows
    EXPECT_EQ(KeyStates[0x1E], 1);
    EXPECT_EQ(getkey(), 0u);
    // 38 is the virtual key for cursor up. No character message would deliver it, so the key-down
    // handler queues it itself, once for each of the two repeats.
    EXPECT_EQ(down(38, 0x48, 2, true), 1u);   // cursor up has its own code
    EXPECT_EQ(getkey(), 0x480000u | 0x4800);
    EXPECT_EQ(getkey(), 0x480000u | 0x4800);
    EXPECT_EQ(getkey(), 0u);
    uint32_t result = 0;
    EXPECT_EQ(lib_char(&display, MAINWINDOW, WM_CHAR, 'a', plat_keylparam(3, 0x1E, false, false, false, false), &result),
              1u);
    // The repeat count of 3 in the character message gives three equal entries.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(getkey(), 0x1E0000u | 'a');
    // A message for another window is no concern of the handlers.
    uint32_t other = lib_keydown(&display, MAINWINDOW + 1, WM_KEYDOWN, 38, plat_keylparam(1, 0x48, true, 0, 0, 0), &result);
    EXPECT_EQ(other, 0u);
}

TEST_F(Keyboard, ReleasingEitherShiftClearsBoth) {
    KeyStateMode = 1;
    down(0x10, 0x2A, 1);
    down(0x10, 0x36, 1);
    // Only the right Shift is released, yet the left one must clear as well.
    up(0x36);
    EXPECT_EQ(keystate(0x2A), 0);
    EXPECT_EQ(keystate(0x36), 0);
    down(0x11, 0x1D, 1);
    // Releasing some other key leaves Ctrl held.
    up(0x1E);
    EXPECT_EQ(keystate(0x1D), 1);
    // Scan codes run from 0 to 127; the values just outside answer 0 instead of reading beyond the
    // table.
    EXPECT_EQ(keystate(-1), 0);
    EXPECT_EQ(keystate(128), 0);
}

TEST_F(Keyboard, RemapTableAppliesToMessageScanCodes) {
    ScanRemapTable = JapaneseScanRemap;
    KeyStateMode = 1;
    // The virtual key is 0, so the result can come only from the remapped scan code. The release
    // below has to go through the same table, or the Shift would stay down.
    down(0, 0x70, 1);   // reported as 0x70, the left Shift
    EXPECT_EQ(keystate(0x2A), 1);
    up(0x70);
    EXPECT_EQ(keystate(0x2A), 0);
    // Empties the ring so that the getkey below sees just the next key.
    flushkeys();
    down(0, 0x1A, 1);   // 0x1A reads as 0x29, the backquote key
    EXPECT_EQ(keystate(0x29), 1);
    // The entry carries the scan code after remapping, 0x29, and not the 0x1A of the message.
    EXPECT_EQ(getkey(), 0x290000u | '`');
}

TEST_F(Keyboard, KeyScanCodeSearchesAllTables) {
    // The codes come from the plain, Shift, Ctrl and Alt translations: 'A' and 0x01 both lead back
    // to the A key, 0x1E. A code that no key gives, and 0 itself, answer 0.
    struct Case {
        uint32_t code, scan;
    } cases[] = {
        {0x4800, 0x48}, {'A', 0x1E}, {'a', 0x1E}, {0x1E00, 0x1E}, {0x3B00, 0x3B},
        {0x8F00, 0x0F}, {0x8700, 0x57}, {0x8E00, 0x58}, {'{', 0x1A}, {0x01, 0x1E},
        {0, 0},         {0x9900, 0},    {0xFF, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keyscancode(c.code), c.scan) << std::hex << c.code;
}

TEST_F(Keyboard, ExtendedKeyCodes) {
    // The keypad digits 96 to 105 give the codes of the cursor keys printed on them, so 105,
    // keypad 9, equals 33, Page Up. F1 to F10 start at 0x3B00, while F11 and F12 are 0x8700 and
    // 0x8800. Keys without an extended code, such as 'A', give 0.
    struct Case {
        uint32_t vk, code;
    } cases[] = {
        {33, 0x4900}, {105, 0x4900}, {34, 0x5100}, {99, 0x5100}, {35, 0x4F00}, {97, 0x4F00},
        {36, 0x4700}, {103, 0x4700}, {37, 0x4B00}, {100, 0x4B00}, {38, 0x4800}, {104, 0x4800},
        {39, 0x4D00}, {102, 0x4D00}, {40, 0x5000}, {98, 0x5000},  {45, 0x5200}, {96, 0x5200},
        {46, 0x5300}, {101, 0x4C00}, {112, 0x3B00}, {121, 0x4400}, {122, 0x8700}, {123, 0x8800},
        {'A', 0},     {110, 0},      {124, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(extendedkeycode(WM_KEYDOWN, c.vk), c.code) << c.vk;
        EXPECT_EQ(extendedkeycode(WM_SYSKEYDOWN, c.vk), c.code) << c.vk;
        // Releases never produce a code, so one key press is not counted twice.
        EXPECT_EQ(extendedkeycode(WM_KEYUP, c.vk), 0u) << c.vk;
    }
}

// Holds the last code passed to the routine, not a number of calls.
uint32_t HotCalls;
void hotroutine(uint32_t code) { HotCalls = code; }

TEST_F(Keyboard, HotKeysTakeTheirKeysOthersPass) {
    EXPECT_EQ(hotkeydispatch('x'), uint32_t('x'));
    // The two lookup tables hold the routine's index plus one, so 5 selects entry 4 and 0 means
    // that the key has no routine.
    HotKeyRoutines[4] = hotroutine;
    HotKeyChars['x'] = 5;
    HotKeyExtended[0x84] = 5;   // every extended code from 0x8400 up
    EXPECT_EQ(hotkeydispatch('x'), 0u);
    EXPECT_EQ(HotCalls, uint32_t('x'));
    // The high byte 0x8E lies above 0x84, so the entry set there catches it, while 0x4800 below it
    // passes through unchanged.
    EXPECT_EQ(hotkeydispatch(0x8E00), 0u);
    EXPECT_EQ(hotkeydispatch(0x4800), 0x4800u);
    putkey('x', 0x2D, 0);
    // readkey sends the key through the hot key dispatch, so the reader sees 0 although a key was
    // in the ring.
    EXPECT_EQ(readkey(), 0u);
    // The tables are globals, so the entries are cleared here, also to keep them from acting on
    // later tests.
    HotKeyChars['x'] = 0;
    HotKeyExtended[0x84] = 0;
    putkey('y', 0x15, 0);
    // The scan code 0x15 is stripped, and only the key code comes back.
    EXPECT_EQ(nextkey(), uint32_t('y'));
    EXPECT_EQ(nextkey(), 0u);
}

TEST_F(Keyboard, KeyboardTypeSetsTheRemapOnlyForTheJapaneseFamily) {
    plat_selectwindowbackend("headless");
    struct Case {
        // Only type 7 with a subtype from 0x0D01 to 0x0D04 counts; the rows on either side test
        // both limits, and type 8 shows that the subtype alone is not enough.
        int32_t type, subtype, answer;
    } cases[] = {{4, 0, 0}, {7, 0x0D00, 0}, {7, 0x0D01, 1}, {7, 0x0D04, 1}, {7, 0x0D05, 0}, {8, 0x0D02, 0}};
    for (const auto &c : cases) {
        // Cleared for each case, as a table set by an earlier one would hide a wrong answer.
        ScanRemapTable = nullptr;
        plat_headless().keyboardtype = c.type;
        plat_headless().keyboardsubtype = c.subtype;
        EXPECT_EQ(checkkeyboardtype(), c.answer) << c.type << " " << c.subtype;
        EXPECT_EQ(ScanRemapTable != nullptr, c.answer == 1);
    }
    // The headless state is shared, so the keyboard type is put back to a plain one before the
    // test goes on.
    plat_headless().keyboardtype = 4;
    plat_headless().keyboardsubtype = 0;
    plat_headless().locks[PLAT_NUMLOCK] = true;
    numlockoff();
    EXPECT_FALSE(plat_headless().locks[PLAT_NUMLOCK]);
}

}  // namespace
