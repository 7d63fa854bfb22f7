// The camera's delayed action: after contact or a called strike the at-bat
// view holds until someone has the ball, at most two logic ticks. It is game
// state only (the at-bat view byte the scene reads), so the ball game keeps
// it and steps it on every road, drawn or headless.
#pragma once

void CAMERA_ArmDelay();
void CAMERA_DelayTick();   // per logic tick
