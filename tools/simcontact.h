// velmora-sim contact: pitch speeds, batted balls and what the fielders'
// work makes of them over C games; begin sets up and starts one game.
#pragma once

int SIM_Contact(long seed, long count, bool (*begin)(long home, long away, long seed));
