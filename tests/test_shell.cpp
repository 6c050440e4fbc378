// The frame-pacing rule every loop follows: a frame only once more than 20 ms
// have passed since the last frame's tick reading, the rest of the period
// slept away, every pending event handled on every turn.
#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

class PacingTest : public SeamTest {};

// One shown frame: the fake clock when it was shown (before the flip's own
// cost), how many sleeps had been taken, and the state it showed.
struct PacedFrame {
    Uint32 at;
    size_t sleeps;
    int phase;
    int left_y;
};

// What lies between two frames of the same loop, according to the rule, when
// drawing a frame costs `cost` ms and nothing else takes time: one reading
// right after the frame (elapsed = cost) and, while that is 20 or less, one
// sleep until the frame is due (21 ms after the last) and another reading.
struct Between {
    Uint32 gap;
    std::vector<Uint32> sleeps;
};

Between by_the_rule(Uint32 cost)
{
    if (cost > 20)
        return {cost, {}};
    return {21, {21 - cost}};
}

} // namespace

TEST_F(PacingTest, FrameDueSleepsAwayTheRestOfThePeriod)
{
    struct Case {
        Uint32 last, now;
        bool due;
        int sleep; // -1: none
    };
    constexpr Case cases[] = {
        {1000, 1000, false, 21}, {1000, 1001, false, 20}, {1000, 1015, false, 6},
        {1000, 1020, false, 1},  {1000, 1021, true, -1},  {1000, 1500, true, -1},
        {0, 5000, true, -1},     // a loop's first turn: its last frame is at 0
        {0xFFFFFFF0u, 4, false, 1}, // the tick counter wrapped: 20 ms later
        {0xFFFFFFF0u, 5, true, -1},
        {1000, 990, false, 31},  // a reading before the last frame's
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "last " << c.last << ", now " << c.now);
        seam_reset();
        seam.now_ms = c.now;
        Uint32 now = 12345;
        EXPECT_EQ(frame_due(c.last, &now) != 0, c.due);
        EXPECT_EQ(now, c.now) << "the reading is handed back";
        EXPECT_EQ(seam.ticks_reads, 1);
        if (c.sleep < 0) {
            EXPECT_TRUE(seam.delays.empty());
        } else {
            ASSERT_EQ(seam.delays.size(), 1u);
            EXPECT_EQ(seam.delays[0], static_cast<Uint32>(c.sleep));
        }
    }
}

// Runs each of the game's paced loops for a while, with frames of several
// costs, and checks every gap between two of its frames against the rule.
// The still screens show only what changes: each of their frames is given
// a press that changes it (a cursor move, the clock set an hour on).
TEST_F(PacingTest, EveryLoopPacesItsFramesByTheRule)
{
    struct Loop {
        const char *name;
        Uint32 run_ms;
        void (*run)(Records &r);
        // Frames of different phases belong to different loops (the title
        // slide, then the menu), each of which starts its own pacing.
        int (*phase)(const Records &r);
        int press; // the button pressed after each frame; -1: none
    };
    const Loop loops[] = {
        {"skin chooser", 1000,
         [](Records &r) {
             r.game.mode = MODE_TWO_PLAYERS;
             select_skin(&r.game);
         },
         [](const Records &) { return 0; }, BUTTON_DOWN},
        {"title slide and main menu", 2500,
         [](Records &r) {
             r.game.mode = MODE_MENU;
             menu(&r.game);
         },
         [](const Records &r) { return r.game.mode == MODE_MENU ? 0 : 1; }, BUTTON_DOWN},
        {"match", 1000,
         [](Records &r) {
             r.game.mode = MODE_TWO_PLAYERS;
             r.game.skin = SKIN_BASIC;
             launch_game(&r.game, &r.ball, &r.left, &r.right);
         },
         [](const Records &) { return 0; }, -1},
        {"pause screen", 1000,
         [](Records &r) {
             Uint32 start = seam.now_ms;
             match_in(MODE_CLOCK, SKIN_PINK);
             seam.deadline_ms += seam.now_ms - start; // the serve's waits
             pause_game(&r.game, &r.ball, &r.left, &r.right);
             SDL_FreeSurface(r.game.background);
             r.game.background = nullptr;
         },
         [](const Records &) { return 0; }, BUTTON_UP},
    };
    Records &r = started_game();
    for (const Loop &loop : loops) {
        for (Uint32 cost : {0u, 5u, 20u, 21u, 30u, 45u}) {
            SCOPED_TRACE(::testing::Message() << loop.name << ", frames taking " << cost << " ms");
            seam_reset();
            const Uint32 start = 5000;
            seam.now_ms = start;
            seam.deadline_ms = start + loop.run_ms;
            seam.flip_cost_ms = cost;
            std::vector<PacedFrame> shown;
            seam.on_flip = [&](SDL_Surface *) {
                shown.push_back({seam.now_ms, seam.delays.size(), loop.phase(r), r.left.y});
                if (loop.press >= 0)
                    seam_push_button(seam.now_ms, SDL_JOYBUTTONDOWN, loop.press);
            };
            loop.run(r);
            seam.on_flip = nullptr;
            ASSERT_GE(shown.size(), 10u);
            ASSERT_LT(seam.delays.size(), 4000u) << "the sleep log was cut";

            const Between rule = by_the_rule(cost);
            int checked = 0;
            Uint32 previous_end = start;
            size_t previous_sleeps = 0;
            for (size_t i = 0; i < shown.size(); i++) {
                std::vector<Uint32> sleeps(seam.delays.begin() + previous_sleeps,
                                           seam.delays.begin() + shown[i].sleeps);
                bool fixed_wait = false;
                for (Uint32 s : sleeps)
                    fixed_wait = fixed_wait || s > 21; // longer than a pacing sleep
                bool loop_start = i == 0 || shown[i].phase != shown[i - 1].phase;
                if (loop_start) {
                    // A loop's first frame comes at once, without a pacing
                    // sleep: only the screen's own fixed waits come before it.
                    Uint32 waited = 0;
                    for (Uint32 s : sleeps)
                        waited += s;
                    EXPECT_TRUE(sleeps.empty() || fixed_wait) << "frame " << i;
                    EXPECT_EQ(shown[i].at, previous_end + waited) << "frame " << i;
                } else {
                    Uint32 gap = shown[i].at - shown[i - 1].at;
                    EXPECT_GE(gap, 21u) << "frame " << i;
                    if (!fixed_wait) {
                        EXPECT_EQ(gap, rule.gap) << "frame " << i;
                        EXPECT_EQ(sleeps, rule.sleeps) << "frame " << i;
                        checked++;
                    }
                }
                previous_end = shown[i].at + cost;
                previous_sleeps = shown[i].sleeps;
            }
            EXPECT_GE(checked, 8);
        }
    }
}

// Three joystick events arrive within 10 ms after a frame of a two-player
// match: the left racket's up pressed, up released, down pressed. All three
// are handled, in that order, before the next frame, which therefore shows
// the racket moved down once, and no frame ever shows it moved up.
TEST_F(PacingTest, EventsBetweenTwoFramesAreAllHandledInOrderBeforeTheNext)
{
    Records &r = started_game();
    for (Uint32 cost : {0u, 30u}) {
        SCOPED_TRACE(::testing::Message() << "frames taking " << cost << " ms");
        seam_reset();
        seam.now_ms = 5000;
        seam.deadline_ms = 6000;
        seam.flip_cost_ms = cost;
        std::vector<PacedFrame> shown;
        Uint32 last_event = 0;
        seam.on_flip = [&](SDL_Surface *) {
            shown.push_back({seam.now_ms, seam.delays.size(), 0, r.left.y});
            if (shown.size() == 5) {
                // During the frame's drawing when it takes time, else after it.
                Uint32 after = seam.now_ms;
                seam_push_button(after + 2, SDL_JOYBUTTONDOWN, BUTTON_UP);
                seam_push_button(after + 6, SDL_JOYBUTTONUP, BUTTON_UP);
                seam_push_button(after + 10, SDL_JOYBUTTONDOWN, BUTTON_DOWN);
                last_event = after + 10;
            }
        };
        r.game.mode = MODE_TWO_PLAYERS;
        r.game.skin = SKIN_BASIC;
        launch_game(&r.game, &r.ball, &r.left, &r.right);
        seam.on_flip = nullptr;

        ASSERT_GT(shown.size(), 8u);
        const int rest = shown[0].left_y;
        size_t next = 5;
        while (next < shown.size() && shown[next].at < last_event)
            next++;
        ASSERT_EQ(next, 5u) << "the events came after the very next frame";
        for (size_t i = 0; i < shown.size(); i++) {
            SCOPED_TRACE(::testing::Message() << "frame " << i << " at " << shown[i].at);
            int moves_down = i < next ? 0 : static_cast<int>(i - next + 1);
            EXPECT_EQ(shown[i].left_y, std::min(rest + 3 * moves_down, SCREEN_H - RACKET_H));
        }
    }
}
