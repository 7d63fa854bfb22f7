/*
 * Binds the game sound's table of operations to the mixer, crowd, stream and audio manager calls.
 * Small adapters cover loads that must also report a size, a free that accepts null and a size
 * query that gives 0 for a missing file. SoundLib is a writable copy of the constant defaults, so
 * entries can be swapped at run time and put back.
 */
#include "gamesound/soundlib.h"

#include "audio/audio.h"
#include "cmn/memory.h"
#include "mix/crowd.h"
#include "mix/sound.h"
#include "mix/stream.h"
#include "win/files.h"

namespace {
void *crowdbank(uint32_t *size) {
    // A failed load reports size 0, whatever LastLoadSize holds at that moment.
    void *image = AUDIO_LoadCrowdBank();
    *size = image ? LastLoadSize : 0;
    return image;
}
void *wholefile(const char *path, uint32_t *size) {
    *size = 0;
    if (!fileexists(path) || sizeoffile(path) == 0)
        return nullptr;
    void *block = loadfileadr(path, 0);
    if (block)
        *size = LastLoadSize;
    return block;
}
void freeblock(void *block) {
    if (block)
        purgememadr(block);
}
uint32_t filesize(const char *path) { return fileexists(path) ? sizeoffile(path) : 0; }
int32_t removebank(int32_t bank) { return cSNDbankremove(bank); }
}  // namespace

const SoundLibrary SoundLibDefaults = {
    .play = SNDplay,
    .vol = SNDvol,
    .autovol = SNDautovol,
    .pitchbend = SNDpitchbend,
    .pos3d = SND3dpos,
    .stop = SNDstop,
    .done = SNDdone,
    .playingmask = SNDplayingmask,
    .mastervol = SNDmastervol,
    .bankadd = SNDbankadd,
    .bankremove = removebank,
    .crowdinit = SNDcrowdinit,
    .crowdstart = SNDcrowdstart,
    .crowdevent = SNDcrowdevent,
    .crowdcontrol = SNDcrowdcontrol,
    .crowdpause = SNDcrowdpause,
    .crowdvol = SNDcrowdvol,
    .crowdshutdown = SNDcrowdshutdown,
    .clipbankrequest = AUDIO_ClipBankRequest,
    .clipbankpoll = AUDIO_ClipBankPoll,
    .clipbankcancel = AUDIO_ClipBankCancel,
    .clipbankfree = AUDIO_ClipBankFree,
    .loadcrowdbank = crowdbank,
    .loadfile = wholefile,
    .freefile = freeblock,
    .filesize = filesize,
    .streamstatus = SNDSTRM_status,
    .streamstop = SNDSTRM_stop,
};
SoundLibrary SoundLib = SoundLibDefaults;

void (*SOUND_ListenerHook)(SoundListener *view) = nullptr;

SoundListener SOUND_Listener() {
    // Each field is set before the hook runs, so a hook that fills only some of them leaves the
    // rest at the default view.
    SoundListener view{{0, 0, 0}, 0, 0};
    if (SOUND_ListenerHook)
        SOUND_ListenerHook(&view);
    return view;
}
