// What the menus draw with: text measured and drawn in one overlay font,
// filled boxes, frames and the grey panel, and the screen's size and scale.
// The default table draws the library's built-in 8 x 8 font as flat boxes
// through the 3D driver; the in-game overlay fonts take its place by
// filling the table, and tests put a recorder in it.
#pragma once
#include <cstdint>

struct MenuPaintOps {
    int32_t (*width)(const char *text);
    // Drawn as data, never as a format; shadow 1 draws a dark copy a pixel down and right first.
    void (*text)(int32_t x, int32_t y, const char *text, uint32_t colour, int32_t shadow);
    void (*fill)(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void (*frame)(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t thickness);
    void (*greypanel)(int32_t x, int32_t y, int32_t w, int32_t h);
    void (*mark)(int32_t x, int32_t y, int32_t w, int32_t h);   // a dirty rectangle
    int32_t (*screenwidth)();
    int32_t (*screenheight)();
    int32_t (*linepitch)();
};
extern MenuPaintOps MenuPaint;
extern const MenuPaintOps MenuPaintDefault;

int32_t MPAINT_Width(const char *text);
int32_t MPAINT_ScreenWidth();
int32_t MPAINT_ScreenHeight();
float MPAINT_Scale();    // screen width / 640
float MPAINT_VScale();   // screen height / 480
int32_t MPAINT_LinePitch();
void MPAINT_Text(int32_t x, int32_t y, const char *text, uint32_t colour, int32_t shadow = 1);
void MPAINT_TextCentred(int32_t centre, int32_t y, const char *text, uint32_t colour, int32_t shadow = 1);
void MPAINT_TextRight(int32_t right, int32_t y, const char *text, uint32_t colour, int32_t shadow = 1);
void MPAINT_Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void MPAINT_Frame(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t thickness);
void MPAINT_GreyPanel(int32_t x, int32_t y, int32_t w, int32_t h);
void MPAINT_Mark(int32_t x, int32_t y, int32_t w, int32_t h);
