// Install folders and paths: the registry says where each kind of content was
// installed (the hard disk or the CD); start-up builds every folder once, and
// one builder per folder turns a file name into a path in a shared buffer.
#pragma once
#include <cstdint>

constexpr uint32_t PATH_REGTEXT = 130;     // "CD Drive" and "Install Dir"
constexpr uint32_t PATH_FOLDERSIZE = 196;
constexpr uint32_t PATH_BUFFERSIZE = 256;

// The program's key in the registry store.
extern const char APP_RegKey[];           // "SOFTWARE\Korvex\Velmora"

// Installed flags in the order they are read: nonzero, that content lies
// under the install folder; zero, on the CD.
enum : int32_t {
    INST_HARDWARE, INST_FRONTEND, INST_MUSIC, INST_PA, INST_PHOTO, INST_SFX, INST_SPEECH, INST_VIDEO,
    INST_COUNT
};
extern int32_t InstalledFlags[INST_COUNT];
extern const char *const InstalledFlagNames[INST_COUNT];

extern char CdDrivePath[PATH_REGTEXT];
extern char InstallFolder[PATH_REGTEXT];
extern char InstallDirRaw[PATH_REGTEXT];   // as read, before trimming; nothing reads it
extern char DataFolder[PATH_FOLDERSIZE];
extern char SaveFolder[PATH_FOLDERSIZE];
extern char ReplayFolder[PATH_FOLDERSIZE];
extern char UserFolder[PATH_FOLDERSIZE];
extern char PhotoFolder[PATH_FOLDERSIZE];
extern char FrontendFolder[PATH_FOLDERSIZE];
extern char SfxFolder[PATH_FOLDERSIZE];
extern char SpeechFolder[PATH_FOLDERSIZE];
extern char MusicFolder[PATH_FOLDERSIZE];
extern char IntroFolder[PATH_FOLDERSIZE];
extern char PaFolder[PATH_FOLDERSIZE];
extern char TeamArtFolder1[PATH_FOLDERSIZE];
extern char StadiumArtFolder1[PATH_FOLDERSIZE];
extern char TeamArtFolder2[PATH_FOLDERSIZE];
extern char StadiumArtFolder2[PATH_FOLDERSIZE];
extern char EmptyFolder[PATH_FOLDERSIZE];
extern char SpareFolder[PATH_FOLDERSIZE];
extern char DriverFolder[PATH_FOLDERSIZE];
extern char PathBuffer[PATH_BUFFERSIZE];

// Reads one value of the program's key into the buffer: a text with its NUL,
// or a number as four little-endian bytes. 1 when read; 0 when the key or
// the value is missing or the value does not fit the buffer whole.
int32_t APP_RegRead(const char *value, void *buffer, uint32_t size);
// The routine behind APP_RegRead; tests put a fixture in its place.
using RegReadRoutine = int32_t (*)(const char *value, void *buffer, uint32_t size);
RegReadRoutine APP_SetRegReader(RegReadRoutine routine);   // answers the previous one

// 1 when every value was read and every folder fits its buffer; 0 when a
// value is missing or a folder would not fit (the install is then unusable),
// with PATH_Error naming the store or folder and what is wrong with it.
int32_t PATH_ReadInstall(int32_t ignored);
constexpr uint32_t PATH_ERRORSIZE = 640;
extern char PATH_Error[PATH_ERRORSIZE];

// Moves the writable folders (SaveFolder, ReplayFolder, UserFolder) into the
// per-user folder, which becomes the drive of the letter given: 1, or 0 when
// there is no per-user folder (the folders stay where they were; PATH_Error
// says why).
constexpr char PATH_USERDRIVE = 'U';
int32_t PATH_UserFolders(char letter);

// Builds one folder; with no parent "%s\%s" / "%s%s". 0 when it does not fit.
int32_t PATH_Folder(char *destination, const char *parent, const char *subfolder, int32_t installed);

// Each answers PathBuffer holding folder, a backslash and the name. A path
// that would not fit leaves PathBuffer empty, so the open that follows fails.
char *PATH_Data(const char *name);
char *PATH_Intro(const char *name);
char *PATH_Frontend(const char *name);
char *PATH_TeamArt1(const char *name);
char *PATH_StadiumArt1(const char *name);
char *PATH_TeamArt2(const char *name);
char *PATH_StadiumArt2(const char *name);
char *PATH_Speech(const char *name);
char *PATH_Sfx(const char *name);
char *PATH_Music(const char *name);
char *PATH_Replay(const char *name);
char *PATH_Save(const char *name);
char *PATH_Pa(const char *name);
char *PATH_EmptyFolder(const char *name);
char *PATH_User(const char *name);
char *PATH_DriverFile(const char *name);   // {install}\GRODEX\name
