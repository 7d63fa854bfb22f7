// The program as a user starts it: what it says, and the status it ends
// with, when the install, the window or a data file is not as it should be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "datatool.h"
#include "support/testpaths.h"

namespace {

struct Outcome {
    int status;
    std::string output;
};

struct Entry : ::testing::Test {
    std::string root;
    void SetUp() override {
        char pattern[] = "/tmp/velmora-entry-XXXXXX";
        root = mkdtemp(pattern);
        std::string error;
        setenv("VELMORA_REGISTRY", (root + "/registry").c_str(), 1);
        bool built = GEN_BuildInstall(root + "/install", testsourcedir() + "/tools/text", 1998, error);
        unsetenv("VELMORA_REGISTRY");
        ASSERT_TRUE(built) << error;
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // Runs the program with these settings (on top of a registry store and
    // a per-user folder of the test's own) and no display.
    Outcome run(const std::string &settings) const {
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER VELMORA_REGISTRY=" + root +
                              "/registry VELMORA_USERDATA=" + root + "/user XDG_RUNTIME_DIR=" + root + " " + settings + " " + testbuilddir() +
                              "/src/app/velmora 2>&1";
        Outcome r{-1, {}};
        FILE *pipe = popen(command.c_str(), "r");
        if (!pipe) return r;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
        int status = pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    static bool says(const Outcome &r, const std::string &text) { return r.output.find(text) != std::string::npos; }
};

}  // namespace

TEST_F(Entry, AWindowThatCannotBeHadEndsTheProgramAtOnce) {
    Outcome sdl = run("VELMORA_WINDOW=sdl");
    EXPECT_EQ(sdl.status, 1) << sdl.output;
    EXPECT_TRUE(says(sdl, "VELMORA_WINDOW=sdl: the sdl window backend cannot start here (no display")) << sdl.output;
    EXPECT_FALSE(says(sdl, "main window open")) << sdl.output;
    Outcome bogus = run("VELMORA_WINDOW=bogus");
    EXPECT_EQ(bogus.status, 1);
    EXPECT_TRUE(says(bogus, "names no window backend; the choices are")) << bogus.output;
}

TEST_F(Entry, MissingStoreAndDamagedFilesAreNamed) {
    Outcome none = run("VELMORA_REGISTRY=" + root + "/none");
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(says(none, "the registry store " + root + "/none does not exist")) << none.output;
    EXPECT_TRUE(says(none, "VELMORA_REGISTRY")) << none.output;

    // A line-up file naming nobody, a text table cut short and a damaged
    // save directory: each is named with its fault, and nothing is lost.
    std::string data = root + "/install/Data/";
    {
        std::fstream lineup(data + "zlc_vrhp.dat", std::ios::in | std::ios::out | std::ios::binary);
        lineup.seekp(4);
        lineup.put(char(0x60)).put(char(0x03));   // 864
    }
    std::filesystem::resize_file(data + "zhlptext.eng", std::filesystem::file_size(data + "zhlptext.eng") - 1);
    std::filesystem::create_directories(root + "/user/Save");
    std::ofstream(root + "/user/Save/EXHIB.DIR") << "short";
    Outcome damaged = run("VELMORA_WINDOW=headless");
    EXPECT_TRUE(says(damaged, "warning: the line-up file zlc_vrhp.dat is refused (team 0 chart entry 2 names player "
                              "864, who does not exist)")) << damaged.output;
    EXPECT_TRUE(says(damaged, "zhlptext.eng is refused: text")) << damaged.output;
    EXPECT_TRUE(says(damaged, "0 help texts")) << damaged.output;
    EXPECT_TRUE(says(damaged, "EXHIB.DIR was damaged (5 bytes")) << damaged.output;
    EXPECT_TRUE(std::filesystem::exists(root + "/user/Save/EXHIB.BAD"));
    // The damage is named and the game goes on: into its mode loop, through
    // an attract sequence and its demo game, and out by the quit.
    EXPECT_EQ(damaged.status, 0) << damaged.output;
    EXPECT_TRUE(says(damaged, "entering the mode loop")) << damaged.output;
    // No 3D driver in this install: said, and the library's own display.
    EXPECT_TRUE(says(damaged, "the 3D driver \"softtri\" did not load; the display is the library's own"))
        << damaged.output;
    EXPECT_TRUE(says(damaged, "display 640x480x16 (headless)\n")) << damaged.output;
    EXPECT_TRUE(says(damaged, "the stand-in picture has no cube")) << damaged.output;
}

// Every start-up step in order, the mode loop's front end, attract clip and
// demo game, and the end through the quit (the headless window closes
// after one attract sequence).
TEST_F(Entry, StartsIntoTheModeLoopAndQuits) {
    // The software 3D driver in the install, as `make run` puts it there:
    // the display runs through it.
    std::filesystem::copy_file(testbuilddir() + "/src/drivers/libsofttriz.so", root + "/install/libsofttriz.so");
    Outcome r = run("VELMORA_WINDOW=headless");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(says(r, "the display is the library's own")) << r.output;
    EXPECT_FALSE(says(r, "no cube")) << r.output;
    const char *steps[] = {"install folder", "language English", "machine accepted", "3D driver softtriz (kind 4)",
                           "display 640x480x16 (headless), through the 3D driver's page flip", "players",
                           "entering the mode loop", "draws the cube and 3D text into its page",
                           "front end entered in mode 0 (visit 1)", "attract clip 0 played",
                           "demo game played", "front end entered in mode 3 (visit 2)", "quit requested"};
    size_t at = 0;
    for (const char *step : steps) {
        size_t found = r.output.find(step, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << r.output;
        if (found != std::string::npos) at = found;
    }
    // The demo game ran its time out: more than 10,800 logic ticks.
    size_t demo = r.output.find("demo game played ");
    ASSERT_NE(demo, std::string::npos);
    EXPECT_GT(std::stoi(r.output.substr(demo + 17)), 10800);
}

// The whole program heard: headless, with the sound driver in its install
// and no sound device to be had (SDL's ALSA output pointed at a missing
// configuration), the sound goes to the capture backend, which writes what
// it mixes to a file. The output is not silent, the menu tune is in it
// sample for sample, and the audio library's complaints stay off the
// terminal.
TEST_F(Entry, PlaysTheMenuTune) {
    std::filesystem::copy_file(testbuilddir() + "/src/drivers/libkxcsnd.so", root + "/install/libkxcsnd.so");
    std::string raw = root + "/sound.raw";
    Outcome r = run("SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + root + "/none.conf VELMORA_AUDIO_CAPTURE=" + raw +
                    " VELMORA_WINDOW=headless");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(says(r, "no sound is heard: 22050 Hz 16-bit stereo, output capture (written to the file "
                        "VELMORA_AUDIO_CAPTURE names); no sound device opened")) << r.output;
    EXPECT_FALSE(says(r, "ALSA lib")) << r.output;

    std::vector<int16_t> left;
    {
        std::ifstream in(raw, std::ios::binary);
        int16_t frame[2];
        while (in.read(reinterpret_cast<char *>(frame), sizeof frame))
            left.push_back(frame[0]);
    }
    constexpr size_t RATE = 22050;
    ASSERT_GT(left.size(), 6 * RATE) << r.output;   // the legal and title pictures, the front end, the fade
    size_t onset = 0;
    while (onset < left.size() && std::abs(left[onset]) < 100)
        ++onset;
    ASSERT_LT(onset + 4 * RATE, left.size()) << "silent";
    double loud = 0;
    for (size_t i = onset; i < onset + 2 * RATE; ++i)
        loud += double(left[i]) * left[i];
    EXPECT_GT(std::sqrt(loud / (2 * RATE)), 200.0);
    // Half a second of the tune from its fifth beat (after the clicks of
    // the script's keys), looked for within a second of where the sound
    // begins.
    std::vector<int16_t> tune = GEN_MenuTune(0);
    size_t from = RATE * 96 / 100, length = RATE / 2;
    ASSERT_LT(from + length, tune.size());
    double tunepower = 0;
    for (size_t i = 0; i < length; ++i)
        tunepower += double(tune[from + i]) * tune[from + i];
    double best = 0;
    for (size_t start = onset > RATE / 5 ? onset - RATE / 5 : 0; start < onset + RATE; ++start) {
        double dot = 0, power = 0;
        const int16_t *heard = left.data() + start + from;
        for (size_t i = 0; i < length; ++i) {
            dot += double(heard[i]) * tune[from + i];
            power += double(heard[i]) * heard[i];
        }
        if (power > 0)
            best = std::max(best, dot / std::sqrt(power * tunepower));
    }
    EXPECT_GT(best, 0.95);
}
