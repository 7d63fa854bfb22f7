/*
 * Lays out a whole install on disk from generated data and records it in the registry store.
 * GEN_BuildInstall does the work in a fixed order: folders first, then the data files, archives,
 * speech, sounds and clips, and the registry values at the end. It stops at the first failure,
 * returns false with the reason in error, and leaves what was already written in place.
 * GEN_DefaultInstallValues and GEN_InstallExtras supply typed strings, which GEN_WriteRegistry
 * turns into registry calls. The two globals are read during the build, so a caller sets them
 * beforehand.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "datatool.h"
#include "plat/files.h"
#include "plat/registry.h"
#include "shell/paths.h"

// A value carries its type in its first two characters: "s:english" stores the string english,
// "d:1" stores the number 1. Pairs are written in list order and the first failure ends the loop,
// with the earlier pairs already stored.
bool GEN_WriteRegistry(const std::string &key, const GenValues &values) {
    for (auto &[name, value] : values) {
        // Starting from a failure status means that an unknown prefix or a malformed number is
        // refused without a call to the store.
        PlatRegStatus status = REG_BADNAME;
        if (value.compare(0, 2, "s:") == 0) {
            status = plat_regsetstring(REG_LOCALMACHINE, key.c_str(), name.c_str(), value.c_str() + 2);
        } else if (value.compare(0, 2, "d:") == 0) {
            char *end = nullptr;
            // Base 0 reads the number as C source would: "d:16" and "d:0x10" both give 16, while
            // "d:010" is octal and gives 8.
            unsigned long number = strtoul(value.c_str() + 2, &end, 0);
            // At least one digit must be read and nothing may follow the number, so "d:" and
            // "d:12x" both fail.
            if (end != value.c_str() + 2 && *end == 0)
                status = plat_regsetnumber(REG_LOCALMACHINE, key.c_str(), name.c_str(), uint32_t(number));
        }
        if (status != REG_OK) return false;
    }
    return true;
}

// Appended after the default values, so a name that is also a default gets written a second time,
// later.
GenValues GEN_InstallExtras;
bool GEN_SilentSpeech = false;

GenValues GEN_DefaultInstallValues(const std::string &folder) {
    char windows[PLAT_MAXPATH];
    // When plat_windowspath reports failure, the folder is recorded as the caller spelled it.
    std::string spelled = plat_windowspath(folder.c_str(), windows, sizeof windows) ? windows : folder;
    GenValues v = {
        {"CD Drive", "s:D:\\"},
        {"Install Dir", "s:" + spelled},
        {"Language", "s:english"},
        {"Grodex Driver", "s:dx6"},   // the accelerator road (kind 5); softtri when it is missing
        {"3D Card", "s:software"},
    };
    for (const char *flag : {"Hardware", "Frontend", "Music", "Pa", "Photo", "Sfx", "Speech", "Video"})
        v.emplace_back(flag, "d:1");
    return v;
}

bool GEN_BuildInstall(const std::string &folder, const std::string &sources, uint32_t seed, std::string &error) {
    std::string data = folder + "/Data";
    std::string stadiums = folder + "/Art/Grodex/Stadium", teams = folder + "/Art/Grodex/Team";
    // Parents stand before their children because mkdir makes one level at a time. The parent of
    // the install folder itself has to exist already.
    for (const std::string &dir : {folder, data, folder + "/Save", folder + "/Replay", folder + "/User",
                                   folder + "/Audio", folder + "/Audio/Sfx", folder + "/Audio/Music",
                                   folder + "/Audio/Speech", folder + "/Audio/Pa", folder + "/Art", folder + "/Art/Grodex", stadiums, teams, folder + "/Art/Frontend",
                                   folder + "/Video", folder + "/Video/Intro"}) {
        struct stat st;
        // A failed mkdir is accepted when the path is already a directory, which lets a build run
        // over an earlier install. A plain file of that name still stops it.
        if (mkdir(dir.c_str(), 0755) != 0 && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
            error = "cannot make the folder " + dir;
            return false;
        }
    }
    struct Table { const char *source, *name; } tables[] = {
        {"zfetext.txt", "zfetext"}, {"zigtext.txt", "zigtext"}, {"zhlptext.txt", "zhlptext"}};
    // One source holds both languages: language 0 becomes .eng and 1 becomes .spa, so the three
    // sources give six files.
    for (auto &t : tables)
        for (int32_t language = 0; language < 2; ++language) {
            std::vector<std::string> texts;
            if (!GEN_ReadTextSource(sources + "/" + t.source, language, texts, error)) return false;
            std::string out = data + "/" + t.name + (language ? ".spa" : ".eng");
            if (!TOOL_WriteFile(out.c_str(), GEN_TextTable(texts))) {
                error = "cannot write " + out;
                return false;
            }
        }
    // The seed goes into the player file alone. The lineups and the speech set below are made from
    // these same bytes, so they must be built after it and from this copy.
    ToolBytes players = GEN_PlayerFile(seed);
    // The second argument of GEN_LineupFile chooses the batting order: 0 has the pitcher bat, 1
    // uses the designated hitter.
    std::vector<ToolEntry> files = {{"zplayers.att", players},
                                    {"zlc_vrhp.dat", GEN_LineupFile(players, 0)},
                                    {"zlcrhpdh.dat", GEN_LineupFile(players, 1)},
                                    {"topten.bin", GEN_TopTenFile()},
                                    {"smooth.ffn", GEN_SmoothFont()}};
    for (ToolEntry &font : GEN_InGameFonts()) files.push_back(std::move(font));
    for (ToolEntry &e : GEN_AllScheduleFiles()) files.push_back(std::move(e));
    for (ToolEntry &motion : GEN_MotionSet()) files.push_back(std::move(motion));
    for (ToolEntry &table : GEN_ManagerTables()) files.push_back(std::move(table));
    for (ToolEntry &camera : GEN_CameraFiles()) files.push_back(std::move(camera));
    for (const ToolEntry &f : files) {
        std::string out = data + "/" + f.name;
        if (!TOOL_WriteFile(out.c_str(), f.data)) {
            error = "cannot write " + out;
            return false;
        }
    }
    // The art and the layouts are found beside the sources folder, not in it. The callee has
    // already filled in error when it fails.
    if (!GEN_BuildShapeFiles(sources + "/../art", data, error))
        return false;
    ToolBytes layouts;
    if (!GEN_CompileLayouts(sources + "/../layouts", layouts, nullptr, error))
        return false;
    if (!TOOL_WriteFile((data + "/zlayout.big").c_str(), layouts)) {
        error = "cannot write " + data + "/zlayout.big";
        return false;
    }
    std::vector<ToolEntry> packs = GEN_GroundPacks();
    // The in-game pack joins the ground packs here, so it is written to the stadium folder with
    // them, while the team packs go to their own.
    packs.push_back(GEN_InGamePack());
    for (const ToolEntry &pack : GEN_TeamPacks()) {
        std::string out = teams + "/" + pack.name;
        if (!TOOL_WriteFile(out.c_str(), pack.data)) {
            error = "cannot write " + out;
            return false;
        }
    }
    for (const ToolEntry &pack : packs) {
        std::string out = stadiums + "/" + pack.name;
        if (!TOOL_WriteFile(out.c_str(), pack.data)) {
            error = "cannot write " + out;
            return false;
        }
    }
    FrontStyle style;
    ToolBytes common;
    // The style is read first, and the archive is not attempted if that fails. The same style also
    // draws the placeholder image below.
    if (!GEN_ReadFrontStyle(sources + "/../layouts/style.inc", style, error) ||
        !GEN_CommonArchive(style, common, error))
        return false;
    if (!TOOL_WriteFile((data + "/zcommon.big").c_str(), common)) {
        error = "cannot write " + data + "/zcommon.big";
        return false;
    }
    if (!TOOL_WriteFile((folder + "/Art/Frontend/placeholder.fsh").c_str(), GEN_PlaceholderImage(style))) {
        error = "cannot write " + folder + "/Art/Frontend/placeholder.fsh";
        return false;
    }
    for (const ToolEntry &park : GEN_StadiumArchives()) {
        std::string out = stadiums + "/" + park.name;
        if (!TOOL_WriteFile(out.c_str(), park.data)) {
            error = "cannot write " + out;
            return false;
        }
    }
    // These names are joined to the install folder itself, so a subfolder has to be part of the
    // name.
    for (const ToolEntry &f : GEN_ClipFiles(sources)) {
        std::string out = folder + "/" + f.name;
        if (!TOOL_WriteFile(out.c_str(), f.data)) {
            error = "cannot write " + out;
            return false;
        }
    }
    // A silent speech set (every clip the short silence) for installs that
    // never speak: the tests' (VELMORA_SPEECH=silent) and --no-speech.
    // Speaking the whole set takes minutes on a small machine whose cache
    // is cold.
    const char *speechmode = getenv("VELMORA_SPEECH");
    const std::vector<int32_t> none;
    // The flag alone is enough. The variable counts only when it is exactly "silent"; another
    // value, or none, leaves the decision to the flag.
    const bool silent = GEN_SilentSpeech || (speechmode && strcmp(speechmode, "silent") == 0);
    // A pointer to an empty list asks for the silent set, a null pointer for the spoken one, so
    // the two must not be swapped for each other.
    std::vector<ToolEntry> speech = GEN_SpeechSet(players, silent ? &none : nullptr);
    // GEN_SpeechSet is given no error string; an empty set is how its failure shows, and the
    // message is made here.
    if (speech.empty()) {
        error = "the play-by-play's phrase source is refused";
        return false;
    }
    for (const ToolEntry &f : speech) {
        std::string out = folder + "/" + f.name;
        if (!TOOL_WriteFile(out.c_str(), f.data)) {
            error = "cannot write " + out;
            return false;
        }
    }
    for (const ToolEntry &f : GEN_SoundFiles(sources)) {
        // The size test keeps the subtraction from wrapping on short names. The match is
        // case-sensitive: "TUNE.ASF" goes to the music folder, "tune.asf" to the effects.
        bool music = f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".ASF") == 0;
        std::string out = folder + (music ? "/Audio/Music/" : "/Audio/Sfx/") + f.name;
        if (!TOOL_WriteFile(out.c_str(), f.data)) {
            error = "cannot write " + out;
            return false;
        }
    }
    // The four attract clips, empty until movies are made: the attract
    // sequence finds them and goes on to its demo game.
    for (const char *clip : {"ZZLGE.MAD", "ZZMTN.MAD", "ZZSND.MAD", "ZZSTD.MAD"}) {
        std::string out = folder + "/Video/Intro/" + clip;
        if (!TOOL_WriteFile(out.c_str(), ToolBytes{})) {
            error = "cannot write " + out;
            return false;
        }
    }
    GenValues values = GEN_DefaultInstallValues(folder);
    values.insert(values.end(), GEN_InstallExtras.begin(), GEN_InstallExtras.end());
    // Every failure above returns before this point, so an install whose files are incomplete does
    // not get its values written.
    if (!GEN_WriteRegistry("SOFTWARE\\Korvex\\Velmora", values)) {
        char store[PLAT_MAXPATH];
        error = std::string("cannot write the registry store ") +
                (plat_regstorepath(store, sizeof store) ? store : "(path too long)") +
                " (unwritable, or not a registry store)";
        return false;
    }
    return true;
}
