#include <chrono>
#include <cstdio>
#include "fixture.h"

TEST_F(SeamTest, Proto)
{
    Records &r = started_game();
    r.game.mode = MODE_CLOCK;
    r.game.skin = SKIN_BASIC;
    seam_set_local_time(9, 30, 0);
    seam.deadline_ms = seam.now_ms + 3600u * 1000u;
    long frames = 0;
    seam.on_flip = [&](SDL_Surface *) { frames++; };
    auto t0 = std::chrono::steady_clock::now();
    launch_game(&r.game, &r.ball, &r.left, &r.right);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("frames %ld real %.2f s, %.2f us/frame; scores %d:%d\n", frames, s, s * 1e6 / frames,
           r.left.score, r.right.score);
}
