// The introduction panel: the wide translucent box near the bottom of the
// screen that carries a player's introduction remark under the batter
// card's player line, with his team's logo at one end. The remark's tabs
// make columns and its line ends lines; long lines wrap at their last blank.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "ballgame/gamestate.h"
#include "data/nvram.h"
#include "grodx/scenecalls.h"
#include "ingame/intro.h"
#include "ingame/overlay.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "scene/hud.h"

IntroPanelRecord IntroPanel;
uint8_t OverlayStatCardUp;

namespace {
constexpr int16_t EMPTY = INTRO_BODY;

// The width of body[from .. to] (through to), ended early by a zero.
int32_t widthof(const char *body, int32_t from, int32_t to) {
    char part[INTRO_BODY + 1];
    const int32_t n = std::clamp(to - from + 1, 0, INTRO_BODY);
    memcpy(part, body + from, size_t(n));
    part[n] = 0;
    return OVTEXT_Width(part);
}
}  // namespace

int32_t OVERLAY_IntroWrapWidth() { return 2 * DisplaySize().width / 3 - OVERLAY_LogoWidth(0) - 80; }

void OVERLAY_SetIntroPanelText(const char *text) {
    IntroPanelRecord &p = IntroPanel;
    memset(p.body, 0, sizeof p.body);
    const int32_t n = text ? int32_t(strnlen(text, INTRO_BODY)) : 0;
    if (n) memcpy(p.body, text, size_t(n));
    for (auto &line : p.columns) std::fill(std::begin(line), std::end(line), EMPTY);
    memset(p.liney, 0, sizeof p.liney);
    memset(p.columnx, 0, sizeof p.columnx);
    p.lines = 1;
    p.columns[0][0] = 0;
    const int32_t wrap = OVERLAY_IntroWrapWidth(), step = OverlayText.lineheight + OverlayText.toppad;
    int32_t line = 0, column = 0, blank = -1;
    for (int32_t i = 0; i < n; ++i) {
        const char c = p.body[i];
        if (c == '\t') {
            p.body[i] = 0;
            if (++column < INTRO_COLUMNS) p.columns[line][column] = int16_t(i + 1);
        } else if (c == '\n' || c == '\f') {
            p.body[i] = 0;
            // A wrap turns a blank into a line end: once five lines exist it
            // only ends the text, and forgetting the blank keeps the walk from
            // wrapping at it again.
            blank = -1;
            if (p.lines < INTRO_LINES) {
                line = p.lines++;
                p.columns[line][0] = int16_t(i + 1);
                p.liney[line] = int16_t(p.liney[line - 1] + step);
                column = 0;
            }
        } else if (c == ' ') {
            blank = i;
        } else if (column == 0 && blank >= 0 && widthof(p.body, p.columns[line][0], i) > wrap) {
            p.body[blank] = '\n';
            i = blank - 1;   // the walk resumes at the new line end
        }
    }
    const int32_t d = OVTEXT_Width("222");
    for (int32_t c = 1; c < INTRO_COLUMNS; ++c) {
        int32_t m = d;
        for (int32_t l = 0; l < p.lines; ++l)
            if (p.columns[l][1] != EMPTY) m = std::max(m, OVTEXT_Width(p.body + p.columns[l][c - 1]));
        p.columnx[c] = int16_t(std::clamp(p.columnx[c - 1] + m + d, 0, 32767));
    }
}

void OVERLAY_StartIntroPanel() {
    IntroPanel.appear = INTRO_APPEAR;
    IntroPanel.hold = INTRO_HOLD;
    IntroPanel.leave = 0;
    IntroPanel.shown = 1;
}

void OVERLAY_CloseIntroPanel() { IntroPanel.shown = 0; }

int32_t OVERLAY_IntroPanelShown() { return IntroPanel.shown; }

void OVERLAY_DrawIntroPanel() {
    IntroPanelRecord &p = IntroPanel;
    if (!p.shown || OverlayStatCardUp || (GameSetupBlock.options & 0x100)) return;
    const FieldActor *player = GAME_Actor(p.player);
    const GameState &g = GameArea;
    if (player && (OVERLAY_IsShown(OVL_BATTERCARD) || GAME_Actor(g.roles.batter) == player)) {
        const DisplaySizeRecord d = DisplaySize();
        const float sx = OverlayText.xscale, sy = OverlayText.yscale;
        const int32_t side = ACTOR_Side(player);
        const int32_t lw = OVERLAY_LogoWidth(side), lh = OVERLAY_LogoHeight(side);
        const int32_t bh = lh / 2 + 20, pw = 2 * d.width / 3;
        const int32_t y = int32_t(float(d.height) - 8.0f * sx - float(lh));
        const int32_t kept = OVERLAY_SetTranslucent(1);
        const bool logoright = g.status.battinghand != 0;
        const int32_t left = logoright ? int32_t(8.0f * sy) : d.width - pw - int32_t(8.0f * sy);
        const int32_t logox = logoright ? left + pw - 25 - lw : left + 25;
        OVERLAY_MarkRect(left, y, pw, bh);
        OVERLAY_FramedPanel(left, y + 20, pw, bh);
        OVERLAY_DrawPlayerCard(nullptr, player, left, int32_t(float(y) + 2.0f * sy), pw, 1, 0);
        OVERLAY_DrawLogo(side, logox, int32_t(float(y) - 8.0f * sy));
        OVERLAY_SetTranslucent(1);
        OVERLAY_SetTextColour(OVERLAY_ApplyTranslucency(OVC_WHITE));
        const int32_t textleft = left + 14 + (logoright ? 0 : 25 + lw);
        for (int32_t l = 0; l < INTRO_LINES; ++l)
            for (int32_t c = 0; c < INTRO_COLUMNS; ++c) {
                const char *text = p.body + std::clamp<int32_t>(p.columns[l][c], 0, EMPTY);
                const int32_t ty = int32_t(float(y + 20) + 12.0f * sy) + p.liney[l];
                if (*text) OVTEXT_DrawLeft(text, textleft + p.columnx[c], ty);
            }
        OVERLAY_SetTranslucent(kept);
    }
    if (p.appear > 0) {
        --p.appear;
    } else if (p.leave > 0) {
        if (--p.leave == 0) p.shown = 0;
    } else if (--p.hold <= 0) {
        p.leave = INTRO_LEAVE;
    }
}
