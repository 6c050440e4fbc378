// The title slide and the main menu: the slide's frames and timing, the
// cursor driven by batches of events, the beeps, what the screen shows, and
// what happens when the title picture or the menu font can't be used.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "fixture.h"

namespace {


// From the first entry down to the last, in one batch.
Batch down_to_the_last_entry()
{
    return Batch(static_cast<size_t>(MENU_ENTRIES - 1), Input{BUTTON, BUTTON_DOWN});
}

// Batches well after the title slide of the real title picture, each far
// enough from the next to be read on a turn of its own.
constexpr Uint32 FIRST_BATCH_MS = 3000;

// The real title picture is 120 rows high: it starts at y = 60 and is shown
// there once before the hold, then twice at each of 60, 55, ..., 0.
constexpr size_t REAL_SLIDE_FRAMES = 1 + 2 * 13;

// The title slide's frame: black, and the picture at (x, y).
Frame title_alone(SDL_Surface *picture, int x, int y)
{
    SDL_Surface *expected = blank_screen_copy();
    blit_at(picture, x, y, expected);
    Frame frame = capture(expected);
    SDL_FreeSurface(expected);
    return frame;
}

// The menu as its layout puts it: black, the title picture centred at its
// resting top edge, the entries of the game's menu table centred on x = 160
// from y = 132 in steps of 22 (closer for more than five), the one under the
// cursor in 220 grey, the others in 128.
Frame menu_as_laid_out(SDL_Surface *title, int title_y, int cursor, TTF_Font *font)
{
    SDL_Surface *expected = blank_screen_copy();
    blit_at(title, 160 - title->w / 2, title_y, expected);
    for (int entry = 0; entry < MENU_ENTRIES; entry++) {
        Uint8 grey = entry == cursor ? 220 : 128;
        SDL_Color colour{grey, grey, grey, 0};
        SDL_Surface *text = TTF_RenderText_Solid(font, menu_entries[entry].label, colour);
        blit_at(text, 160 - text->w / 2, menu_entry_y(entry), expected);
        SDL_FreeSurface(text);
    }
    Frame frame = capture(expected);
    SDL_FreeSurface(expected);
    return frame;
}

// A picture whose every row has a colour of its own (and none is black), so
// that any shift of it shows.
SDL_Surface *row_coded_picture(int w, int h)
{
    SDL_Surface *picture =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    for (int row = 0; row < h; row++) {
        SDL_Rect line{0, static_cast<Sint16>(row), static_cast<Uint16>(w), 1};
        Uint8 red = static_cast<Uint8>(((row >> 6) & 31) << 3);
        Uint8 green = static_cast<Uint8>((row & 63) << 2);
        SDL_FillRect(picture, &line, SDL_MapRGB(picture->format, red, green, 255));
    }
    return picture;
}

class MenuTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        seam.deadline_ms = RUNAWAY_MS;
        font_ = TTF_OpenFont(FONT_FILE, SMALL_FONT_PT);
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override
    {
        if (font_ != nullptr)
            TTF_CloseFont(font_);
    }
    TTF_Font *font_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------- the slide

struct SlideCase {
    const char *name;
    int w, h;
    int start_y; // 120 - h / 2
    int rest_y;  // where it stops: the first top edge below 0
};

// Test names and failure messages show the case by its name.
void PrintTo(const SlideCase &c, std::ostream *out)
{
    *out << c.name;
}

class TitleSlide : public MenuTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(TitleSlide, HoldsHalfASecondThenRisesFivePixelsEverySecondFrame)
{
    const SlideCase &c = GetParam();
    Game &game = started_game().game;
    SDL_Surface *picture = row_coded_picture(c.w, c.h);
    ScratchMedia media(Changes{{"intro.jpg", ""}});
    ASSERT_EQ(SDL_SaveBMP(picture, (media.dir() + "/medias/intro.jpg").c_str()), 0);

    // Presses during the slide must stay queued for the menu, and so must a
    // quit request that comes after the hold (one during it ends the hold).
    seam_push_button(0, SDL_JOYBUTTONDOWN, BUTTON_DOWN);
    seam_push_key(200, SDL_KEYDOWN, START_KEY);
    seam_push_quit(600);
    long alive_before = seam_surfaces_alive();
    std::vector<Shown> shown;
    keep_shown(&shown);

    media.enter();
    SDL_Surface *title = nullptr;
    int rest = menu_move_logo(&game, &title);
    media.leave();

    EXPECT_EQ(rest, c.rest_y);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->w, c.w);
    EXPECT_EQ(title->h, c.h);
    EXPECT_EQ(title->format->BitsPerPixel, game.screen->format->BitsPerPixel)
        << "the title picture is not in the screen's format";
    EXPECT_EQ(seam_pending_events(), 3u) << "the slide read events";

    const int x = 160 - c.w / 2;
    const size_t slide_frames = c.start_y >= 0 ? static_cast<size_t>(2 * (c.start_y / 5 + 1)) : 0;
    ASSERT_EQ(shown.size(), 1 + slide_frames);
    EXPECT_EQ(shown[0].at, 0u);
    EXPECT_TRUE(same_frame(shown[0].frame, title_alone(picture, x, c.start_y)));
    const std::vector<Uint32> hold = fixed_wait_steps(500);
    ASSERT_GE(seam.delays.size(), hold.size());
    EXPECT_EQ(std::vector<Uint32>(seam.delays.begin(), seam.delays.begin() + static_cast<long>(hold.size())), hold);
    for (size_t k = 0; k < slide_frames; k++) {
        SCOPED_TRACE("slide frame " + std::to_string(k));
        int y = c.start_y - 5 * static_cast<int>(k / 2);
        EXPECT_EQ(shown[k + 1].at, 500u + 21u * static_cast<Uint32>(k));
        EXPECT_TRUE(same_frame(shown[k + 1].frame, title_alone(picture, x, y)));
    }
    // Nothing more was slept once the last position had its two frames.
    if (slide_frames > 0)
        EXPECT_EQ(seam.now_ms, shown.back().at);
    else
        EXPECT_EQ(seam.now_ms, 500u);

    SDL_FreeSurface(title);
    EXPECT_EQ(seam_surfaces_alive(), alive_before);
    SDL_FreeSurface(picture);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, TitleSlide,
    ::testing::Values(SlideCase{"Height100", 101, 100, 70, -5},
                      SlideCase{"Height96", 320, 96, 72, -3},
                      SlideCase{"Height99", 64, 99, 71, -4},
                      SlideCase{"OneRow", 200, 1, 120, -5},
                      SlideCase{"Height241", 10, 241, 0, -5},
                      SlideCase{"Height242NoSlide", 320, 242, -1, -1},
                      SlideCase{"Height300NoSlide", 320, 300, -30, -30},
                      SlideCase{"RealTitleSize", 320, 120, 60, -5}),
    [](const ::testing::TestParamInfo<SlideCase> &info) { return info.param.name; });

// The menu shows the picture where the slide stopped, under its entries;
// a press made during the slide is handled by the menu's first pass.
TEST_F(MenuTest, FirstMenuFrameShowsTheTitleAtItsRestingEdgeAndTheSlidesPresses)
{
    struct Case {
        int w, h, rest_y;
    };
    constexpr Case cases[] = {{101, 100, -5}, {320, 96, -3}, {320, 242, -1}, {320, 300, -30}};
    Game &game = started_game().game;
    for (const Case &c : cases) {
        SCOPED_TRACE("title height " + std::to_string(c.h));
        fresh_seam();
        SDL_Surface *picture = row_coded_picture(c.w, c.h);
        ScratchMedia media(Changes{{"intro.jpg", ""}});
        ASSERT_EQ(SDL_SaveBMP(picture, (media.dir() + "/medias/intro.jpg").c_str()), 0);
        seam_push_button(100, SDL_JOYBUTTONDOWN, BUTTON_DOWN); // during the slide
        seam_push_button(5000, SDL_JOYBUTTONDOWN, BUTTON_X);
        std::vector<Shown> shown;
        keep_shown(&shown);

        media.enter();
        menu(&game);
        media.leave();

        EXPECT_EQ(game.mode, MODE_CLOCK);
        size_t slide = c.h < 242 ? static_cast<size_t>(2 * ((120 - c.h / 2) / 5 + 1)) : 0;
        ASSERT_GT(shown.size(), slide + 1);
        const Shown &first = shown[slide + 1];
        Uint32 slide_end = slide > 0 ? shown[slide].at : 500u;
        EXPECT_EQ(first.at, slide_end) << "the first menu frame did not come at once";
        EXPECT_TRUE(same_frame(first.frame, menu_as_laid_out(picture, c.rest_y, 1, font_)));
        SDL_FreeSurface(picture);
    }
}

// ------------------------------------------------------- events and beeps

struct MenuCase {
    const char *name;
    std::vector<Batch> batches;
    int mode;          // what the menu leaves
    size_t batches_read; // the menu has ended after this many batches
};

void PrintTo(const MenuCase &c, std::ostream *out)
{
    *out << c.name;
}

const MenuCase menu_cases[] = {
    {"StartChoosesTheFirstEntry", {{{BUTTON, BUTTON_START}}}, MODE_ONE_PLAYER, 1},
    {"XChooses", {{{BUTTON, BUTTON_X}}}, MODE_ONE_PLAYER, 1},
    {"KeyStartChooses", {{{KEY, KEY_DOWN}}, {{KEY, START_KEY}}}, MODE_CLOCK, 2},
    {"KeysMoveAndChoose", {{{KEY, KEY_DOWN}}, {{KEY, KEY_DOWN}}, {{KEY, KEY_X}}}, MODE_TWO_PLAYERS, 3},
    {"DownMovesToClock", {{{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_START}}}, MODE_CLOCK, 2},
    {"ThreeDownsToSpecial",
     {{{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_X}}}, MODE_SPECIAL, 4},
    {"UpOnTheFirstEntryIsQuit", {{{BUTTON, BUTTON_UP}}, {{BUTTON, BUTTON_X}}}, MODE_QUIT, 2},
    {"KeyUpOnTheFirstEntryIsQuit", {{{KEY, KEY_UP}}, {{KEY, KEY_X}}}, MODE_QUIT, 2},
    {"DownOnQuitIsTheFirstEntry", {down_to_the_last_entry(), {{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_START}}},
     MODE_ONE_PLAYER, 3},
    {"TwoDownsOnQuitInOneBatchLandOnTheFirstEntry",
     {down_to_the_last_entry(), {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_START}}},
     MODE_ONE_PLAYER, 3},
    {"TwoUpsOnTheFirstEntryInOneBatchLandOnQuit", {{{BUTTON, BUTTON_UP}, {KEY, KEY_UP}}, {{BUTTON, BUTTON_DOWN}},
      {{BUTTON, BUTTON_START}}}, MODE_ONE_PLAYER, 3},
    // Nine moves down in one batch take the cursor to the value a quit request
    // stands for in the batch; the wrap must still treat them as moves.
    {"NineDownsInOneBatchAreMovesNotAQuit",
     {{{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN},
       {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}},
      {{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_START}}},
     MODE_CLOCK, 3},
    {"SelectionThenMoveChoosesTheEntryUnderTheCursorAfterTheBatch",
     {{{BUTTON, BUTTON_X}, {BUTTON, BUTTON_DOWN}}}, MODE_CLOCK, 1},
    {"MoveSelectMoveInOneBatch", {{{BUTTON, BUTTON_DOWN}, {KEY, START_KEY}, {KEY, KEY_DOWN}}}, MODE_TWO_PLAYERS, 1},
    {"SelectionThenUpIsWrappedBeforeChoosing", {{{BUTTON, BUTTON_START}, {BUTTON, BUTTON_UP}}}, MODE_QUIT, 1},
    {"ReleasesAndOtherEventsDoNothing",
     {{{BUTTON_UP_EVENT, BUTTON_DOWN}, {KEY_UP_EVENT, KEY_DOWN}, {KEY_UP_EVENT, START_KEY}, {BUTTON_UP_EVENT, BUTTON_START},
       {OTHER, 0}},
      {{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_X}}},
     MODE_CLOCK, 3},
    {"UnmatchedPressesBeepButDoNothing",
     {{{BUTTON, BUTTON_B}, {KEY, B_KEY}, {BUTTON, BUTTON_Y}, {BUTTON, BUTTON_L}, {KEY, 97}, {BUTTON, 18}},
      {{BUTTON, BUTTON_X}}},
     MODE_ONE_PLAYER, 2},
    {"QuitRequestAlone", {{{QUIT_REQUEST, 0}}, {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}}, MODE_QUIT, 1},
    {"QuitWinsOverAnEarlierSelection",
     {{{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}, {QUIT_REQUEST, 0}}, {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}}, MODE_QUIT, 1},
    {"DownAfterQuitKeepsTheQuit",
     {{{QUIT_REQUEST, 0}, {BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}}, MODE_QUIT, 1},
    {"UpAfterQuitKeepsTheQuit",
     {{{QUIT_REQUEST, 0}, {KEY, KEY_UP}}, {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}}, MODE_QUIT, 1},
    {"SelectionAfterQuitKeepsTheQuit",
     {{{QUIT_REQUEST, 0}, {BUTTON, BUTTON_X}}, {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}}, MODE_QUIT, 1},
    {"QuitAmongMoves",
     {{{BUTTON, BUTTON_DOWN}, {QUIT_REQUEST, 0}, {BUTTON, BUTTON_UP}, {BUTTON, BUTTON_UP}, {KEY, KEY_DOWN}, {BUTTON, BUTTON_B}},
      {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}},
     MODE_QUIT, 1},
};

class MenuBatches : public MenuTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuBatches, LeaveTheModeAndBeepOncePerPress)
{
    const MenuCase &c = GetParam();
    Game &game = started_game().game;
    ASSERT_NE(game.beep2, nullptr);
    game.mode = MODE_SPECIAL; // whatever the cursor was, it starts on "1 player"
    push_batches(c.batches, FIRST_BATCH_MS);
    int beeps = 0;
    size_t left_queued = 0;
    for (size_t i = 0; i < c.batches.size(); i++) {
        if (i < c.batches_read)
            beeps += presses(c.batches[i]);
        else
            left_queued += c.batches[i].size();
    }
    long surfaces = seam_surfaces_alive();
    long fonts = fonts_alive_with_the_kept_font();

    menu(&game);

    EXPECT_EQ(game.mode, c.mode);
    EXPECT_EQ(seam.sounds_played[game.beep2], beeps);
    EXPECT_EQ(seam.sounds_played.size(), 1u) << "a sound other than the menu beep was played";
    EXPECT_EQ(seam_pending_events(), left_queued);
    EXPECT_EQ(seam_surfaces_alive(), surfaces);
    EXPECT_EQ(seam_fonts_alive(), fonts);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuBatches, ::testing::ValuesIn(menu_cases),
                         [](const ::testing::TestParamInfo<MenuCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(MenuTest, CursorStartsOnTheFirstEntryAtEveryEntry)
{
    Game &game = started_game().game;
    seam_push_button(FIRST_BATCH_MS, SDL_JOYBUTTONDOWN, BUTTON_DOWN);
    seam_push_button(FIRST_BATCH_MS + 100, SDL_JOYBUTTONDOWN, BUTTON_DOWN);
    seam_push_button(FIRST_BATCH_MS + 200, SDL_JOYBUTTONDOWN, BUTTON_START);
    game.mode = MODE_MENU;
    menu(&game);
    ASSERT_EQ(game.mode, MODE_TWO_PLAYERS);

    std::vector<Shown> shown;
    keep_shown(&shown);
    seam_push_button(seam.now_ms + 3000, SDL_JOYBUTTONDOWN, BUTTON_X);
    game.mode = MODE_MENU;
    menu(&game);
    EXPECT_EQ(game.mode, MODE_ONE_PLAYER);
    // Every menu frame of the second entry shows "1 player" bright.
    SDL_Surface *title = IMG_Load(INTRO_FILE);
    ASSERT_NE(title, nullptr);
    Frame expected = menu_as_laid_out(title, -5, 0, font_);
    SDL_FreeSurface(title);
    int menu_frames = 0;
    for (size_t i = REAL_SLIDE_FRAMES; i < shown.size(); i++, menu_frames++)
        EXPECT_TRUE(same_frame(shown[i].frame, expected)) << "menu frame " << menu_frames;
    EXPECT_GT(menu_frames, 0);
}

TEST_F(MenuTest, WithoutABeepTheMenuWorksSilently)
{
    Game &game = started_game().game;
    Mix_Chunk *beep = game.beep2;
    game.beep2 = nullptr;
    push_batches({{{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_B}, {KEY, KEY_DOWN}}, {{KEY, KEY_X}}}, FIRST_BATCH_MS);
    menu(&game);
    game.beep2 = beep;
    EXPECT_EQ(game.mode, MODE_TWO_PLAYERS);
    EXPECT_TRUE(seam.sounds_played.empty());
}

// ------------------------------------------------------------ the screen

// For each cursor position: the entry bands hold text in exactly one grey,
// 220 for the entry under the cursor and 128 for the others, and the whole
// frame is the layout table's.
TEST_F(MenuTest, BrightEntryFollowsTheCursorAndEverythingStandsWhereTheLayoutSays)
{
    Game &game = started_game().game;
    SDL_Surface *title = IMG_Load(INTRO_FILE);
    ASSERT_NE(title, nullptr);
    const Rgb bright = screen_rgb(220, 220, 220);
    const Rgb dim = screen_rgb(128, 128, 128);
    for (int cursor = 0; cursor < MENU_ENTRIES; cursor++) {
        SCOPED_TRACE("cursor on " + std::string(menu_entries[cursor].label));
        fresh_seam();
        Batch downs(static_cast<size_t>(cursor), Input{BUTTON, BUTTON_DOWN});
        push_batches({downs, {{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS);
        std::vector<Shown> shown;
        keep_shown(&shown);
        menu(&game);
        ASSERT_EQ(game.mode, menu_entries[cursor].mode);

        // The frame on the screen when the selection came (a still screen
        // shows its last frame until something changes).
        const Frame *frame = nullptr;
        for (const Shown &s : shown)
            if (s.at < FIRST_BATCH_MS + BATCH_STEP_MS)
                frame = &s.frame;
        ASSERT_NE(frame, nullptr);
        for (int entry = 0; entry < MENU_ENTRIES; entry++) {
            SCOPED_TRACE(menu_entries[entry].label);
            const Rgb want = entry == cursor ? bright : dim;
            // The rows its letters take, which no other entry's reach.
            SDL_Surface *text = TTF_RenderText_Solid(font_, menu_entries[entry].label, SDL_Color{255, 255, 255, 0});
            const Box letters = ink_box(text);
            SDL_FreeSurface(text);
            int top = menu_entry_y(entry);
            int ink = 0, wrong = 0;
            int min_x = SCREEN_W, max_x = -1;
            for (int y = top + letters.y0; y < top + letters.y1 && y < SCREEN_H; y++)
                for (int x = 0; x < SCREEN_W; x++) {
                    Rgb c = frame->at(x, y);
                    if (c == Rgb{0, 0, 0})
                        continue;
                    ink++;
                    wrong += c == want ? 0 : 1;
                    min_x = std::min(min_x, x);
                    max_x = std::max(max_x, x);
                }
            EXPECT_GT(ink, 0);
            EXPECT_EQ(wrong, 0);
            int w = 0, h = 0;
            TTF_SizeText(font_, menu_entries[entry].label, &w, &h);
            EXPECT_GE(min_x, 160 - w / 2);
            EXPECT_LT(max_x, 160 - w / 2 + w);
        }
        EXPECT_TRUE(same_frame(*frame, menu_as_laid_out(title, -5, cursor, font_)));
    }
    SDL_FreeSurface(title);
}

// A still menu shows its first frame and then nothing new until the cursor
// moves; the frame that shows the move comes when the frame rule makes it
// due, on the 21 ms steps from the first, as if every frame had been drawn:
// a press that comes with a step's frame is read after it, and shown at
// the next step.
TEST_F(MenuTest, StillMenuShowsOnlyItsChangesOnThe21MsSteps)
{
    Game &game = started_game().game;
    struct Case {
        Uint32 late;  // the press, this long past the 20th step
        Uint32 steps; // the step that shows it
    };
    for (Case c : {Case{0, 21}, Case{1, 21}, Case{7, 21}, Case{20, 21}, Case{21, 22}}) {
        const Uint32 late = c.late;
        SCOPED_TRACE(::testing::Message() << "Down " << late << " ms past a step");
        fresh_seam();
        std::vector<Shown> shown;
        keep_shown(&shown);
        Uint32 first = 0;
        seam.before_event_read = [&] {
            if (first == 0 && shown.size() == REAL_SLIDE_FRAMES + 1) {
                first = shown.back().at;
                seam_push_button(first + 21 * 20 + late, SDL_JOYBUTTONDOWN, BUTTON_DOWN);
                seam_push_button(first + 21 * 30, SDL_JOYBUTTONUP, BUTTON_DOWN);
                seam_push_button(first + 21 * 40, SDL_JOYBUTTONDOWN, BUTTON_START);
            }
        };
        menu(&game);
        EXPECT_EQ(game.mode, MODE_CLOCK);
        ASSERT_EQ(shown.size(), REAL_SLIDE_FRAMES + 2);
        EXPECT_EQ(shown.back().at, first + 21 * c.steps);
    }
}

// The title picture is converted to the screen's format when it is read;
// the menu must show the same pixels as with the picture as read.
TEST_F(MenuTest, ConvertedTitleShowsTheSamePixelsAsTheTitleAsRead)
{
    Game &game = started_game().game;
    SDL_Surface *as_read = IMG_Load(INTRO_FILE);
    SDL_Surface *converted = load_picture(INTRO_FILE);
    ASSERT_NE(as_read, nullptr);
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(as_read->format->BitsPerPixel, game.screen->format->BitsPerPixel);
    EXPECT_EQ(converted->format->BitsPerPixel, game.screen->format->BitsPerPixel);
    Frame shown;
    keep_last_frame(&shown);
    for (int y : {-5, 0, 60}) {
        SCOPED_TRACE("title at y = " + std::to_string(y));
        game.mode = MODE_CLOCK;
        menu_apply_surface(&game, as_read, font_, y);
        Frame with_as_read = shown;
        menu_apply_surface(&game, converted, font_, y);
        EXPECT_TRUE(same_frame(shown, with_as_read));
        EXPECT_TRUE(same_frame(shown, menu_as_laid_out(as_read, y, MODE_CLOCK, font_)));
    }
    SDL_FreeSurface(as_read);
    SDL_FreeSurface(converted);
}

// Converted once, when it is read: the menu makes the title picture as read
// and its converted copy, then each entry's text once in each grey it is
// shown in (rendered and converted: two pictures), however often it is
// drawn, and releases them all when it ends.
TEST_F(MenuTest, TitleAndTextsAreMadeOnceNotOnEveryFrame)
{
    Game &game = started_game().game;
    // Down to Special and back up to "1 player", twice.
    push_batches(down_and_up_twice(3), FIRST_BATCH_MS);
    long surfaces = seam_surfaces_alive();
    menu(&game);
    long menu_frames = seam.flips - static_cast<long>(REAL_SLIDE_FRAMES);
    EXPECT_EQ(menu_frames, 1 + 12);
    // Each entry dim, and the first four bright as well.
    EXPECT_EQ(seam.surfaces_made, 2 + 2 * (MENU_ENTRIES + 4));
    EXPECT_EQ(seam_surfaces_alive(), surfaces);
}

// ------------------------------------------------------------ bad input

TEST_F(MenuTest, UnreadableMenuFontQuitsWithStatusOneAfterReleasingTheTitle)
{
    Game &game = started_game().game;
    ScratchMedia media(Changes{{"digifaw.ttf", ""}});
    seam_push_button(FIRST_BATCH_MS, SDL_JOYBUTTONDOWN, BUTTON_START);
    long surfaces = seam_surfaces_alive();
    long fonts = seam_fonts_alive();
    game.mode = MODE_MENU;

    media.enter();
    ::testing::internal::CaptureStderr();
    menu(&game);
    std::string err = ::testing::internal::GetCapturedStderr();
    media.leave();

    EXPECT_EQ(game.mode, MODE_QUIT);
    EXPECT_EQ(exit_status, 1);
    exit_status = 0;
    EXPECT_TRUE(std::regex_match(err, std::regex("Couldn't open \\./medias/digifaw\\.ttf: [^\n]+\n")))
        << err;
    EXPECT_GT(seam.surfaces_made, 0);
    EXPECT_EQ(seam_surfaces_alive(), surfaces) << "the title picture was not released";
    EXPECT_EQ(seam.surfaces_double_freed, 0);
    EXPECT_EQ(seam_fonts_alive(), fonts);
    EXPECT_EQ(seam.flips, static_cast<long>(REAL_SLIDE_FRAMES)) << "only the slide may be shown";
    EXPECT_EQ(seam_pending_events(), 1u) << "the menu read events without its font";
}

// The whole program, started in a directory whose medias/ has no font: the
// menu is the font's first user, and the run ends in order with status 1.
TEST(MenuProgram, WithoutTheFontTheProgramEndsInOrderWithStatusOne)
{
    const char *program = getenv("QUOVIX_SCRIPTED");
    ASSERT_NE(program, nullptr);
    struct Case {
        const char *name;
        std::map<std::string, std::string> changes;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"without the font", {{"digifaw.ttf", ""}}, 1,
         std::string("Couldn't open \\./medias/digifaw\\.ttf: [^\n]+\n") + EXIT_TRACE_PATTERN},
        {"with every file", {}, 0, EXIT_TRACE_PATTERN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchMedia media(c.changes);
        std::string script = media.dir() + "/medias/script.txt";
        std::string err_file = media.dir() + "/medias/stderr.txt";
        {
            std::ofstream out(script);
            out << "100 quit\n";
        }
        std::string command = "cd '" + media.dir() + "' && QUOVIX_SEAM_SCRIPT='" + script +
                              "' '" + program + "' >/dev/null 2>'" + err_file + "'";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::string err = read_whole_file(err_file);
        EXPECT_TRUE(std::regex_match(err, std::regex(c.err))) << err;
    }
}

class UnreadableTitle : public MenuTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(UnreadableTitle, WritesOneLineNamingTheFileAndExitsOne)
{
    Game &game = started_game().game;
    ScratchMedia media(Changes{{"intro.jpg", GetParam()}});
    EXPECT_EXITS(
        {
            media.enter();
            menu(&game);
        },
        1, std::string("^Couldn't load \\./medias/intro\\.jpg: [^\n]+\n") + EXIT_TRACE_PATTERN + "$");
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableTitle, ::testing::Values("", "not a picture\n"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] == '\0' ? "Missing" : "Garbage");
                         });
