// The CPU time the game takes while it stands in one screen with nobody
// playing: the real loops on the real clock (no test seam), the dummy video
// and audio drivers, and a quit request pushed after the given time.
//   idle_cpu menu SECONDS    the main menu (after its title slide)
//   idle_cpu match SECONDS   a "1 player" match in the Basic skin
// Prints the wall time, the process's CPU time (every thread: the loop, the
// audio mixing and the music) and the loop's own thread, in ms and in ms per
// second of wall time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/resource.h>

#include "quovix.h"

namespace {

double cpu_ms(int who)
{
    rusage usage;
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3 || (strcmp(argv[1], "menu") != 0 && strcmp(argv[1], "match") != 0)) {
        fprintf(stderr, "usage: idle_cpu menu|match SECONDS\n");
        return 2;
    }
    const bool in_match = strcmp(argv[1], "match") == 0;
    const double seconds = atof(argv[2]);

    Game game;
    Ball ball;
    Racket left;
    Racket right;
    seed_random(1);
    init_sdl(&game, &ball, &left, &right);

    std::thread quitter([seconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        SDL_Event quit;
        memset(&quit, 0, sizeof quit);
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });

    auto wall_start = std::chrono::steady_clock::now();
    double process_start = cpu_ms(RUSAGE_SELF);
    double thread_start = cpu_ms(RUSAGE_THREAD);
    if (in_match) {
        game.mode = MODE_ONE_PLAYER;
        game.skin = SKIN_BASIC;
        launch_game(&game, &ball, &left, &right);
    } else {
        game.mode = MODE_MENU;
        menu(&game);
    }
    double process = cpu_ms(RUSAGE_SELF) - process_start;
    double thread = cpu_ms(RUSAGE_THREAD) - thread_start;
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    quitter.join();

    printf("%s\t%.2f s\tprocess %.0f ms (%.1f ms/s)\tloop thread %.0f ms (%.1f ms/s)", argv[1],
           wall, process, process / wall, thread, thread / wall);
    if (in_match)
        printf("\tscore %d-%d", left.score, right.score);
    printf("\n");
    fflush(stdout);

    if (left.image != nullptr)
        SDL_FreeSurface(left.image);
    if (ball.image != nullptr)
        SDL_FreeSurface(ball.image);
    Terminate_and_free(&game);
    return 0;
}
