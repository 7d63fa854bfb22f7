// The game sound hears from where the player sees: its listener is the
// scene's current view, read at every positional play, so it follows the
// camera without the sound reaching up into the scene.
#include "gamesound/soundlib.h"
#include "scene/view.h"

void APP_ListenFromView(SoundListener *listener) {
    const ViewBlock &v = CurrentView;
    listener->eye[0] = v.eyex;
    listener->eye[1] = v.eyey;
    listener->eye[2] = v.eyez;
    listener->heading = v.yaw & 0xFFFF;
    listener->pitch = v.pitch & 0xFFFF;
}
