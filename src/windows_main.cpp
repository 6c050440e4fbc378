// The entry of the Windows programs. SDL 1.2's header names the game's main
// SDL_main; SDL's own entry library would start SDL before the game does
// and send its output to files beside the program, so this one hands the
// arguments straight on.
#include "quovix.h"

#undef main
int main(int argc, char *argv[])
{
    return SDL_main(argc, argv);
}
