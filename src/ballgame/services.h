// What the ball game asks of the modules above it: the in-game presentation
// and controls (controllers, network lockstep, replay and its director,
// overlays, statistics lines, menus, the mouse), the scene (stadium, wind,
// cameras, lens, the frame draw) and the shell's saves. Those modules link
// above the ball game, so it reaches them through this one table, which they
// fill when they start (GAME_SetServices). Until then every entry is the
// headless answer a computer-against-computer game needs: no controller
// acts, no overlay or menu is up, no replay is recorded, nothing is drawn,
// nothing is saved. Entries that change game state in the drawn game must
// do the same headless, so a headless run and a drawn one stay identical.
#pragma once
#include <cstdint>

struct FieldActor;
struct AnimHead;

// The replay record's fields the loop reads and counts down.
struct ReplayControl {
    uint8_t slowmotion;         // 0 normal speed; s slows units by (256 - s) / 256
    uint8_t flags;              // bit 0 running, bit 1 director script active
    int16_t markwait;           // the mark awaited (0 none)
    int16_t markcountdown;
    int16_t pausecountdown;
    int16_t holdcountdown;
};

// The moments of a play the in-game mouse follows (its pointer mode).
enum : int32_t {
    MOUSEPLAY_PITCHSELECT = 0, MOUSEPLAY_PICKOFF = 1, MOUSEPLAY_RELEASE = 2, MOUSEPLAY_BALLHIT = 3,
    MOUSEPLAY_LIVEBALL = 4, MOUSEPLAY_HOLDER = 5, MOUSEPLAY_THROWCHOSEN = 6,
};

struct GameServices {
    // controllers and the network lockstep
    void (*pollall)();
    void (*resetcontrollers)();
    void (*assigncontrollers)();            // give controllers to the actors that need them
    void (*applyschemes)();
    void (*localsides)();                   // controller sides back for local play
    void (*nettick)();                      // the lockstep tick, on the timer thread
    int32_t (*netbarrier)(int32_t seconds); // 1 when the peer answered
    int32_t (*nethost)();
    int32_t (*netplayerslot)(int32_t i);
    void (*netframeflag)(int32_t on);
    uint32_t (*netpending)();               // pending ticks from the lockstep's counters
    int32_t (*inputanyside)(int32_t condition);     // 1 when a controller of either side meets it
    int32_t (*inputsidehuman)(int32_t side);        // 1 when a person controls the side
    void (*inputattachfielding)(FieldActor *pitcher);   // the pitcher to the fielding side's first controller
    // replay and the replay director
    void (*replaycreate)();
    void (*replayfree)();
    void (*replayrecordtick)();
    void (*replaymarkstart)();              // a replayable play starts here
    ReplayControl *(*replaycontrol)();      // null while there is no replay record
    void (*replaydirautotrigger)();
    void (*replaydirrun)();
    int32_t (*replaydirismarked)(int32_t mark);
    void (*replaydirstart)(int32_t script);
    void (*replaydirmark)(int32_t mark);
    void (*replaydircue)(int32_t cue);              // the director's comment cue
    void (*replayviewprepare)();            // a saved replay about to be shown
    void (*replaymenutick)();
    // overlays, statistics lines, menus, mouse
    void (*overlayclosepanel)();
    void (*overlayresetlist)();
    void (*overlaytick)();
    void (*overlaytakeoptions)();
    void (*overlayshow)(int32_t overlay);
    int32_t (*overlayshown)(int32_t overlay);
    void (*overlayhideallbutcall)();
    void (*overlayinfo)(int32_t on);                // the overlays' information flag
    int32_t (*statlinepausestep)(int32_t decrease);   // 1 while the pause goes on
    int32_t (*statlinegameheld)();
    void (*statlinereleasegame)();
    void (*statlineshowintro)(FieldActor *actor);
    void (*statlineshowondeck)(FieldActor *actor);   // the on-deck batter's line after a play
    void (*menutick)();
    int32_t (*menuisopen)();
    void (*menupendingpage)(int32_t page);
    void (*menusubstitution)(int32_t side);        // the side's in-game substitution menu
    void (*mousereset)();
    void (*mouseshutdown)();
    void (*mouseframereset)();
    void (*mouserefresh)();
    void (*mouseplay)(int32_t event);          // MOUSEPLAY_...: a moment of the play the mouse follows
    // the scene
    void (*setupstadium)();
    void (*setupwind)();
    void (*unloadstadium)();
    int32_t (*stadiumroofed)();
    int32_t (*stadiumnumber)();
    void (*drawframe)();
    void (*camerastart)();
    void (*camerashutdown)();
    void (*camerachoose)(int32_t ticks);
    void (*cameratogglefree)();
    void (*camerasetview)(int32_t view, int32_t side);
    void (*camerasetmode)(int32_t mode);
    void (*setfireworks)(int32_t on);
    void (*scenetoggleflags)();
    void (*lens)(int32_t wide);
    void (*particlestep)();
    void (*scaletexcoords)();
    void (*reposeall)();
    // the shell: focus, saves and snapshots
    void (*checklostfocus)();
    int32_t (*replaywaiting)();             // a saved replay waits to be shown
    void (*restorereplay)();
    int32_t (*snapshotwaiting)();
    void (*restoresnapshot)();
    int32_t (*reservesnapshot)();           // the "savegame" block for the end of the game
    void (*writesnapshot)();                // keep the in-progress save as the snapshot
    void (*freesnapshot)();
    void (*releasesnapshotblock)();         // free the reserved block when it was not kept
    int32_t (*isgamesaved)();
    void (*setgamesaved)(int32_t saved);
    void (*setleaguesaved)();
    void (*setinballgame)(int32_t on);
    // what the actors' events and calls show (drawing only; they change no game state)
    void (*overlaytext)(int32_t overlay, const char *text);   // overlay hidden and shown again with text
    void (*particlestart)(int32_t kind, const int32_t at[3], int32_t heading);
    void (*camerarequest)(int32_t camera, int32_t delay);         // delay in logic ticks
    void (*camerarequestagain)(int32_t camera, int32_t delay);    // the same, allowing a shorter delay
    int32_t (*cameracurrent)();             // the named camera in use; only to decide whether to ask for one
    void (*cameraforthrow)(FieldActor *thrower, FieldActor *target);
    void (*startcue)(AnimHead *head, int32_t set, int32_t script);   // head-morph cue
    void (*releasecontroller)(FieldActor *actor);   // he left the field
    // what the end of a play and of the game show or ask
    void (*overlayhide)(int32_t overlay);
    void (*overlayfinal)();                 // the final overlay's step: clears the game-over flag once shown
    void (*replaydirstartat)(int32_t script, int32_t start, int32_t parameter);
    void (*replaydirmarkonce)(int32_t mark);
    void (*statlineshowpitcher)(FieldActor *actor);
    void (*inputattach)(FieldActor *actor, uint32_t controller);   // controller 1 + number, 0 none
    int32_t (*inputsidehascontroller)(int32_t side);
    int32_t (*inputpressed)(int32_t controller, int32_t kind);     // 1 when controller 0..7 presses the kind
    void (*mouseresetpointer)();
    void (*mouselooseballpointer)();
    void (*ballshadow)(int32_t x, int32_t y, int32_t z);       // the landing mark, (0, 0, 0) off
    // the bat's swing trail: recording starts with a swing and stops when it ends (drawing only)
    void (*trailstart)();
    void (*trailstop)();
    int32_t (*seriesdecided)(int32_t winner);   // 1 when this playoff game won the side (0 home, 1 visitors) its series
    // the network start's outcome for the controls: the host's player slot
    // (-1 none) and the eight presence flags, after a sound handshake
    void (*netdeal)(int32_t hostslot, const uint32_t flags[8]);
    // a substitution made (roster slots of the new and the replaced player,
    // the fielding position): the notice that announces it
    void (*overlaysubstitution)(int32_t side, int32_t player, int32_t replaced, int32_t position);
};

// The table in use; GAME_SetServices copies the given one over the headless
// defaults entry by entry, keeping a default wherever the given entry is null.
extern GameServices Services;
extern const GameServices HeadlessServices;
void GAME_SetServices(const GameServices *given);
// Copies the given table's non-null entries over the table in use, keeping
// whatever earlier modules filled: the scene, the controls, the sound and the
// overlays each merge their own entries after the game's set-up.
void GAME_MergeServices(const GameServices *given);
