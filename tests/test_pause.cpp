// The pause screen: its answers to the match, setting the clock in Clock
// mode, leaving the match as it stood, what it shows over the frozen match,
// and what happens when its pictures can't be read.
#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// The pause opens at PAUSE_OPENS_MS; batches come after, each read on a turn
// of its own.
constexpr Uint32 PAUSE_OPENS_MS = 5000;
// Frames shown before this moment hold the pause as it opened and later ones can hold what the
// batches changed, so tests tell the two apart by comparing a frame's time with it.
constexpr Uint32 FIRST_BATCH_MS = 5100;

// A match set up in this mode, the clock and the queue ready for a pause.
Records &paused_match(int mode, int skin = SKIN_BASIC)
{
    // The local time is fixed before the match is built, so a Clock match never depends on the
    // machine's own clock.
    seam_set_local_time(10, 30, 0);
    Records &r = match_in(mode, skin);
    // Moved last, after the match is set up, so the pause opens at exactly this time and the frame
    // times in the tests can be worked out from it.
    seam.now_ms = PAUSE_OPENS_MS;
    return r;
}

// Runs the pause to its end and returns its answer: 1 to go on with the match, -1 for the menu, -2
// to quit. It comes back only once an answer has been read, so a test must queue one first.
int open_pause(Records &r)
{
    return pause_game(&r.game, &r.ball, &r.left, &r.right);
}

// A BMP as the pause screen uses it: mid grey made transparent.
SDL_Surface *keyed_bmp(const char *file)
{
    // Returns null when the file can't be read, so callers check before use. The caller owns the
    // surface and frees it.
    SDL_Surface *picture = SDL_LoadBMP(file);
    if (picture != nullptr)
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, 128, 128, 128));
    return picture;
}

// The modes a match is paused in. MODE_MENU and MODE_QUIT are left out because they are what the
// pause writes into the game as its answer.
constexpr int MODES[] = {MODE_ONE_PLAYER, MODE_CLOCK, MODE_TWO_PLAYERS, MODE_SPECIAL};

class PauseTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        // Set after the base SetUp, so nothing the base puts into the seam can replace it.
        seam.deadline_ms = RUNAWAY_MS;
    }
};

} // namespace

// --------------------------------------------------------------- answers

struct AnswerCase {
    const char *name;
    // One inner list is what a single turn reads. Several answers in the same list test which of
    // them wins.
    std::vector<Batch> batches;
    int result;
    int mode; // -100: the match's own mode
    // How many batches the pause takes before it returns; the events of the later ones must still
    // be queued afterwards.
    size_t batches_read;
};

// Test names and failure messages show the case by its name.
void PrintTo(const AnswerCase &c, std::ostream *out)
{
    *out << c.name;
}
constexpr int MATCH_MODE = -100;

// Within one batch the last answer wins: START then L gives -1, L then START gives 1. Where a
// second batch follows an answer, it holds a different answer, so a pause that read one turn too
// many would return the wrong result as well as leave too few events queued. In the two cases with
// batches_read 2, the first batch holds no answer at all and the pause has to wait for the second.
const AnswerCase answer_cases[] = {
    {"StartResumes", {{{BUTTON, BUTTON_START}}, {{BUTTON, BUTTON_L}}}, 1, MATCH_MODE, 1},
    {"KeyStartResumes", {{{KEY, START_KEY}}, {{BUTTON, BUTTON_L}}}, 1, MATCH_MODE, 1},
    {"LGoesToTheMenu", {{{BUTTON, BUTTON_L}}, {{BUTTON, BUTTON_START}}}, -1, MODE_MENU, 1},
    {"KeyLGoesToTheMenu", {{{KEY, KEY_L}}, {{BUTTON, BUTTON_START}}}, -1, MODE_MENU, 1},
    {"QuitRequestQuits", {{{QUIT_REQUEST, 0}}, {{BUTTON, BUTTON_START}}}, -2, MODE_QUIT, 1},
    {"StartThenLInOneBatchGoesToTheMenu", {{{BUTTON, BUTTON_START}, {BUTTON, BUTTON_L}}}, -1, MODE_MENU, 1},
    {"LThenStartInOneBatchResumes", {{{BUTTON, BUTTON_L}, {KEY, START_KEY}}}, 1, MATCH_MODE, 1},
    {"QuitThenStartInOneBatchResumes", {{{QUIT_REQUEST, 0}, {BUTTON, BUTTON_START}}}, 1, MATCH_MODE, 1},
    {"StartThenQuitInOneBatchQuits", {{{KEY, START_KEY}, {QUIT_REQUEST, 0}}}, -2, MODE_QUIT, 1},
    {"QuitThenLInOneBatchGoesToTheMenu", {{{QUIT_REQUEST, 0}, {KEY, KEY_L}}}, -1, MODE_MENU, 1},
    {"ReleasesAndOtherEventsAreDropped",
     {{{BUTTON_UP_EVENT, BUTTON_START}, {KEY_UP_EVENT, START_KEY}, {BUTTON_UP_EVENT, BUTTON_L}, {KEY_UP_EVENT, KEY_L},
       {OTHER, 0}},
      {{BUTTON, BUTTON_L}}},
     -1, MODE_MENU, 2},
    {"OtherPressesDoNothing",
     {{{BUTTON, BUTTON_B}, {KEY, B_KEY}, {BUTTON, 18}, {KEY, 97}, {KEY, KEY_C}}, {{BUTTON, BUTTON_START}}}, 1,
     MATCH_MODE, 2},
};

class PauseAnswers : public PauseTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PauseAnswers, InEveryMode)
{
    const AnswerCase &c = GetParam();
    for (int mode : MODES) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // Some cases leave events unread on purpose. Without a fresh seam they would reach the
        // next mode's pause and spoil its count of pending events.
        fresh_seam();
        Records &r = paused_match(mode);
        // In Clock mode the left score is the hour and the right score the minute. No case here
        // presses a clock input, so both must come back unchanged in every mode.
        int hour = r.left.score, minute = r.right.score;
        push_batches(c.batches, FIRST_BATCH_MS);
        size_t left_queued = 0;
        // Adds up the events in the batches that should stay unread. StartResumes has two batches
        // of one event and reads one, which leaves 1; a case with a single batch leaves 0.
        for (size_t i = c.batches_read; i < c.batches.size(); i++)
            left_queued += c.batches[i].size();
        // Counted once the match is set up, so the match's own pictures are part of the baseline
        // and any difference comes from the pause.
        long surfaces = seam_surfaces_alive();
        long double_freed = seam.surfaces_double_freed;

        int result = open_pause(r);

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(r.game.mode, c.mode == MATCH_MODE ? mode : c.mode);
        EXPECT_EQ(r.left.score, hour);
        EXPECT_EQ(r.right.score, minute);
        // Catches both errors: stopping partway through a batch leaves too many events, reading on
        // past the answer leaves too few.
        EXPECT_EQ(seam_pending_events(), left_queued);
        EXPECT_EQ(pause_time, nullptr);
        EXPECT_EQ(seam_surfaces_alive(), surfaces) << "a pause picture was not released";
        EXPECT_EQ(seam.surfaces_double_freed, double_freed);
        EXPECT_TRUE(seam.sounds_played.empty()) << "the pause screen makes no sound";
    }
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PauseAnswers, ::testing::ValuesIn(answer_cases),
                         [](const ::testing::TestParamInfo<AnswerCase> &info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------------- the clock

struct ClockCase {
    const char *name;
    // The presses are applied in order within a single turn, so several steps can cross a wrap
    // together.
    Batch presses; // one batch
    int hour, minute;
    int new_hour, new_minute;
};

void PrintTo(const ClockCase &c, std::ostream *out)
{
    *out << c.name;
}

// Keys and buttons of the same name don't do the same thing: KEY_Y adds an hour but BUTTON_Y a
// minute, KEY_UP adds a minute but BUTTON_UP an hour, and X and DOWN are crossed in the same way.
// Minutes never carry into the hour: 10:59 plus a minute is 10:00. The cases with several presses
// need each step to wrap by itself: 22 goes 23, 0, 1; minute 57 goes 58, 59, 0, 1, 2; minute 1
// goes 0, 59, 58.
const ClockCase clock_cases[] = {
    {"Key15AddsAnHour", {{KEY, KEY_Y}}, 10, 30, 11, 30},
    {"Key15WrapsHour23To0", {{KEY, KEY_Y}}, 23, 30, 0, 30},
    {"Key14TakesAnHour", {{KEY, KEY_X}}, 10, 30, 9, 30},
    {"Key14WrapsHour0To23", {{KEY, KEY_X}}, 0, 30, 23, 30},
    {"Key0AddsAMinute", {{KEY, KEY_UP}}, 10, 30, 10, 31},
    {"Key0WrapsMinute59To0AloneOfTheHour", {{KEY, KEY_UP}}, 10, 59, 10, 0},
    {"Key4TakesAMinute", {{KEY, KEY_DOWN}}, 10, 30, 10, 29},
    {"Key4WrapsMinute0To59AloneOfTheHour", {{KEY, KEY_DOWN}}, 10, 0, 10, 59},
    {"ButtonUpAddsAnHour", {{BUTTON, BUTTON_UP}}, 10, 30, 11, 30},
    {"ButtonUpWrapsHour23To0", {{BUTTON, BUTTON_UP}}, 23, 59, 0, 59},
    {"ButtonDownTakesAnHour", {{BUTTON, BUTTON_DOWN}}, 10, 30, 9, 30},
    {"ButtonDownWrapsHour0To23", {{BUTTON, BUTTON_DOWN}}, 0, 0, 23, 0},
    {"ButtonYAddsAMinute", {{BUTTON, BUTTON_Y}}, 10, 30, 10, 31},
    {"ButtonYWrapsMinute59To0", {{BUTTON, BUTTON_Y}}, 23, 59, 23, 0},
    {"ButtonXTakesAMinute", {{BUTTON, BUTTON_X}}, 10, 30, 10, 29},
    {"ButtonXWrapsMinute0To59", {{BUTTON, BUTTON_X}}, 0, 0, 0, 59},
    {"ThreeHourPressesInOneTurnPast23", {{KEY, KEY_Y}, {BUTTON, BUTTON_UP}, {KEY, KEY_Y}}, 22, 10, 1, 10},
    {"TwoHourPressesInOneTurnBelow0", {{KEY, KEY_X}, {BUTTON, BUTTON_DOWN}}, 0, 0, 22, 0},
    {"FiveMinutePressesInOneTurnPast59",
     {{BUTTON, BUTTON_Y}, {KEY, KEY_UP}, {BUTTON, BUTTON_Y}, {KEY, KEY_UP}, {BUTTON, BUTTON_Y}}, 10, 57, 10, 2},
    {"ThreeMinutePressesInOneTurnBelow0", {{BUTTON, BUTTON_X}, {KEY, KEY_DOWN}, {BUTTON, BUTTON_X}}, 7, 1, 7, 58},
    {"UpAndDownInOneTurnCancel", {{BUTTON, BUTTON_UP}, {KEY, KEY_X}, {BUTTON, BUTTON_Y}, {KEY, KEY_DOWN}}, 23, 59, 23,
     59},
    {"ReleasesChangeNothing",
     {{KEY_UP_EVENT, KEY_Y}, {KEY_UP_EVENT, KEY_UP}, {BUTTON_UP_EVENT, BUTTON_UP}, {BUTTON_UP_EVENT, BUTTON_Y}}, 12,
     34, 12, 34},
};

class PauseClock : public PauseTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(PauseClock, SetsTheHourAndMinuteWithinRange)
{
    const ClockCase &c = GetParam();
    Records &r = paused_match(MODE_CLOCK);
    // Overwrites the time the match was set up with, so each case starts from its own hour and
    // minute.
    r.left.score = c.hour;
    r.right.score = c.minute;
    // START comes in a batch of its own, so the presses are handled on an earlier turn than the
    // answer that ends the pause.
    push_batches({c.presses, {{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS);
    std::vector<Shown> shown;
    keep_shown(&shown);

    EXPECT_EQ(open_pause(r), 1);

    EXPECT_EQ(r.left.score, c.new_hour);
    EXPECT_EQ(r.right.score, c.new_minute);
    EXPECT_EQ(r.game.mode, MODE_CLOCK);
    // Stops here if no frame was shown; the loop below would otherwise pass without checking
    // anything.
    ASSERT_FALSE(shown.empty());
    for (const Shown &s : shown)
        EXPECT_TRUE(s.clock_picture) << "a Clock-mode pause frame without its clock picture";
    EXPECT_EQ(pause_time, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseClock, ::testing::ValuesIn(clock_cases),
                         [](const ::testing::TestParamInfo<ClockCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(PauseTest, OutsideClockModeTheClockInputsDoNothingAndThereIsNoClockPicture)
{
    for (int mode : {MODE_ONE_PLAYER, MODE_TWO_PLAYERS, MODE_SPECIAL}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        fresh_seam();
        Records &r = paused_match(mode);
        // The presses below don't cancel out: each batch holds one step up and two down for the
        // hour and the same for the minute. Were they obeyed, 23 and 0 would become 22 and 59
        // after the first batch and 21 and 58 after the second, so any effect shows in the scores.
        r.left.score = 23;
        r.right.score = 0;
        push_batches({{{KEY, KEY_Y}, {KEY, KEY_X}, {KEY, KEY_X}, {KEY, KEY_UP}, {KEY, KEY_DOWN}, {KEY, KEY_DOWN}},
                      {{BUTTON, BUTTON_UP}, {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_Y}, {BUTTON, BUTTON_X},
                       {BUTTON, BUTTON_X}},
                      {{BUTTON, BUTTON_START}}},
                     FIRST_BATCH_MS);
        std::vector<Shown> shown;
        keep_shown(&shown);
        EXPECT_EQ(open_pause(r), 1);
        EXPECT_EQ(r.left.score, 23);
        EXPECT_EQ(r.right.score, 0);
        ASSERT_FALSE(shown.empty());
        for (const Shown &s : shown)
            EXPECT_FALSE(s.clock_picture);
        EXPECT_EQ(pause_time, nullptr);
    }
}

// A changed hour or minute is on the next pause frame, and nothing else
// on it changes.
TEST_F(PauseTest, ClockChangeShowsOnTheNextFrameInTheScoreAlone)
{
    struct Case {
        Input press;
        int x0, x1; // the columns that may change
    };
    // The hour is drawn on the left and the minute on the right, so each button may touch only its
    // own side. The columns from 140 to 180, between the two scores, stay out of both ranges.
    const Case cases[] = {{{BUTTON, BUTTON_UP}, 0, 140}, {{BUTTON, BUTTON_Y}, 180, SCREEN_W}};
    for (const Case &c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.press.code));
        fresh_seam();
        Records &r = paused_match(MODE_CLOCK);
        // One step turns 9 into 10 or 5 into 6, with no wrap involved.
        r.left.score = 9;
        r.right.score = 5;
        push_batches({{c.press}, {{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS);
        std::vector<Shown> shown;
        keep_shown(&shown);
        ASSERT_EQ(open_pause(r), 1);
        // These point into shown, which is safe because the pause has returned and no more frames
        // are added.
        const Shown *before = nullptr, *after = nullptr;
        for (const Shown &s : shown) {
            // Ends with the last frame from before the press and the first one from after it, so
            // the comparison covers just that one change.
            if (s.at < FIRST_BATCH_MS)
                before = &s;
            else if (after == nullptr)
                after = &s;
        }
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        FrameDiff diff = frame_diff(before->frame, after->frame);
        // The box means nothing if no pixel differs, so a change is required before its edges are
        // checked.
        EXPECT_GT(diff.count, 0) << "the change was not shown";
        EXPECT_GE(diff.box.x0, c.x0) << diff.box;
        EXPECT_LE(diff.box.x1, c.x1) << diff.box;
        // The scores lie within one line of text at the top of the screen. A difference lower down
        // would mean that the pictures or the match had changed too.
        EXPECT_LE(diff.box.y1, TTF_FontHeight(r.game.font)) << diff.box;
    }
}

// ----------------------------------------------- the match as it stood

void give_distinct_values(Records &r)
{
    // The two rackets get different values in each field set here, so a pause that reset a field
    // or mixed up the sides would be noticed.
    r.ball.x = 123;
    r.ball.y = 77;
    r.ball.dir_x = -1;
    r.ball.dir_y = 1;
    r.ball.speed = 6;
    r.left.y = 33;
    r.left.score = 7;
    r.left.target = 150;
    r.left.must_miss = 1;
    r.right.y = 166;
    r.right.score = 8;
    r.right.target = -1;
    r.right.must_miss = 0;
    r.game.hits = 5;
    // Sets every third entry: i = 0 and 3 give remainder 0 and become 1, while i = 1 gives 7 % 3 =
    // 1 and becomes 0. With held and free buttons both present, a pause that cleared or filled the
    // table would be caught.
    for (int i = 0; i < BUTTON_COUNT; i++)
        bt[i] = (i * 7) % 3 == 0 ? 1 : 0;
}

bool same_ball(const Ball &a, const Ball &b)
{
    // Compared field by field, so padding bytes don't count. A field added to Ball is guarded by
    // this test only once it is added here too.
    return a.image == b.image && a.x == b.x && a.y == b.y && a.dir_x == b.dir_x &&
           a.dir_y == b.dir_y && a.speed == b.speed;
}

bool same_racket(const Racket &a, const Racket &b)
{
    return a.image == b.image && a.x == b.x && a.y == b.y && a.score == b.score &&
           a.speed == b.speed && a.target == b.target && a.must_miss == b.must_miss;
}

TEST_F(PauseTest, PauseLeavesBallRacketsHitsAndButtonsAsTheyStood)
{
    for (int mode : MODES) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        fresh_seam();
        Records &r = paused_match(mode, SKIN_EXTENDED);
        give_distinct_values(r);
        // Copies, not references: the pause works on the records themselves, so a reference would
        // only compare them with themselves.
        const Ball ball = r.ball;
        const Racket left = r.left, right = r.right;
        const Game game = r.game;
        int buttons[BUTTON_COUNT];
        // bt is shared by the whole game and not part of Records, so it needs a copy of its own.
        memcpy(buttons, bt, sizeof buttons);
        // Releases and presses of the racket buttons, outside Clock mode
        // the clock inputs too, then resume.
        Batch batch = {{BUTTON_UP_EVENT, BUTTON_UP}, {KEY_UP_EVENT, KEY_Y}, {BUTTON_UP_EVENT, BUTTON_Y},
                       {BUTTON, BUTTON_B},         {BUTTON_UP_EVENT, 3}, {KEY, KEY_C}};
        // In Clock mode these presses rightly change the scores: the hour would go from 7 to 8 and
        // the minute from 8 to 7, and the racket comparison would fail.
        if (mode != MODE_CLOCK)
            batch.insert(batch.end(), {{BUTTON, BUTTON_UP}, {BUTTON, BUTTON_DOWN}, {KEY, KEY_Y}, {KEY, KEY_DOWN}});
        push_batches({batch, {{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS);

        ASSERT_EQ(open_pause(r), 1);

        EXPECT_TRUE(same_ball(r.ball, ball));
        EXPECT_TRUE(same_racket(r.left, left));
        EXPECT_TRUE(same_racket(r.right, right));
        EXPECT_EQ(r.game.hits, game.hits);
        EXPECT_EQ(r.game.mode, game.mode);
        EXPECT_EQ(r.game.skin, game.skin);
        EXPECT_EQ(r.game.background, game.background);
        EXPECT_EQ(r.game.overlay, game.overlay);
        EXPECT_EQ(r.game.font, game.font);
        EXPECT_EQ(memcmp(buttons, bt, sizeof buttons), 0) << "the button table changed";
    }
}

// In the match: a racket button held when the pause opens and let go
// during it still counts as held when the match goes on.
TEST_F(PauseTest, ButtonLetGoDuringThePauseStillCountsAsHeldAfter)
{
    struct Case {
        const char *name;
        bool pause;
        int held_after;
    };
    // The run without a pause is the control. There the match itself reads the release and the
    // racket stops partway, which shows that the same release lost in the pause is what keeps it
    // rising.
    constexpr Case cases[] = {{"with a pause", true, 1}, {"without a pause", false, 0}};
    Records &r = started_game();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_seam();
        // The records are shared by both runs and the first ends in MODE_QUIT, so the mode has to
        // be set again each time.
        r.game.mode = MODE_TWO_PLAYERS;
        r.game.skin = SKIN_BASIC;
        seam_push_button(1000, SDL_JOYBUTTONDOWN, BUTTON_UP);
        if (c.pause)
            seam_push_button(1100, SDL_JOYBUTTONDOWN, BUTTON_START);
        // With a pause this falls between its opening at 1100 and its end at 1200, so the pause
        // reads the release and drops it. Without one, the match sees it after the button was held
        // for 150 ms.
        seam_push_button(1150, SDL_JOYBUTTONUP, BUTTON_UP);
        if (c.pause)
            seam_push_button(1200, SDL_JOYBUTTONDOWN, BUTTON_START);
        // Ends launch_game, and leaves the racket 1800 ms after the pause to reach the top.
        seam_push_quit(3000);

        launch_game(&r.game, &r.ball, &r.left, &r.right);

        EXPECT_EQ(r.game.mode, MODE_QUIT);
        EXPECT_EQ(bt[BUTTON_UP], c.held_after);
        if (c.held_after)
            EXPECT_EQ(r.left.y, 0) << "the left racket stopped rising";
        else
            EXPECT_GT(r.left.y, 0);
    }
}

// -------------------------------------------------------- what it shows

// Over the last match frame: the pause picture centred on (160, 100) with
// mid grey transparent, and in Clock mode the clock picture centred on
// x = 160 with its top 70 rows below the pause picture's.
TEST_F(PauseTest, PauseFramesShowThePicturesOverTheFrozenMatch)
{
    SDL_Surface *pause_picture = keyed_bmp(PAUSE_FILE);
    SDL_Surface *clock_picture = keyed_bmp(PAUSE_TIME_FILE);
    ASSERT_NE(pause_picture, nullptr);
    ASSERT_NE(clock_picture, nullptr);
    Records &r = started_game();
    for (int mode : MODES) {
        for (int skin : {SKIN_BASIC, SKIN_KITSCH}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", skin " + std::to_string(skin));
            fresh_seam();
            seam_set_local_time(10, 30, 0);
            r.game.mode = mode;
            r.game.skin = skin;
            // Three events drive the whole run: the button opens the pause at 1000, the key ends
            // it at 1300, and the quit request ends the match at 1500.
            seam_push_button(1000, SDL_JOYBUTTONDOWN, BUTTON_START);
            seam_push_key(1300, SDL_KEYDOWN, START_KEY);
            seam_push_quit(1500);
            std::vector<Shown> shown;
            keep_shown(&shown);

            launch_game(&r.game, &r.ball, &r.left, &r.right);

            const Shown *frozen = nullptr;
            std::vector<const Shown *> paused;
            // The number of events still waiting tells where a frame belongs: 3 before the pause
            // was opened, 2 while it is open, fewer once it has been answered. As each match frame
            // replaces the one before, frozen ends up as the last one shown before the pause.
            for (const Shown &s : shown) {
                if (s.pending == 3)
                    frozen = &s;
                else if (s.pending == 2)
                    paused.push_back(&s);
            }
            ASSERT_NE(frozen, nullptr);
            // The match stands still behind the pause: one frame shows it.
            ASSERT_EQ(paused.size(), 1u);
            for (const Shown *s : paused)
                EXPECT_EQ(s->clock_picture, mode == MODE_CLOCK);

            // Given the screen's own colour masks, so the pictures are converted to the same
            // 16-bit values as on the screen and the frames can be compared exactly.
            SDL_Surface *expected = SDL_CreateRGBSurface(
                SDL_SWSURFACE, SCREEN_W, SCREEN_H, 16, r.game.screen->format->Rmask,
                r.game.screen->format->Gmask, r.game.screen->format->Bmask, 0);
            restore_frame(expected, frozen->frame);
            // The pause picture goes on first and the clock picture after it, so the clock picture
            // stays on top wherever the two overlap.
            blit_at(pause_picture, 160 - pause_picture->w / 2, 100 - pause_picture->h / 2,
                    expected);
            // The top edge depends on the height of the pause picture, not of the clock picture:
            // 100 - h / 2 + 70 is 170 - h / 2. For a pause picture 80 rows high, the tops would be
            // at 60 and 130.
            if (mode == MODE_CLOCK)
                blit_at(clock_picture, 160 - clock_picture->w / 2, 170 - pause_picture->h / 2,
                        expected);
            Frame want = capture(expected);
            SDL_FreeSurface(expected);
            EXPECT_TRUE(same_frame(paused.front()->frame, want)) << "the first pause frame";
            EXPECT_TRUE(same_frame(paused.back()->frame, want)) << "the last pause frame";
            EXPECT_EQ(pause_time, nullptr);
        }
    }
    SDL_FreeSurface(pause_picture);
    SDL_FreeSurface(clock_picture);
}

// The first frame comes on the first turn; after it, only a change of the
// clock's setting is shown, on the 21 ms steps of the frame rule from the
// first frame, as if every frame had been drawn.
TEST_F(PauseTest, FirstPauseFrameIsDrawnOnTheFirstTurnAndThenOnlyWhatChanges)
{
    for (int mode : {MODE_ONE_PLAYER, MODE_CLOCK}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        fresh_seam();
        Records &r = paused_match(mode);
        // hour + 1, 3 ms past the fourth step: shown at the fifth (Clock only)
        seam_push_button(PAUSE_OPENS_MS + 21 * 4 + 3, SDL_JOYBUTTONDOWN, BUTTON_UP);
        // Resumes at 5200, well after the step at 5105, so the changed frame has time to appear
        // and a needless extra one would be counted.
        push_batches({{{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS + 100);
        // Compared with the count stored in the first frame, this shows whether the pause slept
        // between opening and drawing.
        size_t delays_before = seam.delays.size();
        std::vector<Shown> shown;
        keep_shown(&shown);
        ASSERT_EQ(open_pause(r), 1);
        // Has to stop the test on a mismatch, because shown[0] and shown[1] are read below.
        // Outside Clock mode the press changes nothing, so only the opening frame is expected.
        ASSERT_EQ(shown.size(), mode == MODE_CLOCK ? 2u : 1u);
        EXPECT_EQ(shown[0].at, PAUSE_OPENS_MS);
        EXPECT_EQ(shown[0].delays, delays_before) << "the pause slept before its first frame";
        if (mode == MODE_CLOCK) {
            // The press at 5087 falls between the steps at 5084 and 5105, so it has to wait for
            // 5105.
            EXPECT_EQ(shown[1].at, PAUSE_OPENS_MS + 21 * 5);
        }
    }
}

TEST_F(PauseTest, StartAlreadyWaitingEndsThePauseWithoutAFrame)
{
    Records &r = paused_match(MODE_CLOCK);
    // Due long before the pause opens at 5000, so it is there on the first turn. The pause must
    // read its events before it draws; otherwise a frame would flash up.
    seam_push_button(0, SDL_JOYBUTTONDOWN, BUTTON_START);
    long flips = seam.flips;
    EXPECT_EQ(open_pause(r), 1);
    EXPECT_EQ(seam.flips, flips);
    EXPECT_EQ(pause_time, nullptr);
}

// ------------------------------------------------------------ bad input

// The pause panels' names in ./medias/ on this build.
const char *const PAUSE_NAME = PAUSE_FILE + sizeof MEDIA_DIR - 1;
// Skips the directory at the front of the path. sizeof counts the closing zero of MEDIA_DIR, hence
// the - 1: "./medias/" has 9 characters and a sizeof of 10, which leaves just the file name. It
// works only while MEDIA_DIR is an array or literal, not a pointer, and the path starts with it.
const char *const PAUSE_TIME_NAME = PAUSE_TIME_FILE + sizeof MEDIA_DIR - 1;

TEST_F(PauseTest, OutsideClockModeTheClockPictureIsNotNeeded)
{
    for (int mode : {MODE_ONE_PLAYER, MODE_TWO_PLAYERS, MODE_SPECIAL}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        fresh_seam();
        Records &r = paused_match(mode);
        // Empty bytes leave the clock picture out of the scratch directory.
        ScratchMedia media(Changes{{PAUSE_TIME_NAME, ""}});
        push_batches({{{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS);
        long flips = seam.flips;
        // Entered only now, after the match is set up, so the missing picture can affect nothing
        // but the pause.
        media.enter();
        int result = open_pause(r);
        media.leave();
        EXPECT_EQ(result, 1);
        // A new flip shows that the pause really drew its screen without the clock picture, not
        // just that it returned.
        EXPECT_GT(seam.flips, flips);
    }
}

struct BadPicture {
    const char *name;
    const char *file;
    const char *bytes; // "" leaves the file out
    // The clock picture is needed only in Clock mode, so its cases must use that mode to fail at
    // all.
    int mode;
};

void PrintTo(const BadPicture &c, std::ostream *out)
{
    *out << c.name;
}

class UnreadablePausePicture : public PauseTest,
                               public ::testing::WithParamInterface<BadPicture> {};

TEST_P(UnreadablePausePicture, WritesOneLineNamingTheFileAndExitsOne)
{
    const BadPicture &c = GetParam();
    Records &r = paused_match(c.mode);
    ScratchMedia media(Changes{{c.file, c.bytes}});
    // If a bad picture were accepted, this answer would end the pause and the test would fail at
    // once instead of waiting for input.
    push_batches({{{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS);
    // Escapes the dots, so "pause.bmp" becomes "pause\.bmp" and matches only a real dot in the
    // message.
    std::string file = std::regex_replace(c.file, std::regex("\\."), "\\.");
    // The pattern is anchored at both ends, so a second error line would fail it. The reason after
    // the file name may be any text, but not empty. No leave() follows, as the pause is expected
    // to exit.
    EXPECT_EXITS(
        {
            media.enter();
            open_pause(r);
        },
        1, "^Couldn't load \\./medias/" + file + ": [^\n]+\n" + EXIT_TRACE_PATTERN + "$");
}

// The two garbage texts fail differently: "BM" is the mark a bitmap starts with, so that file gets
// past the first check and fails on what follows, while the other is refused at the mark. In Clock
// mode a missing pause picture must still give just one line, naming that picture.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadablePausePicture,
    ::testing::Values(BadPicture{"PauseMissing", PAUSE_NAME, "", MODE_ONE_PLAYER},
                      BadPicture{"PauseGarbage", PAUSE_NAME, "BM but not really", MODE_SPECIAL},
                      BadPicture{"PauseMissingInClockMode", PAUSE_NAME, "", MODE_CLOCK},
                      BadPicture{"ClockPictureMissing", PAUSE_TIME_NAME, "", MODE_CLOCK},
                      BadPicture{"ClockPictureGarbage", PAUSE_TIME_NAME, "not a bitmap\n",
                                 MODE_CLOCK}),
    [](const ::testing::TestParamInfo<BadPicture> &info) { return info.param.name; });

// The handheld build reads the panels that name its buttons under the
// game's own names, pause.bmp and pause_time.bmp; a desktop build reads those
// that name the desk keys, pause_desk.bmp and pause_time_desk.bmp. Neither
// reads the other's.
TEST_F(PauseTest, EachBuildReadsItsOwnPanels)
{
    // Written out in full instead of taken from PAUSE_FILE and PAUSE_TIME_FILE, so a wrong path in
    // those constants would be noticed.
    const std::vector<std::string> handheld = {"./medias/pause.bmp", "./medias/pause_time.bmp"};
    const std::vector<std::string> desk = {"./medias/pause_desk.bmp",
                                           "./medias/pause_time_desk.bmp"};
#ifdef QUOVIX_HANDHELD
    const std::vector<std::string> &own = handheld, &other = desk;
#else
    const std::vector<std::string> &own = desk, &other = handheld;
#endif
    // Clock mode is the one that needs both panels, so a single pause covers the two files.
    Records &r = paused_match(MODE_CLOCK);
    push_batches({{{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS);
    ASSERT_EQ(open_pause(r), 1);
    // Exactly 1, so a panel loaded twice in one pause fails as well as one that was never read.
    for (const std::string &file : own)
        EXPECT_EQ(seam.loads[file], 1) << file;
    // Uses count, because looking a name up with [] would add it to the table.
    for (const std::string &file : other)
        EXPECT_EQ(seam.loads.count(file), 0u) << file;
}
