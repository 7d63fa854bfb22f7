// The program's entry: the mouse, then the game's main function, which runs
// the mode loop until the program ends through an exit path. A start-up that
// stopped (its message shown) ends with status 1.
#include "app/startup.h"
#include "win/mouse.h"

int main() {
    initmouse();
    return MAIN_GameMain() ? 0 : 1;
}
