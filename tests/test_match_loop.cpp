// The match loop driven through the seam: its frame timing, the events it
// turns into the button table (crosswise keys, Special-mode mirroring), the
// ways a match ends, and what it releases when it does.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "fixture.h"

namespace {

constexpr Uint32 SERVED = 300; // the first serve's pause ends here
constexpr int KEY_PLAIN_C = 99;

// The records as one frame of the match showed them.
struct Shot {
    Uint32 at;
    int left_y, right_y;
    int ball_x, ball_y;
    int left_score, right_score;
    std::array<int, BUTTON_COUNT> buttons;
};

struct Played {
    std::vector<Shot> shots;
    std::vector<Frame> frames; // every shown frame, when asked for
    std::vector<Uint32> delays;
    Uint32 ended_at; // the clock when the match loop returned
};

using Arrange = std::function<void(Records &, size_t frame_number)>;

// Plays one match in this mode and skin from a fresh seam: `script` queues
// its events (times from the test's start, the serve ending at 300 ms);
// `arrange`, if given, may change the records as each frame is shown.
Played play(int mode, int skin, const std::function<void()> &script, const Arrange &arrange = {},
         bool pixels = false, unsigned seed = 7)
{
    seam_reset();
    Records &r = started_game();
    // what the records hold from an earlier match is alive, not unknown
    seam_adopt_surface(r.ball.image);
    seam_adopt_surface(r.left.image);
    r.game.mode = mode;
    r.game.skin = skin;
    script();
    seed_random(seed);
    Played run;
    seam.on_flip = [&](SDL_Surface *screen) {
        Shot shot;
        shot.at = seam.now_ms;
        shot.left_y = r.left.y;
        shot.right_y = r.right.y;
        shot.ball_x = r.ball.x;
        shot.ball_y = r.ball.y;
        shot.left_score = r.left.score;
        shot.right_score = r.right.score;
        for (int n = 0; n < BUTTON_COUNT; n++)
            shot.buttons[static_cast<size_t>(n)] = bt[n];
        run.shots.push_back(shot);
        if (pixels)
            run.frames.push_back(capture(screen));
        if (arrange)
            arrange(r, run.shots.size());
    };
    launch_game(&r.game, &r.ball, &r.left, &r.right);
    seam.on_flip = nullptr;
    run.delays = seam.delays;
    run.ended_at = seam.now_ms;
    return run;
}

void key(Uint32 at, int sym, int mod = 0)
{
    seam_push_key(at, SDL_KEYDOWN, sym, mod);
}
void key_up(Uint32 at, int sym)
{
    seam_push_key(at, SDL_KEYUP, sym);
}
void press(Uint32 at, int button)
{
    seam_push_button(at, SDL_JOYBUTTONDOWN, button);
}
void release(Uint32 at, int button)
{
    seam_push_button(at, SDL_JOYBUTTONUP, button);
}

// The first serve ends after 300 ms; in Clock mode after 300 ms, a frame
// and 500 ms.
Uint32 served_at(int mode)
{
    return mode == MODE_CLOCK ? 800 : SERVED;
}

// Frames are shown every 21 ms from the end of the serve.
Uint32 frame_time(int n, int mode = MODE_TWO_PLAYERS)
{
    return served_at(mode) + 21 * static_cast<Uint32>(n);
}

// Sets the ball up so that the left racket misses it on the next frame.
void ball_past_left_racket(Records &r)
{
    r.ball.x = 20;
    r.ball.y = 200;
    r.ball.dir_x = -1;
    r.ball.dir_y = 1;
    r.ball.speed = 4;
    r.left.y = 100;
}

} // namespace

// ---- Frame timing ----

struct PacingCase {
    Uint32 frame_cost;
    Uint32 interval;
    std::vector<Uint32> sleeps_between; // the sleeps between two frames
    // after the last frame, up to the quit request, which comes at the
    // 20th ms after it where the frames are 21 ms apart
    std::vector<Uint32> sleeps_to_quit;
};

const PacingCase pacing_cases[] = {
    {0, 21, {20, 1}, {20}}, // to the 20th ms, where the events are read, then the last ms
    {10, 21, {10, 1}, {10}},
    {20, 21, {1}, {}}, // exactly 20 ms since the last frame: no frame yet
    {21, 21, {}, {}},
    {30, 30, {}, {}}, // a slow frame is followed by the next without a sleep
};

TEST_F(SeamTest, FrameStepsRunAtOnceAfterTheServeThenOnlyAfterMoreThan20Ms)
{
    for (const PacingCase &c : pacing_cases) {
        SCOPED_TRACE(::testing::Message() << "frames taking " << c.frame_cost << " ms");
        Played run = play(MODE_TWO_PLAYERS, SKIN_BASIC, [&] {
            seam.flip_cost_ms = c.frame_cost;
            seam_push_quit(SERVED + 10 * c.interval - 1);
        });
        ASSERT_EQ(run.shots.size(), 10u);
        for (size_t n = 0; n < run.shots.size(); n++)
            EXPECT_EQ(run.shots[n].at, SERVED + c.interval * n) << "frame " << n;
        // the serve, then the sleeps after each frame (the last ones up to
        // the turn that reads the quit request)
        std::vector<Uint32> expected = fixed_wait_steps(300);
        for (int n = 0; n < 9; n++)
            expected.insert(expected.end(), c.sleeps_between.begin(), c.sleeps_between.end());
        expected.insert(expected.end(), c.sleeps_to_quit.begin(), c.sleeps_to_quit.end());
        EXPECT_EQ(run.delays, expected);
        // read at the 20th ms, the quit ends the match there; a frame that
        // takes longer ends it where the next turn reads it
        EXPECT_EQ(run.ended_at, std::max(SERVED + 10 * c.interval - 1,
                                         SERVED + 9 * c.interval + c.frame_cost));
    }
}

struct EventTimingCase {
    Uint32 pressed_at;
    int first_moving_frame;
};

// An event is handled on the first turn that reads the queue at or after its
// time, and every turn reads the queue before it decides on a frame: the turn
// right after a frame and the one at the 20th ms after it. The frame follows
// the last millisecond's sleep with no turn between, so an event of the 21st
// ms is read after that frame.
constexpr EventTimingCase event_timing_cases[] = {
    {SERVED, 0},      {SERVED + 1, 1},  {SERVED + 19, 1},
    {SERVED + 20, 1}, {SERVED + 21, 2}, {SERVED + 22, 2},
};

TEST_F(SeamTest, EventsAreReadOnEveryTurnBeforeTheFrameIsDecided)
{
    for (const EventTimingCase &c : event_timing_cases) {
        SCOPED_TRACE(::testing::Message() << "pressed at " << c.pressed_at);
        Played run = play(MODE_TWO_PLAYERS, SKIN_BASIC, [&] {
            press(c.pressed_at, BUTTON_DOWN);
            seam_push_quit(frame_time(4) - 1);
        });
        ASSERT_EQ(run.shots.size(), 4u);
        for (int n = 0; n < 4; n++) {
            int frames_moving = std::max(0, n - c.first_moving_frame + 1);
            EXPECT_EQ(run.shots[static_cast<size_t>(n)].left_y, 100 + 3 * frames_moving)
                << "frame " << n;
        }
    }
}

TEST_F(SeamTest, PressAndReleaseBetweenTwoFramesAreBothHandledAndLeaveNoTrace)
{
    Played run = play(MODE_TWO_PLAYERS, SKIN_BASIC, [] {
        press(SERVED + 5, BUTTON_UP);
        release(SERVED + 10, BUTTON_UP);
        key(SERVED + 25, 15);
        key_up(SERVED + 30, 15);
        seam_push_quit(frame_time(4) - 1);
    });
    ASSERT_EQ(run.shots.size(), 4u);
    for (const Shot &shot : run.shots) {
        EXPECT_EQ(shot.left_y, 100);
        EXPECT_EQ(shot.buttons[BUTTON_UP], 0);
    }
}

// ---- Controls ----

struct SteerCase {
    const char *what;
    bool is_key;
    int code;
    int left_step, right_step; // rows per frame while held
};

constexpr SteerCase two_player_cases[] = {
    {"button 0", false, BUTTON_UP, -3, 0},    {"button 4", false, BUTTON_DOWN, +3, 0},
    {"button 15", false, BUTTON_Y, 0, -3},    {"button 14", false, BUTTON_X, 0, +3},
    {"key 15", true, KEY_Y, -3, 0},           {"key 14", true, KEY_X, +3, 0},
    {"key 0", true, KEY_UP, 0, -3},           {"key 4", true, KEY_DOWN, 0, +3},
    {"the key for B", true, B_KEY, 0, 0},     {"button 13", false, BUTTON_B, 0, 0},
    {"key 1", true, 1, 0, 0},
};

TEST_F(SeamTest, TwoPlayersSteerCrosswiseWithKeysAndStraightWithButtons)
{
    for (const SteerCase &c : two_player_cases) {
        SCOPED_TRACE(c.what);
        // Held for the frames 1 to 3, let go before frame 4.
        Played run = play(MODE_TWO_PLAYERS, SKIN_BASIC, [&] {
            if (c.is_key) {
                key(SERVED + 1, c.code);
                key_up(frame_time(3) + 1, c.code);
            } else {
                press(SERVED + 1, c.code);
                release(frame_time(3) + 1, c.code);
            }
            seam_push_quit(frame_time(6) - 1);
        });
        ASSERT_EQ(run.shots.size(), 6u);
        for (size_t n = 0; n < run.shots.size(); n++) {
            int held = static_cast<int>(std::min<size_t>(n, 3));
            EXPECT_EQ(run.shots[n].left_y, 100 + c.left_step * held) << "frame " << n;
            EXPECT_EQ(run.shots[n].right_y, 100 + c.right_step * held) << "frame " << n;
        }
        if (!c.is_key) {
            EXPECT_EQ(run.shots[1].buttons[static_cast<size_t>(c.code)], 1);
            EXPECT_EQ(run.shots[5].buttons[static_cast<size_t>(c.code)], 0);
        }
    }
}

struct ModeSteerCase {
    int mode;
    const char *what;
    bool is_key;
    int code;
    int left_step, right_step; // rows per frame; 0 with `same_as_alone`
    bool same_as_alone;        // the rackets move as if nothing were held
};

constexpr ModeSteerCase mode_steer_cases[] = {
    {MODE_ONE_PLAYER, "button 0", false, BUTTON_UP, -3, 0, false},
    {MODE_ONE_PLAYER, "button 15", false, BUTTON_Y, 0, 0, true},
    {MODE_ONE_PLAYER, "key 4", true, KEY_DOWN, 0, 0, true},
    {MODE_SPECIAL, "button 0", false, BUTTON_UP, -3, +3, false},
    {MODE_SPECIAL, "key 15", true, KEY_Y, -3, +3, false},
    {MODE_SPECIAL, "button 4", false, BUTTON_DOWN, +3, -3, false},
    {MODE_SPECIAL, "key 14", true, KEY_X, +3, -3, false},
    {MODE_SPECIAL, "button 15", false, BUTTON_Y, 0, 0, false},
    {MODE_SPECIAL, "button 14", false, BUTTON_X, 0, 0, false},
    {MODE_SPECIAL, "key 0", true, KEY_UP, 0, 0, false},
    {MODE_CLOCK, "button 0", false, BUTTON_UP, 0, 0, true},
    {MODE_CLOCK, "button 4", false, BUTTON_DOWN, 0, 0, true},
    {MODE_CLOCK, "button 15", false, BUTTON_Y, 0, 0, true},
    {MODE_CLOCK, "key 15", true, KEY_Y, 0, 0, true},
};

TEST_F(SeamTest, EachModeGivesThePlayerOnlyTheRacketsNoRuleDrives)
{
    for (const ModeSteerCase &c : mode_steer_cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << c.what);
        auto held = [&] {
            seam_set_local_time(10, 20, 0);
            if (c.is_key)
                key(served_at(c.mode), c.code);
            else
                press(served_at(c.mode), c.code);
            seam_push_quit(frame_time(12, c.mode) - 1);
        };
        auto alone = [&] {
            seam_set_local_time(10, 20, 0);
            seam_push_quit(frame_time(12, c.mode) - 1);
        };
        Played run = play(c.mode, SKIN_PINK, held);
        Played base = play(c.mode, SKIN_PINK, alone);
        // the serve's frame in Clock mode comes first
        size_t first = c.mode == MODE_CLOCK ? 1 : 0;
        ASSERT_EQ(run.shots.size(), first + 12);
        ASSERT_EQ(base.shots.size(), first + 12);
        for (size_t n = first; n < run.shots.size(); n++) {
            SCOPED_TRACE(::testing::Message() << "frame " << n);
            int frames = static_cast<int>(n - first) + 1;
            if (c.same_as_alone) {
                EXPECT_EQ(run.shots[n].left_y, base.shots[n].left_y);
                EXPECT_EQ(run.shots[n].right_y, base.shots[n].right_y);
                continue;
            }
            int left = c.left_step != 0 ? 100 + c.left_step * frames : base.shots[n].left_y;
            int right = c.right_step != 0 ? 100 + c.right_step * frames : base.shots[n].right_y;
            EXPECT_EQ(run.shots[n].left_y, std::max(0, std::min(200, left)));
            EXPECT_EQ(run.shots[n].right_y, std::max(0, std::min(200, right)));
        }
    }
}

TEST_F(SeamTest, ButtonTableStartsEveryMatchCleared)
{
    Played run = play(MODE_TWO_PLAYERS, SKIN_BASIC, [] {
        for (int &entry : bt)
            entry = 1;
        seam_push_quit(frame_time(2) - 1);
    });
    ASSERT_EQ(run.shots.size(), 2u);
    for (int n = 0; n < BUTTON_COUNT; n++)
        EXPECT_EQ(run.shots[0].buttons[static_cast<size_t>(n)], 0) << "entry " << n;
    EXPECT_EQ(run.shots[1].left_y, 100);
    EXPECT_EQ(run.shots[1].right_y, 100);
}

TEST_F(SeamTest, ButtonNumbersPastTheTableChangeNothing)
{
    Played run = play(MODE_TWO_PLAYERS, SKIN_BASIC, [] {
        for (int button : {19, 20, 31, 127, 200, 255})
            press(SERVED + 1, button);
        press(SERVED + 2, 18); // the last entry of the table still counts
        for (int button : {19, 255})
            release(frame_time(2) + 1, button);
        seam_push_quit(frame_time(5) - 1);
    });
    ASSERT_EQ(run.shots.size(), 5u);
    for (size_t n = 1; n < run.shots.size(); n++) {
        SCOPED_TRACE(::testing::Message() << "frame " << n);
        for (int entry = 0; entry < BUTTON_COUNT; entry++)
            EXPECT_EQ(run.shots[n].buttons[static_cast<size_t>(entry)], entry == 18 ? 1 : 0)
                << "entry " << entry;
        EXPECT_EQ(run.shots[n].left_y, 100);
        EXPECT_EQ(run.shots[n].right_y, 100);
        EXPECT_EQ(std::abs(run.shots[n].ball_x - run.shots[n - 1].ball_x), 4);
    }
}

// ---- How a match ends ----

struct CtrlCase {
    int sym, mod;
    bool ends;
};

constexpr CtrlCase ctrl_cases[] = {
    {KEY_PLAIN_C, 0x40, true},  {KEY_PLAIN_C, 0x80, true},  {KEY_PLAIN_C, 0xC0, true},
    {KEY_PLAIN_C, 0x41, true},  {KEY_PLAIN_C, 0, false},    {KEY_PLAIN_C, 0x01, false},
    {KEY_PLAIN_C, 0x100, false}, {98, 0x40, false},
};

TEST_F(SeamTest, CtrlAndCEndTheMatchKeepingTheModeWhileCAloneDoesNothing)
{
    for (int mode : {MODE_ONE_PLAYER, MODE_TWO_PLAYERS, MODE_SPECIAL, MODE_CLOCK}) {
        for (const CtrlCase &c : ctrl_cases) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", key " << c.sym << " mod "
                                              << c.mod);
            Played run = play(mode, SKIN_EXTENDED, [&] {
                seam_set_local_time(10, 20, 0);
                key(frame_time(3, mode) + 5, c.sym, c.mod);
                seam_push_quit(frame_time(8, mode) - 1);
            });
            Records &r = started_game();
            size_t match_frames = run.shots.size() - (mode == MODE_CLOCK ? 1 : 0);
            if (c.ends) {
                EXPECT_EQ(r.game.mode, mode);
                EXPECT_EQ(match_frames, 4u);
            } else {
                EXPECT_EQ(r.game.mode, MODE_QUIT);
                EXPECT_EQ(match_frames, 8u);
            }
            EXPECT_LT(run.shots.back().at, frame_time(8, mode));
        }
    }
}

TEST_F(SeamTest, QuitRequestEndsTheMatchAtOnceWithQuitMode)
{
    Played run = play(MODE_ONE_PLAYER, SKIN_KITSCH, [] {
        seam_push_quit(frame_time(2) + 3);
        press(frame_time(2) + 4, BUTTON_DOWN);
    });
    EXPECT_EQ(started_game().game.mode, MODE_QUIT);
    ASSERT_EQ(run.shots.size(), 3u);
    EXPECT_EQ(run.shots.back().at, frame_time(2));
    // the rest of the batch is still read
    EXPECT_EQ(bt[BUTTON_DOWN], 1);
    EXPECT_EQ(seam_pending_events(), 0u);
}

struct EndThenStartCase {
    const char *what;
    bool quit_first; // else Ctrl and c
    bool start_is_button;
    int mode_after;
};

constexpr EndThenStartCase end_then_start_cases[] = {
    {"quit, then button 8", true, true, MODE_QUIT},
    {"quit, then the key for Start", true, false, MODE_QUIT},
    {"Ctrl+c, then button 8", false, true, MODE_TWO_PLAYERS},
    {"Ctrl+c, then the key for Start", false, false, MODE_TWO_PLAYERS},
};

TEST_F(SeamTest, StartAfterTheMatchHasEndedInTheSameBatchOpensNoPause)
{
    for (const EndThenStartCase &c : end_then_start_cases) {
        SCOPED_TRACE(c.what);
        const Uint32 batch = frame_time(2) + 5;
        Played run = play(MODE_TWO_PLAYERS, SKIN_BASIC, [&] {
            seam.deadline_ms = 5000;
            if (c.quit_first)
                seam_push_quit(batch);
            else
                key(batch, KEY_C, 0x40);
            if (c.start_is_button)
                press(batch, BUTTON_START);
            else
                key(batch, START_KEY);
        });
        EXPECT_EQ(started_game().game.mode, c.mode_after);
        // No pause frame is shown after the batch, and no time is spent.
        ASSERT_FALSE(run.shots.empty());
        EXPECT_LT(run.shots.back().at, batch);
        EXPECT_EQ(run.shots.size(), 3u);
        EXPECT_LT(seam.now_ms, batch + 21);
        EXPECT_EQ(bt[BUTTON_START], c.start_is_button || KEYS_ARRIVE_AS_BUTTONS ? 1 : 0);
    }
}

TEST_F(SeamTest, StartOpensThePauseOverTheFrozenMatchAndTheMatchResumesAfterIt)
{
    // Start alone opens the pause screen, whose frames carry its picture at
    // (70, 70) over the match as it stood; Start again resumes the match.
    const Uint32 start_at = frame_time(2) + 5;
    Played run = play(
        MODE_TWO_PLAYERS, SKIN_FUTURE,
        [&] {
            press(start_at, BUTTON_START);
            press(start_at + 50, BUTTON_START);
            seam_push_quit(start_at + 200);
        },
        {}, true);
    EXPECT_EQ(started_game().game.mode, MODE_QUIT);
    const Shot &frozen = run.shots[2];
    size_t resumed = 3;
    while (resumed < run.shots.size() && run.shots[resumed].ball_x == frozen.ball_x)
        resumed++;
    ASSERT_GT(resumed, 3u) << "no pause frame";
    ASSERT_LT(resumed, run.shots.size()) << "the match did not go on";
    for (size_t n = 3; n < resumed; n++) {
        EXPECT_EQ(run.shots[n].ball_y, frozen.ball_y);
        EXPECT_LT(run.shots[n].at, start_at + 50 + 21);
    }
    Canvas expected(run.frames[2]);
    expected.draw_keyed(media_picture(PAUSE_FILE), 70, 70, Rgb{128, 128, 128});
    EXPECT_TRUE(same_frame(run.frames[3], expected.frame()));
    int step = run.shots[2].ball_x - run.shots[1].ball_x;
    EXPECT_EQ(std::abs(step), 4);
    EXPECT_EQ(run.shots[resumed].ball_x, frozen.ball_x + step);
    EXPECT_GT(run.shots[resumed].at, start_at + 50);
}

TEST_F(SeamTest, WinningPointIsServedBeforeTheEndAndTheLastFrameIsStillDrawn)
{
    Records &r = started_game();
    const Uint32 start_pressed = 5000;
    Played run = play(
        MODE_TWO_PLAYERS, SKIN_KITSCH, [&] { press(start_pressed, BUTTON_START); },
        [](Records &records, size_t frame) {
            if (frame == 1) {
                records.left.score = SCORE_TO_WIN - 1;
                records.right.score = SCORE_TO_WIN - 1;
                ball_past_left_racket(records);
            }
        },
        true);
    EXPECT_EQ(r.game.mode, MODE_MENU);
    EXPECT_EQ(r.left.score, SCORE_TO_WIN - 1);
    EXPECT_EQ(r.right.score, SCORE_TO_WIN);
    // match frame, game-over screen, and the match's last frame
    ASSERT_EQ(run.shots.size(), 3u);
    EXPECT_EQ(run.shots[1].at, frame_time(1) + 300);
    EXPECT_EQ(run.shots[1].right_score, SCORE_TO_WIN);
    EXPECT_EQ(run.shots[2].at, start_pressed);
    EXPECT_TRUE(same_frame(run.frames[2], expected_match_frame(r.game, r.ball, r.left, r.right)));
    EXPECT_FALSE(same_frame(run.frames[1], run.frames[2]));
    // the first serve, one frame period, and the serve after the miss, which
    // comes before the end screen is shown
    std::vector<Uint32> expected = fixed_wait_steps(300);
    expected.push_back(20);
    expected.push_back(1);
    const std::vector<Uint32> second_serve = fixed_wait_steps(300);
    expected.insert(expected.end(), second_serve.begin(), second_serve.end());
    EXPECT_EQ(run.delays, expected);
}

// ---- What a match releases ----

enum class Way { QUIT, CTRL_C, PAUSE_TO_MENU, GAME_OVER };

struct ReleaseCase {
    int skin;
    Way way;
    int mode_after;
};

constexpr ReleaseCase release_cases[] = {
    {SKIN_BASIC, Way::QUIT, MODE_QUIT},
    {SKIN_EXTENDED, Way::QUIT, MODE_QUIT},
    {SKIN_KITSCH, Way::CTRL_C, MODE_TWO_PLAYERS},
    {SKIN_PINK, Way::PAUSE_TO_MENU, MODE_MENU},
    {SKIN_FUTURE, Way::GAME_OVER, MODE_MENU},
    {SKIN_EXTENDED, Way::PAUSE_TO_MENU, MODE_MENU},
    {SKIN_KITSCH, Way::GAME_OVER, MODE_MENU},
};

TEST_F(SeamTest, EveryWayOutOfAMatchReleasesItsBackgroundAndOverlayOnly)
{
    for (const ReleaseCase &c : release_cases) {
        SCOPED_TRACE(::testing::Message() << "skin " << c.skin << ", way "
                                          << static_cast<int>(c.way));
        Records &r = started_game();
        SDL_Surface *background = nullptr, *overlay = nullptr;
        long background_serial = 0, overlay_serial = 0, ball_serial = 0, racket_serial = 0;
        Played run = play(
            MODE_TWO_PLAYERS, c.skin,
            [&] {
                Uint32 at = frame_time(2) + 5;
                switch (c.way) {
                case Way::QUIT:
                    seam_push_quit(at);
                    break;
                case Way::CTRL_C:
                    key(at, KEY_C, 0x80);
                    break;
                case Way::PAUSE_TO_MENU:
                    press(at, BUTTON_START);
                    press(at + 30, BUTTON_L);
                    break;
                case Way::GAME_OVER:
                    press(5000, BUTTON_START);
                    break;
                }
            },
            [&](Records &records, size_t frame) {
                if (frame != 1)
                    return;
                background = records.game.background;
                overlay = records.game.overlay;
                background_serial = seam_surface_serial(background);
                overlay_serial = seam_surface_serial(overlay);
                ball_serial = seam_surface_serial(records.ball.image);
                racket_serial = seam_surface_serial(records.left.image);
                if (c.way == Way::GAME_OVER) {
                    records.left.score = 0;
                    records.right.score = SCORE_TO_WIN - 1;
                    ball_past_left_racket(records);
                }
            });
        EXPECT_EQ(r.game.mode, c.mode_after);
        ASSERT_NE(background, nullptr);
        EXPECT_TRUE(seam_serial_freed(background_serial));
        if (c.skin == SKIN_EXTENDED || c.skin == SKIN_KITSCH) {
            ASSERT_NE(overlay, nullptr);
            EXPECT_TRUE(seam_serial_freed(overlay_serial));
        } else {
            EXPECT_EQ(overlay, nullptr);
        }
        EXPECT_EQ(seam_surface_serial(r.ball.image), ball_serial);
        EXPECT_EQ(seam_surface_serial(r.left.image), racket_serial);
        EXPECT_EQ(r.right.image, r.left.image);
        EXPECT_EQ(seam_surfaces_alive(), 2); // the ball and the shared racket
        EXPECT_EQ(seam.surfaces_double_freed, 0);
        // The match font stays for the next match, and the small font, opened
        // by an end screen, until shutdown.
        EXPECT_EQ(seam_fonts_alive() - seam_fonts_alive_at(SMALL_FONT_PT), 1);
        EXPECT_LE(seam_fonts_alive_at(SMALL_FONT_PT), 1);
        EXPECT_NE(r.game.font, nullptr);
    }
}
