// The rules of a match that need no loop around them: the set-up, the
// serve, the ball's flight and its wall bounces, the rackets' moves and
// limits, hits and misses at the rackets with their one-step look-ahead, the
// speed steps, and the points of the Clock mode.
#include <cstdlib>
#include <vector>

#include "fixture.h"

namespace {

constexpr int LOWEST_SERVE = SCREEN_H - 10; // every skin's ball is 10 x 10

int plays(const Mix_Chunk *chunk)
{
    auto it = seam.sounds_played.find(chunk);
    return it == seam.sounds_played.end() ? 0 : it->second;
}

// Forgets what the set-up itself slept, drew and played.
void clear_counts()
{
    seam.delays.clear();
    seam.sounds_played.clear();
    seam.flips = 0;
}

// A match in play in this mode: rackets at rest in the middle, no button
// held, the ball in mid-court heading right and down, no hits yet.
Records &in_play(int mode, int skin = SKIN_BASIC)
{
    Records &r = match_in_state({mode, skin});
    clear_counts();
    return r;
}

// What a serve shows: ball on the centre line at the drawn height.
void expect_served(const Records &r)
{
    EXPECT_EQ(r.ball.x, SCREEN_W / 2 - r.ball.image->w / 2);
    EXPECT_GE(r.ball.y, 0);
    EXPECT_LE(r.ball.y, LOWEST_SERVE);
    EXPECT_EQ(r.left.must_miss, 0);
    EXPECT_EQ(r.right.must_miss, 0);
}

// The serve draws its direction from 1 to 4, then its height from 0 to the
// lowest row: this makes it draw these.
void choose_serve(int direction, int y)
{
    seam.draws = {direction - 1, y};
}

} // namespace

// ---- Set-up ----

struct SetUpCase {
    int mode;
    int hour, minute;            // the local time at set-up
    int left_score, right_score; // what the set-up gives
    int racket_speed;
    int ball_speed;
};

constexpr SetUpCase set_up_cases[] = {
    {MODE_ONE_PLAYER, 12, 34, 0, 0, 3, 4},
    {MODE_TWO_PLAYERS, 12, 34, 0, 0, 3, 4},
    {MODE_SPECIAL, 12, 34, 0, 0, 3, 4},
    {MODE_CLOCK, 23, 59, 23, 59, 8, 5},
    {MODE_CLOCK, 0, 0, 0, 0, 8, 5},
    {MODE_CLOCK, 9, 5, 9, 5, 8, 5},
};

TEST_F(SeamTest, SetUpPlacesTheRacketsAndSetsScoresAndSpeedsForTheMode)
{
    Records &r = started_game();
    TTF_Font *match_size = TTF_OpenFont(FONT_FILE, MATCH_FONT_PT);
    TTF_Font *small_size = TTF_OpenFont(FONT_FILE, SMALL_FONT_PT);
    ASSERT_NE(match_size, nullptr);
    ASSERT_NE(small_size, nullptr);
    ASSERT_NE(TTF_FontHeight(match_size), TTF_FontHeight(small_size));
    for (const SetUpCase &c : set_up_cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.hour << ":" << c.minute);
        seam_set_local_time(c.hour, c.minute, 30);
        r.game.mode = c.mode;
        r.game.skin = SKIN_KITSCH;
        r.game.hits = 99;
        r.left.target = 42;
        r.right.target = 17;
        seam_release_quietly(r.game.background); // the last case's match is over
        seam_release_quietly(r.game.overlay);
        init_game(&r.game, &r.ball, &r.left, &r.right);

        EXPECT_EQ(r.left.x, 10);
        EXPECT_EQ(r.right.x, 310);
        EXPECT_EQ(r.left.y, 100);
        EXPECT_EQ(r.right.y, 100);
        EXPECT_EQ(r.left.score, c.left_score);
        EXPECT_EQ(r.right.score, c.right_score);
        EXPECT_EQ(r.left.speed, c.racket_speed);
        EXPECT_EQ(r.right.speed, c.racket_speed);
        EXPECT_EQ(r.left.target, -1);
        EXPECT_EQ(r.right.target, -1);
        EXPECT_EQ(r.game.hits, 0);
        EXPECT_EQ(r.ball.speed, c.ball_speed);
        expect_served(r);

        ASSERT_NE(r.game.font, nullptr);
        EXPECT_EQ(TTF_FontHeight(r.game.font), TTF_FontHeight(match_size));
        EXPECT_EQ(TTF_FontAscent(r.game.font), TTF_FontAscent(match_size));

        // Cyan is see-through on the ball, with the plain colour-key flag.
        SDL_Surface *ball = r.ball.image;
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK | SDL_RLEACCEL),
                  Uint32{SDL_SRCCOLORKEY});
        EXPECT_EQ(ball->format->colorkey, SDL_MapRGB(ball->format, 0, 255, 255));
    }
    TTF_CloseFont(match_size);
    TTF_CloseFont(small_size);
    seam_release_quietly(r.game.background);
    r.game.background = nullptr;
    seam_release_quietly(r.game.overlay);
    r.game.overlay = nullptr;
}

// ---- The serve ----

struct ServeCase {
    int direction;
    int y; // the height drawn
    int dir_x, dir_y;
};

constexpr ServeCase serve_cases[] = {
    {1, 117, +1, -1}, {2, 117, -1, -1}, {3, 117, +1, +1}, {4, 117, -1, +1},
    // one row inside either edge is still inside
    {1, 1, +1, -1},   {4, 1, -1, +1},   {2, LOWEST_SERVE - 1, -1, -1}, {3, LOWEST_SERVE - 1, +1, +1},
    // a ball drawn at the top edge always starts downwards
    {1, 0, +1, +1},   {2, 0, -1, +1},   {3, 0, +1, +1},   {4, 0, -1, +1},
    // and one drawn at the bottom edge always upwards
    {1, LOWEST_SERVE, +1, -1}, {2, LOWEST_SERVE, -1, -1},
    {3, LOWEST_SERVE, +1, -1}, {4, LOWEST_SERVE, -1, -1},
};

TEST_F(SeamTest, ServeHeadsTheBallByTheDirectionDrawExceptAtTheEdges)
{
    Records &r = in_play(MODE_TWO_PLAYERS);
    for (const ServeCase &c : serve_cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction << ", height " << c.y);
        choose_serve(c.direction, c.y);
        get_ready(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_TRUE(seam.draws.empty()) << "the serve draws twice";
        EXPECT_EQ(r.ball.y, c.y);
        EXPECT_EQ(r.ball.x, 155);
        EXPECT_EQ(r.ball.dir_x, c.dir_x);
        EXPECT_EQ(r.ball.dir_y, c.dir_y);
    }
}

struct ServeResetCase {
    int mode;
    int speed;
    int hits_after; // the hits before the serve are 17
    std::vector<Uint32> waits; // the fixed waits' lengths
    long frames;
};

const ServeResetCase serve_reset_cases[] = {
    {MODE_ONE_PLAYER, 4, 0, {300}, 0},
    {MODE_TWO_PLAYERS, 4, 0, {300}, 0},
    {MODE_SPECIAL, 4, 17, {300}, 0},
    {MODE_CLOCK, 5, 0, {300, 500}, 1},
};

TEST_F(SeamTest, ServeResetsBallAndRallyButLeavesRacketsAndButtonsAlone)
{
    for (const ServeResetCase &c : serve_reset_cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        Records &r = in_play(c.mode);
        r.game.hits = 17;
        r.ball.speed = 8;
        r.ball.x = 3;
        r.left.must_miss = 1;
        r.right.must_miss = 1;
        r.left.y = 37;
        r.right.y = 163;
        r.left.target = 55;
        r.right.target = -1;
        r.left.score = 3;
        r.right.score = 4;
        int held[BUTTON_COUNT];
        for (int n = 0; n < BUTTON_COUNT; n++)
            bt[n] = held[n] = (n * 7) % 3 == 0;

        // In Clock mode the one frame comes after the 300 ms, before the
        // orders to miss are withdrawn, and shows the ball where it now is.
        Uint32 start = seam.now_ms;
        std::vector<Uint32> frame_times;
        std::vector<int> orders_at_frame;
        Frame serve_frame;
        seam.on_flip = [&](SDL_Surface *screen) {
            frame_times.push_back(seam.now_ms - start);
            orders_at_frame.push_back(r.left.must_miss + r.right.must_miss);
            serve_frame = capture(screen);
        };
        get_ready(&r.game, &r.ball, &r.left, &r.right);
        seam.on_flip = nullptr;

        EXPECT_EQ(r.ball.speed, c.speed);
        EXPECT_EQ(r.game.hits, c.hits_after);
        expect_served(r);
        EXPECT_EQ(r.left.y, 37);
        EXPECT_EQ(r.right.y, 163);
        EXPECT_EQ(r.left.target, 55);
        EXPECT_EQ(r.right.target, -1);
        EXPECT_EQ(r.left.score, 3);
        EXPECT_EQ(r.right.score, 4);
        for (int n = 0; n < BUTTON_COUNT; n++)
            EXPECT_EQ(bt[n], held[n]) << "bt entry " << n;

        EXPECT_EQ(seam.delays, fixed_waits_steps(c.waits));
        EXPECT_EQ(seam.now_ms - start, c.frames == 1 ? 800u : 300u);
        ASSERT_EQ(seam.flips, c.frames);
        if (c.frames == 1) {
            EXPECT_EQ(frame_times[0], 300u);
            EXPECT_EQ(orders_at_frame[0], 2);
            Frame again;
            keep_last_frame(&again);
            game_apply_surface(&r.game, r.ball, r.left, r.right, nullptr);
            seam.on_flip = nullptr;
            EXPECT_TRUE(same_frame(serve_frame, again));
        }
        for (int &entry : bt)
            entry = 0;
    }
}

// ---- The ball's flight and the walls ----

struct WallCase {
    int y, dir_y, speed;
    int y_after, dir_y_after;
    int beeps;
};

constexpr WallCase wall_cases[] = {
    {2, -1, 4, -2, +1, 1},    // drawn past the top for one frame, already turned
    {4, -1, 4, 0, +1, 1},     // reaching row 0 is a bounce
    {5, -1, 4, 1, -1, 0},
    {3, -1, 8, -5, +1, 1},
    {226, +1, 4, 230, -1, 1}, // bottom edge on the screen's last row + 1
    {225, +1, 4, 229, +1, 0},
    {230, +1, 5, 235, -1, 1},
    {100, +1, 4, 104, +1, 0},
    {100, -1, 4, 96, -1, 0},
};

TEST_F(SeamTest, BallMovesDiagonallyAndTurnsAtTheWallsWithOneBeep)
{
    for (const WallCase &c : wall_cases) {
        SCOPED_TRACE(::testing::Message() << "y " << c.y << " dir " << c.dir_y << " speed "
                                          << c.speed);
        Records &r = in_play(MODE_TWO_PLAYERS);
        r.ball.y = c.y;
        r.ball.dir_y = c.dir_y;
        r.ball.speed = c.speed;
        move_ball_and_rackets(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_EQ(r.ball.x, 100 + c.speed);
        EXPECT_EQ(r.ball.y, c.y_after);
        EXPECT_EQ(r.ball.dir_y, c.dir_y_after);
        EXPECT_EQ(r.ball.dir_x, 1);
        ASSERT_NE(r.game.beep2, nullptr);
        EXPECT_EQ(plays(r.game.beep2), c.beeps);
        EXPECT_EQ(plays(r.game.beep1), 0);
    }
}

TEST_F(SeamTest, BallPastTheTopComesBackNextFrameWithoutASecondBeep)
{
    Records &r = in_play(MODE_TWO_PLAYERS);
    r.ball.y = 2;
    r.ball.dir_y = -1;
    const int rows[] = {-2, 2, 6};
    for (int step = 0; step < 3; step++) {
        move_ball_and_rackets(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_EQ(r.ball.y, rows[step]) << "step " << step;
        EXPECT_EQ(r.ball.dir_y, +1) << "step " << step;
    }
    EXPECT_EQ(plays(r.game.beep2), 1);
}

// ---- The rackets ----

struct RacketCase {
    int y, speed;
    bool up, down;
    int y_after;
};

constexpr RacketCase racket_cases[] = {
    {100, 3, true, false, 97},  {100, 3, false, true, 103},
    {100, 3, true, true, 100},  // both held: no movement
    {2, 3, true, false, 0},     {0, 3, true, false, 0},
    {198, 3, false, true, 200}, {200, 3, false, true, 200},
    {5, 8, true, false, 0},     {195, 8, false, true, 200},
    {0, 8, true, true, 0},      {150, 8, false, false, 150},
};

TEST_F(SeamTest, RacketsFollowTheirOwnEntriesAndStayOnTheScreen)
{
    struct Side {
        const char *name;
        int up, down;
        Racket Records::*racket;
        Racket Records::*other;
    };
    const Side sides[] = {{"left", BUTTON_UP, BUTTON_DOWN, &Records::left, &Records::right},
                          {"right", BUTTON_Y, BUTTON_X, &Records::right, &Records::left}};
    for (const Side &side : sides) {
        for (const RacketCase &c : racket_cases) {
            SCOPED_TRACE(::testing::Message() << side.name << " from " << c.y << " speed "
                                              << c.speed << " up " << c.up << " down " << c.down);
            Records &r = in_play(MODE_TWO_PLAYERS);
            Racket &racket = r.*side.racket;
            Racket &other = r.*side.other;
            racket.y = c.y;
            racket.speed = c.speed;
            for (int &entry : bt)
                entry = 0;
            bt[side.up] = c.up;
            bt[side.down] = c.down;
            move_ball_and_rackets(&r.game, &r.ball, &r.left, &r.right);
            EXPECT_EQ(racket.y, c.y_after);
            EXPECT_EQ(other.y, 100);
        }
    }
    for (int &entry : bt)
        entry = 0;
}

// ---- Hits and misses ----

enum class Outcome { NOTHING, HIT, MISS };

struct ApproachCase {
    const char *what;
    bool left_side;
    int x, y, dir_x, speed;
    Outcome outcome;
};

// Rackets at y = 100 (rows 100 to 139), the left one covering columns 10 to
// 13, the right one 310 to 313; the ball is 10 x 10.
constexpr ApproachCase approach_cases[] = {
    {"next step ends on column 14", true, 18, 100, -1, 4, Outcome::NOTHING},
    {"next step reaches column 13", true, 17, 100, -1, 4, Outcome::HIT},
    {"faster ball decides from further away", true, 21, 100, -1, 8, Outcome::HIT},
    {"faster ball one column short", true, 22, 100, -1, 8, Outcome::NOTHING},
    {"bottom edge on the row above the racket", true, 17, 90, -1, 4, Outcome::HIT},
    {"one row higher", true, 17, 89, -1, 4, Outcome::MISS},
    {"top edge on the row below the racket", true, 17, 140, -1, 4, Outcome::HIT},
    {"one row lower", true, 17, 141, -1, 4, Outcome::MISS},
    {"far above", true, 15, 0, -1, 4, Outcome::MISS},
    {"within reach while moving away", true, 8, 100, +1, 4, Outcome::HIT},
    {"next step ends on column 309", false, 296, 100, +1, 4, Outcome::NOTHING},
    {"next step reaches column 310", false, 297, 100, +1, 4, Outcome::HIT},
    {"faster ball decides from further away", false, 293, 100, +1, 8, Outcome::HIT},
    {"bottom edge on the row above the racket", false, 297, 90, +1, 4, Outcome::HIT},
    {"one row higher", false, 297, 89, +1, 4, Outcome::MISS},
    {"top edge on the row below the racket", false, 297, 140, +1, 4, Outcome::HIT},
    {"one row lower", false, 297, 141, +1, 4, Outcome::MISS},
    {"far below", false, 299, 230, +1, 4, Outcome::MISS},
};

TEST_F(SeamTest, RacketReturnsEveryBallItTouchesAndMissesTheOthers)
{
    for (const ApproachCase &c : approach_cases) {
        SCOPED_TRACE(::testing::Message() << (c.left_side ? "left: " : "right: ") << c.what);
        Records &r = in_play(MODE_TWO_PLAYERS);
        r.ball.x = c.x;
        r.ball.y = c.y;
        r.ball.dir_x = c.dir_x;
        r.ball.speed = c.speed;
        r.game.hits = 3;
        check_win_or_rebound(&r.game, &r.ball, &r.left, &r.right);

        int own = c.left_side ? r.left.score : r.right.score;
        int other = c.left_side ? r.right.score : r.left.score;
        EXPECT_EQ(own, 0);
        switch (c.outcome) {
        case Outcome::NOTHING:
            EXPECT_EQ(r.ball.x, c.x);
            EXPECT_EQ(r.ball.y, c.y);
            EXPECT_EQ(r.ball.dir_x, c.dir_x);
            EXPECT_EQ(r.game.hits, 3);
            EXPECT_EQ(other, 0);
            EXPECT_EQ(plays(r.game.beep1), 0);
            EXPECT_TRUE(seam.delays.empty());
            break;
        case Outcome::HIT:
            EXPECT_EQ(r.ball.x, c.x); // turned before it enters the racket
            EXPECT_EQ(r.ball.y, c.y);
            EXPECT_EQ(r.ball.dir_x, c.left_side ? +1 : -1);
            EXPECT_EQ(r.ball.speed, c.speed);
            EXPECT_EQ(r.game.hits, 4);
            EXPECT_EQ(other, 0);
            ASSERT_NE(r.game.beep1, nullptr);
            EXPECT_EQ(plays(r.game.beep1), 1);
            EXPECT_TRUE(seam.delays.empty());
            break;
        case Outcome::MISS:
            EXPECT_EQ(other, 1);
            EXPECT_EQ(r.game.hits, 0);
            EXPECT_EQ(r.ball.speed, 4);
            expect_served(r);
            EXPECT_EQ(plays(r.game.beep1), 0);
            EXPECT_EQ(seam.delays, fixed_wait_steps(300));
            break;
        }
        EXPECT_EQ(plays(r.game.beep2), 0);
    }
}

struct MissInModeCase {
    int mode;
    int hits_after; // hits are 23 before the miss
};

constexpr MissInModeCase miss_in_mode_cases[] = {
    {MODE_ONE_PLAYER, 0},
    {MODE_TWO_PLAYERS, 0},
    {MODE_SPECIAL, 23},
};

TEST_F(SeamTest, MissServesAgainFromTheStartSpeedAndKeepsTheHitsOnlyInSpecial)
{
    for (const MissInModeCase &c : miss_in_mode_cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        Records &r = in_play(c.mode);
        r.game.hits = 23;
        r.ball.speed = 6;
        r.ball.x = 13;
        r.ball.y = 10;
        r.ball.dir_x = -1;
        r.left.y = 150;
        r.right.y = 20;
        check_win_or_rebound(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_EQ(r.right.score, 1);
        EXPECT_EQ(r.left.score, 0);
        EXPECT_EQ(r.game.hits, c.hits_after);
        EXPECT_EQ(r.ball.speed, 4);
        expect_served(r);
        // the rackets stay where the miss left them
        EXPECT_EQ(r.left.y, 150);
        EXPECT_EQ(r.right.y, 20);
    }
}

struct SpeedCase {
    int mode;
    int hits_before, speed_before;
    int speed_after;
};

constexpr SpeedCase speed_cases[] = {
    {MODE_TWO_PLAYERS, 0, 4, 4},  {MODE_TWO_PLAYERS, 8, 4, 4},
    {MODE_TWO_PLAYERS, 9, 4, 5},  // the 10th hit
    {MODE_TWO_PLAYERS, 10, 5, 5}, {MODE_TWO_PLAYERS, 19, 5, 6},
    {MODE_TWO_PLAYERS, 29, 6, 7}, {MODE_TWO_PLAYERS, 39, 7, 8},
    {MODE_TWO_PLAYERS, 40, 8, 8}, // the 41st
    {MODE_TWO_PLAYERS, 49, 8, 8}, // the 50th
    {MODE_TWO_PLAYERS, 59, 8, 8}, {MODE_ONE_PLAYER, 9, 4, 5},
    {MODE_CLOCK, 9, 5, 6},        {MODE_CLOCK, 39, 8, 9},
    {MODE_CLOCK, 49, 9, 9},       {MODE_SPECIAL, 9, 4, 5},
    {MODE_SPECIAL, 39, 7, 8},     {MODE_SPECIAL, 79, 8, 8},
};

TEST_F(SeamTest, EveryTenthHitUpToTheFortiethSpeedsTheBallUp)
{
    for (const SpeedCase &c : speed_cases) {
        for (bool left_side : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", hit number "
                                              << c.hits_before + 1 << (left_side ? " left" : " right"));
            Records &r = in_play(c.mode);
            r.game.hits = c.hits_before;
            r.ball.speed = c.speed_before;
            r.ball.x = left_side ? 14 : 300;
            r.ball.dir_x = left_side ? -1 : +1;
            check_win_or_rebound(&r.game, &r.ball, &r.left, &r.right);
            EXPECT_EQ(r.game.hits, c.hits_before + 1);
            EXPECT_EQ(r.ball.speed, c.speed_after);
        }
    }
}

// ---- Clock mode's points ----

struct ClockPointCase {
    int hour, minute;
    bool left_misses; // the ordered racket, and the one the ball gets past
    int hour_after, minute_after;
};

constexpr ClockPointCase clock_point_cases[] = {
    {23, 59, false, 0, 0}, // the right racket's miss turns the hour
    {10, 59, false, 11, 0},
    {9, 5, false, 10, 0},
    {10, 41, true, 10, 42}, // the left racket's adds a minute
    {0, 0, true, 0, 1},
    {10, 59, true, 11, 0}, // the minute wraps with the hour
    {23, 59, true, 0, 0},
};

TEST_F(SeamTest, ClockMissesAdvanceTheTimeAndServeWithAFrame)
{
    for (const ClockPointCase &c : clock_point_cases) {
        SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute << ", "
                                          << (c.left_misses ? "left" : "right") << " misses");
        Records &r = in_play(MODE_CLOCK);
        r.left.score = c.hour;
        r.right.score = c.minute;
        r.left.y = 150;
        r.right.y = 150;
        (c.left_misses ? r.left : r.right).must_miss = 1;
        r.ball.y = 20;
        r.ball.speed = 5;
        r.ball.dir_x = c.left_misses ? -1 : +1;
        r.ball.x = c.left_misses ? 15 : 298;
        check_win_or_rebound(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.score, c.hour_after);
        EXPECT_EQ(r.right.score, c.minute_after);
        EXPECT_EQ(r.ball.speed, 5);
        expect_served(r);
        EXPECT_EQ(seam.delays, fixed_waits_steps({300, 500}));
        EXPECT_EQ(seam.flips, 1);
    }
}

struct UnorderedCase {
    bool left_side;   // where the ball arrives, far from the racket
    bool other_order; // whether the other racket is under an order
};

constexpr UnorderedCase unordered_cases[] = {
    {true, false}, {true, true}, {false, false}, {false, true}};

TEST_F(SeamTest, ClockRacketWithoutAnOrderReturnsEvenABallFarFromIt)
{
    for (const UnorderedCase &c : unordered_cases) {
        SCOPED_TRACE(::testing::Message() << (c.left_side ? "left" : "right")
                                          << (c.other_order ? ", other ordered" : ""));
        Records &r = in_play(MODE_CLOCK);
        r.left.score = 10;
        r.right.score = 41;
        r.left.y = 200;
        r.right.y = 200;
        (c.left_side ? r.right : r.left).must_miss = c.other_order;
        r.ball.y = 0;
        r.ball.dir_x = c.left_side ? -1 : +1;
        r.ball.x = c.left_side ? 15 : 298;
        check_win_or_rebound(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.score, 10);
        EXPECT_EQ(r.right.score, 41);
        EXPECT_EQ(r.ball.dir_x, c.left_side ? +1 : -1);
        EXPECT_EQ(r.game.hits, 1);
        EXPECT_EQ(plays(r.game.beep1), 1);
        EXPECT_TRUE(seam.delays.empty());
    }
}

// ---- One frame step's rules ----

// The rules of a frame step run in the match loop's order, and draw
// nothing: in Special the mirroring comes before the movement, so the right
// racket moves in the step in which the left one is steered; in 1 player the
// computer aims (its one draw chosen here) and steers before the movement,
// so its racket moves in the step in which the ball came past the centre.
TEST_F(SeamTest, FrameRulesMirrorAndAimBeforeTheMovementAndDrawNothing)
{
    {
        SCOPED_TRACE("Special");
        Records &r = in_play(MODE_SPECIAL);
        bt[BUTTON_UP] = 1;
        run_frame_rules(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_EQ(r.left.y, 100 - r.left.speed);
        EXPECT_EQ(r.right.y, 100 + r.right.speed);
        EXPECT_EQ(r.ball.x, 104);
        EXPECT_EQ(r.ball.y, 104);
        EXPECT_EQ(seam.flips, 0);
    }
    {
        SCOPED_TRACE("1 player");
        Records &r = in_play(MODE_ONE_PLAYER);
        r.ball.x = 200;
        r.right.target = -1;
        // The ball's centre row at the right edge: 100 + 5 + (320 - 200 - 10).
        seam.draws = {15};
        run_frame_rules(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_TRUE(seam.draws.empty());
        EXPECT_EQ(r.right.target, 215 - 15);
        EXPECT_EQ(r.right.y, 100 + r.right.speed);
        EXPECT_EQ(r.left.y, 100);
        EXPECT_EQ(r.ball.x, 204);
        EXPECT_EQ(seam.flips, 0);
    }
}
