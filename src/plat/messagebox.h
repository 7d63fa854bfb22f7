// Message boxes: the system's own over the window backend when it can show
// one, else the text on stderr with the default answer.
#pragma once
#include <cstdint>

enum : int32_t { PLAT_MB_OK = 0, PLAT_MB_OKCANCEL = 1 };
enum : int32_t { PLAT_IDOK = 1, PLAT_IDCANCEL = 2 };

// Shows the text and waits for the answer: PLAT_IDOK or PLAT_IDCANCEL.
// Without a box to show (headless, or the box failed) the caption and text
// go to stderr and the answer is PLAT_IDOK.
int32_t plat_messagebox(const char *caption, const char *text, int32_t buttons);
// Tests: every box's text and the answer to give (0 = show as usual).
using PlatMessageBoxHook = int32_t (*)(const char *caption, const char *text, int32_t buttons);
PlatMessageBoxHook plat_setmessageboxhook(PlatMessageBoxHook hook);
