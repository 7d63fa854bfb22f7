/*
 * Puts a message to the user and returns the button chosen. A request goes first to an installed
 * hook, then to SDL's box if the window backend is SDL, and last to stderr; each stage is reached
 * only when the one before gave no answer.
 */
#include "plat/messagebox.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "plat/window.h"

#if VELMORA_HAVE_SDL2
#include <SDL.h>
#endif

namespace {
std::atomic<PlatMessageBoxHook> Hook{nullptr};

#if VELMORA_HAVE_SDL2
int32_t sdlbox(const char *caption, const char *text, int32_t buttons, bool *shown) {
    SDL_MessageBoxButtonData choices[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PLAT_IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PLAT_IDCANCEL, "Cancel"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = caption;
    box.message = text;
    // OK comes first in choices, so a count of 1 leaves Cancel out.
    box.numbuttons = buttons == PLAT_MB_OKCANCEL ? 2 : 1;
    box.buttons = choices;
    int answer = PLAT_IDOK;
    *shown = SDL_ShowMessageBox(&box, &answer) == 0;
    // Whatever is not Cancel counts as OK, including the -1 SDL gives for a box closed without a
    // button.
    return answer == PLAT_IDCANCEL ? PLAT_IDCANCEL : PLAT_IDOK;
}
#endif
}  // namespace

PlatMessageBoxHook plat_setmessageboxhook(PlatMessageBoxHook hook) { return Hook.exchange(hook); }

int32_t plat_messagebox(const char *caption, const char *text, int32_t buttons) {
    caption = caption ? caption : "";
    text = text ? text : "";
    // The hook is loaded once, so an exchange on another thread cannot make it null between test
    // and call.
    if (PlatMessageBoxHook hook = Hook.load())
        if (int32_t answer = hook(caption, text, buttons))
            return answer;
#if VELMORA_HAVE_SDL2
    if (strcmp(plat_windowbackendname(), "sdl") == 0) {
        bool shown = false;
        int32_t answer = sdlbox(caption, text, buttons, &shown);
        if (shown)
            return answer;
    }
#endif
    fprintf(stderr, "%s: %s%s\n", caption, text[0] == '\n' ? text + 1 : text,
            buttons == PLAT_MB_OKCANCEL ? " [OK]" : "");
    fflush(stderr);
    return PLAT_IDOK;
}
