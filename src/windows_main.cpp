// The entry of the Windows programs. SDL 1.2's header names the game's main
// SDL_main; SDL's own entry library would start SDL before the game does
// and send its output to files beside the program, so this one hands the
// arguments straight on.
//
// On Windows the game runs on SDL 1.2 on SDL2, and no launcher sets its
// window's scale as the Linux one does: the same settings are made here,
// where the player has not made them. (Built only for Windows; the browser
// build, which compiles every file here, finds nothing in it.)
#ifdef _WIN32
#include <cstdlib>

#include <windows.h>

#include "quovix.h"

struct Setting {
    const char *name;
    const char *value;
};
static constexpr Setting window_settings[] = {
    {"SDL12COMPAT_WINDOW_SCALING", "3"},
    {"SDL12COMPAT_SCALE_METHOD", "nearest"},
};

#undef main
int main(int argc, char *argv[])
{
    for (const Setting &setting : window_settings)
        if (GetEnvironmentVariableA(setting.name, nullptr, 0) == 0)
            SetEnvironmentVariableA(setting.name, setting.value);
    return SDL_main(argc, argv);
}

#endif
