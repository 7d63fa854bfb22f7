// The sound library started for a test on the headless window and the
// capture backend, with the build's driver, and stopped again.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "drivers/sounddriver.h"
#include "mix/sound.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"

inline void SOUNDTEST_Start(const char *driverfolder) {
    initthreads();
    setenv("VELMORA_AUDIO", "capture", 1);
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    ASSERT_NE(openmainwindow(640, 480, 0), 0u);
    inittimer(100);
    SNDsetdriverfolder(driverfolder);
    SNDsetdrivername("kxcsnd");
    SNDsetvoices(24);
    ASSERT_EQ(SNDinit(SNDCAP_16STEREO | SNDCAP_22050, 0), 0);
}

inline void SOUNDTEST_Stop() {
    SNDrestore();
    stoptimer();
    AudioFocusRoutine = nullptr;
    closemainwindow();
    SndLib.maxvoices = 0;
}
