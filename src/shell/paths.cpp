/*
 * Reads the install's values from the registry store and builds from them the folder paths that
 * the PATH_ functions put in front of file names. PATH_ReadInstall comes first: it fills the flags
 * and the folders, choosing the install folder or the CD for each kind of art and sound.
 * PATH_UserFolders may then move the save, replay and user folders to a mapped drive. Registry
 * reads go through RegReader, which can be replaced, and failures of the two set-up calls are
 * described in PATH_Error.
 */
#include "shell/paths.h"

#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "cmn/abort.h"
#include "plat/files.h"
#include "plat/registry.h"

const char APP_RegKey[] = "SOFTWARE\\Korvex\\Velmora";

int32_t InstalledFlags[INST_COUNT];
// These are the names of the registry values, and each one's position is its index in
// InstalledFlags, so the order has to match the INST_ constants.
const char *const InstalledFlagNames[INST_COUNT] = {"Hardware", "Frontend", "Music", "Pa",
                                                    "Photo",    "Sfx",      "Speech", "Video"};

// Must end in its own backslash, because PATH_Folder puts none after it.
char CdDrivePath[PATH_REGTEXT];
char InstallFolder[PATH_REGTEXT];
// The install folder as the registry gave it, before a closing backslash is removed.
char InstallDirRaw[PATH_REGTEXT];
char DataFolder[PATH_FOLDERSIZE];
char SaveFolder[PATH_FOLDERSIZE];
char ReplayFolder[PATH_FOLDERSIZE];
char UserFolder[PATH_FOLDERSIZE];
char PhotoFolder[PATH_FOLDERSIZE];
char FrontendFolder[PATH_FOLDERSIZE];
char SfxFolder[PATH_FOLDERSIZE];
char SpeechFolder[PATH_FOLDERSIZE];
char MusicFolder[PATH_FOLDERSIZE];
char IntroFolder[PATH_FOLDERSIZE];
char PaFolder[PATH_FOLDERSIZE];
char TeamArtFolder1[PATH_FOLDERSIZE];
char StadiumArtFolder1[PATH_FOLDERSIZE];
char TeamArtFolder2[PATH_FOLDERSIZE];
char StadiumArtFolder2[PATH_FOLDERSIZE];
char EmptyFolder[PATH_FOLDERSIZE];
char SpareFolder[PATH_FOLDERSIZE];
char DriverFolder[PATH_FOLDERSIZE];
// Shared by all the file path functions: each call overwrites the last result, so a caller that
// needs a path for longer must copy it.
char PathBuffer[PATH_BUFFERSIZE];
char PATH_Error[PATH_ERRORSIZE];

namespace {

// Why the program's last value could not be read, for the start-up's
// message: the store's own fault, a missing key or value, a value too long.
PlatRegStatus LastRegStatus = REG_OK;
// The text that came with opening the key; unreadable uses it to tell a missing store from a
// missing value.
char LastRegFault[160];

// A value of the program's key in the registry store: a number as four
// little-endian bytes, a text with its NUL. A text the buffer cannot hold
// whole counts as not read.
int32_t regreadprogram(const char *value, void *buffer, uint32_t size) {
    PlatRegKey *key = nullptr;
    LastRegStatus = plat_regopenkey(REG_LOCALMACHINE, APP_RegKey, &key);
    snprintf(LastRegFault, sizeof LastRegFault, "%s", plat_regfault());
    if (LastRegStatus != REG_OK) return 0;
    uint32_t number = 0;
    // The caller does not say which kind it expects: the value is tried as a number first, and
    // only a wrong type leads to reading it as text.
    PlatRegStatus status = plat_regquerynumber(key, value, &number);
    if (status == REG_OK) {
        if (size >= 4) {
            // Spelled out byte by byte so the order is the same on any machine: 1 becomes 1, 0, 0,
            // 0.
            uint8_t bytes[4] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)};
            memcpy(buffer, bytes, 4);
        } else {
            status = REG_TOOLONG;
        }
    } else if (status == REG_WRONGTYPE) {
        status = plat_regquerystring(key, value, static_cast<char *>(buffer), size);
    }
    plat_regclosekey(key);
    LastRegStatus = status;
    return status == REG_OK ? 1 : 0;
}

// APP_RegRead calls through this pointer. LastRegStatus and LastRegFault are set by the built-in
// reader alone, so unreadable compares the pointer before it relies on them.
RegReadRoutine RegReader = regreadprogram;

// The message for a value of the install that could not be read.
int32_t unreadable(const char *value) {
    char store[PATH_FOLDERSIZE * 2];
    const char *path = plat_regstorepath(store, sizeof store) ? store : "(its path is too long)";
    if (RegReader != regreadprogram)
        snprintf(PATH_Error, sizeof PATH_Error, "the install's value \"%s\" cannot be read", value);
    else if (LastRegStatus == REG_BADSTORE)
        snprintf(PATH_Error, sizeof PATH_Error, "the registry store %s cannot be used: %s", path, LastRegFault);
    else if (LastRegStatus == REG_MISSING && strcmp(LastRegFault, "the file does not exist") == 0)
        snprintf(PATH_Error, sizeof PATH_Error, "the registry store %s does not exist", path);
    else if (LastRegStatus == REG_TOOLONG)
        snprintf(PATH_Error, sizeof PATH_Error, "the value \"%s\" of the registry store %s is too long to use", value,
                 path);
    else if (LastRegStatus == REG_WRONGTYPE)
        snprintf(PATH_Error, sizeof PATH_Error, "the value \"%s\" of the registry store %s is of the wrong kind",
                 value, path);
    else
        snprintf(PATH_Error, sizeof PATH_Error, "the registry store %s has no value \"%s\" in its key [%s\\%s]",
                 path, value, "HKEY_LOCAL_MACHINE", APP_RegKey);
    // Lets PATH_ReadInstall write the message and fail in one statement.
    return 0;
}

// snprintf that says whether the whole text fit; a cut path would name some
// other file, so a cut counts as a failure and leaves the empty text.
bool compose(char *destination, uint32_t size, const char *format, const char *a, const char *b,
             const char *c = nullptr) {
    // snprintf answers the length the whole text needs, without its NUL, so a length equal to size
    // is already a cut: 8 bytes hold the 7 characters of C:\Data but not one more.
    int n = c ? snprintf(destination, size, format, a, b, c) : snprintf(destination, size, format, a, b);
    if (n < 0 || uint32_t(n) >= size) {
        destination[0] = 0;
        return false;
    }
    return true;
}

char *build(const char *function, const char *folder, const char *name) {
    // A path that does not fit ends the program when AbortOnError is set; with it clear, the
    // caller receives the empty text that compose left.
    if (!compose(PathBuffer, sizeof PathBuffer, "%s\\%s", folder, name) && AbortOnError) {
        ERROR_SITE("shell\\paths", function);
        MAIN_FatalExit("%s - PATH TOO LONG\n", function);
    }
    return PathBuffer;
}

}  // namespace

// Answers the reader it replaces, so a caller can put it back later; null selects the built-in
// one.
RegReadRoutine APP_SetRegReader(RegReadRoutine routine) {
    RegReadRoutine previous = RegReader;
    RegReader = routine ? routine : regreadprogram;
    return previous;
}

int32_t APP_RegRead(const char *value, void *buffer, uint32_t size) {
    return RegReader(value, buffer, size);
}

int32_t PATH_Folder(char *destination, const char *parent, const char *subfolder, int32_t installed) {
    if (parent)
        return installed ? compose(destination, PATH_FOLDERSIZE, "%s\\%s\\%s", InstallFolder, parent, subfolder)
                         : compose(destination, PATH_FOLDERSIZE, "%s%s\\%s", CdDrivePath, parent, subfolder);
    return installed ? compose(destination, PATH_FOLDERSIZE, "%s\\%s", InstallFolder, subfolder)
                     : compose(destination, PATH_FOLDERSIZE, "%s%s", CdDrivePath, subfolder);
}

// Stops at the first value it cannot read, before any folder is built; a path that is too long
// does not stop it, and the remaining folders are still filled.
int32_t PATH_ReadInstall(int32_t) {
    CommentaryOn = 1;
    PATH_Error[0] = 0;
    if (!APP_RegRead("CD Drive", CdDrivePath, sizeof CdDrivePath)) return unreadable("CD Drive");
    if (!APP_RegRead("Install Dir", InstallFolder, sizeof InstallFolder)) return unreadable("Install Dir");
    for (int32_t i = 0; i < INST_COUNT; ++i)
        if (!APP_RegRead(InstalledFlagNames[i], &InstalledFlags[i], sizeof InstalledFlags[i]))
            return unreadable(InstalledFlagNames[i]);
    // A value read whole always ends in its NUL; these keep it so even if a
    // reader in tests does not.
    CdDrivePath[sizeof CdDrivePath - 1] = 0;
    InstallFolder[sizeof InstallFolder - 1] = 0;

    // Copied before the closing backslash goes, so this one stays as it was read.
    memcpy(InstallDirRaw, InstallFolder, sizeof InstallDirRaw);
    char *last = strrchr(InstallFolder, '\\');
    if (last && last[1] == 0) *last = 0;

    // Joined with &= and not &&, so each folder is built even after an earlier one failed.
    bool ok = PATH_Folder(DataFolder, nullptr, "Data", 1);
    ok &= PATH_Folder(SaveFolder, nullptr, "Save", 1);
    ok &= PATH_Folder(ReplayFolder, nullptr, "Replay", 1);
    ok &= PATH_Folder(UserFolder, nullptr, "User", 1);
    // Copies all PATH_REGTEXT bytes, so PATH_FOLDERSIZE must never be made smaller than that.
    memcpy(DriverFolder, InstallFolder, sizeof InstallFolder);

    const int32_t *f = InstalledFlags;
    // From here each folder follows its own flag, so an install can keep its sounds on the disk
    // and still take its videos from the CD.
    ok &= PATH_Folder(FrontendFolder, "Art", "Frontend", f[INST_FRONTEND]);
    ok &= PATH_Folder(PhotoFolder, "Art", "Photo", f[INST_PHOTO]);
    ok &= PATH_Folder(SfxFolder, "Audio", "Sfx", f[INST_SFX]);
    ok &= PATH_Folder(SpeechFolder, "Audio", "Speech", f[INST_SPEECH]);
    ok &= PATH_Folder(MusicFolder, "Audio", "Music", f[INST_MUSIC]);
    ok &= PATH_Folder(IntroFolder, "Video", "Intro", f[INST_VIDEO]);
    ok &= PATH_Folder(PaFolder, "Audio", "Pa", f[INST_PA]);
    // One flag decides all four art folders, and the pairs numbered 1 and 2 receive the same
    // paths.
    ok &= PATH_Folder(TeamArtFolder1, "Art\\Grodex", "Team", f[INST_HARDWARE]);
    ok &= PATH_Folder(StadiumArtFolder1, "Art\\Grodex", "Stadium", f[INST_HARDWARE]);
    ok &= PATH_Folder(TeamArtFolder2, "Art\\Grodex", "Team", f[INST_HARDWARE]);
    ok &= PATH_Folder(StadiumArtFolder2, "Art\\Grodex", "Stadium", f[INST_HARDWARE]);
    EmptyFolder[0] = 0;
    SpareFolder[0] = 0;
    if (!ok)
        snprintf(PATH_Error, sizeof PATH_Error, "the install folder \"%.200s\" is too long for its folders' paths",
                 InstallFolder);
    return ok ? 1 : 0;
}

// Has to run after PATH_ReadInstall, which would otherwise overwrite these three folders with the
// install's own. On failure the install's folders stay in use.
int32_t PATH_UserFolders(char letter) {
    char native[PATH_FOLDERSIZE * 4];
    PATH_Error[0] = 0;
    if (!plat_userdatafolder(native, sizeof native)) {
        snprintf(PATH_Error, sizeof PATH_Error, "%s", plat_userdatafault());
        return 0;
    }
    // Ties the drive letter to the per-user folder, so the paths below can keep the drive and
    // backslash form of the others.
    if (!plat_setdriveroot(letter, native)) {
        snprintf(PATH_Error, sizeof PATH_Error, "the per-user folder %.200s cannot be the drive %c:", native, letter);
        return 0;
    }
    // No backslash after the colon, as the format adds it: letter U gives U:\Save.
    char root[4] = {letter, ':', 0, 0};
    // Built in local buffers and copied only once all three fit, so the folders never end up split
    // between the install and the user's drive.
    char save[PATH_FOLDERSIZE], replay[PATH_FOLDERSIZE], user[PATH_FOLDERSIZE];
    if (!compose(save, sizeof save, "%s\\%s", root, "Save") || !compose(replay, sizeof replay, "%s\\%s", root, "Replay") ||
        !compose(user, sizeof user, "%s\\%s", root, "User"))
        return 0;
    memcpy(SaveFolder, save, sizeof save);
    memcpy(ReplayFolder, replay, sizeof replay);
    memcpy(UserFolder, user, sizeof user);
    return 1;
}

// This and the functions below differ only in the folder they use and the name they report when
// the path is too long.
char *PATH_Data(const char *name) { return build("PATH_Data", DataFolder, name); }
char *PATH_Intro(const char *name) { return build("PATH_Intro", IntroFolder, name); }
char *PATH_Frontend(const char *name) { return build("PATH_Frontend", FrontendFolder, name); }
char *PATH_TeamArt1(const char *name) { return build("PATH_TeamArt1", TeamArtFolder1, name); }
char *PATH_StadiumArt1(const char *name) { return build("PATH_StadiumArt1", StadiumArtFolder1, name); }
char *PATH_TeamArt2(const char *name) { return build("PATH_TeamArt2", TeamArtFolder2, name); }
char *PATH_StadiumArt2(const char *name) { return build("PATH_StadiumArt2", StadiumArtFolder2, name); }
char *PATH_Speech(const char *name) { return build("PATH_Speech", SpeechFolder, name); }
char *PATH_Sfx(const char *name) { return build("PATH_Sfx", SfxFolder, name); }
char *PATH_Music(const char *name) { return build("PATH_Music", MusicFolder, name); }
char *PATH_Replay(const char *name) { return build("PATH_Replay", ReplayFolder, name); }
char *PATH_Save(const char *name) { return build("PATH_Save", SaveFolder, name); }
char *PATH_Pa(const char *name) { return build("PATH_Pa", PaFolder, name); }
char *PATH_EmptyFolder(const char *name) { return build("PATH_EmptyFolder", EmptyFolder, name); }
char *PATH_User(const char *name) { return build("PATH_User", UserFolder, name); }

char *PATH_DriverFile(const char *name) {
    // Driver files sit in the GRODEX folder under the install folder, whatever the installed flags
    // say. A path that is too long is handled as in build.
    if (!compose(PathBuffer, sizeof PathBuffer, "%s\\%s\\%s", DriverFolder, "GRODEX", name) && AbortOnError) {
        ERROR_SITE("shell\\paths", "PATH_DriverFile");
        MAIN_FatalExit("PATH_DriverFile - PATH TOO LONG\n");
    }
    return PathBuffer;
}
