/*
 * Checks the screen and the mode that a started game holds.
 */
#include "fixture.h"

TEST_F(SeamTest, GameStartsWithA320x240SixteenBitScreen)
{
    Records &r = started_game();
    // A null screen ends the test here, since the checks below dereference it.
    ASSERT_NE(r.game.screen, nullptr);
    EXPECT_EQ(r.game.screen->w, 320);
    EXPECT_EQ(r.game.screen->h, 240);
    EXPECT_EQ(r.game.screen->format->BitsPerPixel, 16);
    EXPECT_EQ(r.game.mode, MODE_MENU);
}
