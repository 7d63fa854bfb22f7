/*
 * Gives the ball game a complete table of callable services even when nothing has been plugged in.
 * Small stub functions do nothing or return a fixed neutral answer, and HeadlessServices maps the
 * entries to them. Services is the writable copy that callers go through. GAME_SetServices resets
 * that copy before overlaying a module's table, while GAME_MergeServices only overlays, so a set
 * must come before the merges: a later one discards everything merged until then.
 */
#include "ballgame/services.h"

#include <cstring>

#include "ballgame/gamestate.h"

namespace {
void none() {}
void none1(int32_t) {}
void none2(int32_t, int32_t) {}
int32_t zero() { return 0; }
int32_t zero1(int32_t) { return 0; }
// Used for the network barrier, where 1 means the peer answered, so a headless run never sees a
// failed wait.
int32_t one1(int32_t) { return 1; }
// Slot 0 is a real slot, so "no slot" has to be -1 and the plain zero stub would not do.
int32_t noslot(int32_t) { return -1; }
uint32_t nopending() { return 0; }
ReplayControl *noreplay() { return nullptr; }
void noactor(FieldActor *) {}
void notext(int32_t, const char *) {}
void noparticle(int32_t, const int32_t[3], int32_t) {}
void nothrowcamera(FieldActor *, FieldActor *) {}
void nocue(AnimHead *, int32_t, int32_t) {}
void none3(int32_t, int32_t, int32_t) {}
int32_t zero2(int32_t, int32_t) { return 0; }
void noattach(FieldActor *, uint32_t) {}
void nodeal(int32_t, const uint32_t[8]) {}
// With nothing drawn the final overlay is over at once.
void finaloverlay() { GameArea.status.gameover = 0; }
void nosubstitution(int32_t, int32_t, int32_t, int32_t) {}
}  // namespace

// A member left out of this list would be null, and a call through it would crash. A new entry in
// GameServices therefore needs a line here, in declaration order, with a stub of the same
// signature.
const GameServices HeadlessServices = {
    .pollall = none,
    .resetcontrollers = none,
    .assigncontrollers = none,
    .applyschemes = none,
    .localsides = none,
    .nettick = none,
    .netbarrier = one1,
    .nethost = zero,
    .netplayerslot = noslot,
    .netframeflag = none1,
    .netpending = nopending,
    .inputanyside = zero1,
    .inputsidehuman = zero1,
    .inputattachfielding = noactor,
    .replaycreate = none,
    .replayfree = none,
    .replayrecordtick = none,
    .replaymarkstart = none,
    .replaycontrol = noreplay,
    .replaydirautotrigger = none,
    .replaydirrun = none,
    .replaydirismarked = zero1,
    .replaydirstart = none1,
    .replaydirmark = none1,
    .replaydircue = none1,
    .replayviewprepare = none,
    .replaymenutick = none,
    .overlayclosepanel = none,
    .overlayresetlist = none,
    .overlaytick = none,
    .overlaytakeoptions = none,
    .overlayshow = none1,
    .overlayshown = zero1,
    .overlayhideallbutcall = none,
    .overlayinfo = none1,
    .statlinepausestep = zero1,
    .statlinegameheld = zero,
    .statlinereleasegame = none,
    .statlineshowintro = noactor,
    .statlineshowondeck = noactor,
    .menutick = none,
    .menuisopen = zero,
    .menupendingpage = none1,
    .menusubstitution = none1,
    .mousereset = none,
    .mouseshutdown = none,
    .mouseframereset = none,
    .mouserefresh = none,
    .mouseplay = none1,
    .setupstadium = none,
    .setupwind = none,
    .unloadstadium = none,
    .stadiumroofed = zero,
    .stadiumnumber = zero,
    .drawframe = none,
    .camerastart = none,
    .camerashutdown = none,
    .camerachoose = none1,
    .cameratogglefree = none,
    .camerasetview = none2,
    .camerasetmode = none1,
    .setfireworks = none1,
    .scenetoggleflags = none,
    .lens = none1,
    .particlestep = none,
    .scaletexcoords = none,
    .reposeall = none,
    .checklostfocus = none,
    .replaywaiting = zero,
    .restorereplay = none,
    .snapshotwaiting = zero,
    .restoresnapshot = none,
    .reservesnapshot = zero,
    .writesnapshot = none,
    .freesnapshot = none,
    .releasesnapshotblock = none,
    .isgamesaved = zero,
    .setgamesaved = none1,
    .setleaguesaved = none,
    .setinballgame = none1,
    .overlaytext = notext,
    .particlestart = noparticle,
    .camerarequest = none2,
    .camerarequestagain = none2,
    .cameracurrent = zero,
    .cameraforthrow = nothrowcamera,
    .startcue = nocue,
    .releasecontroller = noactor,
    .overlayhide = none1,
    .overlayfinal = finaloverlay,
    .replaydirstartat = none3,
    .replaydirmarkonce = none1,
    .statlineshowpitcher = noactor,
    .inputattach = noattach,
    .inputsidehascontroller = zero1,
    .inputpressed = zero2,
    .mouseresetpointer = none,
    .mouselooseballpointer = none,
    .ballshadow = none3,
    .trailstart = none,
    .trailstop = none,
    .seriesdecided = zero1,
    .netdeal = nodeal,
    .overlaysubstitution = nosubstitution,
};

GameServices Services = HeadlessServices;

// A null table changes nothing. A null entry means "not mine", so a merge can replace a function
// but cannot remove one, and where two modules fill the same entry the later merge wins.
void GAME_MergeServices(const GameServices *given) {
    if (!given) return;
    // Entry by entry, so a module that fills only its own part keeps the
    // others' entries.
    using Entry = void (*)();
    // The loop treats the struct as a plain run of function pointers, so a member of another kind
    // must not be added. This only catches one that spoils the total size.
    static_assert(sizeof(GameServices) % sizeof(Entry) == 0);
    for (size_t at = 0; at < sizeof(GameServices); at += sizeof(Entry)) {
        Entry e;
        // The entries have different signatures, so the bytes are copied instead of reading each
        // through a wrongly typed pointer.
        std::memcpy(&e, reinterpret_cast<const char *>(given) + at, sizeof e);
        if (e) std::memcpy(reinterpret_cast<char *>(&Services) + at, &e, sizeof e);
    }
}

// The reset comes first, so the given table must not be Services itself. Passing null leaves the
// pure headless table.
void GAME_SetServices(const GameServices *given) {
    Services = HeadlessServices;
    GAME_MergeServices(given);
}
