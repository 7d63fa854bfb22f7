// velmora-data: builds the game's data files.
//   velmora-data archive (--compact | --bigf) OUT FILE...   entries named by file name
//   velmora-data pack (--lz | --rle | --huff | --huff1 | --huff2 | --btree) IN OUT
//   velmora-data unpack IN OUT
//   velmora-data crc IN OUT                                   appends the "CRCF" trailer
//   velmora-data shapes ART DATA                              the shape files listed in ART/shapes.txt
//                                                             from its PNG images, into DATA
//   velmora-data install FOLDER TEXTS [SEED]                  the default install in FOLDER, its
//                                                             text tables from the sources in TEXTS,
//                                                             and its key in the registry store
//   velmora-data stadiums FOLDER                              the 33 generated ballpark archives (from
//                                                             the park table tools/lib/parktable.cpp)
//   velmora-data layouts SOURCES OUT                           every page layout of SOURCES (".fel"),
//                                                             checked with the game's parser, into
//                                                             the archive OUT ("zlayout.big")
//   velmora-data layout-tree ARCHIVE LAYOUT                   the element tree of a compiled layout
//   velmora-data common STYLE OUT                             the front end's shared art ("zcommon.big")
//                                                             in the style of STYLE (tools/layouts/style.inc)
//   velmora-data page-png INSTALL LAYOUT OUT.png [--spanish]  a compiled page of INSTALL drawn headless
//   velmora-data page-window INSTALL LAYOUT [--frames N]      the page in a window, as the game shows it
//   velmora-data motion FOLDER                                the generated motion set (from the
//                                                             tuning table tools/lib/motiontable.cpp)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cmn/cpu.h"
#include "cmn/memory.h"
#include "cmn/pack.h"
#include "datatool.h"
#include "madwriter.h"
#include "pagetool.h"
#include "plat/files.h"
#include "plat/registry.h"
#include "plat/window.h"
#include "clipscene.h"
#include "drivers/sounddriver.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: velmora-data archive (--compact|--bigf) OUT FILE...\n"
                 "       velmora-data pack (--lz|--rle|--huff|--huff1|--huff2|--btree) IN OUT\n"
                 "       velmora-data unpack IN OUT\n"
                 "       velmora-data crc IN OUT\n"
                 "       velmora-data shapes ART DATA\n"
                 "       velmora-data install FOLDER TEXTS [SEED] [--no-movies] [--no-speech] [--drivers DIR] [--game \"SIDE HOME AWAY\"]\n"
                 "       velmora-data layouts SOURCES OUT\n"
                 "       velmora-data layout-tree ARCHIVE LAYOUT\n"
                 "       velmora-data common STYLE OUT\n"
                 "       velmora-data page-png INSTALL LAYOUT OUT.png [--spanish]\n"
                 "       velmora-data page-window INSTALL LAYOUT [--frames N] [--spanish] [--window sdl|headless]\n"
                 "                    [--run [--layout-file FILE] [--modal OVERLAY:OPENER:FIRST:SECOND]]\n"
                 "       velmora-data motion FOLDER\n"
                 "       velmora-data stadiums FOLDER\n"
                 "       velmora-data sound-test FOLDER   (FOLDER holds the sound driver library)\n"
                 "       velmora-data movie-frame NAME FRAME OUT.png   (one drawn frame of an install movie)\n"
                 "       velmora-data movie-fixture OUT WIDTH HEIGHT FRAMES [DROPEVERY]   (the test movie, with sound)\n");
    return 2;
}

bool readin(const char *path, ToolBytes *data) {
    if (TOOL_ReadFile(path, data))
        return true;
    std::fprintf(stderr, "velmora-data: cannot read %s\n", path);
    return false;
}

int writeout(const char *path, const ToolBytes &data) {
    if (TOOL_WriteFile(path, data))
        return 0;
    std::fprintf(stderr, "velmora-data: cannot write %s\n", path);
    return 1;
}

int archive(int argc, char **argv) {
    if (argc < 4)
        return usage();
    uint32_t form = std::strcmp(argv[2], "--compact") == 0 ? 1 : std::strcmp(argv[2], "--bigf") == 0 ? 2 : 0;
    if (!form)
        return usage();
    std::vector<ToolEntry> entries;
    for (int i = 4; i < argc; i++) {
        ToolEntry e;
        const char *slash = std::strrchr(argv[i], '/');
        e.name = slash ? slash + 1 : argv[i];
        if (!readin(argv[i], &e.data))
            return 1;
        entries.push_back(std::move(e));
    }
    ToolBytes out = TOOL_WriteArchive(entries, form);
    if (out.empty()) {
        std::fprintf(stderr, "velmora-data: the entries do not fit that archive form\n");
        return 1;
    }
    return writeout(argv[3], out);
}

int pack(int argc, char **argv) {
    if (argc != 5)
        return usage();
    ToolBytes in;
    if (!readin(argv[3], &in))
        return 1;
    if (in.size() > 0xFFFFFF) {
        std::fprintf(stderr, "velmora-data: %s is too large to pack\n", argv[3]);
        return 1;
    }
    std::string how = argv[2];
    ToolBytes out;
    if (how == "--lz")
        out = TOOL_PackLZ(in);
    else if (how == "--rle")
        out = TOOL_PackRLE(in);
    else if (how == "--huff")
        out = TOOL_PackHuff(in, 0x30);
    else if (how == "--huff1")
        out = TOOL_PackHuff(in, 0x32);
    else if (how == "--huff2")
        out = TOOL_PackHuff(in, 0x34);
    else if (how == "--btree")
        out = TOOL_PackBTree(in);
    else
        return usage();
    if (out.empty()) {
        std::fprintf(stderr, "velmora-data: packing failed\n");
        return 1;
    }
    return writeout(argv[4], out);
}

int unpackfile(int argc, char **argv) {
    if (argc != 4)
        return usage();
    ToolBytes in;
    if (!readin(argv[2], &in))
        return 1;
    uint32_t n = unpacksize(in.data(), uint32_t(in.size()));
    ToolBytes out(n);
    if (!n || unpack(in.data(), uint32_t(in.size()), out.data(), n) != n) {
        std::fprintf(stderr, "velmora-data: %s is not packed data it can read\n", argv[2]);
        return 1;
    }
    return writeout(argv[3], out);
}

// The six movies into the install's intro folder, each with its size and
// its worst frame's PSNR.
int writemovies(const std::string &folder) {
    for (const char *name : GenMovieNames) {
        ToolBytes file;
        MadClipReport r;
        if (!GEN_Movie(name, &file, &r))
            return 1;
        std::string out = folder + "/Video/Intro/" + name;
        if (int failed = writeout(out.c_str(), file))
            return failed;
        std::printf("velmora-data: %s %zu bytes, PSNR at least %.1f dB luma, %.1f dB chroma\n", name, file.size(),
                    r.minpsnry, r.minpsnrc);
    }
    return 0;
}

int install(int argc, char **argv) {
    // --no-movies (anywhere after the command) leaves the six movies out, for
    // installs that never play them.
    bool movies = true;
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-speech") == 0) {
            GEN_SilentSpeech = true;
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            break;
        }
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-movies") == 0) {
            movies = false;
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            break;
        }
    // --drivers DIR: where the 3D driver library the movies' ballpark shots
    // are drawn through is loaded from (the build's own by default).
    std::string drivers = VELMORA_DRIVER_DIR;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--drivers") == 0) {
            drivers = argv[i + 1];
            for (int k = i; k + 2 < argc; ++k) argv[k] = argv[k + 2];
            argc -= 2;
            break;
        }
    CLIPSCENE_Install(drivers.c_str());
    // --game "SIDE HOME AWAY" writes the development hand-over: the front
    // end's stand-in main menu starts that exhibition instead of idling.
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--game") == 0) {
            GEN_InstallExtras.emplace_back("Development Game", std::string("s:") + argv[i + 1]);
            for (int k = i; k + 2 < argc; ++k) argv[k] = argv[k + 2];
            argc -= 2;
            break;
        }
    if (argc != 4 && argc != 5)
        return usage();
    char *end = nullptr;
    uint32_t seed = argc == 5 ? uint32_t(std::strtoul(argv[4], &end, 0)) : 1998;
    if (argc == 5 && (end == argv[4] || *end))
        return usage();
    // The store names the install for a program started from anywhere: a
    // folder given relative to here is stored as the absolute one.
    std::error_code ec;
    std::string folder = std::filesystem::absolute(argv[2], ec).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string error;
    if (ec || !GEN_BuildInstall(folder, argv[3], seed, error)) {
        std::fprintf(stderr, "velmora-data: %s\n", ec ? ("cannot name the folder " + std::string(argv[2])).c_str() : error.c_str());
        return 1;
    }
    if (int failed = movies ? writemovies(folder) : 0)
        return failed;
    char store[PLAT_MAXPATH];
    std::printf("velmora-data: default install in %s, registry store %s, league seed %u\n", folder.c_str(),
                plat_regstorepath(store, sizeof store) ? store : "(path too long)", seed);
    return 0;
}

int layouts(int argc, char **argv) {
    if (argc != 4)
        return usage();
    ToolBytes archive;
    std::vector<std::string> names;
    std::string error;
    if (!GEN_CompileLayouts(argv[2], archive, &names, error)) {
        std::fprintf(stderr, "velmora-data: %s\n", error.c_str());
        return 1;
    }
    if (int failed = writeout(argv[3], archive))
        return failed;
    std::printf("velmora-data: %zu layouts in %s\n", names.size(), argv[3]);
    return 0;
}

int layouttree(int argc, char **argv) {
    if (argc != 4)
        return usage();
    ToolBytes archive;
    if (!readin(argv[2], &archive))
        return 1;
    std::string text, dump, error;
    if (!GEN_LayoutText(archive, argv[3], text, error) || !GEN_DumpLayout(argv[3], text, dump, error)) {
        std::fprintf(stderr, "velmora-data: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::fputs(dump.c_str(), stdout);
    return 0;
}

int motion(int argc, char **argv) {
    if (argc != 3)
        return usage();
    for (const ToolEntry &f : GEN_MotionSet())
        if (int failed = writeout((std::string(argv[2]) + "/" + f.name).c_str(), f.data))
            return failed;
    std::printf("velmora-data: motion set in %s\n", argv[2]);
    return 0;
}

int stadiums(int argc, char **argv) {
    if (argc != 3)
        return usage();
    for (const ToolEntry &f : GEN_StadiumArchives())
        if (int failed = writeout((std::string(argv[2]) + "/" + f.name).c_str(), f.data))
            return failed;
    std::printf("velmora-data: 33 ballpark archives in %s\n", argv[2]);
    return 0;
}

// Plays a generated scale through the sound library on the machine's sound
// output (SDL, or the capture backend when there is no device), the way the
// game will: the driver library is loaded from FOLDER and mixes on the
// library's timer, with the mixing set the game takes on this processor
// (the game identifies the processor before sound starts; without that the
// library would take the floating-point set).
int soundtest(int argc, char **argv) {
    if (argc != 3)
        return usage();
    identifycpu();
    initthreads();
    plat_selectwindowbackend("headless");
    if (!openmainwindow(320, 240, 0)) {
        std::fprintf(stderr, "velmora-data: no main window\n");
        return 1;
    }
    inittimer(100);
    SNDsetdriverfolder(argv[2]);
    int32_t status = SNDinit(-1, 0);
    if (status < 0) {
        std::fprintf(stderr, "velmora-data: the sound library did not start (%d); no sound\n", status);
        closemainwindow();
        return 1;
    }
    std::printf("velmora-data: sound at %d Hz, mode %#x, the %s mixing set, output %s; playing a scale\n",
                iSNDoutputrate(), iSNDacceptedmode(), MixStageTable.floating ? "floating-point" : "integer",
                SNDoutputname());
    const double notes[] = {261.63, 293.66, 329.63, 349.23, 392.0, 440.0, 493.88, 523.25};
    std::vector<int16_t> tone;
    for (double f : notes) {
        std::vector<int16_t> n = TOOL_Tone(f, 22050, 22050 / 4, 10000);
        for (size_t i = 0; i < 400; ++i) {   // soft edges, no clicks
            n[i] = int16_t(n[i] * int32_t(i) / 400);
            n[n.size() - 1 - i] = int16_t(n[n.size() - 1 - i] * int32_t(i) / 400);
        }
        tone.insert(tone.end(), n.begin(), n.end());
    }
    {
        SndLockHold hold;
        // The library voice behind the mixer voice, as the patch player makes it.
        SndVoices[0] = SndVoice{};
        SndVoices[0].handle = 0x20;
        SndVoices[0].state = 1;
        SndVoices[0].envticks = 0x7FFFFFFF;   // the built-in envelope: one held segment
        SndVoices[0].envcount = 1;
        SndChannels[0] = SndChannel{22050, 16, 1, 0, SND_MIXPAN, 1, 0, 0, 0, 0, uint32_t(tone.size())};
        MixStartArgs a{};
        a.channel = 0, a.format = MIX_16MONO, a.playtype = MIX_MEMORY, a.data = tone.data();
        a.databytes = uint32_t(tone.size() * 2), a.frames = int32_t(tone.size());
        a.left = a.right = 127, a.quality = 50;
        a.step = iSNDpitchstep(0x1000, 22050, iSNDoutputrate());
        iSNDmixstart(&a);
    }
    waitticks(230);
    SNDrestore();
    stoptimer();
    closemainwindow();
    return 0;
}

int movieframe(int argc, char **argv) {
    ToolImage im;
    CLIPSCENE_Install(VELMORA_DRIVER_DIR);
    if (argc != 5 || !GEN_MovieFrame(argv[2], std::atoi(argv[3]), &im))
        return usage();
    return TOOL_WritePng(argv[4], im) ? 0 : 1;
}

int moviefixture(int argc, char **argv) {
    if (argc != 6 && argc != 7)
        return usage();
    int32_t width = std::atoi(argv[3]), height = std::atoi(argv[4]), frames = std::atoi(argv[5]);
    if (width < 16 || width > 320 || height < 16 || height > 240 || frames < 1 || frames > 3000)
        return usage();
    MadEncodeOptions o;
    o.dropevery = argc == 7 ? std::atoi(argv[6]) : 0;
    std::vector<int16_t> sound(size_t(22050) * uint32_t(frames) / 15);
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = int16_t((i % 100) * 300 - 15000);
    MadEncoder e;
    ToolBytes file = MAD_FixtureMovie(width, height, frames, o, &sound, &e);
    double low = 99;
    for (const MadFrameQuality &q : e.quality) low = q.psnry < low ? q.psnry : low;
    std::printf("velmora-data: %s, %zu bytes, luma PSNR at least %.1f dB\n", argv[2], file.size(), low);
    return writeout(argv[2], file);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return usage();
    // The BTree packer takes its work blocks from the memory classes.
    if (!initmem(256u << 20)) {
        std::fprintf(stderr, "velmora-data: no memory\n");
        return 1;
    }
    std::string cmd = argv[1];
    if (cmd == "archive")
        return archive(argc, argv);
    if (cmd == "pack")
        return pack(argc, argv);
    if (cmd == "unpack")
        return unpackfile(argc, argv);
    if (cmd == "install")
        return install(argc, argv);
    if (cmd == "motion")
        return motion(argc, argv);
    if (cmd == "layouts")
        return layouts(argc, argv);
    if (cmd == "layout-tree")
        return layouttree(argc, argv);
    if (cmd == "common")
        return PAGE_Common(argc, argv);
    if (cmd == "page-png")
        return PAGE_Png(argc, argv);
    if (cmd == "page-window")
        return PAGE_Window(argc, argv);
    if (cmd == "stadiums")
        return stadiums(argc, argv);
    if (cmd == "shapes" && argc == 4) {
        std::string error;
        if (!GEN_BuildShapeFiles(argv[2], argv[3], error)) {
            std::fprintf(stderr, "velmora-data: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (cmd == "sound-test")
        return soundtest(argc, argv);
    if (cmd == "movie-fixture")
        return moviefixture(argc, argv);
    if (cmd == "movie-frame")
        return movieframe(argc, argv);
    if (cmd == "crc" && argc == 4) {
        ToolBytes in;
        if (!readin(argv[2], &in))
            return 1;
        return writeout(argv[3], TOOL_AddCrcTrailer(in));
    }
    return usage();
}
