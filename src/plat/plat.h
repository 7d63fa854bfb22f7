// The platform seam on one page: every call the rest of the program makes
// into the only code that knows it runs on Linux, grouped by layer. Each
// header holds the contracts; this one includes them all.
//
// threads   plat_createthread plat_resumethread plat_threadid plat_currentthreadid plat_currentthread
//           plat_setthreadpriority plat_getthreadpriority plat_sleep plat_singlethreaded plat_lasterror
//           plat_setlasterror
// events    plat_createevent plat_setevent plat_resetevent plat_closehandle plat_waitany plat_handlecount
// locks     plat_initcritsec plat_deletecritsec plat_entercritsec plat_tryentercritsec plat_leavecritsec
// pages     plat_pagesize plat_allocpages plat_freepages plat_physicalmemory plat_pagefilesize
// machine   plat_cpuid plat_readtsc (tests: plat_setcpuid plat_settsc)
// debug     plat_debugout plat_setdebughook
// clock     plat_milliseconds plat_clocksleep plat_systemclock plat_timergetcaps plat_timebeginperiod
//           plat_timeendperiod plat_timesetoneshot plat_timekilloneshot
//           (tests: plat_setclockbackend plat_manualclock plat_manualclockreset plat_manualclockadvance
//           plat_manualclockstall plat_manualclockarmed)
// paths     plat_setdriveroot plat_driveroot plat_logicaldrives plat_translatepath plat_windowspath
//           plat_fullpathname plat_shownpath plat_userdatafolder plat_userdatafault
// files     plat_fileopen plat_fileread plat_filewrite plat_fileseek plat_filetell plat_filesize
//           plat_filesetend plat_fileclose plat_filemap plat_fileunmap plat_filedelete plat_filerename
//           plat_findfirst (tests: plat_setsyncroutine)
// folders   plat_readfolder plat_makedirectory plat_removedirectory plat_setcurrentdirectory plat_getcurrentdirectory
//           plat_volumeinfo plat_diskfree
// registry  plat_regstorepath plat_regopenkey plat_regclosekey plat_regfault plat_regquerystring
//           plat_regquerynumber plat_regsetstring plat_regsetnumber
// window    plat_selectwindowbackend plat_windowbackendname plat_windowerror plat_windowunseen plat_createwindow
//           plat_destroywindow plat_currentwindow plat_iswindowthread plat_raisewindow plat_isminimized
//           plat_setclientrect plat_clientorigin plat_screensize plat_settingname plat_setsettingname
// messages  plat_getmessage plat_translatemessage plat_defwindowproc plat_postquitmessage plat_beginpaint
//           plat_endpaint plat_postmessage plat_sendnotifymessage plat_keylparam plat_pointlparam
// desktop   plat_showcursor plat_setcursorpos plat_screensaverenabled plat_setscreensaver
// keyboard  plat_lockstate plat_setlockstate plat_keyheld plat_keyboardtype plat_setkeyfilter
//           plat_keybyusb plat_keybyname plat_keybyscan
// input     plat_selectinputbackend plat_inputbackendname plat_inputerror plat_joycount plat_joycaps
//           plat_joyread
// display   plat_selectdisplaybackend plat_displaybackendname plat_displayerror plat_ddopen plat_ddclose
//           plat_ddisopen plat_ddcaps plat_ddcooperate plat_ddmodes plat_ddsetmode plat_ddcurrentmode
//           plat_dddesktopbits plat_ddrestoremode plat_ddcreatesurface plat_ddreleasesurface plat_ddlock
//           plat_ddunlock plat_ddislost plat_ddrestore plat_ddinfo plat_ddsetcolourkey plat_ddflip
//           plat_ddblit plat_ddfill plat_ddsetpalette plat_ddgetpalette plat_ddlosesurfaces
//           (tests: plat_ddheadlessmodes plat_ddheadlessfailmode plat_ddheadlessnoexclusive
//           plat_ddheadlessframes plat_ddheadlessframe plat_ddscreenshot)
// audio     plat_audioopen plat_audioclose plat_audioisopen plat_audiobackendname plat_audioerror
//           plat_audiodetail plat_audioqueue plat_audioqueued plat_audiorealtime (tests: plat_audiocapture)
// instance  plat_singleinstance plat_raiserequested plat_answerraise plat_instancelockpath plat_instanceholder
// boxes     plat_messagebox (tests: plat_setmessageboxhook)
// serial    plat_serialpath plat_serialopen plat_serialclose plat_serialnonblocking plat_serialset plat_serialget plat_serialread
//           plat_serialwrite plat_serialflush plat_serialqueued plat_serialdtr plat_serialcarrier
//           plat_serialpeeropen plat_serialwait plat_serialwakecreate plat_serialwake plat_serialwakeclose
// headless  plat_headless plat_headlessscript plat_headlessreset plat_headlessclosewhendone
//           plat_headlessjoysticks
//
// Layers with two backends (window, input devices, display, audio) fill one
// table of operations each (windowbackend.h, inputbackend.h,
// displaybackend.h, audiobackend.h) and choose by one rule: the name asked
// for ($VELMORA_WINDOW, $VELMORA_INPUT, $VELMORA_DISPLAY, $VELMORA_AUDIO),
// else each available backend in order (the display: the window's own),
// falling back with a message, headless last.
#pragma once
#include "plat/audio.h"
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/files.h"
#include "plat/input.h"
#include "plat/instance.h"
#include "plat/machine.h"
#include "plat/messagebox.h"
#include "plat/registry.h"
#include "plat/serial.h"
#include "plat/system.h"
#include "plat/threads.h"
#include "plat/window.h"
