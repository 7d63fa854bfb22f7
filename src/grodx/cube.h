// A lit, textured cube drawn through the mesh pipeline: the 3D layer's test
// object (the start-up picture, the tests and the benchmark draw it).
#pragma once
#include <cstdint>

// Sets the camera to the cube's rotation (angle in turns about y, 0.7 of it
// about x, tilted by a further 0.07) and position (camera space, z forward), and draws the faces that
// face the eye with the texture set in the driver, lit from above left.
// Answers the number of faces drawn.
int32_t rdrawcube(float angle, const float position[3], float size);
// A 64 x 64 5-6-5 checker of two colours with a frame, for the cube.
void rcubetexture(uint16_t texels[64 * 64]);
