// The data tool's page commands: a compiled page drawn headless into a PNG,
// shown in a window (the 3D-device path through the software rasteriser),
// and the front end's shared art written on its own.
#pragma once

int PAGE_Png(int argc, char **argv);      // page-png INSTALL LAYOUT OUT.png [--spanish]
// page-window INSTALL LAYOUT [--frames N] [--spanish] [--window NAME]; with
// --run the page engine runs it with the mouse, a layout source of its own
// (--layout-file) and a click on OPENER running OVERLAY modally (--modal
// OVERLAY:OPENER:FIRST:SECOND).
int PAGE_Window(int argc, char **argv);
int PAGE_Common(int argc, char **argv);   // common STYLE OUT
