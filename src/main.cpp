// Quovix: a two-racket, one-ball game. main owns the run's four records and
// runs the main loop over Game.mode: the menu, then for each game mode the
// skin chooser and a match, until the mode is MODE_QUIT.
#include <ctime>

#include "quovix.h"

int main(int argc, char *argv[])
{
    read_desk_arguments(argc, argv);
    Game game;
    Ball ball;
    Racket left;
    Racket right;

    seed_random(static_cast<unsigned>(time(nullptr)));
    init_sdl(&game, &ball, &left, &right);

    while (game.mode != MODE_QUIT) {
        if (game.mode == MODE_MENU)
            menu(&game);
        else if (select_skin(&game))
            launch_game(&game, &ball, &left, &right);
    }

    if (left.image != nullptr)
        SDL_FreeSurface(left.image);
    if (ball.image != nullptr)
        SDL_FreeSurface(ball.image);
    Terminate_and_free(&game);
    before_main_returns();
    return exit_status;
}
