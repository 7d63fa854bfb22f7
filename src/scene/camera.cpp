#include "scene/camera.h"

uint8_t CameraViewChoice[2];

void CAMERA_SetView(int32_t view, int32_t side) {
    if (side == 0 || side == 1) CameraViewChoice[side] = uint8_t(view);
}
