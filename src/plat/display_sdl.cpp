// The SDL2 display: the game's modes shown in the window, scaled to fit it
// (a window on the desktop or the full screen). A finished frame is handed
// to the window thread, which owns the renderer; the flip waits until the
// previous frame was shown, so the game flips at the display's rate.
#ifdef VELMORA_HAVE_SDL2
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "plat/displaybackend.h"

namespace {

struct Pending {
    std::mutex mutex;
    std::condition_variable shown;
    std::vector<uint32_t> frame;
    int32_t width = 0, height = 0;
    bool waiting = false;   // a frame not yet shown
    bool capture = false;   // read the window back at the next frame
    bool captured = false;
    std::vector<uint32_t> screen;
    int32_t screenwidth = 0, screenheight = 0;
};
Pending &pending() {
    static Pending p;
    return p;
}

// Window thread only.
SDL_Renderer *Renderer = nullptr;
SDL_Texture *Texture = nullptr;
int32_t TextureWidth = 0, TextureHeight = 0;

// The pages show in the SDL window: without one there is nowhere to show
// them, and a display asked for by name must then refuse, not show nothing.
bool sdl_available() { return strcmp(plat_windowbackendname(), "sdl") == 0; }
const char *sdl_whynot() {
    static char why[128];
    snprintf(why, sizeof why, "it shows its pages in an SDL window, and the window is %s", plat_windowbackendname());
    return why;
}
bool sdl_open(bool) { return true; }
void sdl_close() {
    Pending &p = pending();
    std::lock_guard<std::mutex> hold(p.mutex);
    p.waiting = false;
    p.shown.notify_all();
}
uint32_t sdl_caps() {
    return PLAT_CAPS_FLIP | PLAT_CAPS_BLIT | PLAT_CAPS_FILL | PLAT_CAPS_KEYBLIT | PLAT_CAPS_SYSBLIT |
           PLAT_CAPS_STRETCH | PLAT_CAPS_VBLANK;
}
bool sdl_cooperate(PlatWindow, bool) { return true; }

int32_t sdl_modes(PlatDisplayMode *out, int32_t capacity) {
    static const std::pair<int32_t, int32_t> sizes[] = {{640, 480}, {800, 600}, {1024, 768}};
    int32_t n = 0;
    for (int32_t bits : {8, 16, 32})
        for (auto [w, h] : sizes) {
            if (n < capacity)
                out[n] = {w, h, bits, bits, 60, w * bits / 8, 2, PLAT_MODE_FLIP};
            ++n;
        }
    return n;
}

int32_t sdl_setmode(const PlatDisplayMode *) { return PLAT_DD_OK; }
int32_t sdl_desktopbits() { return 16; }
void sdl_restoremode() {}

void sdl_present(const uint32_t *argb, int32_t width, int32_t height) {
    Pending &p = pending();
    std::unique_lock<std::mutex> hold(p.mutex);
    // The display's rate: the previous frame must be on the screen first.
    p.shown.wait_for(hold, std::chrono::milliseconds(50), [&] { return !p.waiting; });
    p.frame.assign(argb, argb + size_t(width) * height);
    p.width = width;
    p.height = height;
    p.waiting = true;
    hold.unlock();
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

}  // namespace

void plat_sdldisplaypump() {
    Pending &p = pending();
    std::unique_lock<std::mutex> hold(p.mutex);
    if (!p.waiting && !p.capture)
        return;
    SDL_Window *window = plat_sdlwindow();
    if (window && !Renderer) {
        Renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!Renderer)
            Renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (Renderer && p.width > 0 && (!Texture || TextureWidth != p.width || TextureHeight != p.height)) {
        if (Texture)
            SDL_DestroyTexture(Texture);
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, p.width,
                                    p.height);
        TextureWidth = p.width;
        TextureHeight = p.height;
        SDL_RenderSetLogicalSize(Renderer, p.width, p.height);
    }
    if (Texture && p.waiting)
        SDL_UpdateTexture(Texture, nullptr, p.frame.data(), p.width * 4);
    p.waiting = false;
    bool capture = p.capture;
    hold.unlock();
    p.shown.notify_all();
    if (Renderer && Texture) {
        SDL_RenderClear(Renderer);
        SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
        if (capture) {
            // What the window shows, read back before it is presented.
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(Renderer, &w, &h);
            std::vector<uint32_t> screen(size_t(w) * size_t(h));
            bool ok = w > 0 && h > 0 &&
                      SDL_RenderReadPixels(Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, screen.data(), w * 4) == 0;
            hold.lock();
            if (ok) {
                p.screen = std::move(screen);
                p.screenwidth = w;
                p.screenheight = h;
            }
            p.capture = false;
            p.captured = true;
            hold.unlock();
            p.shown.notify_all();
        }
        SDL_RenderPresent(Renderer);
    }
}

int32_t plat_ddscreenshot(std::vector<uint32_t> *argb, int32_t *width, int32_t *height) {
    if (plat_displaybackendname() != std::string("sdl"))
        return 0;
    Pending &p = pending();
    std::unique_lock<std::mutex> hold(p.mutex);
    p.capture = true;
    p.captured = false;
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    p.shown.wait_for(hold, std::chrono::seconds(2), [&] { return p.captured; });
    if (!p.captured || p.screen.empty())
        return 0;
    *argb = p.screen;
    *width = p.screenwidth;
    *height = p.screenheight;
    return 1;
}

void plat_sdlpagetowindow(int32_t *x, int32_t *y) {
    if (!Renderer || !Texture)
        return;
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(Renderer, float(*x), float(*y), &wx, &wy);
    *x = wx;
    *y = wy;
}

void plat_sdldisplayclose() {
    if (Texture)
        SDL_DestroyTexture(Texture);
    if (Renderer)
        SDL_DestroyRenderer(Renderer);
    Texture = nullptr;
    Renderer = nullptr;
    sdl_close();
}

const PlatDisplayBackend SdlDisplayBackend = {
    .name = "sdl",
    .available = sdl_available,
    .whynot = sdl_whynot,
    .open = sdl_open,
    .close = sdl_close,
    .caps = sdl_caps,
    .cooperate = sdl_cooperate,
    .modes = sdl_modes,
    .setmode = sdl_setmode,
    .desktopbits = sdl_desktopbits,
    .restoremode = sdl_restoremode,
    .present = sdl_present,
};

#endif
