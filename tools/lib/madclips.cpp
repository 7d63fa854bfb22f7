// The install's movies: the logo, the intro and the four attract clips:
// the generated ballparks seen by a camera flying over them (drawn by the
// game's scene through the 3D driver when the tool has set one up, else by
// a small painter of its own from the park table's fences), the league's
// colours and the title in the built-in font, with sound tracks from the
// generated tunes. Encoded once and kept in a cache keyed by everything
// that goes into them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "font/font.h"
#include "madwriter.h"
#include "parktable.h"
#include "win/pixels.h"
#include "win/window.h"

namespace {
constexpr int32_t W = 320, H = 240;
// Bump when the drawing or the encoder changes what a clip holds.
constexpr const char *CLIPVERSION = "velmora-clips-1";

uint32_t rgb(double r, double g, double b) {
    auto c = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}
uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int32_t s) { return ((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t; };
    return rgb(ch(16), ch(8), ch(0));
}
uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// The fence distance (feet) at an angle from the left-field line (0) to the
// right-field line (90 degrees), through the park's five measures.
double fence(const ParkDimensions &p, double degrees) {
    const double at[5] = {0, 22.5, 45, 67.5, 90};
    const double d[5] = {double(p.leftline), double(p.leftcentre), double(p.centre), double(p.rightcentre),
                         double(p.rightline)};
    if (degrees <= 0)
        return d[0];
    for (int32_t i = 0; i < 4; ++i)
        if (degrees <= at[i + 1]) {
            double t = (degrees - at[i]) / 22.5;
            return d[i] * (1 - t) + d[i + 1] * t;
        }
    return d[4];
}

// The ground at field point (x, z) feet: home at the origin, centre field
// along +z, first base toward +x.
uint32_t ground_(const ParkDimensions &p, double x, double z) {
    double r = std::sqrt(x * x + z * z);
    double angle = std::atan2(z - x, z + x) * 180 / M_PI;   // 0 along the third-base line... 45 centre
    double degrees = 45 - angle;                            // 0 left line, 90 right line
    bool fair = x >= -z && x <= z;
    // Base paths: a 90-foot square turned 45 degrees.
    double u = (x + z) / std::sqrt(2.0), v = (z - x) / std::sqrt(2.0);
    bool onbase = (std::fabs(u - 90) < 1.5 && std::fabs(v) < 1.5) || (std::fabs(u - 90) < 1.5 && std::fabs(v - 90) < 1.5) ||
                  (std::fabs(v - 90) < 1.5 && std::fabs(u) < 1.5) || r < 1.5;
    if (onbase)
        return rgb(245, 245, 240);
    if ((std::fabs(x - z) < 0.6 || std::fabs(x + z) < 0.6) && z > 0)
        return rgb(240, 240, 235);   // foul lines
    double mound = std::hypot(x, z - 60.5);
    if (mound < 9)
        return rgb(176, 128, 84);
    bool infield = fair && r < 95 + 0 * degrees && !(u > 4 && v > 4 && u < 86 && v < 86);
    if (infield || (r < 13))
        return rgb(168, 120, 78);
    double wall = fair ? fence(p, degrees) : 60.0 + p.foulfeet;
    if (fair && r > wall - 12)
        return rgb(150, 110, 80);    // warning track
    bool stripe = int32_t(std::floor((x + z) / 24)) % 2 == 0;
    double shade = stripe ? 1.0 : 0.88;
    return rgb(46 * shade, 132 * shade, 52 * shade);
}

struct Camera {
    double x, y, z;      // feet
    double yaw, pitch;   // radians; yaw 0 looks along +z
};

// How far a point lies beyond the fence (negative inside), feet.
double beyond(const ParkDimensions &p, double x, double z) {
    double r = std::hypot(x, z), deg = 45 - std::atan2(z - x, z + x) * 180 / M_PI;
    bool fair = x >= -z && x <= z;
    return r - (fair ? fence(p, deg) : 60.0 + p.foulfeet);
}

// A ballpark seen from the camera: the field where the ray meets the ground
// inside the fence, else the fence, the seats rising behind it, or the sky.
void drawpark(ToolImage &im, const ParkDimensions &p, const Camera &c, int32_t frame, uint32_t seatcolour) {
    const double focal = 260, wallheight = p.wallfeet16 / 16.0, rise = 0.55, depth = 120;
    const double cp = std::cos(c.pitch), sp = std::sin(c.pitch), cw = std::cos(c.yaw), sw = std::sin(c.yaw);
    for (int32_t py = 0; py < H; ++py)
        for (int32_t px = 0; px < W; ++px) {
            double dx = (px - W / 2) / focal, dy = -(py - H / 2) / focal;
            double ry = dy * cp + sp, rz = -dy * sp + cp;
            double rx = dx * cw + rz * sw, rzz = -dx * sw + rz * cw;
            double flat = std::hypot(rx, rzz);
            double hx = rx / flat, hz = rzz / flat, slope = ry / flat;   // per foot along the ground
            uint32_t colour = mix(rgb(110, 160, 230), rgb(200, 225, 250), std::clamp(1 - slope * 3, 0.0, 1.0));
            double ground = slope < 0 ? c.y / -slope : 1e9;
            if (ground < 1e9 && beyond(p, c.x + hx * ground, c.z + hz * ground) < 0) {
                colour = ground_(p, c.x + hx * ground, c.z + hz * ground);
                colour = mix(colour, rgb(170, 190, 210), std::clamp(ground / 1500, 0.0, 0.4));
                im.argb[size_t(py) * W + px] = colour;
                continue;
            }
            // The fence crossing along the ground: coarse steps, then halving.
            double lo = 0, hi = -1;
            for (double s = 20; s < 1200; s += 20)
                if (beyond(p, c.x + hx * s, c.z + hz * s) >= 0) {
                    hi = s;
                    lo = s - 20;
                    break;
                }
            if (hi > 0) {
                for (int32_t k = 0; k < 6; ++k) {
                    double m = (lo + hi) / 2;
                    (beyond(p, c.x + hx * m, c.z + hz * m) >= 0 ? hi : lo) = m;
                }
                double y = c.y + slope * hi;
                double fx = c.x + hx * hi, fz = c.z + hz * hi, deg = std::atan2(fx, fz);
                if (y < wallheight && y > 0) {
                    colour = y > wallheight - 0.7 ? rgb(230, 200, 60) : rgb(30, 72, 52);
                } else if (y >= wallheight && slope < rise) {
                    double s = (c.y - wallheight + rise * hi) / (rise - slope);
                    if (s <= hi + depth) {
                        // Sections of seats in the park's colour, a few fans standing now and then.
                        int32_t row = int32_t((s - hi) / 6), column = int32_t(deg * 90);
                        uint32_t seat = hash(uint32_t(column) * 977 + uint32_t(row) * 131);
                        bool standing = (hash(seat + uint32_t(frame / 10)) & 15) == 0;
                        colour = mix(seatcolour, rgb(seat >> 8 & 255, seat >> 16 & 255, seat >> 24 & 255),
                                     standing ? 0.6 : 0.18);
                        if (column % 12 == 0)
                            colour = rgb(90, 90, 95);   // the aisles
                        colour = mix(colour, rgb(170, 190, 210), std::clamp(s / 2000, 0.0, 0.4));
                    }
                }
            }
            im.argb[size_t(py) * W + px] = colour;
        }
}

// Text in the built-in 8 x 8 font, scaled, drawn through the game's own
// text code into a memory window and copied onto the picture.
void caption(ToolImage &im, const char *text, int32_t centrey, int32_t scale, uint32_t colour, double alpha = 1) {
    // The row tables: set up here when nothing else has (the scene's display
    // keeps its own while a park is up; starting them afresh would lose its
    // windows' tables).
    if (!rowspaceexists()) {
        RowTableWords = 14336;
        initrow();
    }
    int32_t length = int32_t(std::strlen(text));
    Window *w = createwindowquiet(length * 8 + 8, 10, 32, 0);
    if (!w)
        return;
    setcurrentwindow(w);
    clearclip();
    fillclip(0);
    setfont(builtinfont8());
    textcolour(argbtopixel(0xFFFFFFFF), 0);
    int32_t width = textpixels(text);
    fortextxy(text, 0, 1);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, windowpixel(*w, x, y), 4);
            if (!(v & 0xFFFFFF))
                continue;
            for (int32_t sy = 0; sy < scale; ++sy)
                for (int32_t sx = 0; sx < scale; ++sx) {
                    int32_t X = W / 2 - width * scale / 2 + x * scale + sx, Y = centrey - 5 * scale + y * scale + sy;
                    if (X >= 0 && X < W && Y >= 0 && Y < H) {
                        uint32_t &d = im.argb[size_t(Y) * W + X];
                        d = mix(d, colour, alpha);
                    }
                }
        }
    clearcurrentwindow();
    removewindow(w);
}

void fill(ToolImage &im, uint32_t top, uint32_t bottom) {
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) im.argb[size_t(y) * W + x] = mix(top, bottom, double(y) / H);
}

void disc(ToolImage &im, double cx, double cy, double radius, uint32_t colour) {
    for (int32_t y = int32_t(cy - radius) - 1; y <= int32_t(cy + radius) + 1; ++y)
        for (int32_t x = int32_t(cx - radius) - 1; x <= int32_t(cx + radius) + 1; ++x)
            if (x >= 0 && x < W && y >= 0 && y < H) {
                double d = std::hypot(x - cx, y - cy) - radius;
                if (d < 1)
                    im.argb[size_t(y) * W + x] = mix(colour, im.argb[size_t(y) * W + x], std::clamp(d, 0.0, 1.0));
            }
}

// The league's club colours, as the front end's roundels show them.
uint32_t clubcolour(int32_t n) {
    uint32_t h = hash(uint32_t(n) * 7919 + 3);
    return rgb(40 + (h & 127) + (n % 3 == 0 ? 80 : 0), 40 + (h >> 8 & 127), 60 + (h >> 16 & 127) + (n % 3 == 1 ? 60 : 0));
}

void roundels(ToolImage &im, int32_t frame, int32_t first) {
    for (int32_t i = 0; i < 10; ++i) {
        int32_t n = first + i;
        double x = 40 + (i % 5) * 60, y = 80 + (i / 5) * 90;
        double appear = std::clamp((frame - i * 6) / 12.0, 0.0, 1.0);
        if (appear <= 0)
            continue;
        disc(im, x, y, 24 * appear, rgb(240, 240, 230));
        disc(im, x, y, 20 * appear, clubcolour(n));
        char label[4];
        std::snprintf(label, sizeof label, "%d", n + 1);
        ToolImage tmp = im;
        (void)tmp;
        // The club's number in its roundel.
        int32_t saved = 0;
        (void)saved;
        if (appear >= 1) {
            ToolImage one{W, H, std::vector<uint32_t>(size_t(W) * H, 0)};
            caption(one, label, int32_t(y), 2, 0xFFFFFFFF);
            for (int32_t yy = int32_t(y) - 10; yy < int32_t(y) + 10; ++yy)
                for (int32_t xx = -16; xx < 16; ++xx) {
                    uint32_t v = one.argb[size_t(yy) * W + W / 2 + xx];
                    if (v & 0xFFFFFF)
                        im.argb[size_t(yy) * W + int32_t(x) + xx] = v;
                }
        }
    }
}

using Painter = std::function<void(ToolImage &, int32_t frame)>;

struct ClipPlan {
    const char *name;
    int32_t frames;
    int32_t tune;
    Painter paint;
    int32_t park = -1, timeofday = 1;   // the ballpark its shots are of
};

// Set while the clip being made has its park up in the scene.
bool Rendering;

// A ballpark shot, eye toward target in field units (home at the origin,
// the first-base line along +z, the third-base line along -x): through the
// scene when it is up, else painted from the camera c of the painter's own
// axes.
void parkshot(ToolImage &im, double ex, double ey, double ez, double tx, double ty, double tz, const ParkDimensions &p,
              const Camera &c, int32_t frame, uint32_t seats) {
    const double eye[3] = {ex, ey, ez}, target[3] = {tx, ty, tz};
    if (Rendering && GEN_MovieParks.shot(eye, target, &im) && im.width == W && im.height == H) return;
    im = ToolImage{W, H, std::vector<uint32_t>(size_t(W) * H)};
    drawpark(im, p, c, frame, seats);
}

// (x, z) turned by a radians about home plate.
void turn(double a, double *x, double *z) {
    const double c = std::cos(a), s = std::sin(a), x0 = *x, z0 = *z;
    *x = x0 * c - z0 * s;
    *z = x0 * s + z0 * c;
}

Camera orbit(double frame, double radius, double height, double speed) {
    double a = frame * speed;
    Camera c{std::sin(a) * radius, height, 200 - std::cos(a) * radius, 0, -0.28};
    c.yaw = std::atan2(-c.x, 200 - c.z) + 0.0;
    c.yaw = -std::atan2(c.x, 200 - c.z);
    return c;
}

std::vector<ClipPlan> plans() {
    std::vector<ClipPlan> p;
    p.push_back({"ZZKXS.MAD", 60, 0, [](ToolImage &im, int32_t f) {
                     fill(im, rgb(10, 20, 40), rgb(30, 50, 90));
                     double grow = std::clamp(f / 30.0, 0.0, 1.0);
                     disc(im, W / 2.0, 100, 40 * grow, rgb(245, 245, 240));
                     for (int32_t s = 0; s < 2; ++s)
                         for (int32_t k = -12; k <= 12; ++k) {
                             double a = k / 12.0 * 1.1 + f * 0.05;
                             disc(im, W / 2.0 + (s ? 1 : -1) * std::cos(a) * 30 * grow, 100 + std::sin(a) * 30 * grow,
                                  1.4 * grow, rgb(200, 40, 40));
                         }
                     caption(im, "KORVEX", 175, 4, rgb(240, 220, 120), std::clamp((f - 20) / 20.0, 0.0, 1.0));
                 }});
    p.push_back({"ZZIV.MAD", 300, 0, [](ToolImage &im, int32_t f) {
                     if (f < 200) {
                         double t = f / 200.0;
                         Camera c{std::sin(t * 2.2 - 1.1) * 260, 140 - t * 90, -120 + t * 260, 0, -0.32 + t * 0.1};
                         c.yaw = -std::atan2(c.x, 230 - c.z);
                         // Down from high behind home plate toward the infield, swinging across.
                         double ex = 3400 - 2700 * t, ez = -3400 + 2700 * t;
                         turn(std::sin(t * 2.2 - 1.1) * 0.45, &ex, &ez);
                         parkshot(im, ex, 3400 - 2900 * t, ez, -1300 - 1100 * t, 300 * t, 1300 + 1100 * t, ParkTable[0], c, f,
                                  rgb(40, 60, 140));
                         if (f > 150)
                             caption(im, "THE SEASON STARTS", 200, 2, 0xFFFFFFFF, std::clamp((f - 150) / 20.0, 0.0, 1.0));
                     } else if (f < 260) {
                         fill(im, rgb(20, 30, 60), rgb(50, 80, 120));
                         roundels(im, f - 200, 0);
                         caption(im, "THIRTY CLUBS", 28, 2, 0xFFFFFFFF);
                     } else {
                         fill(im, rgb(0, 0, 0), rgb(20, 40, 80));
                         caption(im, "V E L M O R A", 110, 3, rgb(250, 230, 140), std::clamp((f - 260) / 15.0, 0.0, 1.0));
                         caption(im, "BASEBALL", 150, 2, 0xFFFFFFFF, std::clamp((f - 270) / 15.0, 0.0, 1.0));
                     }
                 }, 0, 1});
    p.push_back({"ZZLGE.MAD", 225, 1, [](ToolImage &im, int32_t f) {
                     fill(im, rgb(20, 30, 60), rgb(40, 70, 110));
                     roundels(im, f % 75, (f / 75) * 10);
                     caption(im, f < 75 ? "EAST" : f < 150 ? "CENTRAL" : "WEST", 28, 2, 0xFFFFFFFF);
                 }});
    p.push_back({"ZZMTN.MAD", 225, 1, [](ToolImage &im, int32_t f) {
                     Camera c{0, 6, 62, M_PI, -0.04};
                     // From just behind the pitcher's eyes on the mound, at the plate.
                     parkshot(im, -760, 104, 760, 0, 44, 0, ParkTable[5], c, f, rgb(120, 40, 40));
                     // The pitch: the ball from the mound to the plate, every 45 frames.
                     int32_t k = f % 45;
                     double t = std::clamp(k / 30.0, 0.0, 1.0);
                     double z = 60 - t * 58, r = 0.12 * 260 / std::max(z, 2.0);
                     if (k < 32)
                         disc(im, W / 2.0, H / 2.0 + 10 + t * 25, std::max(r, 1.0), rgb(250, 250, 245));
                     // The batter in the box, his bat back.
                     for (int32_t y = 112; y < 150; ++y)
                         for (int32_t x = 196 - (y - 112) / 12; x < 204 + (y > 130 ? 0 : 2); ++x)
                             im.argb[size_t(y) * W + x] = y < 132 ? rgb(235, 235, 240) : rgb(60, 60, 70);
                     disc(im, 200, 108, 4.5, rgb(30, 40, 120));
                     for (int32_t k = 0; k < 22; ++k) disc(im, 206 + k * 0.5, 112 - k * 0.9, 1.1, rgb(170, 120, 60));
                 }, 5, 1});
    p.push_back({"ZZSND.MAD", 225, 0, [](ToolImage &im, int32_t f) {
                     Camera c{0, 30 + 10 * std::sin(f * 0.02), -40, f * 0.004 - 0.45, 0.12};
                     // From behind home under the lights, panning up the stands from
                     // the third-base side round to the first.
                     const double a = (12 + 66 * f / 225.0) * M_PI / 180, ey = 260 + 80 * std::sin(f * 0.02);
                     parkshot(im, 420, ey, -420, 420 - 3000 * std::cos(a), ey + 260, -420 + 3000 * std::sin(a), ParkTable[7],
                              c, f, rgb(50, 90, 50));
                     caption(im, f < 110 ? "HEAR THE CROWD" : "EVERY PITCH", 205, 2, 0xFFFFFFFF);
                 }, 7, 3});
    p.push_back({"ZZSTD.MAD", 225, 1, [](ToolImage &im, int32_t f) {
                     Camera c = orbit(f, 330, 120, 0.011);
                     // Round the bowl high over the field, looking across it.
                     const double a = f * 0.011 + 0.6;
                     parkshot(im, -1400 + std::cos(a) * 2600, 1400, 1400 + std::sin(a) * 2600, -1400, 120, 1400, ParkTable[20], c,
                              f, rgb(130, 110, 60));
                 }, 20, 2});
    return p;
}

// The clip's sound: a generated tune, looped to the clip's length, faded out.
std::vector<int16_t> soundtrack(int32_t tune, int32_t frames) {
    std::vector<int16_t> t = GEN_MenuTune(tune), out(size_t(22050) * uint32_t(frames) / 15);
    for (size_t i = 0; i < out.size(); ++i) {
        double fade = std::min(1.0, double(out.size() - i) / 11025.0);
        out[i] = t.empty() ? 0 : int16_t(t[i % t.size()] * fade);
    }
    return out;
}

std::string cachefolder() {
    if (const char *c = std::getenv("VELMORA_MOVIECACHE"))
        return c;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "";
    self[n] = 0;
    return std::filesystem::path(self).parent_path().string() + "/movie-cache";
}

uint64_t fnv(const std::string &s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}
}  // namespace

MadParkRenderer GEN_MovieParks;

bool GEN_Movie(const std::string &name, ToolBytes *file, MadClipReport *report) {
    for (const ClipPlan &plan : plans()) {
        if (name != plan.name)
            continue;
        MadEncodeOptions o;
        const bool scene = plan.park >= 0 && GEN_MovieParks.begin && GEN_MovieParks.shot;
        std::string cache = cachefolder();
        // The cache entry of the clip as drawn by the scene or by the painter.
        auto entry = [&](bool drawnbyscene) -> std::string {
            char key[320], hex[32];
            std::snprintf(key, sizeof key, "%s %s %d q%d b%.2f k%d p%08x %s", CLIPVERSION, plan.name, plan.frames,
                          o.quantiser, o.bound, o.keyevery, o.period,
                          drawnbyscene ? (GEN_MovieParks.version ? GEN_MovieParks.version : "scene") : "painted");
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv(key)));
            return cache.empty() ? "" : cache + "/" + plan.name + "." + hex;
        };
        std::string cached = entry(scene);
        ToolBytes stored;
        if (!cached.empty() && TOOL_ReadFile((cached + ".psnr").c_str(), &stored) && TOOL_ReadFile(cached.c_str(), file) &&
            stored.size() == sizeof(MadClipReport)) {
            std::memcpy(report, stored.data(), sizeof *report);
            return true;
        }
        Rendering = scene && GEN_MovieParks.begin(plan.park, plan.timeofday);
        if (scene && !Rendering) {
            std::fprintf(stderr, "velmora-data: %s: park %d could not be set up in the scene; its shots are painted\n",
                         plan.name, plan.park);
            cached = entry(false);
        }
        MadEncoder e;
        MAD_BeginMovie(e, W, H, o);
        MAD_SetSound(e, soundtrack(plan.tune, plan.frames), 22050);
        ToolImage im{W, H, std::vector<uint32_t>(size_t(W) * H)};
        for (int32_t f = 0; f < plan.frames; ++f) {
            plan.paint(im, f);
            MAD_AddFrame(e, MAD_PictureFromImage(im));
        }
        if (Rendering && GEN_MovieParks.end) GEN_MovieParks.end();
        Rendering = false;
        *file = MAD_EndMovie(e);
        *report = MadClipReport{99, 99};
        for (const MadFrameQuality &q : e.quality) {
            report->minpsnry = std::min(report->minpsnry, q.psnry);
            report->minpsnrc = std::min(report->minpsnrc, q.psnrc);
        }
        if (report->minpsnry < MAD_MINPSNRY || report->minpsnrc < MAD_MINPSNRC) {
            std::fprintf(stderr, "velmora-data: %s falls below %.0f dB luma or %.0f dB chroma\n", plan.name,
                         MAD_MINPSNRY, MAD_MINPSNRC);
            return false;
        }
        if (!cached.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(cache, ec);
            std::string temp = cached + ".part" + std::to_string(getpid());
            ToolBytes r(sizeof *report);
            std::memcpy(r.data(), report, sizeof *report);
            if (TOOL_WriteFile((temp + ".psnr").c_str(), r) && TOOL_WriteFile(temp.c_str(), *file)) {
                std::filesystem::rename(temp + ".psnr", cached + ".psnr", ec);
                std::filesystem::rename(temp, cached, ec);
            }
        }
        return true;
    }
    return false;
}

const char *const GenMovieNames[6] = {"ZZKXS.MAD", "ZZIV.MAD", "ZZLGE.MAD", "ZZMTN.MAD", "ZZSND.MAD", "ZZSTD.MAD"};

bool GEN_MovieFrame(const std::string &name, int32_t frame, ToolImage *image) {
    for (const ClipPlan &plan : plans())
        if (name == plan.name && frame >= 0 && frame < plan.frames) {
            *image = ToolImage{W, H, std::vector<uint32_t>(size_t(W) * H)};
            Rendering = plan.park >= 0 && GEN_MovieParks.begin && GEN_MovieParks.shot &&
                        GEN_MovieParks.begin(plan.park, plan.timeofday);
            plan.paint(*image, frame);
            if (Rendering && GEN_MovieParks.end) GEN_MovieParks.end();
            Rendering = false;
            return true;
        }
    return false;
}
