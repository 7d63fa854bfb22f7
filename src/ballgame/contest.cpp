// Until the contest is built it starts and ends with nothing in between.
#include "ballgame/contest.h"

void HRD_Start() {}
void HRD_End() {}
