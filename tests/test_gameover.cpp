// The end of a match: when each mode ends, the end screen as it is shown,
// its wait for Start, and Clock mode's "Game over" flash at midnight.
#include <map>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// The end screen's last line: the handheld's button, or the desk's key.
#ifdef QUOVIX_HANDHELD
constexpr const char *continue_words = "Press start to continue";
#else
constexpr const char *continue_words = "Press Enter to continue";
#endif


// The end screen these texts should give, drawn from the layout: black, the
// game-over picture against the top right corner, the title, the result
// line and the prompt at the bottom.
Frame expected_end_screen(Rgb colour, const std::vector<std::string> &result, int result_kind,
                          const char *picture = DEATH_FILE)
{
    // The drawing order matters: the texts go on after the picture, so they stay on top wherever
    // it reaches under them. The end screen must stack them the same way to match.
    Canvas canvas;
    SDL_Surface *death = media_picture(picture);
    canvas.draw(death, SCREEN_W - death->w, 0);
    auto title = text_picture(MATCH_FONT_PT, "Game over", colour);
    // The title is centred across the 320-wide screen, but 55 is its top edge, not its middle: a
    // title 100 wide would start at x 110. The result line below is centred in both directions.
    canvas.draw(title.get(), 160 - title->w / 2, 55);
    // A Special result is two separate pictures. The label is centred on x 140, while the count
    // always starts at x 175, so "1234567" begins where "0" does and only grows to the right.
    if (result_kind == -1) {
        auto label = text_picture(SMALL_FONT_PT, result[0].c_str(), colour);
        canvas.draw(label.get(), 140 - label->w / 2, 130 - label->h / 2);
        auto count = text_picture(SMALL_FONT_PT, result[1].c_str(), colour);
        canvas.draw(count.get(), 175, 130 - count->h / 2);
    } else {
        auto line = text_picture(SMALL_FONT_PT, result[0].c_str(), colour);
        canvas.draw(line.get(), 160 - line->w / 2, 130 - line->h / 2);
    }
    auto prompt = text_picture(SMALL_FONT_PT, continue_words, colour);
    // The prompt's height is taken off 240, so its bottom row is the screen's last row whatever
    // the font's height.
    canvas.draw(prompt.get(), 160 - prompt->w / 2, 240 - prompt->h);
    return canvas.frame();
}

} // namespace

// For kinds 1 and 2, result holds one line; for -1 it holds the label and then the count, which
// expected_end_screen reads as result[0] and result[1]. A -1 case with a single text would read
// past the end of the vector.
struct EndCase {
    int mode, skin;
    int left, right, hits;
    int kind; // 1 or 2: "Player x wins"; -1: the Special score
    std::vector<std::string> result;
};

constexpr int WIN = SCORE_TO_WIN;
// The multiplication has to come first: 10 * 7 / 10 gives 7 in whole numbers, while 7 / 10 on its
// own would give 0.
constexpr int BEHIND = SCORE_TO_WIN * 7 / 10; // 10 to 7
constexpr int SPECIAL_END = SPECIAL_POINTS_TO_END;

// The cases let either side win, by three points and by just one. In Special a point for either
// side ends the match, and the number shown is the count of hits, not a score: 0 to 1 with 57 hits
// reads "57".
const EndCase end_cases[] = {
    {MODE_ONE_PLAYER, SKIN_BASIC, WIN, BEHIND, 0, 1, {"Player 1 wins"}},
    {MODE_ONE_PLAYER, SKIN_KITSCH, WIN - 1, WIN, 4, 2, {"Player 2 wins"}},
    {MODE_TWO_PLAYERS, SKIN_PINK, WIN, BEHIND, 0, 1, {"Player 1 wins"}},
    {MODE_TWO_PLAYERS, SKIN_FUTURE, WIN - 1, WIN, 0, 2, {"Player 2 wins"}},
    {MODE_SPECIAL, SKIN_EXTENDED, SPECIAL_END, 0, 0, -1, {"Score : ", "0"}},
    {MODE_SPECIAL, SKIN_KITSCH, 0, SPECIAL_END, 57, -1, {"Score : ", "57"}},
    {MODE_SPECIAL, SKIN_PINK, SPECIAL_END, 0, 1234567, -1, {"Score : ", "1234567"}},
};

// A match in the case's mode and skin, standing at its scores and hits.
static Records &match_at(const EndCase &c)
{
    // The braces set only the mode and the skin; the scores and hits are assigned by name below,
    // before the state is turned into a match.
    MatchState state{c.mode, c.skin};
    state.left_score = c.left;
    state.right_score = c.right;
    state.hits = c.hits;
    return match_in_state(state);
}

TEST_F(SeamTest, MatchEndsWithTheEndScreenAndStartLeadsToTheMenu)
{
    for (const EndCase &c : end_cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << c.left << " to "
                                          << c.right << ", hits " << c.hits);
        Records &r = match_at(c);
        // Start is queued before the call because check_gameover does not return until its wait is
        // over. Being a second ahead, it also shows that the screen really waits for it.
        seam_push_button(seam.now_ms + 1000, SDL_JOYBUTTONDOWN, BUTTON_START);
        long flips = seam.flips;
        long surfaces = seam_surfaces_alive();
        Frame frame;
        keep_last_frame(&frame);
        EXPECT_EQ(check_gameover(&r.game, &r.left, &r.right), -1);
        seam.on_flip = nullptr;
        EXPECT_EQ(r.game.mode, MODE_MENU);
        // This one is an assertion because the comparison below needs exactly one captured frame;
        // without it the picture could be empty or the wrong one.
        ASSERT_EQ(seam.flips, flips + 1);
        EXPECT_TRUE(same_frame(frame, expected_end_screen(skin_look(c.skin).text, c.result,
                                                         c.kind)));
        // Every picture of the screen lives only while it is shown; the
        // match font stays, and so does the small font, which is opened once
        // and kept until shutdown.
        EXPECT_EQ(seam_fonts_alive() - seam_fonts_alive_at(SMALL_FONT_PT), 1);
        EXPECT_EQ(seam_fonts_alive_at(SMALL_FONT_PT), 1);
        EXPECT_EQ(seam_surfaces_alive(), surfaces);
        EXPECT_EQ(seam_pending_events(), 0u);
    }
    // The count covers the whole loop: seven end screens one after the other, with no reset
    // between them, may open the small font only once.
    EXPECT_EQ(seam.loads[std::string(FONT_FILE) + "@" + std::to_string(SMALL_FONT_PT)], 1)
        << "the small font was opened again";
}

// The serve after the point that ends the match makes the end screen ready
// within its 300 ms: the picture is read then, and the end screen, shown in
// the same frame step, reads and renders nothing more and shows what it
// always showed. A serve in a match that goes on makes nothing ready.
TEST_F(SeamTest, TheDecidingServeMakesTheEndScreenReady)
{
    for (const EndCase &c : end_cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << c.left << " to "
                                          << c.right << ", hits " << c.hits);
        Records &r = match_at(c);
        // The loads add up from case to case, so each case compares with the count it started
        // from.
        const long death_loads = seam.loads[DEATH_FILE];
        // Emptied after the match is set up, so that the list holds the serve's waits and nothing
        // else.
        seam.delays.clear();
        get_ready(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_EQ(seam.loads[DEATH_FILE], death_loads + 1) << "not read during the serve";
        EXPECT_EQ(seam.delays, fixed_wait_steps(300)) << "the serve's wait is not kept";
        seam_push_button(seam.now_ms + 1000, SDL_JOYBUTTONDOWN, BUTTON_START);
        // Taken after the serve, so what get_ready made is not counted against the end screen. The
        // check against it has to stay ahead of expected_end_screen, which renders texts of its
        // own.
        const long made = seam.surfaces_made;
        Frame frame;
        keep_last_frame(&frame);
        EXPECT_EQ(check_gameover(&r.game, &r.left, &r.right), -1);
        seam.on_flip = nullptr;
        EXPECT_EQ(seam.loads[DEATH_FILE], death_loads + 1) << "read again by the end screen";
        EXPECT_EQ(seam.surfaces_made, made) << "the end screen made a picture of its own";
        EXPECT_TRUE(same_frame(frame, expected_end_screen(skin_look(c.skin).text, c.result,
                                                         c.kind)));
    }
    // The counter-example: at 9 points, one short of the end, the same serve may neither read the
    // picture nor make any surface.
    Records &r = match_in(MODE_ONE_PLAYER, SKIN_BASIC);
    r.left.score = SCORE_TO_WIN - 1;
    const long death_loads = seam.loads[DEATH_FILE];
    const long made = seam.surfaces_made;
    get_ready(&r.game, &r.ball, &r.left, &r.right);
    EXPECT_EQ(seam.loads[DEATH_FILE], death_loads);
    EXPECT_EQ(seam.surfaces_made, made);
}

struct GoesOnCase {
    int mode;
    int left, right;
};

// In Clock mode the scores are the hour and the minute, so 10 on either side is just a time of
// day. 0 to 1 is a minute past midnight: both have to be 0 before anything happens.
constexpr GoesOnCase goes_on_cases[] = {
    {MODE_ONE_PLAYER, WIN - 1, WIN - 1}, {MODE_TWO_PLAYERS, 0, 0}, {MODE_TWO_PLAYERS, WIN - 1, WIN - 1},
    {MODE_CLOCK, WIN, 0},                {MODE_CLOCK, 0, WIN},     {MODE_CLOCK, WIN, WIN},
    {MODE_CLOCK, 0, 1},                  {MODE_SPECIAL, 0, 0},
};

TEST_F(SeamTest, MatchGoesOnBelowTheWinningScoreAndAnyClockScoreButMidnight)
{
    for (const GoesOnCase &c : goes_on_cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << c.left << " to "
                                          << c.right);
        Records &r = match_in(c.mode, SKIN_BASIC);
        // The clock stands within the seconds in which a flash is possible, so the Clock cases
        // prove that the scores hold it back and not the time.
        seam_set_local_time(0, 0, 1);
        r.left.score = c.left;
        r.right.score = c.right;
        // The hits are above 0 in every case, so Special at 0 to 0 also shows that hits alone do
        // not end a match.
        r.game.hits = 5;
        long flips = seam.flips;
        size_t delays = seam.delays.size();
        // A result of 1 means the match goes on, and it must cost nothing: no frame, no wait and
        // no change of mode.
        EXPECT_EQ(check_gameover(&r.game, &r.left, &r.right), 1);
        EXPECT_EQ(seam.flips, flips);
        EXPECT_EQ(seam.delays.size(), delays);
        EXPECT_EQ(r.game.mode, c.mode);
    }
}

// KEY_START is a key press with that key code, while START_DOWN and START_UP are the joystick
// button. Only the button ends the wait; the key is passed over like the others.
enum class Ev { KEY_START, KEY_OTHER, BUTTON_OTHER, BUTTON_OTHER_UP, START_DOWN, START_UP, QUIT };

struct WaitCase {
    const char *what;
    std::vector<Ev> events;
    int mode_after; // -9: the match's own mode, left as it was
    // Events queued behind the one that ends the wait must stay in the queue: with Start and then
    // a quit request, the quit request is left, so the count is 1.
    size_t left_unread;
};

const WaitCase wait_cases[] = {
    {"Start pressed", {Ev::START_DOWN}, MODE_MENU, 0},
    {"Start released", {Ev::START_UP}, MODE_MENU, 0},
    {"keys and other buttons, then Start",
     {Ev::KEY_START, Ev::KEY_OTHER, Ev::BUTTON_OTHER, Ev::BUTTON_OTHER_UP, Ev::START_DOWN, Ev::QUIT},
     MODE_MENU, 1},
    {"a quit request", {Ev::KEY_START, Ev::QUIT, Ev::START_DOWN}, MODE_QUIT, 1},
    {"nothing more comes", {Ev::KEY_START, Ev::BUTTON_OTHER}, -9, 0},
    {"nothing at all", {}, -9, 0},
};

TEST_F(SeamTest, EndScreenWaitsForStartOrAQuitRequestOnly)
{
    for (const WaitCase &c : wait_cases) {
        SCOPED_TRACE(c.what);
        seam_reset(); // nothing left over from the case before
        Records &r = match_in(MODE_TWO_PLAYERS, SKIN_BASIC);
        r.left.score = WIN;
        // The first event comes 150 ms from now and the others 100 ms apart, so they are met in
        // the order in which the case lists them.
        Uint32 at = seam.now_ms + 50;
        for (Ev e : c.events) {
            at += 100;
            switch (e) {
            case Ev::KEY_START:
                seam_push_key(at, SDL_KEYDOWN, KEY_START);
                break;
            case Ev::KEY_OTHER:
                seam_push_key(at, SDL_KEYDOWN, KEY_X);
                break;
            case Ev::BUTTON_OTHER:
                seam_push_button(at, SDL_JOYBUTTONDOWN, BUTTON_X);
                break;
            case Ev::BUTTON_OTHER_UP:
                seam_push_button(at, SDL_JOYBUTTONUP, BUTTON_L);
                break;
            case Ev::START_DOWN:
                seam_push_button(at, SDL_JOYBUTTONDOWN, BUTTON_START);
                break;
            case Ev::START_UP:
                seam_push_button(at, SDL_JOYBUTTONUP, BUTTON_START);
                break;
            case Ev::QUIT:
                seam_push_quit(at);
                break;
            }
        }
        // The result is -1 even when the events run out without Start or a quit request. Only the
        // mode tells how the wait ended, and then it is still the match's own.
        EXPECT_EQ(check_gameover(&r.game, &r.left, &r.right), -1);
        EXPECT_EQ(r.game.mode, c.mode_after == -9 ? MODE_TWO_PLAYERS : c.mode_after);
        EXPECT_EQ(seam_pending_events(), c.left_unread);
        // The match font, and the small font, kept open once opened.
        EXPECT_EQ(seam_fonts_alive() - seam_fonts_alive_at(SMALL_FONT_PT), 1);
        EXPECT_LE(seam_fonts_alive_at(SMALL_FONT_PT), 1);
    }
}

// Time and scores are set apart from each other because both count: the scores must be 0 to 0 and
// the second at most 3. The clock's own hour and minute play no part, so 12:34:02 with scores of 0
// to 0 flashes.
struct FlashCase {
    int hour, minute, second; // local time
    int left, right;          // the scores
    bool flash;
};

constexpr FlashCase flash_cases[] = {
    {0, 0, 0, 0, 0, true},    {0, 0, 3, 0, 0, true},   {0, 0, 4, 0, 0, false},
    {0, 0, 59, 0, 0, false},  {0, 1, 0, 0, 1, false},  {1, 0, 0, 1, 0, false},
    {12, 34, 2, 0, 0, true}, // the scores are what says midnight
    {0, 0, 0, 0, 1, false},
};

TEST_F(SeamTest, ClockFlashesGameOverOverTheLastFrameAtMidnightsFirstSeconds)
{
    for (const FlashCase &c : flash_cases) {
        SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute << ":" << c.second
                                          << " showing " << c.left << ":" << c.right);
        Records &r = match_in(MODE_CLOCK, SKIN_KITSCH);
        r.left.score = c.left;
        r.right.score = c.right;
        r.game.hits = 1;
        seam_set_local_time(c.hour, c.minute, c.second);
        Frame last, flash;
        // The first capture takes the match frame drawn here. Capturing is then turned over to the
        // other frame before the check, so the flash cannot overwrite the picture it is compared
        // with.
        keep_last_frame(&last);
        game_apply_surface(&r.game, r.ball, r.left, r.right, nullptr);
        keep_last_frame(&flash);
        long flips = seam.flips;
        seam.delays.clear();
        Uint32 before = seam.now_ms;

        EXPECT_EQ(check_gameover(&r.game, &r.left, &r.right), 1);
        seam.on_flip = nullptr;
        EXPECT_EQ(r.game.mode, MODE_CLOCK);
        // The time is looked at only for scores of 0 to 0, the one case in which it matters. It
        // must be kept even when the second, such as 4, is too late for a flash.
        if (c.left == 0 && c.right == 0) {
            ASSERT_NE(r.game.now, nullptr);
            EXPECT_EQ(r.game.now->tm_sec, c.second) << "the time read is kept";
        }
        if (!c.flash) {
            EXPECT_EQ(seam.flips, flips);
            EXPECT_TRUE(seam.delays.empty());
            continue;
        }
        ASSERT_EQ(seam.flips, flips + 1);
        EXPECT_EQ(seam.delays, fixed_wait_steps(1700));
        EXPECT_EQ(seam.now_ms - before, 1700u);
        // The expected picture starts from the last match frame, not from black: the flash puts
        // its words over the match, unlike the end screens.
        Canvas expected(last);
        auto words = text_picture(MATCH_FONT_PT, "Game over", skin_look(SKIN_KITSCH).text);
        expected.draw(words.get(), 160 - words->w / 2, 120 - words->h / 2);
        EXPECT_TRUE(same_frame(flash, expected.frame()));
        // The one font alive is the match font; the flash has no use for the small one.
        EXPECT_EQ(seam_fonts_alive(), 1);
    }
}

struct RepeatCase {
    int second; // the local second at which the Clock match starts at 00:00
    int flashes;
};

// The serve takes 800 ms and each flash 1700 ms.
constexpr RepeatCase repeat_cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}};

// Starting at second 0, the serve ends at 0.8 and the first flash at 2.5, which still counts as
// second 2; the next ends at 4.2, too late for a third. Starting at 2, the serve ends at 2.8 and
// the only flash at 4.5.
TEST_F(SeamTest, ClockFlashRepeatsWhileTheSecondsAreStillThreeOrLess)
{
    for (const RepeatCase &c : repeat_cases) {
        SCOPED_TRACE(::testing::Message() << "starting at 00:00:0" << c.second);
        seam_reset();
        Records &r = started_game();
        r.game.mode = MODE_CLOCK;
        r.game.skin = SKIN_EXTENDED;
        seam_set_local_time(0, 0, c.second);
        // Late enough for the longest case, whose second flash is over about 4.2 s into the match,
        // and early enough that the minute does not turn, so both scores are still 0 at the end.
        seam_push_quit(6500);
        std::vector<Frame> frames;
        std::vector<size_t> sleeps_before;
        // Each frame is kept with the number of waits made before it, so the waits between two
        // entries belong to the earlier frame.
        seam.on_flip = [&](SDL_Surface *screen) {
            frames.push_back(capture(screen));
            sleeps_before.push_back(seam.delays.size());
        };
        launch_game(&r.game, &r.ball, &r.left, &r.right);
        seam.on_flip = nullptr;
        EXPECT_EQ(r.game.mode, MODE_QUIT);
        EXPECT_EQ(r.left.score, 0);
        EXPECT_EQ(r.right.score, 0);

        int flashes = 0;
        auto words = text_picture(MATCH_FONT_PT, "Game over", skin_look(SKIN_EXTENDED).text);
        // A closing entry for the last frame, which has no later one to end its range; the loop
        // reads entry n + 1 for every frame.
        sleeps_before.push_back(seam.delays.size());
        for (size_t n = 0; n < frames.size(); n++) {
            // a flash is the frame followed by the 1700 ms wait
            const std::vector<Uint32> after(seam.delays.begin() + static_cast<long>(sleeps_before[n]),
                                            seam.delays.begin() + static_cast<long>(sleeps_before[n + 1]));
            bool flash = fixed_waits_in(after, 1700) > 0;
            if (!flash)
                continue;
            flashes++;
            // A flash is compared with the frame before it, so it can't be the first one shown.
            ASSERT_GT(n, 0u);
            Canvas expected(frames[n - 1]);
            expected.draw(words.get(), 160 - words->w / 2, 120 - words->h / 2);
            EXPECT_TRUE(same_frame(frames[n], expected.frame())) << "flash in frame " << n;
        }
        EXPECT_EQ(flashes, c.flashes);
    }
}

TEST_F(SeamTest, GameOverPictureStandsAgainstTheTopRightCorner)
{
    // A narrower picture than the screen shows where the rule puts it.
    ScratchMedia media(Changes{{"death.jpg", "@skin_1.jpg"}});
    Records &r = match_in(MODE_ONE_PLAYER, SKIN_FUTURE);
    r.left.score = WIN;
    // Entered only once the match is set up and left before the expected screen is drawn, so the
    // swapped picture is there just for check_gameover.
    media.enter();
    seam_push_button(seam.now_ms + 10, SDL_JOYBUTTONUP, BUTTON_START);
    Frame frame;
    keep_last_frame(&frame);
    EXPECT_EQ(check_gameover(&r.game, &r.left, &r.right), -1);
    seam.on_flip = nullptr;
    media.leave();
    Frame expected = expected_end_screen(skin_look(SKIN_FUTURE).text, {"Player 1 wins"}, 1,
                                         "./medias/skin_1.jpg");
    EXPECT_TRUE(same_frame(frame, expected));
    // left of the picture and below it the screen is black
    SDL_Surface *picture = IMG_Load("./medias/skin_1.jpg");
    ASSERT_NE(picture, nullptr);
    // The size is read before the picture is freed. For a picture 200 wide the edge is column 120:
    // column 119 must be black and column 120 must not.
    const int left_edge = 320 - picture->w;
    const int height = picture->h;
    SDL_FreeSurface(picture);
    EXPECT_EQ(frame.at(left_edge - 1, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(frame.at(319, height), (Rgb{0, 0, 0}));
    EXPECT_FALSE(frame.at(left_edge, 0) == (Rgb{0, 0, 0}));
}

struct BadDeathCase {
    const char *what;
    const char *bytes; // "": the file is missing
};

const BadDeathCase bad_death_cases[] = {
    {"missing", ""},
    {"not a picture", "no JPEG here\n"},
};

TEST_F(SeamTest, GameOverPictureThatCantBeReadIsNamedAndEndsTheProgram)
{
    for (const BadDeathCase &c : bad_death_cases) {
        SCOPED_TRACE(c.what);
        ScratchMedia media(Changes{{"death.jpg", c.bytes}});
        Records &r = match_in(MODE_TWO_PLAYERS, SKIN_BASIC);
        r.right.score = WIN;
        // The match is set up outside the block, so only the end screen can meet the bad picture.
        // No event is queued, since the program has to end before any wait. The message must come
        // first, ahead of the closing of the audio.
        EXPECT_EXITS(
            {
                media.enter();
                check_gameover(&r.game, &r.left, &r.right);
            },
            1, "^Couldn't load \\./medias/death\\.jpg: [^\n]+\nexit trace: Mix_CloseAudio");
    }
}

TEST_F(SeamTest, EndScreenFontThatCantBeOpenedIsNamedAndEndsTheProgram)
{
    // The match already has its own font open by the time the changed directory is entered, so the
    // open that fails is the small font's, at its first use by the end screen.
    ScratchMedia media(Changes{{"digifaw.ttf", ""}});
    Records &r = match_in(MODE_SPECIAL, SKIN_BASIC);
    r.left.score = SPECIAL_END;
    // The pattern is tied down at both ends: the message, then the exit trace, and nothing printed
    // before or after them.
    EXPECT_EXITS(
        {
            media.enter();
            check_gameover(&r.game, &r.left, &r.right);
        },
        1, std::string("^Couldn't open \\./medias/digifaw\\.ttf: [^\n]+\n") + EXIT_TRACE_PATTERN + "$");
}
