// The default camera files: every definition the game names, written from
// the readable table below, and the two phase files that pick the mode
// cameras from them.
//
// Units: positions and distances are field units (16 to the foot; home plate
// at the origin, first base along +z at 1420, third base along -x, centre
// field toward (-1, 0, 1)); heights are y. Angles are 65536 a turn. Speeds
// are field units per logic tick and accelerations units per tick per tick,
// written here as whole numbers and stored 16.16. Factors (the eye factor k,
// the zoom) are written as fractions and stored 16.16.
#include <cmath>
#include <cstring>

#include "cmn/bytes.h"
#include "datatool.h"
#include "scene/cameradef.h"

namespace {

constexpr int32_t ONE = 65536;
int32_t fixed(double v) { return int32_t(std::lround(v * ONE)); }

// One definition under construction, with the defaults every camera of the
// set shares: eye and angles both on and blended at rate 1 (a 20-tick blend),
// the lens unzoomed, snapping motion, and the eye kept inside the park: out
// of the stands behind the plate and beside the lines, below the fences'
// reach and above the grass.
struct Cam {
    CameraDef d{};
    explicit Cam(const char *name) {
        strncpy(d.name, name, sizeof d.name - 1);
        d.eyepart = d.anglepart = 1;
        d.blendrate = 1;
        d.zoom = ONE;
        d.eyeleastx = -4200;
        d.eyegreatestz = 4200;
        d.eyeleasty = 30;
        d.eyegreatesty = 6000;
        d.limitcx = d.limitcz = 0;
        d.limitradius = 1100;   // the foul ground that narrows along the lines
        d.limitdepth = 880;     // the room behind the plate before the backstop
        for (int32_t a = 0; a < 3; ++a) d.eyefactor[a] = ONE;
    }
    // ---- where the eye stands ----
    Cam &at(int32_t x, int32_t y, int32_t z) {   // a fixed point
        setmodes(0, 0, 0, x, y, z);
        return *this;
    }
    Cam &offball(int32_t x, int32_t y, int32_t z) {   // the ball plus an offset
        setmodes(1, 1, 1, x, y, z);
        return *this;
    }
    Cam &offsubject(int32_t s, int32_t x, int32_t y, int32_t z) {   // a subject plus an offset
        d.anchor = s;
        setmodes(6, 6, 6, x, y, z);
        return *this;
    }
    // Behind the subject as seen from the ball, back units away and up above it.
    Cam &behind(int32_t s, int32_t back, int32_t up) {
        d.anchor = s;
        setmodes(8, 4, 8, back, up, back);
        return *this;
    }
    // Between the subject and the ball: the fraction along the line from
    // the subject (k 0 stands at the ball, capped 2080 out), back units short.
    Cam &toward(int32_t s, double k, int32_t back, int32_t up) {
        behind(s, back, up);
        d.eyefactor[0] = d.eyefactor[2] = fixed(k);
        return *this;
    }
    // Chasing the ball from its heading off the anchor, distance behind it.
    Cam &chase(int32_t s, int32_t distance, int32_t up) {
        d.anchor = s;
        setmodes(5, 6, 5, distance, up, distance);
        return *this;
    }
    // ---- what it looks at ----
    Cam &look(int32_t s) {
        d.look1 = s;
        d.yawmode = d.pitchmode = 2;
        return *this;
    }
    Cam &lookat(int32_t x, int32_t y, int32_t z) {
        d.lookpoint[0] = x, d.lookpoint[1] = y, d.lookpoint[2] = z;
        d.yawmode = d.pitchmode = 1;
        return *this;
    }
    Cam &pair(int32_t s1, int32_t s2) {   // both in view, turning at most so far from the first
        d.look1 = s1, d.look2 = s2;
        d.yawmode = d.pitchmode = 3;
        return *this;
    }
    Cam &midpoint(int32_t s1, int32_t s2, int32_t nearest, int32_t farthest) {   // both framed
        d.look1 = s1, d.look2 = s2;
        d.yawmode = 8, d.pitchmode = 8;
        d.lookpoint[0] = 80, d.lookpoint[1] = nearest, d.lookpoint[2] = farthest;
        return *this;
    }
    // Looking at the subject with the picture framing half units of it,
    // seen as if between nearest and farthest away.
    Cam &frame(int32_t s, int32_t half, int32_t nearest, int32_t farthest) {
        d.look1 = s;
        d.yawmode = 7, d.pitchmode = 7;
        d.lookpoint[0] = half, d.lookpoint[1] = nearest, d.lookpoint[2] = farthest;
        return *this;
    }
    Cam &angles(int32_t yaw, int32_t pitch) {   // fixed angles
        d.yawmode = d.pitchmode = 0;
        d.yawvalue = yaw, d.pitchvalue = pitch;
        return *this;
    }
    // Yaw kept inside the arc lo..hi (a hard band); pitch likewise.
    Cam &yawband(int32_t lo, int32_t hi) {
        d.bandlo[0] = lo, d.bandhi[0] = hi;
        return *this;
    }
    Cam &pitchband(int32_t lo, int32_t hi) {
        d.bandlo[1] = lo, d.bandhi[1] = hi;
        return *this;
    }
    // ---- how it moves ----
    // Cuts in, then follows with a limited approach: speed and acceleration
    // of the eye (units per tick) and of the angles (angle units per tick).
    Cam &glide(int32_t speed, int32_t accel, int32_t turn, int32_t turnaccel) {
        for (int32_t a = 0; a < 3; ++a) {
            d.eyevelmin[a] = -speed * ONE, d.eyevelmax[a] = speed * ONE;
            d.eyeaccmin[a] = -accel * ONE, d.eyeaccmax[a] = accel * ONE;
            d.motion[a] = MOT_CUTAPPROACH;
        }
        for (int32_t a = 0; a < 2; ++a) {
            d.angvelmin[a] = -turn * ONE, d.angvelmax[a] = turn * ONE;
            d.angaccmin[a] = -turnaccel * ONE, d.angaccmax[a] = turnaccel * ONE;
            d.motion[3 + a] = MOT_CUTAPPROACH;
        }
        return *this;
    }
    // Cuts in, then follows on a damped spring (damping, stiffness).
    Cam &spring(int32_t damping, int32_t stiffness) {
        for (int32_t a = 0; a < 3; ++a) {
            d.eyevelmax[a] = damping * ONE, d.eyeaccmax[a] = stiffness * ONE;
            d.motion[a] = MOT_CUTSPRING;
        }
        for (int32_t a = 0; a < 2; ++a) {
            d.angvelmax[a] = damping * ONE, d.angaccmax[a] = stiffness * ONE;
            d.motion[3 + a] = MOT_CUTSPRING;
        }
        return *this;
    }
    // Cuts in, then closes in steps of a rate-th of the distance.
    Cam &steps(int32_t rate) {
        for (int32_t a = 0; a < 5; ++a) d.motion[a] = MOT_ONCESTEP;
        for (int32_t a = 0; a < 3; ++a) d.eyeaccmax[a] = rate * ONE;
        for (int32_t a = 0; a < 2; ++a) d.angaccmax[a] = rate * ONE;
        return *this;
    }
    // The eye stays where the cut put it; only the angles follow.
    Cam &planted() {
        for (int32_t a = 0; a < 3; ++a) d.motion[a] = MOT_ONCEHOLD;
        return *this;
    }
    Cam &zoom(double z) {
        d.zoom = fixed(z);
        return *this;
    }
    Cam &blend(int32_t rate) {   // -1 cuts
        d.blendrate = rate;
        if (rate < 0) d.eyepart = d.anglepart = 2;
        return *this;
    }
    Cam &high(int32_t y) {   // for the cameras above the stands
        d.eyegreatesty = y;
        return *this;
    }
    Cam &factor(double k) {
        for (int32_t a = 0; a < 3; ++a) d.eyefactor[a] = fixed(k);
        return *this;
    }

  private:
    void setmodes(int32_t mx, int32_t my, int32_t mz, int32_t x, int32_t y, int32_t z) {
        d.eyemode[0] = mx, d.eyemode[1] = my, d.eyemode[2] = mz;
        d.eyevalue[0] = x, d.eyevalue[1] = y, d.eyevalue[2] = z;
    }
};

// Frequently used angles.
constexpr int32_t DOWN = 65536 - 1820;   // ten degrees below level

std::vector<CameraDef> table() {
    std::vector<Cam> c;
    // ---- the named cameras, in number order ----
    // Pick-offs: the pitcher and the base, from behind the base's fielder.
    c.push_back(Cam("Pick1st").at(300, 260, 1900).pair(SUBJ_PRETHROWER, SUBJ_FIRST).glide(30, 4, 900, 120));
    c.push_back(Cam("pickoff1stb").at(-600, 180, 1900).pair(SUBJ_FIRST, SUBJ_PRETHROWER).glide(30, 4, 900, 120));
    c.push_back(Cam("Pick2nd").at(-2100, 300, 2100).pair(SUBJ_PRETHROWER, SUBJ_SECOND).glide(30, 4, 900, 120));
    c.push_back(Cam("Pick3rd").at(-1900, 260, -300).pair(SUBJ_PRETHROWER, SUBJ_THIRD).glide(30, 4, 900, 120));
    // Close plays at first: the bag framed with the throw coming in.
    c.push_back(Cam("Close1st").at(260, 150, 1700).midpoint(SUBJ_FIRST, SUBJ_BALL, 200, 1400).glide(40, 6, 1200, 160));
    c.push_back(Cam("close1stSS2nd").at(-500, 170, 1950).midpoint(SUBJ_FIRST, SUBJ_BALL, 200, 1600).glide(40, 6, 1200, 160));
    c.push_back(Cam("close1stbunt").at(400, 140, 1100).midpoint(SUBJ_FIRST, SUBJ_THROWER, 200, 1400).glide(40, 6, 1200, 160));
    c.push_back(Cam("Close2nd").at(-1000, 180, 1900).midpoint(SUBJ_SECOND, SUBJ_BALL, 200, 1500).glide(40, 6, 1200, 160));
    // Throws from the outfield to second, from the side the throw comes.
    c.push_back(Cam("outfieldright").behind(SUBJ_SECOND, 700, 220).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("outfieldcenter").at(-900, 260, 900).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("outfieldleft").behind(SUBJ_SECOND, 700, 220).look(SUBJ_BALL).glide(50, 6, 1400, 200).factor(0.9));
    c.push_back(Cam("Close3rd").at(-1900, 170, -100).midpoint(SUBJ_THIRD, SUBJ_BALL, 200, 1500).glide(40, 6, 1200, 160));
    c.push_back(Cam("throw3left").behind(SUBJ_THIRD, 650, 220).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("throw3center").at(-1300, 240, 500).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("throw3right").behind(SUBJ_THIRD, 650, 260).look(SUBJ_BALL).glide(50, 6, 1400, 200).factor(0.85));
    // Plays at the plate.
    c.push_back(Cam("closehomeleft").at(-500, 150, -420).midpoint(SUBJ_CATCHER, SUBJ_BALL, 200, 1600).glide(40, 6, 1200, 160));
    c.push_back(Cam("CloseHome").at(420, 150, 500).midpoint(SUBJ_CATCHER, SUBJ_BALL, 200, 1600).glide(40, 6, 1200, 160));
    // Strikeouts and walks: the batter, then the walk to the bag.
    c.push_back(Cam("Strikeout B").offsubject(SUBJ_BATTER, -260, 90, 200).frame(SUBJ_BATTER, 70, 200, 600).spring(300, 50));
    c.push_back(Cam("Strikeout").offsubject(SUBJ_PITCHER, 300, 100, -300).frame(SUBJ_PITCHER, 70, 200, 600).spring(300, 50));
    // The home-run tracker: also asked for at every throw release, so it
    // follows the ball from high behind the plate wherever it goes.
    c.push_back(Cam("Homerun").offball(900, 700, -900).look(SUBJ_BALL).glide(120, 10, 2000, 300).high(9000));
    c.push_back(Cam("Walk1st").at(300, 170, 900).look(SUBJ_BATTER).glide(30, 4, 900, 120));
    c.push_back(Cam("WalkHome").at(-400, 180, -380).look(SUBJ_BATTER).glide(30, 4, 900, 120));
    c.push_back(Cam("pitchercam").behind(SUBJ_PITCHER, 360, 140).look(SUBJ_BATTER).spring(500, 50));
    c.push_back(Cam("BatterHome").offsubject(SUBJ_BATTER, 220, 120, -220).look(SUBJ_PITCHER).spring(500, 50));
    c.push_back(Cam("BatterHome2").offsubject(SUBJ_BATTER, 320, 200, -120).look(SUBJ_PITCHER).spring(500, 50));
    c.push_back(Cam("BatterAway").offsubject(SUBJ_BATTER, -300, 120, 260).frame(SUBJ_BATTER, 90, 250, 700).spring(500, 50));
    c.push_back(Cam("BatterAway2").offsubject(SUBJ_BATTER, -160, 100, 360).frame(SUBJ_BATTER, 90, 250, 700).spring(500, 50));
    // The home-run contest: the ball's flight toward each field.
    c.push_back(Cam("DerbyHRLeft").at(-1800, 400, -200).look(SUBJ_BALL).glide(60, 8, 1600, 240));
    c.push_back(Cam("DerbyHRCenter").offball(700, 500, -700).look(SUBJ_BALL).glide(120, 10, 1800, 260).high(9000));
    c.push_back(Cam("DerbyHRRight").at(200, 400, 1800).look(SUBJ_BALL).glide(60, 8, 1600, 240));
    // Faces: tight shots of the batter, the pitcher and a fielder.
    c.push_back(Cam("FaceBatR").offsubject(SUBJ_BATTER, -150, 110, 150).frame(SUBJ_BATTER, 40, 120, 300).spring(300, 50));
    c.push_back(Cam("FacePit1").offsubject(SUBJ_PITCHER, 170, 110, -170).frame(SUBJ_PITCHER, 40, 120, 300).spring(300, 50));
    c.push_back(Cam("FacePit2").offsubject(SUBJ_PITCHER, 230, 90, -60).frame(SUBJ_PITCHER, 45, 120, 300).spring(300, 50));
    c.push_back(Cam("FacePit3").offsubject(SUBJ_PITCHER, 60, 130, -230).frame(SUBJ_PITCHER, 45, 120, 300).spring(300, 50));
    c.push_back(Cam("FaceBatL").offsubject(SUBJ_BATTER, 150, 110, -150).frame(SUBJ_BATTER, 40, 120, 300).spring(300, 50));
    c.push_back(Cam("FaceFld1").offsubject(SUBJ_FIRST, 160, 110, -160).frame(SUBJ_FIRST, 45, 120, 300).spring(300, 50));
    c.push_back(Cam("FaceBat3").offsubject(SUBJ_BATTER, 0, 150, -220).frame(SUBJ_BATTER, 45, 120, 300).spring(300, 50));
    c.push_back(Cam("BallCam").chase(SUBJ_BATTER, -400, 120).look(SUBJ_BALL).glide(200, 30, 3000, 600).high(9000));
    // The first look at the batted ball.
    c.push_back(Cam("FirstBlood1").at(500, 160, -500).look(SUBJ_BALL).glide(60, 8, 2000, 300));
    c.push_back(Cam("FirstBlood2").at(-300, 200, -700).look(SUBJ_BALL).glide(60, 8, 2000, 300));
    c.push_back(Cam("FirstBlood3").at(700, 200, 300).look(SUBJ_BALL).glide(60, 8, 2000, 300));
    c.push_back(Cam("TrackHRCam1").offball(400, 300, -400).look(SUBJ_BALL).glide(150, 12, 2400, 320).high(9000));
    // Foul balls.
    c.push_back(Cam("Foul3rdBase").at(-1700, 220, 400).look(SUBJ_BALL).glide(60, 8, 1800, 260));
    c.push_back(Cam("Foul1stBase").at(-400, 220, 1700).look(SUBJ_BALL).glide(60, 8, 1800, 260));
    c.push_back(Cam("FoulDeepRight").at(-2400, 500, 2800).look(SUBJ_BALL).glide(60, 8, 1800, 260));
    c.push_back(Cam("FoulDeepLeft").at(-2800, 500, 2400).look(SUBJ_BALL).glide(60, 8, 1800, 260));
    c.push_back(Cam("FoulGrndLeft1").at(-900, 90, -380).look(SUBJ_BALL).glide(60, 8, 1800, 260));
    c.push_back(Cam("FoulGrndRight1").at(380, 90, 900).look(SUBJ_BALL).glide(60, 8, 1800, 260));
    // Home runs going by and falling just short.
    c.push_back(Cam("HRZipPast1L").at(-3600, 260, 1600).look(SUBJ_BALL).glide(0, 0, 2600, 400).planted());
    c.push_back(Cam("HRZipPast1R").at(-1600, 260, 3600).look(SUBJ_BALL).glide(0, 0, 2600, 400).planted());
    c.push_back(Cam("HRJustShort1R").at(-2200, 160, 3900).look(SUBJ_CATCHPOINT).glide(40, 6, 1600, 240));
    c.push_back(Cam("HRJustShort1L").at(-3900, 160, 2200).look(SUBJ_CATCHPOINT).glide(40, 6, 1600, 240));
    c.push_back(Cam("Home Run02").at(-3000, 700, 3000).look(SUBJ_BALL).glide(60, 8, 2000, 300));
    c.push_back(Cam("Home Run03").offball(-600, 400, 200).look(SUBJ_BALL).glide(150, 12, 2400, 320).high(9000));
    // Over the park.
    c.push_back(Cam("BlimpCam1").at(1800, 5200, -1800).lookat(-1700, 0, 1700).high(9000).glide(40, 4, 800, 100));
    c.push_back(Cam("BlimpCam2").at(-1700, 6500, 1700).angles(8192, 49152).high(9000).glide(40, 4, 800, 100));
    c.push_back(Cam("BlimpCam3").offball(1000, 4200, -1000).look(SUBJ_BALL).high(9000).glide(80, 6, 1200, 160));
    // Shots of the replay director's scripts.
    c.push_back(Cam("NewCam77").at(800, 400, 800).look(SUBJ_BALL).glide(60, 8, 1600, 240));
    c.push_back(Cam("NewCam78").at(-2800, 300, 900).look(SUBJ_BALL).glide(60, 8, 1600, 240));
    c.push_back(Cam("NewCam79").at(-900, 300, 2800).look(SUBJ_BALL).glide(60, 8, 1600, 240));
    c.push_back(Cam("NewCam80").offsubject(SUBJ_HOLDER, 300, 200, -300).look(SUBJ_HOLDER).spring(500, 50));
    c.push_back(Cam("NewCam81").offsubject(SUBJ_REACH1, -250, 180, -250).look(SUBJ_BALL).spring(500, 50));
    c.push_back(Cam("NewCam85").offsubject(SUBJ_THROWER, 260, 160, 260).look(SUBJ_THROWTARGET).spring(500, 50));
    c.push_back(Cam("NewCam86").offsubject(SUBJ_THROWTARGET, 300, 170, -200).look(SUBJ_BALL).spring(500, 50));
    c.push_back(Cam("FielderFocus1").behind(SUBJ_REACH1, 500, 160).look(SUBJ_REACH1).glide(80, 8, 1600, 240));
    c.push_back(Cam("FielderFocus2").behind(SUBJ_REACH2, 500, 160).look(SUBJ_REACH2).glide(80, 8, 1600, 240));
    c.push_back(Cam("FlyingCam").toward(SUBJ_BATTER, 0.5, 0, 500).look(SUBJ_BALL).glide(180, 16, 2400, 320).high(9000));
    c.push_back(Cam("CFLowLookAtWall").at(-3000, 90, 3000).lookat(-4600, 150, 4600).glide(40, 6, 1200, 160));
    c.push_back(Cam("CFLowLookAtHome").at(-3300, 90, 3300).lookat(0, 60, 0).glide(40, 6, 1200, 160));
    c.push_back(Cam("CFHiLookAtHome").at(-3300, 900, 3300).lookat(0, 60, 0).glide(40, 6, 1200, 160));
    c.push_back(Cam("TweenCam1").at(-500, 500, 300).look(SUBJ_PREVEYE).glide(60, 6, 1200, 160));
    c.push_back(Cam("TweenCam2").at(300, 500, -500).look(SUBJ_PREVEYE).glide(60, 6, 1200, 160));
    // The batter fidgeting between pitches.
    c.push_back(Cam("FidgetL1").offsubject(SUBJ_BATTER, 200, 100, -40).frame(SUBJ_BATTER, 60, 150, 400).spring(300, 50));
    c.push_back(Cam("FidgetR1").offsubject(SUBJ_BATTER, -40, 100, 200).frame(SUBJ_BATTER, 60, 150, 400).spring(300, 50));
    c.push_back(Cam("FidgetLR1").offsubject(SUBJ_BATTER, 150, 140, 150).frame(SUBJ_BATTER, 60, 150, 400).spring(300, 50));
    // Strikeouts from the mound.
    c.push_back(Cam("PitcherK1").offsubject(SUBJ_PITCHER, -250, 120, 60).frame(SUBJ_PITCHER, 60, 150, 400).spring(300, 50));
    c.push_back(Cam("PitcherK2").offsubject(SUBJ_PITCHER, 60, 120, -250).frame(SUBJ_PITCHER, 60, 150, 400).spring(300, 50));
    c.push_back(Cam("PitcherK3").offsubject(SUBJ_PITCHER, 200, 60, 200).frame(SUBJ_PITCHER, 60, 150, 400).spring(300, 50));
    c.push_back(Cam("BatterKR1").offsubject(SUBJ_BATTER, -200, 90, 120).frame(SUBJ_BATTER, 60, 150, 400).spring(300, 50));
    c.push_back(Cam("BatterKL1").offsubject(SUBJ_BATTER, 120, 90, -200).frame(SUBJ_BATTER, 60, 150, 400).spring(300, 50));
    // The teams and the featured player.
    c.push_back(Cam("GSTeamCam").at(-700, 160, 1400).lookat(-700, 90, 600).glide(20, 2, 400, 60));
    c.push_back(Cam("GSTeamCam2").at(-1400, 160, 700).lookat(-600, 90, 700).glide(20, 2, 400, 60));
    c.push_back(Cam("GSPlayerCam").offsubject(SUBJ_CONTROLLED, 180, 110, -180).frame(SUBJ_CONTROLLED, 50, 120, 300).spring(300, 50));
    // Fly-ins over the park at the start of the game.
    c.push_back(Cam("FlyIn31").at(-4000, 2400, 4000).lookat(0, 0, 0).high(9000).steps(40));
    c.push_back(Cam("FlyIn32").at(-1500, 900, 1500).lookat(0, 0, 0).high(9000).steps(30));
    c.push_back(Cam("FlyIn33").at(700, 300, -700).lookat(-700, 0, 700).steps(20));
    c.push_back(Cam("FlyIn41").at(1200, 2200, 2600).lookat(-700, 0, 700).high(9000).steps(40));
    c.push_back(Cam("FlyIn42").at(-2600, 1000, -1200).lookat(-700, 0, 700).high(9000).steps(30));
    c.push_back(Cam("FlyIn43").at(700, 300, -700).lookat(0, 80, 0).steps(20));
    // ---- the controller's own ----
    c.push_back(Cam("BehindPlate").at(700, 360, -700).look(SUBJ_BALL).glide(40, 6, 1600, 240));
    c.push_back(Cam("RevSpec1").at(-900, 500, 2200).look(SUBJ_BALL).glide(40, 6, 1200, 160));
    // ---- the zone cameras, one per part of the field ----
    c.push_back(Cam("InfieldLocked").at(560, 520, -560).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("LeftfieldLocked").at(-600, 700, -300).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("CenterfieldLocked").at(500, 800, -500).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("RightfieldLocked").at(-300, 700, -600).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("FoulleftLocked").at(-300, 400, 700).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("FoulbackLocked").at(-600, 450, 600).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    c.push_back(Cam("FoulrightLocked").at(700, 400, -300).look(SUBJ_BALL).glide(50, 6, 1400, 200));
    // ---- the phase cameras: at bat ----
    c.push_back(Cam("AtBatCatcher").at(420, 150, -420).lookat(-640, 110, 640).spring(500, 50));
    c.push_back(Cam("AtBatHigh").at(640, 420, -640).lookat(-600, 60, 600).spring(500, 50));
    c.push_back(Cam("AtBatMound").at(-1300, 220, 1300).lookat(0, 90, 0).spring(500, 50));
    c.push_back(Cam("AtBatSide").at(-300, 200, 900).lookat(-300, 90, 200).spring(500, 50));
    // ---- the phase cameras: the ball in play ----
    c.push_back(Cam("PlayHigh").at(650, 700, -650).look(SUBJ_BALL).glide(40, 6, 1600, 240).yawband(0, 20000));
    c.push_back(Cam("PlayFollow").toward(SUBJ_BATTER, 0.25, 700, 420).look(SUBJ_BALL).glide(90, 8, 1800, 260));
    c.push_back(Cam("PlayChase").behind(SUBJ_REACH1, 700, 300).look(SUBJ_BALL).glide(80, 8, 1800, 260));
    c.push_back(Cam("PlayWide").at(800, 1400, -800).look(SUBJ_BALL).glide(40, 6, 1200, 160).high(9000));
    c.push_back(Cam("PlayWall").offball(900, 500, -900).look(SUBJ_BALL).glide(150, 12, 2400, 320).high(9000));
    std::vector<CameraDef> out;
    for (const Cam &cam : c) out.push_back(cam.d);
    return out;
}

int32_t find(const std::vector<CameraDef> &defs, const char *name) {
    for (size_t i = 0; i < defs.size(); ++i)
        if (strcmp(defs[i].name, name) == 0) return int32_t(i);
    return -1;
}

// A phase row: the view choices 0..11 by name; choice 3 is the special
// view and 4 the zone cameras, so their words only stand in.
ToolBytes phases(const std::vector<CameraDef> &defs, const char *const rows[5][4]) {
    int32_t words[CAMERA_PHASEWORDS];
    for (int32_t &w : words) w = find(defs, "RevSpec1");
    words[0] = 0;
    for (int32_t m = 1; m <= 5; ++m)
        for (int32_t v = 0; v < 12; ++v) {
            int32_t w = 1 + 12 * m + v;
            if (w >= CAMERA_PHASEWORDS) break;
            words[w] = find(defs, rows[m - 1][v < 4 ? v : v % 3]);
        }
    ToolBytes out(CAMERA_PHASEBYTES);
    for (int32_t i = 0; i < CAMERA_PHASEWORDS; ++i) put_le32(&out[4 * size_t(i)], uint32_t(words[i]));
    return out;
}

}  // namespace

std::vector<CameraDef> GEN_CameraDefs() { return table(); }

ToolBytes GEN_CameraDefFile(const std::vector<CameraDef> &defs) {
    ToolBytes out(defs.size() * sizeof(CameraDef));
    for (size_t i = 0; i < defs.size(); ++i) {
        int32_t words[64];
        memcpy(words, &defs[i], sizeof words);
        uint8_t *at = &out[i * sizeof(CameraDef)];
        for (int32_t w = 0; w < 64; ++w) put_le32(at + 4 * w, uint32_t(words[w]));
        memcpy(at + 256, defs[i].name, sizeof defs[i].name);
    }
    return out;
}

std::vector<ToolEntry> GEN_CameraFiles() {
    std::vector<CameraDef> defs = table();
    // Mode 1 at bat; 2 after the pitch; 3 and 4 the live ball; 5 over the wall.
    static const char *const game[5][4] = {
        {"AtBatCatcher", "AtBatHigh", "AtBatMound", "AtBatSide"},
        {"PlayHigh", "PlayFollow", "PlayWide", "PlayFollow"},
        {"PlayHigh", "PlayFollow", "PlayChase", "PlayFollow"},
        {"PlayWide", "PlayChase", "PlayHigh", "PlayChase"},
        {"PlayWall", "TrackHRCam1", "Home Run02", "TrackHRCam1"},
    };
    static const char *const contest[5][4] = {
        {"AtBatCatcher", "AtBatHigh", "AtBatMound", "AtBatSide"},
        {"DerbyHRCenter", "DerbyHRCenter", "DerbyHRLeft", "DerbyHRCenter"},
        {"DerbyHRLeft", "DerbyHRCenter", "DerbyHRRight", "DerbyHRCenter"},
        {"DerbyHRRight", "DerbyHRCenter", "DerbyHRLeft", "DerbyHRCenter"},
        {"TrackHRCam1", "DerbyHRCenter", "Home Run02", "DerbyHRCenter"},
    };
    return {{"zgamecam.def", GEN_CameraDefFile(defs)},
            {"zgamecam.pha", phases(defs, game)},
            {"zderbcam.pha", phases(defs, contest)}};
}
