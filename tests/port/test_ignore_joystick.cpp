// A build with QUOVIX_IGNORE_JOYSTICK (a port whose device's mapper turns the
// gamepad into keys) leaves an attached gamepad unopened, so its raw buttons
// never reach the game beside the mapped keys; the normal build's opening of
// it is checked by the start-up tests.
#include "../fixture.h"

namespace {

void start_and_tell_joystick(int reported)
{
    seam.joysticks_reported = reported;
    Game game{};
    Ball ball{};
    Racket left{}, right{};
    init_sdl(&game, &ball, &left, &right);
    fprintf(stderr, "joystick=%s\n", game.joystick != nullptr ? "set" : "null");
    exit(0);
}

} // namespace

TEST_F(SeamTest, AnAttachedGamepadIsLeftUnopened)
{
    for (int reported : {0, 1, 2}) {
        SCOPED_TRACE(reported);
        EXPECT_EXITS(start_and_tell_joystick(reported), 0, "^joystick=null\nexit trace:");
    }
}
