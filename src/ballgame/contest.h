// The home-run contest's start and end around the loop.
#pragma once

void HRD_Start();
void HRD_End();
