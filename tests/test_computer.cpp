// The computer player: when it takes an aim, where the aim lies (the
// prediction at the screen edge, the folds at the walls, the shift under an
// order to miss, the offset on the racket, the clamp), when it drops it, and
// which buttons it presses; then, through the real match loop, that the
// player's own buttons never steer a racket the computer plays.
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

constexpr int LEFT = 0;
constexpr int RIGHT = 1;

// A picture of the given size: only the computer player's sizes matter.
std::shared_ptr<SDL_Surface> picture(int w, int h)
{
    SDL_Surface *made = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0, 0, 0, 0);
    return std::shared_ptr<SDL_Surface>(made, [](SDL_Surface *s) { SDL_FreeSurface(s); });
}

Game game_in(int mode)
{
    Game game{};
    game.mode = mode;
    return game;
}

Ball ball_at(SDL_Surface *image, int x, int y, int dir_x, int dir_y)
{
    Ball ball{};
    ball.image = image;
    ball.x = x;
    ball.y = y;
    ball.dir_x = dir_x;
    ball.dir_y = dir_y;
    ball.speed = 5;
    return ball;
}

Racket racket_at(SDL_Surface *image, int side, int y, int target, int must_miss)
{
    Racket racket{};
    racket.image = image;
    racket.x = side == RIGHT ? RIGHT_RACKET_X : LEFT_RACKET_X;
    racket.y = y;
    racket.speed = 8;
    racket.target = target;
    racket.must_miss = must_miss;
    return racket;
}

void clear_buttons()
{
    for (int &entry : bt)
        entry = 0;
}

class ComputerTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        clear_buttons();
    }
    std::shared_ptr<SDL_Surface> ball10 = picture(10, 10);
    std::shared_ptr<SDL_Surface> ball9x7 = picture(9, 7);
    std::shared_ptr<SDL_Surface> racket40 = picture(RACKET_W, RACKET_H);
    std::shared_ptr<SDL_Surface> racket31 = picture(RACKET_W, 31);
};

// One call in Clock mode (no random offset), from a racket standing far
// from where the aim will lie, so that it is not taken as arrived.
struct AimCase {
    const char *what;
    int side;
    bool odd_ball; // the 9 x 7 ball instead of the 10 x 10 one
    int x, y, dir_x, dir_y;
    int must_miss;
    int racket_y;
    int target; // expected; -1: no aim taken
};

// Right racket: the prediction is taken at column 320, t = y + hb/2 +
// (320 - x - wb) * dir_y; left racket at column 0, t = y + hb/2 + x * dir_y.
// In Clock mode the racket's middle goes on the row: aim = t - hr/2.
constexpr AimCase aim_cases[] = {
    // The centre line, ball moving right: x + wb/2 > 159.
    {"right, centre 159: not yet", RIGHT, false, 154, 200, +1, -1, 0, 150, -1},
    {"right, centre 160: predicts", RIGHT, false, 155, 200, +1, -1, 0, 150, 30},
    {"right, 9-wide ball, centre 159: not yet", RIGHT, true, 155, 200, +1, -1, 0, 150, -1},
    {"right, 9-wide ball, centre 160: predicts", RIGHT, true, 156, 200, +1, -1, 0, 150, 28},
    {"right, far past the centre", RIGHT, false, 250, 100, +1, +1, 0, 0, 145},
    // The centre line, ball moving left: x <= 160.
    {"left, x 161: not yet", LEFT, false, 161, 40, -1, +1, 0, 0, -1},
    {"left, x 160: predicts", LEFT, false, 160, 40, -1, +1, 0, 0, 185},
    {"left, 9 x 7 ball", LEFT, true, 100, 60, -1, +1, 0, 0, 143},
    {"left, near its edge", LEFT, false, 30, 150, -1, -1, 0, 0, 105},
    // The folds, seen without the clamp: under an order to miss.
    {"row 240 stays 240", RIGHT, false, 155, 80, +1, +1, 1, 0, 70},
    {"row 241 folds to 239", RIGHT, false, 155, 81, +1, +1, 1, 0, 69},
    {"row -1 folds to 1", RIGHT, false, 155, 149, +1, -1, 1, 0, 131},
    {"row 0 stays 0", RIGHT, false, 155, 150, +1, -1, 1, 0, 130},
    {"left, row 241 folds to 239", LEFT, false, 160, 76, -1, +1, 1, 0, 69},
    {"left, row -1 folds to 1", LEFT, false, 160, 154, -1, -1, 1, 0, 131},
    // The folds far from the walls.
    {"row 300 folds to 180", RIGHT, false, 155, 140, +1, +1, 0, 0, 160},
    {"row -50 folds to 50", RIGHT, false, 155, 100, +1, -1, 0, 150, 30},
    {"left, row 385 folds to 95", LEFT, false, 160, 220, -1, +1, 0, 0, 75},
    // The shift under an order to miss: 150 rows away, to the far end.
    {"order, row 150 -> 300 -> aim 200", RIGHT, false, 255, 90, +1, +1, 1, 0, 200},
    {"order, row 151 -> 1 -> aim 0", RIGHT, false, 255, 91, +1, +1, 1, 100, 0},
    {"order, row 60 -> 210 -> aim 190", RIGHT, false, 255, 0, +1, +1, 1, 0, 190},
    {"order, row 200 -> 50 -> aim 30", RIGHT, false, 255, 140, +1, +1, 1, 150, 30},
    // The clamp to 0 .. 240 - hr.
    {"row 10 -> aim 0", RIGHT, false, 255, 60, +1, -1, 0, 100, 0},
    {"row 20 -> aim 0", RIGHT, false, 255, 70, +1, -1, 0, 100, 0},
    {"row 21 -> aim 1", RIGHT, false, 255, 71, +1, -1, 0, 100, 1},
    {"row 220 -> aim 200", RIGHT, false, 255, 160, +1, +1, 0, 0, 200},
    {"row 221 -> aim 200", RIGHT, false, 255, 161, +1, +1, 0, 0, 200},
    {"row 219 -> aim 199", RIGHT, false, 255, 159, +1, +1, 0, 0, 199},
    // The ball moving away: the resting aim, wherever the ball is.
    {"right, ball moving away past the centre", RIGHT, false, 250, 30, -1, +1, 0, 0, 100},
    {"right, ball moving away near the left", RIGHT, false, 20, 200, -1, -1, 0, 0, 100},
    {"left, ball moving away", LEFT, false, 100, 100, +1, +1, 0, 0, 100},
    {"left, ball moving away near the right", LEFT, false, 290, 10, +1, -1, 0, 200, 100},
};

TEST_F(ComputerTest, WhereTheAimLies)
{
    for (const AimCase &c : aim_cases) {
        SCOPED_TRACE(c.what);
        clear_buttons();
        SDL_Surface *ball_image = c.odd_ball ? ball9x7.get() : ball10.get();
        Racket racket = racket_at(racket40.get(), c.side, c.racket_y, -1, c.must_miss);
        check_one_player(game_in(MODE_CLOCK), ball_at(ball_image, c.x, c.y, c.dir_x, c.dir_y),
                         &racket, c.side);
        EXPECT_EQ(racket.target, c.target);
        // Nothing but the aim changes on the racket.
        EXPECT_EQ(racket.y, c.racket_y);
        EXPECT_EQ(racket.must_miss, c.must_miss);
        const bool right_moves = c.side == RIGHT && c.target != -1;
        EXPECT_EQ(bt[BUTTON_X], right_moves && c.target > c.racket_y ? 1 : 0);
        EXPECT_EQ(bt[BUTTON_Y], right_moves && c.target < c.racket_y ? 1 : 0);
        EXPECT_EQ(bt[BUTTON_UP], 0);
        EXPECT_EQ(bt[BUTTON_DOWN], 0);
    }
}

// The racket's height sets the offset, the resting aim and the clamp.
TEST_F(ComputerTest, AShorterRacketMovesTheAims)
{
    struct Case {
        const char *what;
        int x, y, dir_x, dir_y, must_miss;
        int target;
    };
    constexpr Case cases[] = {
        {"row 100: aim 100 - 15", 255, 40, +1, +1, 0, 85},
        {"resting aim 120 - 15", 100, 40, -1, +1, 0, 105},
        {"clamp at 240 - 31", 255, 170, +1, +1, 0, 209},
        {"order, row 150 -> 300 -> 209", 255, 90, +1, +1, 1, 209},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Racket racket = racket_at(racket31.get(), RIGHT, 0, -1, c.must_miss);
        check_one_player(game_in(MODE_CLOCK), ball_at(ball10.get(), c.x, c.y, c.dir_x, c.dir_y),
                         &racket, RIGHT);
        EXPECT_EQ(racket.target, c.target);
    }
}

// An aim already held, and the arrival window of 5 pixels either way.
TEST_F(ComputerTest, ArrivalWindowAndButtons)
{
    struct Case {
        int side;
        int y, target;
        int target_after;
        int up, down; // bt entries 15 and 14 afterwards
    };
    constexpr Case cases[] = {
        {RIGHT, 95, 100, -1, 0, 0},  {RIGHT, 94, 100, 100, 0, 1}, {RIGHT, 100, 100, -1, 0, 0},
        {RIGHT, 105, 100, -1, 0, 0}, {RIGHT, 106, 100, 100, 1, 0}, {RIGHT, 0, 200, 200, 0, 1},
        {RIGHT, 200, 0, 0, 1, 0},    {RIGHT, 5, 0, -1, 0, 0},      {RIGHT, 6, 0, 0, 1, 0},
        {RIGHT, 195, 200, -1, 0, 0}, {RIGHT, 194, 200, 200, 0, 1},
        // The left racket's buttons are its caller's business.
        {LEFT, 95, 100, -1, 0, 0},   {LEFT, 94, 100, 100, 0, 0},   {LEFT, 106, 100, 100, 0, 0},
    };
    // The ball short of the centre line, coming: the held aim is kept.
    for (int mode : {MODE_ONE_PLAYER, MODE_CLOCK}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << (c.side == RIGHT ? "right" : "left")
                                              << " racket at " << c.y << ", aim " << c.target
                                              << ", mode " << mode);
            clear_buttons();
            bt[BUTTON_UP] = 1; // the player's: the computer player leaves them
            bt[BUTTON_DOWN] = 1;
            Ball ball = c.side == RIGHT ? ball_at(ball10.get(), 100, 120, +1, +1)
                                        : ball_at(ball10.get(), 200, 120, -1, +1);
            Racket racket = racket_at(racket40.get(), c.side, c.y, c.target, 0);
            check_one_player(game_in(mode), ball, &racket, c.side);
            EXPECT_EQ(racket.target, c.target_after);
            EXPECT_EQ(bt[BUTTON_Y], c.up);
            EXPECT_EQ(bt[BUTTON_X], c.down);
            EXPECT_EQ(bt[BUTTON_UP], 1);
            EXPECT_EQ(bt[BUTTON_DOWN], 1);
        }
    }
}

// Without an aim and with the ball short of the centre line, nothing is
// pressed wherever the racket stands; the presses already in bt are undone.
TEST_F(ComputerTest, NoAimPressesNothing)
{
    for (int mode : {MODE_ONE_PLAYER, MODE_CLOCK}) {
        for (int y : {0, 3, 4, 5, 6, 50, 100, 150, 199, 200}) {
            SCOPED_TRACE(::testing::Message() << "racket at " << y << ", mode " << mode);
            bt[BUTTON_Y] = 1;
            bt[BUTTON_X] = 1;
            Racket racket = racket_at(racket40.get(), RIGHT, y, -1, 0);
            check_one_player(game_in(mode), ball_at(ball10.get(), 120, 60, +1, -1), &racket,
                             RIGHT);
            EXPECT_EQ(racket.target, -1);
            EXPECT_EQ(bt[BUTTON_Y], 0);
            EXPECT_EQ(bt[BUTTON_X], 0);
        }
    }
}

// In the modes the computer does not play, a call leaves everything alone.
TEST_F(ComputerTest, OtherModesChangeNothing)
{
    for (int mode : {MODE_TWO_PLAYERS, MODE_SPECIAL, MODE_MENU, MODE_QUIT}) {
        for (int side : {LEFT, RIGHT}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", side " << side);
            for (int i = 0; i < BUTTON_COUNT; i++)
                bt[i] = i % 2;
            bt[BUTTON_Y] = 1;
            bt[BUTTON_X] = 1;
            int before[BUTTON_COUNT];
            for (int i = 0; i < BUTTON_COUNT; i++)
                before[i] = bt[i];
            // An aim that would be dropped, and a ball that would give a new one.
            Racket racket = racket_at(racket40.get(), side, 40, 37, 1);
            Ball ball = side == RIGHT ? ball_at(ball10.get(), 250, 100, +1, +1)
                                      : ball_at(ball10.get(), 50, 100, -1, +1);
            check_one_player(game_in(mode), ball, &racket, side);
            EXPECT_EQ(racket.target, 37);
            EXPECT_EQ(racket.y, 40);
            for (int i = 0; i < BUTTON_COUNT; i++)
                EXPECT_EQ(bt[i], before[i]) << "bt entry " << i;
        }
    }
}

// Under an order to miss a new aim is due on every call: the prediction
// while the ball comes past the centre, the resting aim while it moves away,
// and the aim of the previous call while it is short of the centre.
TEST_F(ComputerTest, AnOrderToMissAimsAfreshOnEveryCall)
{
    struct Case {
        const char *what;
        int x, dir_x;
        int held; // the aim the racket holds before the call
        int target;
    };
    constexpr Case cases[] = {
        {"coming past the centre: predicts again", 255, +1, 7, 200},
        {"coming past the centre, no aim held", 255, +1, -1, 200},
        {"moving away: resting aim", 255, -1, 7, 100},
        {"moving away, no aim held", 40, -1, -1, 100},
        {"short of the centre: keeps the last aim", 100, +1, 7, 7},
        {"short of the centre, no aim held", 100, +1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Racket racket = racket_at(racket40.get(), RIGHT, 150, c.held, 1);
        // Row 150 at the edge: under the order, aim 200.
        Ball ball = ball_at(ball10.get(), c.x, c.dir_x == 1 ? 90 : 120, c.dir_x, +1);
        check_one_player(game_in(MODE_CLOCK), ball, &racket, RIGHT);
        EXPECT_EQ(racket.target, c.target);
    }
}

// In "1 player" the row falls at a random point of the racket, from its top
// to its bottom: over many calls with one prediction every offset from 0 to
// hr appears, and no other.
TEST_F(ComputerTest, TheRandomOffsetSpansTheWholeRacket)
{
    seed_random(12345);
    // Row 120 at the right edge: aims 80 to 120.
    const Ball ball = ball_at(ball10.get(), 255, 60, +1, +1);
    std::set<int> aims;
    for (int i = 0; i < 5000; i++) {
        Racket racket = racket_at(racket40.get(), RIGHT, 0, -1, 0);
        check_one_player(game_in(MODE_ONE_PLAYER), ball, &racket, RIGHT);
        ASSERT_GE(racket.target, 80);
        ASSERT_LE(racket.target, 120);
        aims.insert(racket.target);
    }
    EXPECT_EQ(aims.size(), 41u);
    EXPECT_EQ(aims.count(80), 1u) << "offset 40 never drawn";
    EXPECT_EQ(aims.count(120), 1u) << "offset 0 never drawn";

    // In Clock mode the same prediction always gives the racket's middle.
    for (int i = 0; i < 50; i++) {
        Racket racket = racket_at(racket40.get(), RIGHT, 0, -1, 0);
        check_one_player(game_in(MODE_CLOCK), ball, &racket, RIGHT);
        ASSERT_EQ(racket.target, 100);
    }
}

// An aim once taken is followed to its end: the ball returned and moving
// away does not turn the racket back before it has arrived.
TEST_F(ComputerTest, AnAimIsFollowedAfterTheBallTurns)
{
    Racket racket = racket_at(racket40.get(), RIGHT, 0, 150, 0);
    racket.speed = 3;
    const Ball away = ball_at(ball10.get(), 290, 100, -1, +1);
    std::vector<int> path;
    int frames = 0;
    while (racket.target == 150 && frames++ < 100) {
        clear_buttons();
        check_one_player(game_in(MODE_ONE_PLAYER), away, &racket, RIGHT);
        if (racket.target == 150) {
            ASSERT_LT(racket.y, 145);
            ASSERT_EQ(bt[BUTTON_X], 1);
            ASSERT_EQ(bt[BUTTON_Y], 0);
            // The movement step obeys the button.
            racket.y += racket.speed;
        }
        path.push_back(racket.y);
    }
    EXPECT_EQ(racket.target, -1);
    EXPECT_EQ(racket.y, 147); // 3 pixels a frame from 0: 147 is the first within 5 of 150
    EXPECT_EQ(bt[BUTTON_X], 0);
    EXPECT_EQ(bt[BUTTON_Y], 0);
    EXPECT_EQ(frames, 50);
    // Only then the resting aim, since the ball moves away.
    check_one_player(game_in(MODE_ONE_PLAYER), away, &racket, RIGHT);
    EXPECT_EQ(racket.target, 100);
    EXPECT_EQ(bt[BUTTON_Y], 1);
}

// In "1 player", once arrived while the ball still comes, the racket aims
// again with a fresh offset; the ball's row stays on the racket each time.
TEST_F(ComputerTest, ArrivingWhileTheBallComesAimsAgain)
{
    seed_random(99);
    const Ball coming = ball_at(ball10.get(), 255, 60, +1, +1); // row 120 at the edge
    Racket racket = racket_at(racket40.get(), RIGHT, 100, -1, 0);
    std::set<int> aims;
    for (int i = 0; i < 200; i++) {
        check_one_player(game_in(MODE_ONE_PLAYER), coming, &racket, RIGHT);
        if (racket.target != -1) {
            aims.insert(racket.target);
            racket.y = racket.target; // as if it had got there
        }
    }
    EXPECT_GT(aims.size(), 10u);
    EXPECT_GE(*aims.begin(), 80);
    EXPECT_LE(*aims.rbegin(), 120);
}

// --- Through the real match loop --------------------------------------------

struct Press {
    const char *what;
    int type; // SDL_JOYBUTTONDOWN or SDL_KEYDOWN
    int code;
};

struct Positions {
    std::vector<int> left, right;
};

// A match of `mode` run for a few seconds from one seed, with one button or
// key pressed at the start and held (or pressed and let go every 200 ms):
// the rackets' positions at every frame.
Positions run_holding(int mode, const Press *press, bool tapping)
{
    Records &r = started_game();
    seam_reset();
    seam.now_ms = 1000;
    seam_set_local_time(10, 20, 5);
    seam.deadline_ms = 9000;
    if (press != nullptr) {
        const int up_type = press->type == SDL_KEYDOWN ? SDL_KEYUP : SDL_JOYBUTTONUP;
        for (Uint32 at = 1000; at < 9000; at += tapping ? 200 : 8000) {
            if (press->type == SDL_KEYDOWN) {
                seam_push_key(at, SDL_KEYDOWN, press->code);
                if (tapping)
                    seam_push_key(at + 100, up_type, press->code);
            } else {
                seam_push_button(at, SDL_JOYBUTTONDOWN, press->code);
                if (tapping)
                    seam_push_button(at + 100, up_type, press->code);
            }
        }
    }
    Positions p;
    seam.on_flip = [&](SDL_Surface *) {
        p.left.push_back(r.left.y);
        p.right.push_back(r.right.y);
    };
    r.game.mode = mode;
    r.game.skin = SKIN_BASIC;
    seed_random(2024);
    launch_game(&r.game, &r.ball, &r.left, &r.right);
    seam.on_flip = nullptr;
    return p;
}

// The right racket's buttons (Y and X, and the key codes 0 and 4 that stand
// for them) never move the racket the computer plays; in Clock mode the left
// racket's (Up and Down, key codes 15 and 14) never move the left one either.
// Each run starts from the same seed, so the computer's play is the same
// with and without the presses.
TEST_F(SeamTest, ThePlayersButtonsNeverSteerTheComputersRackets)
{
    constexpr Press right_presses[] = {
        {"button Y", SDL_JOYBUTTONDOWN, BUTTON_Y},
        {"button X", SDL_JOYBUTTONDOWN, BUTTON_X},
        {"key 0", SDL_KEYDOWN, KEY_UP},
        {"key 4", SDL_KEYDOWN, KEY_DOWN},
    };
    constexpr Press left_presses[] = {
        {"button Up", SDL_JOYBUTTONDOWN, BUTTON_UP},
        {"button Down", SDL_JOYBUTTONDOWN, BUTTON_DOWN},
        {"key 15", SDL_KEYDOWN, KEY_Y},
        {"key 14", SDL_KEYDOWN, KEY_X},
    };
    for (int mode : {MODE_ONE_PLAYER, MODE_CLOCK}) {
        const Positions alone = run_holding(mode, nullptr, false);
        ASSERT_GT(alone.right.size(), 200u);
        std::set<int> right_rows(alone.right.begin(), alone.right.end());
        ASSERT_GT(right_rows.size(), 3u) << "the computer's racket should move";
        for (bool tapping : {false, true}) {
            for (const Press &press : right_presses) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << press.what
                                                  << (tapping ? " tapped" : " held"));
                const Positions with = run_holding(mode, &press, tapping);
                EXPECT_EQ(with.right, alone.right);
                EXPECT_EQ(with.left, alone.left);
            }
            for (const Press &press : left_presses) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << press.what
                                                  << (tapping ? " tapped" : " held"));
                const Positions with = run_holding(mode, &press, tapping);
                if (mode == MODE_CLOCK) {
                    EXPECT_EQ(with.left, alone.left);
                    EXPECT_EQ(with.right, alone.right);
                } else {
                    // The player's own racket does follow them.
                    EXPECT_NE(with.left, alone.left);
                }
            }
        }
    }
}

// A mode with the computer on the left only, which the game does not
// offer: this program's links hand its row to the game (CMakeLists wraps
// mode_rules here), every other code still gets the game's own row.
constexpr int MODE_COMPUTER_LEFT = 7;
constexpr ModeRules computer_left_row = {MODE_COMPUTER_LEFT, COMPUTER,      PLAYER, AIM_CENTRE,
                                         SCORES_POINTS,      SCORE_TO_WIN, 3,      4};

// The left racket plays by itself, whatever the player presses for it, and
// the right one answers the player alone: left alone it stands still, held
// down it sinks to the bottom edge, held up it rises to the top.
TEST_F(SeamTest, TheComputerOnTheLeftOnlyLeavesTheRightRacketToThePlayer)
{
    const Positions alone = run_holding(MODE_COMPUTER_LEFT, nullptr, false);
    ASSERT_GT(alone.left.size(), 200u);
    std::set<int> left_rows(alone.left.begin(), alone.left.end());
    EXPECT_GT(left_rows.size(), 3u) << "the computer's left racket should move";
    std::set<int> right_rows(alone.right.begin(), alone.right.end());
    EXPECT_EQ(right_rows.size(), 1u) << "nobody moves the right racket";

    constexpr Press left_presses[] = {
        {"button Up", SDL_JOYBUTTONDOWN, BUTTON_UP},
        {"button Down", SDL_JOYBUTTONDOWN, BUTTON_DOWN},
        {"key 15", SDL_KEYDOWN, KEY_Y},
        {"key 14", SDL_KEYDOWN, KEY_X},
    };
    for (const Press &press : left_presses) {
        SCOPED_TRACE(press.what);
        const Positions with = run_holding(MODE_COMPUTER_LEFT, &press, false);
        EXPECT_EQ(with.left, alone.left);
        EXPECT_EQ(with.right, alone.right);
    }

    struct RightPress {
        Press press;
        int edge; // where the right racket ends up
    };
    constexpr RightPress right_presses[] = {
        {{"button Y", SDL_JOYBUTTONDOWN, BUTTON_Y}, 0},
        {{"button X", SDL_JOYBUTTONDOWN, BUTTON_X}, SCREEN_H - RACKET_H},
        {{"key 0", SDL_KEYDOWN, KEY_UP}, 0},
        {{"key 4", SDL_KEYDOWN, KEY_DOWN}, SCREEN_H - RACKET_H},
    };
    for (const RightPress &c : right_presses) {
        SCOPED_TRACE(c.press.what);
        const Positions with = run_holding(MODE_COMPUTER_LEFT, &c.press, false);
        ASSERT_GT(with.right.size(), 100u);
        EXPECT_EQ(with.right.back(), c.edge);
        // 3 pixels a frame from the middle, never the other way.
        for (size_t i = 1; i < with.right.size(); i++) {
            const int step = with.right[i] - with.right[i - 1];
            ASSERT_TRUE(step == 0 || step == (c.edge == 0 ? -3 : 3) || with.right[i] == c.edge)
                << "frame " << i << ": " << with.right[i - 1] << " -> " << with.right[i];
        }
    }
}

} // namespace

// By the symbol's own name: the linker wraps the name the compiler gives
// mode_rules(int).
extern "C" const ModeRules &__real__Z10mode_rulesi(int mode);
extern "C" const ModeRules &__wrap__Z10mode_rulesi(int mode)
{
    return mode == MODE_COMPUTER_LEFT ? computer_left_row : __real__Z10mode_rulesi(mode);
}
