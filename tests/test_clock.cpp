// Clock mode: the orders to miss (when, to which racket, at most one a local
// minute, forgotten at a new match), the left racket's buttons, the midnight
// flash while an order stands, the turn of a minute through the real match
// loop, and half an hour of the clock keeping time, across midnight and
// around half past nine. The day-long runs are in test_clock_day.
#include <cstdlib>
#include <vector>

#include "clock_run.h"

namespace {

// Moves the fake clock on to the start of a second and makes the local time
// read hour:minute:second there.
void at_local(int hour, int minute, int second)
{
    seam.now_ms = (seam.now_ms / 1000 + 1) * 1000;
    seam_set_local_time(hour, minute, second);
}

// A Clock match set up at this local time; bt cleared, no orders, the ball
// in mid-court heading right.
Records &clock_match(int hour, int minute, int second)
{
    at_local(hour, minute, second);
    MatchState state{MODE_CLOCK, SKIN_BASIC};
    state.left_score = hour; // as the set-up read them
    state.right_score = minute;
    return match_in_state(state);
}

// In every mode but Clock the call leaves the buttons, the orders and the
// aims alone, even in the last second of a minute.
TEST_F(SeamTest, ClockRulesChangeNothingInOtherModes)
{
    Records &r = clock_match(10, 41, 59);
    for (int mode : {MODE_ONE_PLAYER, MODE_TWO_PLAYERS, MODE_SPECIAL}) {
        for (int second : {30, 59}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", second " << second);
            forget_clock_orders(-1);
            at_local(10, 41, second);
            for (int i = 0; i < BUTTON_COUNT; i++)
                bt[i] = 1;
            r.left.target = 37;
            r.right.target = 63;
            r.left.must_miss = 0;
            r.right.must_miss = 0;
            Game game = r.game;
            game.mode = mode;
            check_clock(game, r.ball, &r.left, &r.right);
            for (int i = 0; i < BUTTON_COUNT; i++)
                EXPECT_EQ(bt[i], 1) << "bt entry " << i;
            EXPECT_EQ(r.left.must_miss, 0);
            EXPECT_EQ(r.right.must_miss, 0);
            EXPECT_EQ(r.left.target, 37);
            EXPECT_EQ(r.right.target, 63);
            EXPECT_EQ(r.left.y, 100);
        }
    }
}

// Only the last second of a local minute gives an order, and the scores,
// not the local time, say which racket gets it.
TEST_F(SeamTest, AnOrderComesInSecond59ToTheRacketTheMinuteScoreNames)
{
    Records &r = clock_match(10, 41, 0);
    for (int second = 0; second <= 59; second++) {
        SCOPED_TRACE(::testing::Message() << "10:41:" << second);
        forget_clock_orders(-1);
        at_local(10, 41, second);
        r.left.score = 10;
        r.right.score = 41;
        r.left.must_miss = 0;
        r.right.must_miss = 0;
        check_clock(r.game, r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.must_miss, second == 59 ? 1 : 0);
        EXPECT_EQ(r.right.must_miss, 0);
    }

    struct Case {
        int local_hour, local_minute; // at second 59
        int hour, minute;             // the scores
        int left_before, right_before;
        int left_after, right_after;
    };
    constexpr Case cases[] = {
        {10, 41, 10, 41, 0, 0, 1, 0}, {10, 59, 10, 59, 0, 0, 0, 1},
        {23, 59, 23, 59, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 1, 0},
        {23, 58, 23, 58, 0, 0, 1, 0}, {15, 7, 10, 59, 0, 0, 0, 1}, // the scores decide
        {15, 59, 10, 41, 0, 0, 1, 0},
        // The other racket's flag is not touched.
        {10, 41, 10, 41, 0, 1, 1, 1}, {10, 59, 10, 59, 1, 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "local " << c.local_hour << ":" << c.local_minute
                                          << ":59, scores " << c.hour << ":" << c.minute);
        forget_clock_orders(-1);
        at_local(c.local_hour, c.local_minute, 59);
        r.left.score = c.hour;
        r.right.score = c.minute;
        r.left.must_miss = c.left_before;
        r.right.must_miss = c.right_before;
        check_clock(r.game, r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.must_miss, c.left_after);
        EXPECT_EQ(r.right.must_miss, c.right_after);
        EXPECT_EQ(r.left.score, c.hour);
        EXPECT_EQ(r.right.score, c.minute);
    }
}

// An order stands until the serve, through the seconds of the next minute;
// the serve that withdraws it during second 59 holds until the minute has
// turned and is not followed by a second order for it; the next minute
// gives its own.
TEST_F(SeamTest, AtMostOneOrderAMinuteAndItStandsUntilTheServe)
{
    Records &r = clock_match(10, 41, 59);
    r.left.score = 10;
    r.right.score = 41;
    forget_clock_orders(-1);
    at_local(10, 41, 59);
    check_clock(r.game, r.ball, &r.left, &r.right);
    ASSERT_EQ(r.left.must_miss, 1);

    for (int second : {0, 1, 30, 58}) {
        at_local(10, 42, second);
        check_clock(r.game, r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.must_miss, 1) << "10:42:" << second;
        EXPECT_EQ(r.right.must_miss, 0) << "10:42:" << second;
    }

    // The miss came early in second 59: the serve is over within it.
    at_local(10, 41, 59);
    r.right.score = 42;
    get_ready(&r.game, &r.ball, &r.left, &r.right);
    ASSERT_EQ(r.left.must_miss, 0);
    ASSERT_EQ(get_time()->tm_sec, 0) << "the serve holds the new scores until the minute turns";
    for (int i = 0; i < 5; i++) {
        check_clock(r.game, r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.must_miss, 0);
        EXPECT_EQ(r.right.must_miss, 0);
    }

    // The next minutes, across the hour and the day, each give one.
    struct Next {
        int hour, minute;
        int score_hour, score_minute;
        bool left;
    };
    constexpr Next next[] = {
        {10, 42, 10, 42, true}, {10, 59, 10, 59, false}, {11, 0, 11, 0, true},
        {23, 59, 23, 59, false}, {0, 0, 0, 0, true},
    };
    for (const Next &n : next) {
        SCOPED_TRACE(::testing::Message() << n.hour << ":" << n.minute << ":59");
        r.left.must_miss = 0;
        r.right.must_miss = 0;
        r.left.score = n.score_hour;
        r.right.score = n.score_minute;
        at_local(n.hour, n.minute, 59);
        check_clock(r.game, r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.must_miss, n.left ? 1 : 0);
        EXPECT_EQ(r.right.must_miss, n.left ? 0 : 1);
        r.left.must_miss = 0;
        r.right.must_miss = 0;
        check_clock(r.game, r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.must_miss + r.right.must_miss, 0) << "a second order";
    }
}

// A new match forgets the minute of the last order: started again within
// the same second 59, it gets its order.
TEST_F(SeamTest, ANewMatchForgetsTheLastOrder)
{
    Records &r = clock_match(10, 41, 59);
    at_local(10, 41, 59);
    check_clock(r.game, r.ball, &r.left, &r.right);
    ASSERT_EQ(r.left.must_miss, 1);
    get_ready(&r.game, &r.ball, &r.left, &r.right);
    check_clock(r.game, r.ball, &r.left, &r.right);
    ASSERT_EQ(r.left.must_miss, 0);

    // Back to the start of second 59: the set-up's serve holds until the
    // minute turns, and the minute it set up in then gets its order at once.
    at_local(10, 41, 59);
    match_in(MODE_CLOCK, SKIN_BASIC);
    ASSERT_EQ(get_time()->tm_min, 42);
    ASSERT_EQ(r.left.must_miss, 0);
    check_clock(r.game, r.ball, &r.left, &r.right);
    EXPECT_EQ(r.left.must_miss, 1);
}

// The left racket's buttons come from its aim, every frame step: the
// player's presses are undone, and the right racket's entries are cleared
// for the call that follows.
TEST_F(SeamTest, ClockRulesPressTheLeftRacketsButtons)
{
    struct Case {
        const char *what;
        int ball_x, dir_x, ball_y, dir_y;
        int must_miss;
        int left_y;
        int target, up, down;
    };
    // Ball moving left from x 100, row 100 + 5 + 100 = 205 at the edge: aim 185.
    constexpr Case cases[] = {
        {"coming, racket above the aim", 100, -1, 100, +1, 0, 0, 185, 0, 1},
        {"coming, racket below the aim", 100, -1, 100, +1, 0, 200, 185, 1, 0},
        {"coming, racket on the aim", 100, -1, 100, +1, 0, 183, -1, 0, 0},
        {"short of the centre: nothing", 200, -1, 100, +1, 0, 30, -1, 0, 0},
        {"moving away: the resting aim", 100, +1, 100, +1, 0, 30, 100, 0, 1},
        {"moving away, at rest", 100, +1, 100, +1, 0, 97, -1, 0, 0},
        // Ordered: 150 rows away, row 205 -> 55 -> aim 35.
        {"ordered, coming", 100, -1, 100, +1, 1, 150, 35, 1, 0},
        {"ordered, moving away: rests at the centre", 100, +1, 100, +1, 1, 150, 100, 1, 0},
        {"ordered, moving away, at the centre", 100, +1, 100, +1, 1, 100, -1, 0, 0},
    };
    Records &r = clock_match(10, 41, 20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < BUTTON_COUNT; i++)
            bt[i] = 1;
        r.ball.x = c.ball_x;
        r.ball.dir_x = c.dir_x;
        r.ball.y = c.ball_y;
        r.ball.dir_y = c.dir_y;
        r.left.y = c.left_y;
        r.left.target = -1;
        r.left.must_miss = c.must_miss;
        r.right.target = -1;
        check_clock(r.game, r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.target, c.target);
        EXPECT_EQ(bt[BUTTON_UP], c.up);
        EXPECT_EQ(bt[BUTTON_DOWN], c.down);
        EXPECT_EQ(bt[BUTTON_Y], 0);
        EXPECT_EQ(bt[BUTTON_X], 0);
        EXPECT_EQ(bt[BUTTON_START], 1) << "other entries are not the clock's";
        EXPECT_EQ(r.left.y, c.left_y);
        EXPECT_EQ(r.right.target, -1) << "the right racket is not aimed here";
    }
}

// The flash of 00:00 needs no order standing: at 00:01 a late point still
// shows 00:00 for a moment, and that is not midnight.
TEST_F(SeamTest, NoMidnightFlashWhileAnOrderStands)
{
    struct Case {
        int minute, second;
        int left_order, right_order;
        bool flash;
    };
    constexpr Case cases[] = {
        {1, 0, 1, 0, false}, {1, 3, 1, 0, false}, {0, 0, 0, 1, false},
        {0, 2, 1, 0, false}, {0, 0, 0, 0, true},  {0, 3, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "00:0" << c.minute << ":0" << c.second
                                          << ", orders " << c.left_order << c.right_order);
        Records &r = clock_match(0, c.minute, c.second);
        r.left.score = 0;
        r.right.score = 0;
        r.left.must_miss = c.left_order;
        r.right.must_miss = c.right_order;
        at_local(0, c.minute, c.second);
        seam.delays.clear();
        const long flips = seam.flips;
        EXPECT_EQ(check_gameover(&r.game, &r.left, &r.right), 1);
        EXPECT_EQ(seam.flips - flips, c.flash ? 1 : 0);
        EXPECT_EQ(seam.delays, c.flash ? fixed_wait_steps(1700) : std::vector<Uint32>{});
        EXPECT_EQ(r.left.must_miss, c.left_order);
        EXPECT_EQ(r.right.must_miss, c.right_order);
    }
}

// --- Through the real match loop --------------------------------------------

// The minute turns: a Clock match started two seconds before the turn gets
// its order in second 59, the ordered racket lets the ball through, the
// point advances the scores, and the serve sleeps 300 ms, shows one frame
// with the new scores and sleeps 500 ms more. Whatever the serve's draw,
// there is exactly one point, and by the ordered racket.
TEST_F(SeamTest, TheMinuteTurnsThroughTheMatchLoop)
{
    struct Case {
        int hour, minute;
        int hour_after, minute_after;
        bool left_misses;
    };
    constexpr Case cases[] = {
        {10, 41, 10, 42, true}, {10, 59, 11, 0, false}, {23, 59, 0, 0, false},
        {0, 0, 0, 1, true},     {9, 5, 9, 6, true},
    };
    Records &r = started_game();
    for (const Case &c : cases) {
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute << ", seed " << seed);
            seam_reset();
            seam.now_ms = 1000;
            seam_set_local_time(c.hour, c.minute, 58);
            seam.deadline_ms = 1000 + 6000; // the turn, and three seconds more
            struct Shown {
                Uint32 at;
                Game game;
                Ball ball;
                Racket left, right;
                size_t sleeps;
                Frame frame;
            };
            std::vector<Shown> changes;
            seam.on_flip = [&](SDL_Surface *screen) {
                if (!changes.empty() && r.left.score == changes.back().left.score &&
                    r.right.score == changes.back().right.score)
                    return;
                changes.push_back({seam.now_ms, r.game, r.ball, r.left, r.right,
                                   seam.delays.size(), capture(screen)});
            };
            seed_random(seed);
            r.game.mode = MODE_CLOCK;
            r.game.skin = SKIN_PINK;
            launch_game(&r.game, &r.ball, &r.left, &r.right);
            seam.on_flip = nullptr;

            // The set-up's frame, then the one point.
            ASSERT_EQ(changes.size(), 2u);
            EXPECT_EQ(changes[0].left.score, c.hour);
            EXPECT_EQ(changes[0].right.score, c.minute);
            const Shown &point = changes[1];
            EXPECT_EQ(point.left.score, c.hour_after);
            EXPECT_EQ(point.right.score, c.minute_after);
            EXPECT_EQ(point.left.must_miss, c.left_misses ? 1 : 0) << "the order stands at the frame";
            EXPECT_EQ(point.right.must_miss, c.left_misses ? 0 : 1);
            // Ordered at second 59 (from 2000 ms): the point is never shown
            // before the turn at 3000 ms, and within three seconds of it.
            EXPECT_GE(point.at, 3000u);
            EXPECT_LE(point.at, 3000u + 3000u);
            printf("%02d:%02d, seed %u: the point shown %d ms after the turn\n", c.hour, c.minute,
                   seed, static_cast<int>(point.at) - 3000);
            // The serve: 300 ms, then, for a point that came within second
            // 59, short holds until the minute has turned; this frame; 500 ms.
            const std::vector<Uint32> serve = fixed_wait_steps(300), hold = fixed_wait_steps(500);
            size_t before = point.sleeps;
            while (before > 0 && seam.delays[before - 1] == 10u)
                before--;
            ASSERT_GE(before, serve.size());
            EXPECT_TRUE(std::equal(serve.begin(), serve.end(),
                                   seam.delays.begin() + static_cast<long>(before - serve.size())));
            ASSERT_GE(seam.delays.size(), point.sleeps + hold.size());
            EXPECT_TRUE(std::equal(hold.begin(), hold.end(),
                                   seam.delays.begin() + static_cast<long>(point.sleeps)));
            // The frame shows the new scores and the ball at its serve place.
            EXPECT_EQ(point.ball.x, SCREEN_W / 2 - point.ball.image->w / 2);
            EXPECT_TRUE(same_frame(point.frame, expected_match_frame(point.game, point.ball,
                                                                     point.left, point.right)));
            // Midnight's turn flashes "Game over" (the point comes within
            // seconds 0 to 3, or just before them); no other turn does, not
            // even 00:01 while it still shows 00:00 under an order.
            int flashes = fixed_waits_in(seam.delays, 1700);
            if (c.hour_after == 0 && c.minute_after == 0)
                EXPECT_GE(flashes, 1);
            else
                EXPECT_EQ(flashes, 0);
            EXPECT_EQ(r.left.must_miss + r.right.must_miss, 0);
        }
    }
}

// Half an hour of Clock mode, watched frame by frame and second by second.
// The scores show the local time except just after the turn of a minute:
// up to three seconds late (the ball on its way to the ordered racket), and
// never early (a point that comes within second 59 is held by its serve
// until the minute turns). Every point is an ordered one, one a minute, and
// nothing drifts.
void expect_keeps_time(const ClockFigures &f, long hour_turns)
{
    EXPECT_EQ(f.frames_off, 0) << f.first_fault;
    EXPECT_EQ(f.unordered_misses, 0) << f.first_fault;
    EXPECT_EQ(f.wrong_points, 0) << f.first_fault;
    EXPECT_EQ(f.pixel_faults, 0) << f.first_fault;
    EXPECT_EQ(f.misses, f.minute_turns);
    EXPECT_EQ(f.right_misses, hour_turns);
    EXPECT_LE(f.longest_behind_ms, 3000);
    EXPECT_EQ(f.frames_ahead, 0);
    EXPECT_LE(f.longest_off_run_s, 3);
    EXPECT_EQ(f.end_hour, f.local_end_hour);
    EXPECT_EQ(f.end_minute, f.local_end_minute);
    EXPECT_GE(f.pixel_checks, f.seconds - 10) << "seconds without a frame of their own";
    EXPECT_GT(f.frames, static_cast<long>(f.minute_turns) * 2500);
}

TEST_F(SeamTest, ClockKeepsTimeForHalfAnHourAcrossMidnight)
{
    const ClockFigures f = run_clock(23, 45, 0, 30 * 60000 + 5000);
    printf("23:45 + 30 min: %s\n", describe(f).c_str());
    expect_keeps_time(f, 1);
    EXPECT_EQ(f.minute_turns, 30);
}

TEST_F(SeamTest, ClockKeepsTimeForHalfAnHourAroundHalfPastNine)
{
    const ClockFigures f = run_clock(9, 15, 0, 30 * 60000 + 5000, SKIN_KITSCH);
    printf("09:15 + 30 min: %s\n", describe(f).c_str());
    expect_keeps_time(f, 0);
    EXPECT_EQ(f.minute_turns, 30);
}

} // namespace

// A match set up late in second 59 serves into the next minute, so no frame
// step sees that second: the minute's order still comes once it has turned,
// and the clock does not stay a minute behind.
TEST_F(SeamTest, ClockSetUpLateInSecond59StillCatchesTheMinute)
{
    for (Uint32 into_second : {300u, 700u}) {
        SCOPED_TRACE(into_second);
        const ClockFigures f =
            run_clock(10, 41, 59, 3 * 60000 + 3000, SKIN_BASIC, 1, into_second);
        printf("10:41:59.%03u + 3 min: %s\n", into_second, describe(f).c_str());
        EXPECT_EQ(f.unordered_misses, 0) << f.first_fault;
        EXPECT_EQ(f.misses, f.minute_turns);
        EXPECT_LE(f.longest_off_run_s, 4);
        EXPECT_EQ(f.end_hour, f.local_end_hour);
        EXPECT_EQ(f.end_minute, f.local_end_minute);
    }
}
