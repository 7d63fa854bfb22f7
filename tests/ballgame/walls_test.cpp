// The wall line of the generated parks, the mound, the wind and the park set-up.
#include <cmath>

#include "ballgame/ballfixture.h"
#include "cmn/fixmath.h"
#include "cmn/memory.h"
#include "shell/paths.h"
#include "support/tempfolder.h"

namespace {
int32_t deg(double d) { return int32_t(std::lround(d * 65536 / 360)); }
}  // namespace

TEST_F(BallFixture, EveryParksWallLineIsClosedBetween330And400Feet) {
    for (int32_t park = 0; park < STADIUM_COUNT; ++park) {
        PARK_Unload();
        BALLTEST_LoadPark(park);
        ASSERT_GT(Wall.count, 40) << park;
        for (int32_t i = 0; i < Wall.count; ++i) {
            const WallSegment &s = Wall.segments[i], &n = Wall.segments[(i + 1) % Wall.count];
            EXPECT_LE(length2d(s.b.x - n.a.x, s.b.z - n.a.z), 6) << park << " joint " << i;   // 2 + 2 overlap
        }
        for (int32_t d = 1; d < 90; ++d) {
            int32_t feet = WALL_DistanceAt(deg(d)) / 16;
            EXPECT_GE(feet, 327) << park << " at " << d;
            EXPECT_LE(feet, 400) << park << " at " << d;
        }
        // Closed behind home: the backstop, and foul ground beside both lines.
        EXPECT_LT(WALL_DistanceAt(deg(225)), 1100) << park;
        EXPECT_LT(WALL_DistanceAt(deg(135)), 7000) << park;
        EXPECT_LT(WALL_DistanceAt(deg(-45)), 7000) << park;
    }
    // No wall line: every heading is the default 300 ft.
    WALL_Clear();
    EXPECT_EQ(WALL_DistanceAt(deg(45)), 4800);
    const int32_t a[3] = {0, 10, 0}, b[3] = {-9000, 10, 9000};
    EXPECT_EQ(WALL_BallCollide(a, b, nullptr, nullptr), 0);
}

TEST_F(BallFixture, WallFaceAndTop) {
    // Park 0's centre field: 400 ft, 11 ft (176 units) high.
    const int32_t dir = deg(45);
    auto at = [&](int32_t r, int32_t y, int32_t out[3]) {
        out[0] = FX_Mul(-angsin(dir), r << 16) >> 16;
        out[1] = y;
        out[2] = FX_Mul(angcos(dir), r << 16) >> 16;
    };
    struct Case {
        int32_t ya, yb, result;
    } cases[] = {{48, 48, 1}, {160, 160, 1}, {192, 192, 2}, {192, 150, 1}, {300, 192, 2}};
    for (const Case &c : cases) {
        int32_t a[3], b[3], hit[3], n[3];
        at(6300, c.ya, a);
        at(6500, c.yb, b);
        EXPECT_EQ(WALL_BallCollide(a, b, hit, n), c.result) << c.ya << " " << c.yb;
        EXPECT_NEAR(length2d(hit[0], hit[2]), 6400, 8);
        EXPECT_EQ(hit[1], c.ya);
        EXPECT_EQ(n[1], 0);
        EXPECT_NEAR(std::hypot(n[0], n[2]), 65536, 160);
        EXPECT_NEAR(std::fabs(double(n[0]) * std::sin(M_PI / 4) - double(n[2]) * std::cos(M_PI / 4)), 65536, 2000);
    }
    // The segment test: crossing, apart, touching at an end, collinear overlap.
    const int32_t s[4] = {0, 0, 100, 100};
    const int32_t cross[4] = {0, 100, 100, 0}, apart[4] = {200, 0, 300, 0}, touch[4] = {100, 100, 200, 50},
                  overlap[4] = {50, 50, 150, 150};
    EXPECT_EQ(WALL_SegmentCross(s, cross), 1);
    EXPECT_EQ(WALL_SegmentCross(s, apart), 0);
    EXPECT_EQ(WALL_SegmentCross(s, touch), 1);
    EXPECT_EQ(WALL_SegmentCross(s, overlap), 2);
}

TEST_F(BallFixture, MoundHeightAndSlope) {
    struct Case {
        int32_t dx, dz, height, slope;
    } cases[] = {{0, 0, 17, 0}, {20, 0, 17, 0}, {0, 31, 17, 0}, {60, 0, (144 - 60) * 17 / 112, 1},
                 {0, -100, (144 - 100) * 17 / 112, 1}, {144, 0, 0, 0}, {0, 150, 0, 0}};
    for (const Case &c : cases) {
        int32_t x = -685 + c.dx, z = 685 + c.dz, n[3] = {0, 0, 0};
        EXPECT_EQ(FIELD_MoundHeight(x, z), c.height) << c.dx << "," << c.dz;
        EXPECT_EQ(FIELD_MoundNormal(x, z, n), c.slope) << c.dx << "," << c.dz;
        if (c.slope) {
            EXPECT_EQ(n[1], 63821);
            EXPECT_EQ(int64_t(n[0]) * c.dx + int64_t(n[2]) * c.dz > 0, true);   // away from the centre
        }
    }
    EXPECT_EQ(FIELD_MoundHeight(-830, 685), 0);   // outside the square
    // A ball rolling up the mound is lifted onto it.
    int32_t p[3] = {(-685 + 100) << 16, 0, 685 << 16}, v[3] = {-(4 << 16), 0, 0};
    EXPECT_TRUE(BALL_MoveStep(p, v, nullptr, 0, 0) & CONTACT_GROUND);
    EXPECT_EQ(p[1] >> 16, FIELD_MoundHeight(p[0] >> 16, p[2] >> 16));
}

TEST_F(BallFixture, OutfieldAlignmentPoints) {
    FIELD_BuildWallTable();
    // Row 5 (id 16) stands at 170 ft, row 0 (id 9) 80% of the way to the wall.
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(std::hypot(WallAlignments[16][k][0], WallAlignments[16][k][1]), 2720, 2);
        double wall = WALL_DistanceAt(deg(75 - 30 * k));
        EXPECT_NEAR(std::hypot(WallAlignments[9][k][0], WallAlignments[9][k][1]), 2720 + (wall - 2720) * 0.8, 3);
        EXPECT_LE(WallAlignments[1][k][0], 0);
        EXPECT_GE(WallAlignments[1][k][1], 0);
    }
}

TEST_F(BallFixture, WindDraws) {
    GameArea.status.ballpark = 0;
    ASSERT_TRUE(PARK_Setup()) << STADIUM_Error;   // no archive in the folder: an empty park
    GameSetupBlock.lighting = 2;
    auto draw4 = [](std::array<uint32_t, 6> &st) {
        int32_t s = 0;
        for (int32_t i = 0; i < 4; ++i) s += int32_t((RAND_NextOf(st) >> 16 & 0x7FFF) & 0x3FFF);
        return s;
    };
    (void)draw4;
    // Off: exactly no wind, no draws.
    WEATHER_WindOption = 0;
    auto before = GameRandomState;
    GameArea.timing.windSpeed = 5;
    WEATHER_SetupWind();
    EXPECT_EQ(GameArea.timing.windSpeed, 0);
    EXPECT_EQ(GameArea.timing.windDirection, 0);
    EXPECT_EQ(GameRandomState, before);
    WEATHER_WindOption = 1;
    // Park 0 (class 2): four draws for the strength, four for a direction
    // centred on (6 - 2) eighths of a turn plus half a turn.
    int32_t lowest = 0x10000, highest = -1;
    for (int32_t i = 0; i < 200; ++i) {
        auto st = GameRandomState;
        WEATHER_SetupWind();
        for (int32_t k = 0; k < 8; ++k) RAND_NextOf(st);
        EXPECT_EQ(st, GameRandomState);
        int32_t off = (GameArea.timing.windDirection - 4 * 8192) & 0xFFFF;
        lowest = std::min(lowest, off);
        highest = std::max(highest, off);
        double mph = GameArea.timing.windSpeed / 167563.0;
        EXPECT_GE(mph, 0);
        EXPECT_LE(mph, 3 * 5 + 15 + 0.01);
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 4 * 0x3FFF);
    // Park 4 (class 9): one draw for any direction.
    GameArea.status.ballpark = 4;
    ASSERT_TRUE(PARK_Setup());
    auto st = GameRandomState;
    WEATHER_SetupWind();
    for (int32_t k = 0; k < 5; ++k) RAND_NextOf(st);
    EXPECT_EQ(st, GameRandomState);
}

TEST_F(BallFixture, ParkSetupFromTheStadiumArchives) {
    if (!memisinitialised()) initdefaultmem();
    TempFolder art('S');
    strcpy(StadiumArtFolder1, "S:");
    for (const ToolEntry &f : GEN_StadiumArchives()) art.write(f.name, f.data);
    // Index 33 is park 0, stored back; the wall line comes from its archive.
    GameArea.status.ballpark = 33;
    GameSetupBlock.timeofday = 3;
    ASSERT_TRUE(PARK_Setup()) << STADIUM_Error;
    EXPECT_EQ(GameArea.status.ballpark, 0);
    EXPECT_GT(Wall.count, 40);
    EXPECT_EQ(Stadium.quads.size(), 30u);
    EXPECT_GT(StadiumRender.polygons.size(), 40u);   // ground and walls; the stands are collision only
    // Park 31 is always a clear night.
    GameArea.status.ballpark = 31;
    GameSetupBlock.lighting = 2;
    ASSERT_TRUE(PARK_Setup());
    EXPECT_EQ(GameSetupBlock.lighting, 0);
    EXPECT_EQ(ParkPhysics.drag, 2);
    // A wrong object-file signature refuses the park with a message, and
    // the default park is played instead; when that is refused too, no park.
    std::vector<ToolEntry> entries = {{"pk05D.3ob", ToolBytes(16, 0)}, {"pk05D.3lt", GEN_StadiumLights(5)}};
    art.write("xpk05.viv", TOOL_WriteArchive(entries, 2));
    GameArea.status.ballpark = 5;
    GameSetupBlock.timeofday = 1;
    ASSERT_TRUE(PARK_Setup());
    EXPECT_EQ(GameArea.status.ballpark, 0);
    EXPECT_EQ(&PARK_Current(), &StadiumRecords[0]);
    EXPECT_GT(Wall.count, 40);
    PARK_Unload();
    entries = {{"pk00D.3ob", ToolBytes(16, 0)}, {"pk00D.3lt", GEN_StadiumLights(0)}};
    art.write("xpk00.viv", TOOL_WriteArchive(entries, 2));
    GameArea.status.ballpark = 5;
    uint32_t free0 = getlargestfree();
    EXPECT_FALSE(PARK_Setup());
    EXPECT_NE(std::string(STADIUM_Error).find("pk00D.3ob"), std::string::npos) << STADIUM_Error;
    EXPECT_NE(std::string(STADIUM_Error).find("signature"), std::string::npos) << STADIUM_Error;
    EXPECT_EQ(Wall.count, 0);
    EXPECT_EQ(getlargestfree(), free0);
    StadiumArtFolder1[0] = 0;
}
