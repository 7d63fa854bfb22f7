// The program as a user starts it: what it says, and the status it ends
// with, when the install, the window or a data file is not as it should be.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "datatool.h"
#include "madwriter.h"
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
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u VELMORA_WINDOW VELMORA_REGISTRY=" + root +
                              "/registry VELMORA_USERDATA=" + root + "/user XDG_RUNTIME_DIR=" + root + " " + settings + " timeout 120 " + testbuilddir() +
                              "/src/app/velmora 2>&1";   // a run that never ends fails, with status 124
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

// A backend asked for must work: one that cannot start here, or a name
// that is no backend, ends the program before its mode loop, saying why.
TEST_F(Entry, ABackendThatCannotBeHadEndsTheProgramAtOnce) {
    struct Case {
        const char *setting, *said;
    } cases[] = {
        {"VELMORA_WINDOW=sdl", "VELMORA_WINDOW=sdl: the sdl window backend cannot start here (no display"},
        {"VELMORA_WINDOW=bogus", "VELMORA_WINDOW=bogus names no window backend; the choices are"},
        {"VELMORA_DISPLAY=sdl", "VELMORA_DISPLAY=sdl: the sdl display backend cannot start here (it shows its pages "
                                "in an SDL window, and the window is headless)"},
        {"VELMORA_DISPLAY=bogus", "VELMORA_DISPLAY=bogus names no display backend; the choices are"},
    };
    for (const Case &c : cases) {
        Outcome r = run(c.setting);
        EXPECT_EQ(r.status, 1) << c.setting << "\n" << r.output;
        EXPECT_TRUE(says(r, c.said)) << c.setting << "\n" << r.output;
        EXPECT_FALSE(says(r, "entering the mode loop")) << c.setting << "\n" << r.output;
    }
}

// SDL on its dummy driver makes a window no one sees or closes: the
// program says so and ends by itself after one attract sequence.
TEST_F(Entry, AWindowNoOneSeesEndsByItself) {
    // SDL keeps per-thread state it never frees (see the SDL window tests).
    Outcome r = run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(says(r, "display 640x480x16 (sdl)")) << r.output;
    EXPECT_TRUE(says(r, "SDL's dummy video driver shows the window to no one; the program ends by itself after one "
                        "attract sequence")) << r.output;
    EXPECT_TRUE(says(r, "front end entered in mode 3 (visit 2)")) << r.output;
    EXPECT_TRUE(says(r, "quit requested")) << r.output;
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
    // Paths are named as they are on disk, not in the game's own spelling.
    EXPECT_TRUE(says(damaged, "the save directory " + root + "/user/Save/EXHIB.DIR was damaged")) << damaged.output;
    EXPECT_TRUE(says(damaged, "install folder " + root + "/install, data in " + root + "/install/Data\n"))
        << damaged.output;
    EXPECT_FALSE(says(damaged, ":\\")) << damaged.output;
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

// Every start-up step in order, the mode loop's front end, the main menu's
// stand-in asking for the demo game, the demo game, and the end through the
// quit (the headless window closes on the front end's second entry).
TEST_F(Entry, StartsIntoTheModeLoopAndQuits) {
    // The software 3D driver in the install, as `make run` puts it there:
    // the display runs through it.
    std::filesystem::copy_file(testbuilddir() + "/src/drivers/libsofttriz.so", root + "/install/libsofttriz.so");
    // Short movies of the test picture: the logo at start-up and the first
    // attract clip, each with its sound.
    MadEncodeOptions o;
    std::vector<int16_t> sound(22050, 3000);
    ToolBytes clip = MAD_FixtureMovie(64, 48, 15, o, &sound);
    ASSERT_TRUE(TOOL_WriteFile((root + "/install/Video/Intro/ZZKXS.MAD").c_str(), clip));
    ASSERT_TRUE(TOOL_WriteFile((root + "/install/Video/Intro/ZZLGE.MAD").c_str(), clip));
    Outcome r = run("VELMORA_WINDOW=headless");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(says(r, "the display is the library's own")) << r.output;
    EXPECT_FALSE(says(r, "no cube")) << r.output;
    const char *steps[] = {"install folder", "language English", "machine accepted", "3D driver softtriz (kind 4)",
                           "display 640x480x16 (headless), through the 3D driver's page flip",
                           "movie ZZKXS.MAD: 15 frames shown, 0 dropped", "players", "entering the mode loop",
                           "draws the cube and 3D text into its page",
                           "front end entered in mode 0 (visit 1)", "main menu (stand-in): idle, the demo game next",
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
    // Through the scene and the driver that runs the display, not headless.
    EXPECT_TRUE(says(r, "drawn through the 3D driver\n")) << r.output;
}

// With both drivers in the install, as `make run` puts them there, the
// install's choice holds: the accelerator road runs the display.
TEST_F(Entry, BothDriversInstalledTakeTheAcceleratorRoad) {
    for (const char *driver : {"libsofttriz.so", "libdx6z.so"})
        std::filesystem::copy_file(testbuilddir() + "/src/drivers/" + driver, root + "/install/" + driver);
    Outcome r = run("VELMORA_WINDOW=headless");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(says(r, "3D driver dx6z (kind 5)")) << r.output;
    EXPECT_TRUE(says(r, "through the 3D driver's page flip")) << r.output;
    EXPECT_TRUE(says(r, "draws the cube and 3D text into its page")) << r.output;
}

namespace {

// Starts a program with these settings (on top of the environment), its
// output into a file; the process id, or -1.
pid_t spawn(const std::vector<std::string> &settings, const std::vector<std::string> &argv, const std::string &output) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string &s : settings) putenv(strdup(s.c_str()));
    FILE *out = fopen(output.c_str(), "w");
    if (out) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
    }
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits up to ms for the process to end: its status, or -1 when it did not.
int waitend(pid_t pid, int ms) {
    for (int waited = 0; waited <= ms; waited += 20) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(20000);
    }
    return -1;
}

}  // namespace

// The X server goes away under the running program: it says so and ends at
// once, so no stuck copy keeps the single-copy lock.
TEST_F(Entry, TheProgramEndsWhenItsDisplayGoes) {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb";
    // Xvfb picks a free display and writes its number into the pipe.
    int numbers[2];
    ASSERT_EQ(pipe(numbers), 0);
    pid_t server = fork();
    if (server == 0) {
        close(numbers[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(numbers[1]).c_str(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(numbers[1]);
    std::string number;
    char c;
    while (read(numbers[0], &c, 1) == 1 && c != '\n') number += c;
    close(numbers[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";

    std::string log = root + "/program.log";
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("VELMORA_WINDOW");
    pid_t program = spawn({"DISPLAY=:" + number, "VELMORA_REGISTRY=" + root + "/registry",
                           "VELMORA_USERDATA=" + root + "/user", "XDG_RUNTIME_DIR=" + root,
                           "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                          {testbuilddir() + "/src/app/velmora"}, log);
    ASSERT_GT(program, 0);
    bool running = false;
    for (int i = 0; i < 1200 && !running; ++i) {
        running = slurp(log).find("front end entered in mode 0") != std::string::npos;
        if (!running) usleep(50000);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    int status = running ? waitend(program, 10000) : -1;
    if (status == -1) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    }
    std::string output = slurp(log);
    ASSERT_TRUE(running) << output;
    ASSERT_NE(status, -1) << "still running 10 s after its display went\n" << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    EXPECT_NE(output.find("velmora: the display :" + number + " went away"), std::string::npos) << output;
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
