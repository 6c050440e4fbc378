// The frame-pacing rule every loop follows: a frame only once more than 20 ms
// have passed since the last frame's tick reading, the rest of the period
// slept away, every pending event handled on every turn.
#include <algorithm>
#include <utility>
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
// right after the frame (elapsed = cost); while that is under 20, a sleep to
// the 20th ms, where the events are read again; at the 20th ms, a sleep of
// the last millisecond, after which the frame runs at once.
struct Between {
    Uint32 gap;
    std::vector<Uint32> sleeps;
};

Between by_the_rule(Uint32 cost)
{
    if (cost > 20)
        return {cost, {}};
    if (cost == 20)
        return {21, {1}};
    return {21, {20 - cost, 1}};
}

} // namespace

TEST_F(PacingTest, FrameDueSleepsToThe20thMsAndThenTheLastMillisecond)
{
    struct Case {
        const char *what;
        Uint32 last, now;
        bool goes_on;
        bool due;
        std::vector<Uint32> sleeps;
        Uint32 frame_at; // the reading handed back
    };
    const Case cases[] = {
        {"right after a frame", 1000, 1000, true, false, {20}, 1000},
        {"", 1000, 1001, true, false, {19}, 1001},
        {"", 1000, 1015, true, false, {5}, 1015},
        {"at the 20th ms: the last ms, then the frame", 1000, 1020, true, true, {1}, 1021},
        {"ended at the 20th ms: handed over at once", 1000, 1020, false, false, {}, 1020},
        {"ended before it: to the 20th ms all the same", 1000, 1015, false, false, {5}, 1015},
        {"due", 1000, 1021, true, true, {}, 1021},
        {"ended on a due frame: the frame under the loop's guard", 1000, 1021, false, true, {},
         1021},
        {"late", 1000, 1500, true, true, {}, 1500},
        {"a loop's first turn: its last frame is at 0", 0, 5000, true, true, {}, 5000},
        {"the tick counter wrapped: 20 ms later", 0xFFFFFFF0u, 4, true, true, {1}, 5},
        {"the tick counter wrapped: 21 ms later", 0xFFFFFFF0u, 5, true, true, {}, 5},
        {"a reading before the last frame's", 1000, 990, true, false, {30}, 990},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << ": last " << c.last << ", now " << c.now
                                          << (c.goes_on ? "" : ", ended"));
        seam_reset();
        seam.now_ms = c.now;
        Uint32 now = 12345;
        EXPECT_EQ(frame_due(c.last, &now, c.goes_on) != 0, c.due);
        EXPECT_EQ(now, c.frame_at);
        EXPECT_EQ(seam.delays, c.sleeps);
    }
}

// A still screen that slept until an event came goes on on its 21 ms steps,
// and its loop's next turn comes where it would have handled what came
// without the rest: at a step itself, or at the 20th ms of the step it came
// in.
TEST_F(PacingTest, AfterARestTheLoopTurnsWhereItWouldHaveReadTheEvents)
{
    struct Case {
        Uint32 last, woken;
        Uint32 step;        // the last frame's reading afterwards
        Uint32 turn_at;     // the clock when the loop turns again
    };
    constexpr Case cases[] = {
        {1000, 1000, 1000, 1000}, {1000, 1001, 1000, 1020}, {1000, 1019, 1000, 1020},
        {1000, 1020, 1000, 1020}, {1000, 1021, 1021, 1021}, {1000, 1030, 1021, 1041},
        {1000, 1000 + 21 * 50 + 20, 1000 + 21 * 50, 1000 + 21 * 50 + 20},
        {1000, 1000 + 21 * 50 + 3, 1000 + 21 * 50, 1000 + 21 * 50 + 20},
        {0xFFFFFFF0u, 20, 0xFFFFFFF0u + 21, 0xFFFFFFF0u + 21 + 20}, // over the wrap
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "last " << c.last << ", woken at " << c.woken);
        seam_reset();
        seam.now_ms = c.woken;
        Uint32 last = c.last;
        resume_frame_steps(&last);
        EXPECT_EQ(last, c.step);
        EXPECT_EQ(seam.now_ms, c.turn_at);
        EXPECT_LE(seam.delays.size(), 1u);
    }
}

// The screens, as a player reaches them.
static void run_menu(Records &r)
{
    r.game.mode = MODE_MENU;
    menu(&r.game);
}
static void run_chooser(Records &r)
{
    r.game.mode = MODE_TWO_PLAYERS;
    select_skin(&r.game);
}
static void run_match(Records &r)
{
    r.game.mode = MODE_TWO_PLAYERS;
    r.game.skin = SKIN_BASIC;
    launch_game(&r.game, &r.ball, &r.left, &r.right);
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
        {"skin chooser", 1000, run_chooser, [](const Records &) { return 0; }, BUTTON_DOWN},
        {"title slide and main menu", 2500, run_menu,
         [](const Records &r) { return r.game.mode == MODE_MENU ? 0 : 1; }, BUTTON_DOWN},
        {"match", 1000, run_match, [](const Records &) { return 0; }, -1},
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

// Every loop that reads events, after one of its frames: a press that comes
// before the 20th ms after the frame, or at it, is read at the 20th ms and
// shown by the next frame, 21 ms after the last; a press that ends the
// screen is read there too, and the screen hands over in that same
// millisecond; a press of the 21st ms comes with the frame and is read
// right after it. Each loop is run twice for each moment: once with a
// press that changes what it shows, once with one that ends it.
TEST_F(PacingTest, PressesAreReadAtThe20thMsAndAnEndedScreenHandsOverThere)
{
    struct Loop {
        const char *name;
        void (*run)(Records &r);
        // Whether a frame being shown is the loop's first (the menu's
        // follows the title's slide).
        bool (*first_frame)(const Records &r);
        int (*shows)(const Records &r); // what the change changes
        int change;                     // the button that changes it
        void (*push_end)(Uint32 at);    // what ends the screen
        bool ends_at_once; // the screen ends in the turn that reads it, with no sleep
    };
    const auto run_pause = [](Records &r) {
        match_in(MODE_CLOCK, SKIN_BASIC);
        pause_game(&r.game, &r.ball, &r.left, &r.right);
    };
    const auto menu_started = [](const Records &r) { return r.game.mode != MODE_MENU; };
    const auto any_frame = [](const Records &) { return true; };
    // the serve's frame comes before: the pause's frames have the
    // clock-setting picture
    const auto pause_started = [](const Records &) { return pause_time != nullptr; };
    const auto cursor = [](const Records &r) { return r.game.mode; };
    const auto skin = [](const Records &r) { return r.game.skin; };
    const auto left_racket = [](const Records &r) { return r.left.y; };
    const auto left_score = [](const Records &r) { return r.left.score; };
    const auto quit_request = [](Uint32 at) { seam_push_quit(at); };
    const Loop loops[] = {
        {"main menu, an entry accepted", run_menu, menu_started, cursor, BUTTON_DOWN,
         [](Uint32 at) { seam_push_button(at, SDL_JOYBUTTONDOWN, BUTTON_START); }, false},
        {"main menu, a quit request", run_menu, menu_started, cursor, BUTTON_DOWN, quit_request,
         true},
        {"skin chooser, a skin accepted", run_chooser, any_frame, skin, BUTTON_DOWN,
         [](Uint32 at) { seam_push_button(at, SDL_JOYBUTTONDOWN, BUTTON_X); }, false},
        {"skin chooser, backing out", run_chooser, any_frame, skin, BUTTON_DOWN,
         [](Uint32 at) { seam_push_button(at, SDL_JOYBUTTONDOWN, BUTTON_B); }, false},
        {"match, Ctrl and c", run_match, any_frame, left_racket, BUTTON_DOWN,
         [](Uint32 at) { seam_push_key(at, SDL_KEYDOWN, KEY_C, KMOD_LCTRL); }, false},
        {"match, a quit request", run_match, any_frame, left_racket, BUTTON_DOWN, quit_request,
         false},
        {"pause screen, resumed", run_pause, pause_started, left_score, BUTTON_UP,
         [](Uint32 at) { seam_push_button(at, SDL_JOYBUTTONDOWN, BUTTON_START); }, false},
        {"pause screen, back to the menu", run_pause, pause_started, left_score, BUTTON_UP,
         [](Uint32 at) { seam_push_button(at, SDL_JOYBUTTONDOWN, BUTTON_L); }, false},
    };
    Records &r = started_game();
    for (const Loop &loop : loops) {
        for (Uint32 late : {0u, 1u, 10u, 19u, 20u, 21u}) {
            // When the loop reads it, after the frame: right after it, at the
            // 20th ms, or right after the next frame.
            const Uint32 read_at = late == 0 ? 0 : late <= 20 ? 20 : 21;
            for (bool ends : {false, true}) {
                SCOPED_TRACE(::testing::Message() << loop.name << ": "
                                                  << (ends ? "the end" : "a change") << " "
                                                  << late << " ms after a frame");
                fresh_seam();
                Uint32 frame = 0; // the loop's first frame
                bool found = false;
                int first_shown = 0;
                std::vector<std::pair<Uint32, int>> shown;
                seam.on_flip = [&](SDL_Surface *) {
                    if (!found && loop.first_frame(r)) {
                        found = true;
                        frame = seam.now_ms;
                        first_shown = loop.shows(r);
                        if (ends) {
                            loop.push_end(frame + late);
                        } else {
                            seam_push_button(frame + late, SDL_JOYBUTTONDOWN, loop.change);
                            loop.push_end(frame + 200);
                        }
                    } else if (found) {
                        shown.push_back({seam.now_ms, loop.shows(r)});
                    }
                };
                loop.run(r);
                seam.on_flip = nullptr;
                ASSERT_TRUE(found);
                if (ends) {
                    // the next screen's first frame would come now
                    // right after a frame the loop sleeps to the 20th ms
                    Uint32 ends_at = loop.ends_at_once || read_at == 20 ? read_at : read_at + 20;
                    EXPECT_EQ(seam.now_ms, frame + ends_at);
                    for (const auto &s : shown)
                        EXPECT_EQ(s.second, first_shown) << "a frame at " << s.first;
                } else {
                    auto changed = std::find_if(shown.begin(), shown.end(),
                                                [&](const auto &s) { return s.second != first_shown; });
                    ASSERT_NE(changed, shown.end());
                    EXPECT_EQ(changed->first, frame + (late <= 20 ? 21u : 42u));
                }
            }
        }
    }
    r.game.mode = MODE_MENU;
}
