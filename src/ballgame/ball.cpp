// The ball in play: one live step a tick with the prediction kept current,
// fair and foul, the wall and the stands, the infield-fly call, and the
// held ball carried at the holder's hand.
#include <cstring>

#include "audio/ballsound.h"
#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/services.h"
#include "ballgame/walls.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"

// Steps the launched ball through its flight and turns each step's contact bits into fair or foul,
// landings, wall hits and sounds; later tests read what earlier ones set, so their order matters.
// BALL_SettleInfieldFly arms the infield-fly call once the catch point is known, and BALL_InPlay
// makes it through this hook, which does nothing until another function is put in. While the ball
// is not active, BALL_CarryHeld places it at its holder instead.
void (*BALL_InfieldFlyCall)(FieldActor *batter) = [](FieldActor *) {};

namespace {

bool fair(const int32_t p[3]) { return p[0] <= 0 && p[2] >= 0; }

}  // namespace

// A flag of 0 means a call may still come, 1 that the matter is closed. It stays 0 for a fair
// catch point within 2240 units (140 ft) of home with fewer than two outs and both runners[1] and
// runners[2] filled.
void BALL_SettleInfieldFly() {
    GameState &g = GameArea;
    BallState &b = g.ball;
    bool fly = g.status.battedkind == 1 || g.status.battedkind == 4;
    bool pending = fly && fair(b.catchpt) && length2d(b.catchpt[0], b.catchpt[2]) <= 2240 && g.status.outs < 2 &&
                   g.runners[1] && g.runners[2];
    b.infieldfly = pending ? 0 : 1;
}

void BALL_InPlay() {
    GameState &g = GameArea;
    BallState &b = g.ball;
    {
        ++b.sincelaunch;
        if (!b.moving) return;
        BALL_FillPath();
        if (b.countdown > 0) --b.countdown;
        int32_t flags = BALL_MoveStep(b.precise, b.vel, b.spin, 1, 1);
        BALL_AirStep(b.vel, b.spin, nullptr, b.kind == BALLKIND_BATTED && !(flags & CONTACT_ROLL) ? 1 : 0);
        BALL_UpdateSpeed();
        for (int32_t k = 0; k < 3; ++k) b.pos[k] = b.precise[k] >> 16;
        BALL_UpdateLandingMark(0);
        // The call comes once the ball has covered half the ground to its mark: for a mark 1600
        // units out, at 800. The flag is closed first, so the call is made once.
        if (g.status.battedkind && !b.infieldfly &&
            2 * length2d(b.pos[0], b.pos[2]) >= length2d(b.marker[0], b.marker[2])) {
            b.infieldfly = 1;
            BALL_InfieldFlyCall(GAME_Actor(g.roles.batter));
        }
        if ((g.timing.pitch.throwquality == 3 && b.vel[1] < 0) ||
            (!b.countdown && g.status.phase == 0x13 && flags & CONTACT_GROUND)) {
            g.thrower = g.throwtarget = 0;
            g.timing.pitch.throwstate = 4;
        }
        // Taking the ground bit out lets the wall test below, which wants the wall face alone in
        // the low seven bits, still match when both were touched in one tick.
        if (flags & CONTACT_GROUND) {
            flags &= ~CONTACT_GROUND;
            if (b.airborne) {
                ++b.landings;
                b.airborne = 0;
                if (!g.status.contest && !(fair(b.pos) || b.pastbases) && !b.foul && b.kind == BALLKIND_BATTED)
                    b.foul = 1;
            }
            if (b.landings < 3) {
                SOUND_OnBallLanding();
                ++b.landings;
            }
        }
        // A batted ball down in fair ground more than 1440 units (90 ft) out stays fair wherever
        // it goes next; nearer in, rolling over a line makes it foul.
        if (b.kind == BALLKIND_BATTED && !b.pastbases && !b.airborne && !b.foul) {
            if (fair(b.pos)) {
                if (length2d(b.pos[0], b.pos[2]) > 1440) b.pastbases = 1;
            } else b.foul = 1;
        }
        if ((flags & 0x7F) == CONTACT_WALLFACE) {
            SOUND_CueBall47();
            b.hitwall = 1;
            b.airborne = 0;
        }
        if (flags & CONTACT_OVERWALL) {
            b.wallheight = int16_t(b.pos[1]);
            b.overwall = 1;
            if (b.kind == BALLKIND_BATTED && !fair(b.pos) && !b.pastbases) b.foul = 1;
        }
        if (b.overwall && flags & CONTACT_SOFT) {
            BALL_Stop(0);
            if (b.foul) SOUND_OnBallLeavesPark();
        }
        const bool fly = g.status.battedkind == 1 || g.status.battedkind == 4;
        const bool shadow = fly && b.airborne && !g.status.contest && !GameSetupBlock.noballshadow;
        Services.ballshadow(shadow ? 1 : 0, 0, 0);
    }
}

void BALL_CarryHeld() {
    GameState &g = GameArea;
    BallState &b = g.ball;
    FieldActor *holder = GAME_Actor(g.roles.holder);
    if (b.active || !holder) return;
    b.pos[0] = holder->anim.pos[0];
    b.pos[1] = 48;
    b.pos[2] = holder->anim.pos[2];
    for (int32_t k = 0; k < 3; ++k) b.precise[k] = b.pos[k] * 65536;
    // The landing mark moves with the holder instead of staying where the last flight ended.
    memcpy(b.marker, b.pos, sizeof b.marker);
    b.vel[0] = b.vel[2] = 0;
}

int32_t BALL_FlightTicks() { return GameArea.ball.moving ? GameArea.ball.countdown : 0; }
void BALL_CatchPoint(int32_t out[3]) { memcpy(out, GameArea.ball.catchpt, sizeof GameArea.ball.catchpt); }
