// Counts the instructions of exactly one frame of each screen, after one
// warm-up frame, under callgrind (run it through bench/frame_budget.sh):
// collection is off except around the measured frame, and each frame's
// counts are dumped apart under the name "frame: SCREEN". It prints the
// video library it runs on ("library<TAB>SDL X.Y.Z"), then one line per
// screen, "SCREEN<TAB>TARGET" with the target for that library, for the
// script's table.
#include <cstdio>
#include <string>

#include <valgrind/callgrind.h>

#include "frame_screens.h"

int main()
{
    if (!RUNNING_ON_VALGRIND)
        fprintf(stderr, "frame_budget: not under callgrind, nothing is counted "
                        "(run bench/frame_budget.sh)\n");
    frames::Records &r = frames::started();
    // SDL 1.2 on SDL2 calls itself 1.2.50 and later; classic SDL 1.2 ended
    // at 1.2.15.
    const SDL_version *library = SDL_Linked_Version();
    const bool on_sdl2 = library->patch >= 50;
    printf("library\tSDL %d.%d.%d (%s)\n", library->major, library->minor, library->patch,
           on_sdl2 ? "SDL 1.2 on SDL2" : "classic SDL 1.2");
    for (frames::Screen &screen : frames::all_screens()) {
        screen.set_up();
        screen.frame();
        if (screen.reset)
            screen.reset();
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        screen.frame();
        CALLGRIND_TOGGLE_COLLECT;
        const std::string dump_name = "frame: " + screen.name;
        CALLGRIND_DUMP_STATS_AT(dump_name.c_str());
        screen.tear_down();
        printf("%s\t%g\n", screen.name.c_str(),
               on_sdl2 ? screen.target.on_sdl2 : screen.target.classic);
    }
    fflush(stdout);

    // The shutdown main runs.
    if (r.left.image != nullptr)
        SDL_FreeSurface(r.left.image);
    if (r.ball.image != nullptr)
        SDL_FreeSurface(r.ball.image);
    Terminate_and_free(&r.game);
    return 0;
}
