// The skin chooser: the cursor driven by batches of events, accepting,
// backing out and quitting, "Random", the beeps, what the screen shows, and
// what happens when a preview or the chooser's font can't be used.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using Changes = std::map<std::string, std::string>;


constexpr const char *entry_labels[] = {"Basic", "Extended", "Kitsch", "Pink", "Future", "Random"};
constexpr const char *preview_names[] = {"skin_1.jpg", "skin_2.jpg", "skin_3.jpg",
                                         "skin_4.jpg", "skin_5.jpg", "skin_6.jpg"};
constexpr int TITLE_Y = 5;
constexpr int FIRST_ENTRY_Y = 110;
constexpr int ENTRY_STEP = 22;
constexpr int PREVIEW_Y = 30;

struct Shown {
    Uint32 at;
    Frame frame;
};

void keep_shown(std::vector<Shown> *shown)
{
    seam.on_flip = [shown](SDL_Surface *screen) {
        shown->push_back(Shown{seam.now_ms, capture(screen)});
    };
}


// The chooser opens at START_MS; the batches come well after, each read on
// a turn of its own.
constexpr Uint32 START_MS = 1000;
constexpr Uint32 FIRST_BATCH_MS = 2000;
constexpr Uint32 BATCH_STEP_MS = 100;

void push_batches(const std::vector<Batch> &batches)
{
    for (size_t i = 0; i < batches.size(); i++)
        for (const Input &input : batches[i])
            push(FIRST_BATCH_MS + BATCH_STEP_MS * static_cast<Uint32>(i), input);
}


// The chooser as its layout puts it: on black, the title and then each
// entry, every one of the seven lines drawn just after a copy of the preview
// of the skin under the cursor at (160 - w / 2, 30).
Frame chooser_as_laid_out(SDL_Surface *const previews[6], int cursor, TTF_Font *font)
{
    SDL_Surface *expected = blank_screen_copy();
    SDL_Surface *preview = previews[cursor - 1];
    for (int line = 0; line <= 6; line++) {
        blit_at(preview, 160 - preview->w / 2, PREVIEW_Y, expected);
        Uint8 grey = (line == 0 || line == cursor) ? 220 : 128;
        SDL_Color colour{grey, grey, grey, 0};
        const char *text = line == 0 ? "Select a skin" : entry_labels[line - 1];
        SDL_Surface *rendered = TTF_RenderText_Solid(font, text, colour);
        int y = line == 0 ? TITLE_Y : FIRST_ENTRY_Y + ENTRY_STEP * (line - 1);
        blit_at(rendered, 160 - rendered->w / 2, y, expected);
        SDL_FreeSurface(rendered);
    }
    Frame frame = capture(expected);
    SDL_FreeSurface(expected);
    return frame;
}

struct Previews {
    SDL_Surface *pictures[6] = {};
    explicit Previews(bool converted)
    {
        for (int n = 0; n < 6; n++) {
            std::string file = std::string(MEDIA_DIR) + preview_names[n];
            pictures[n] = converted ? load_picture(file.c_str()) : IMG_Load(file.c_str());
        }
    }
    ~Previews()
    {
        for (SDL_Surface *picture : pictures)
            SDL_FreeSurface(picture);
    }
    bool complete() const
    {
        return std::all_of(std::begin(pictures), std::end(pictures),
                           [](SDL_Surface *p) { return p != nullptr; });
    }
};

std::string exit_trace_line()
{
    return "exit trace: Mix_CloseAudio TTF_Quit SDL_Quit chdir\\(/usr/gp2x\\) "
           "execl\\(/usr/gp2x/gp2xmenu,/usr/gp2x/gp2xmenu\\)\n";
}

class ChooserTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        seam.deadline_ms = RUNAWAY_MS;
        seam.now_ms = START_MS;
        started_game().game.mode = MODE_TWO_PLAYERS;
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

// ------------------------------------------------------- events and beeps

constexpr int ANY_REAL_SKIN = 0; // "Random": drawn from 1 to 5

struct ChooserCase {
    const char *name;
    std::vector<Batch> batches;
    int result;
    int mode; // MODE_TWO_PLAYERS: the one the chooser was opened in
    int skin;
    size_t batches_read;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ChooserCase &c, std::ostream *out)
{
    *out << c.name;
}

const ChooserCase chooser_cases[] = {
    {"StartAcceptsBasic", {{{BUTTON, 8}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 1},
    {"XAccepts", {{{BUTTON, 14}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 1},
    {"KeyXAccepts", {{{KEY, 14}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 1},
    {"KeyStartAccepts", {{{KEY, START_KEY}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 1},
    {"DownThenStartIsExtended", {{{BUTTON, 4}}, {{BUTTON, 8}}}, 1, MODE_TWO_PLAYERS,
     SKIN_EXTENDED, 2},
    {"KeysMoveTheCursor", {{{KEY, 4}}, {{KEY, 4}}, {{KEY, 4}}, {{KEY, 0}}, {{KEY, 4}},
      {{KEY, START_KEY}}}, 1, MODE_TWO_PLAYERS, SKIN_PINK, 6},
    {"FourDownsInOneBatchAreFuture", {{{BUTTON, 4}, {BUTTON, 4}, {BUTTON, 4}, {BUTTON, 4}},
      {{BUTTON, 14}}}, 1, MODE_TWO_PLAYERS, SKIN_FUTURE, 2},
    {"UpOnBasicIsRandom", {{{BUTTON, 0}}, {{BUTTON, 8}}}, 1, MODE_TWO_PLAYERS, ANY_REAL_SKIN, 2},
    {"UpOnRandomIsFuture", {{{BUTTON, 0}}, {{BUTTON, 0}}, {{BUTTON, 8}}}, 1, MODE_TWO_PLAYERS,
     SKIN_FUTURE, 3},
    {"TwoUpsFromBasicInOneBatchLandOnRandom", {{{BUTTON, 0}, {KEY, 0}}, {{BUTTON, 0}},
      {{BUTTON, 8}}}, 1, MODE_TWO_PLAYERS, SKIN_FUTURE, 3},
    {"DownOnRandomIsBasic",
     {{{BUTTON, 4}, {BUTTON, 4}, {BUTTON, 4}, {BUTTON, 4}, {BUTTON, 4}}, {{BUTTON, 4}},
      {{BUTTON, 8}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 3},
    {"TwoDownsOnRandomInOneBatchLandOnBasic",
     {{{BUTTON, 4}, {BUTTON, 4}, {BUTTON, 4}, {BUTTON, 4}, {BUTTON, 4}},
      {{BUTTON, 4}, {BUTTON, 4}}, {{BUTTON, 8}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 3},
    {"AcceptThenMoveTakesTheSkinUnderTheCursorAfterTheBatch", {{{BUTTON, 8}, {BUTTON, 4}}}, 1,
     MODE_TWO_PLAYERS, SKIN_EXTENDED, 1},
    {"MoveAcceptMoveInOneBatch", {{{BUTTON, 4}, {KEY, 14}, {KEY, 4}}}, 1, MODE_TWO_PLAYERS,
     SKIN_KITSCH, 1},
    {"AcceptThenUpIsWrappedToRandom", {{{BUTTON, 8}, {BUTTON, 0}}}, 1, MODE_TWO_PLAYERS,
     ANY_REAL_SKIN, 1},
    {"BBacksOutToTheMenu", {{{BUTTON, 13}}}, 0, MODE_MENU, SKIN_BASIC, 1},
    {"KeyBBacksOutToTheMenu", {{{BUTTON, 4}}, {{KEY, B_KEY}}}, 0, MODE_MENU, SKIN_EXTENDED, 2},
    {"BackingOutOnRandomStillLeavesARealSkin", {{{BUTTON, 0}}, {{BUTTON, 13}}}, 0, MODE_MENU,
     ANY_REAL_SKIN, 2},
    {"AcceptAfterBackOutInOneBatchAccepts", {{{BUTTON, 13}, {BUTTON, 8}}}, 1, MODE_TWO_PLAYERS,
     SKIN_BASIC, 1},
    {"BackOutAfterAcceptInOneBatchBacksOut", {{{KEY, START_KEY}, {KEY, B_KEY}}}, 0, MODE_MENU, SKIN_BASIC,
     1},
    {"ReleasesAndOtherEventsDoNothing",
     {{{BUTTON_UP_EVENT, 4}, {KEY_UP_EVENT, 4}, {BUTTON_UP_EVENT, 8}, {KEY_UP_EVENT, START_KEY},
       {BUTTON_UP_EVENT, 13}, {OTHER, 0}},
      {{BUTTON, 4}}, {{BUTTON, 8}}},
     1, MODE_TWO_PLAYERS, SKIN_EXTENDED, 3},
    {"UnmatchedPressesBeepButDoNothing",
     {{{BUTTON, 15}, {KEY, 15}, {BUTTON, 10}, {KEY, 10}, {BUTTON, 18}, {KEY, 97}},
      {{BUTTON, 8}}},
     1, MODE_TWO_PLAYERS, SKIN_BASIC, 2},
    {"QuitRequestAlone", {{{QUIT_REQUEST, 0}}, {{BUTTON, 4}, {BUTTON, 8}}}, 0, MODE_QUIT,
     SKIN_BASIC, 1},
    {"QuitThenAcceptStillQuits", {{{QUIT_REQUEST, 0}, {BUTTON, 8}}, {{BUTTON, 4}, {BUTTON, 8}}},
     0, MODE_QUIT, SKIN_BASIC, 1},
    {"AcceptThenQuitQuits", {{{BUTTON, 4}, {KEY, 14}, {QUIT_REQUEST, 0}},
      {{BUTTON, 4}, {BUTTON, 8}}}, 0, MODE_QUIT, SKIN_EXTENDED, 1},
    {"MovesAfterQuitChangeNothing",
     {{{QUIT_REQUEST, 0}, {BUTTON, 4}, {KEY, 4}, {BUTTON, 13}, {KEY, START_KEY}},
      {{BUTTON, 4}, {BUTTON, 8}}},
     0, MODE_QUIT, SKIN_BASIC, 1},
};

class ChooserBatches : public ChooserTest, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(ChooserBatches, AnswerModeSkinAndOneBeepPerPress)
{
    const ChooserCase &c = GetParam();
    Game &game = started_game().game;
    ASSERT_NE(game.beep2, nullptr);
    game.skin = SKIN_FUTURE; // whatever was played before, the cursor starts on "Basic"
    push_batches(c.batches);
    int beeps = 0;
    size_t left_queued = 0;
    for (size_t i = 0; i < c.batches.size(); i++) {
        if (i < c.batches_read)
            beeps += presses(c.batches[i]);
        else
            left_queued += c.batches[i].size();
    }
    long surfaces = seam_surfaces_alive();
    long fonts = seam_fonts_alive();

    int result = select_skin(&game);

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(game.mode, c.mode);
    if (c.skin == ANY_REAL_SKIN) {
        EXPECT_GE(game.skin, SKIN_BASIC);
        EXPECT_LE(game.skin, SKIN_FUTURE);
    } else {
        EXPECT_EQ(game.skin, c.skin);
    }
    EXPECT_EQ(seam.sounds_played[game.beep2], beeps);
    EXPECT_EQ(seam.sounds_played.size(), 1u) << "a sound other than the beep was played";
    EXPECT_EQ(seam_pending_events(), left_queued);
    EXPECT_EQ(seam_surfaces_alive(), surfaces);
    EXPECT_EQ(seam.surfaces_double_freed, 0);
    EXPECT_EQ(seam_fonts_alive(), fonts);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChooserBatches, ::testing::ValuesIn(chooser_cases),
                         [](const ::testing::TestParamInfo<ChooserCase> &info) {
                             return std::string(info.param.name);
                         });

// "Random" becomes each of the five skins, never itself, and the screen
// shows "Random" under the cursor up to its end: the draw is made once, as
// the chooser ends.
TEST_F(ChooserTest, RandomBecomesEachRealSkinAndNeverItself)
{
    Game &game = started_game().game;
    std::map<int, int> drawn;
    std::vector<Shown> shown;
    Previews previews(false);
    ASSERT_TRUE(previews.complete());
    Frame random_bright = chooser_as_laid_out(previews.pictures, SKIN_RANDOM, font_);
    for (int run = 0; run < 100; run++) {
        fresh_seam();
        seam.now_ms = START_MS;
        if (run == 0)
            keep_shown(&shown);
        seam_push_button(START_MS + 30, SDL_JOYBUTTONDOWN, BUTTON_UP);
        seam_push_button(START_MS + 60, SDL_JOYBUTTONDOWN, BUTTON_START);
        ASSERT_EQ(select_skin(&game), 1);
        drawn[game.skin]++;
        if (run == 0) {
            ASSERT_FALSE(shown.empty());
            EXPECT_TRUE(same_frame(shown.back().frame, random_bright));
        }
    }
    EXPECT_EQ(drawn.size(), 5u);
    for (const auto &entry : drawn) {
        EXPECT_GE(entry.first, SKIN_BASIC);
        EXPECT_LE(entry.first, SKIN_FUTURE);
    }
}

TEST_F(ChooserTest, AfterAMatchTheCursorIsBackOnBasicAndTheModeKept)
{
    Game &game = started_game().game;
    for (int mode : {MODE_ONE_PLAYER, MODE_CLOCK, MODE_TWO_PLAYERS, MODE_SPECIAL}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        fresh_seam();
        seam.now_ms = START_MS;
        game.mode = mode;
        push_batches({{{BUTTON, 4}, {BUTTON, 4}}, {{BUTTON, 8}}});
        ASSERT_EQ(select_skin(&game), 1);
        ASSERT_EQ(game.skin, SKIN_KITSCH);
        fresh_seam();
        seam.now_ms = START_MS;
        push_batches({{{BUTTON, 14}}});
        EXPECT_EQ(select_skin(&game), 1);
        EXPECT_EQ(game.skin, SKIN_BASIC);
        EXPECT_EQ(game.mode, mode);
    }
}

// ------------------------------------------------------------ the screen

TEST_F(ChooserTest, BrightLineAndPreviewFollowTheCursorWhereTheLayoutSays)
{
    Game &game = started_game().game;
    Previews previews(false);
    ASSERT_TRUE(previews.complete());
    const int band = TTF_FontHeight(font_);
    ASSERT_LT(band, ENTRY_STEP);
    const Rgb bright = screen_rgb(220, 220, 220);
    const Rgb dim = screen_rgb(128, 128, 128);
    for (int cursor = SKIN_BASIC; cursor <= SKIN_RANDOM; cursor++) {
        SCOPED_TRACE("cursor on " + std::string(entry_labels[cursor - 1]));
        fresh_seam();
        seam.now_ms = START_MS;
        Batch downs(static_cast<size_t>(cursor - 1), Input{BUTTON, BUTTON_DOWN});
        push_batches({downs, {{BUTTON, BUTTON_B}}});
        std::vector<Shown> shown;
        keep_shown(&shown);
        ASSERT_EQ(select_skin(&game), 0);

        const Frame *frame = nullptr;
        for (const Shown &s : shown)
            if (s.at >= FIRST_BATCH_MS && s.at < FIRST_BATCH_MS + BATCH_STEP_MS)
                frame = &s.frame;
        ASSERT_NE(frame, nullptr);

        // Each line's band holds text in one grey only: the title and the
        // entry under the cursor bright, the others dim.
        for (int line = 0; line <= 6; line++) {
            SCOPED_TRACE(line == 0 ? "title" : entry_labels[line - 1]);
            int top = line == 0 ? TITLE_Y : FIRST_ENTRY_Y + ENTRY_STEP * (line - 1);
            const Rgb want = (line == 0 || line == cursor) ? bright : dim;
            int ink = 0, wrong = 0;
            for (int y = top; y < top + band && y < SCREEN_H; y++)
                for (int x = 0; x < SCREEN_W; x++) {
                    Rgb c = frame->at(x, y);
                    if (c == Rgb{0, 0, 0})
                        continue;
                    ink++;
                    wrong += c == want ? 0 : 1;
                }
            EXPECT_GT(ink, 0);
            EXPECT_EQ(wrong, 0);
        }

        // The preview shown is the one of the skin under the cursor.
        SDL_Surface *preview = previews.pictures[cursor - 1];
        SDL_Surface *alone = blank_screen_copy();
        int px = 160 - preview->w / 2;
        blit_at(preview, px, PREVIEW_Y, alone);
        Frame expected_preview = capture(alone);
        SDL_FreeSurface(alone);
        long differ = 0;
        for (int y = PREVIEW_Y; y < PREVIEW_Y + preview->h; y++)
            for (int x = px; x < px + preview->w; x++)
                differ += frame->raw(x, y) != expected_preview.raw(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << "pixels of the preview area that are not skin " << cursor << "'s";

        EXPECT_TRUE(same_frame(*frame, chooser_as_laid_out(previews.pictures, cursor, font_)));
    }
}

// A preview taller than 80 pixels reaches into the list: the copies drawn
// after a line cover it.
TEST_F(ChooserTest, TallPreviewCoversTheLinesDrawnBeforeItsLaterCopies)
{
    Game &game = started_game().game;
    const Uint8 colours[6][3] = {{200, 0, 0},   {0, 200, 0},   {0, 0, 200},
                                 {200, 200, 0}, {0, 200, 200}, {200, 0, 200}};
    Changes changes;
    for (const char *name : preview_names)
        changes[name] = "";
    ScratchMedia media(changes);
    SDL_Surface *tall[6];
    for (int n = 0; n < 6; n++) {
        tall[n] = SDL_CreateRGBSurface(SDL_SWSURFACE, 107, 120, 24, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(tall[n], nullptr,
                     SDL_MapRGB(tall[n]->format, colours[n][0], colours[n][1], colours[n][2]));
        std::string path = media.dir() + "/medias/" + preview_names[n];
        ASSERT_EQ(SDL_SaveBMP(tall[n], path.c_str()), 0);
    }
    for (int cursor : {SKIN_BASIC, SKIN_EXTENDED, SKIN_RANDOM}) {
        SCOPED_TRACE("cursor on " + std::string(entry_labels[cursor - 1]));
        fresh_seam();
        seam.now_ms = START_MS;
        Batch downs(static_cast<size_t>(cursor - 1), Input{BUTTON, BUTTON_DOWN});
        push_batches({downs, {{BUTTON, BUTTON_B}}});
        Frame last;
        keep_last_frame(&last);
        media.enter();
        int result = select_skin(&game);
        media.leave();
        ASSERT_EQ(result, 0);
        ASSERT_GT(seam.flips, 0);
        // Rows 110 to 149 within the preview: only the preview shows.
        const Rgb preview_colour =
            screen_rgb(colours[cursor - 1][0], colours[cursor - 1][1], colours[cursor - 1][2]);
        int covered = 0, other = 0;
        for (int y = 110; y < 150; y++)
            for (int x = 160 - 53; x < 160 - 53 + 107; x++)
                (last.at(x, y) == preview_colour ? covered : other)++;
        EXPECT_EQ(other, 0);
        EXPECT_EQ(covered, 40 * 107);
        EXPECT_TRUE(same_frame(last, chooser_as_laid_out(tall, cursor, font_)));
    }
    for (SDL_Surface *picture : tall)
        SDL_FreeSurface(picture);
}

// The previews are converted to the screen's format when they are read;
// the chooser must show the same pixels as with the previews as read.
TEST_F(ChooserTest, ConvertedPreviewsShowTheSamePixelsAsThePreviewsAsRead)
{
    Game &game = started_game().game;
    Previews as_read(false);
    Previews converted(true);
    ASSERT_TRUE(as_read.complete());
    ASSERT_TRUE(converted.complete());
    Frame shown;
    keep_last_frame(&shown);
    for (int cursor = SKIN_BASIC; cursor <= SKIN_RANDOM; cursor++) {
        SCOPED_TRACE("cursor on " + std::string(entry_labels[cursor - 1]));
        EXPECT_NE(as_read.pictures[cursor - 1]->format->BitsPerPixel,
                  game.screen->format->BitsPerPixel);
        EXPECT_EQ(converted.pictures[cursor - 1]->format->BitsPerPixel,
                  game.screen->format->BitsPerPixel);
        game.skin = cursor;
        skin_apply_surface(&game, font_, as_read.pictures);
        Frame with_as_read = shown;
        skin_apply_surface(&game, font_, converted.pictures);
        EXPECT_TRUE(same_frame(shown, with_as_read));
        EXPECT_TRUE(same_frame(shown, chooser_as_laid_out(as_read.pictures, cursor, font_)));
    }
}

// Converted once, when they are read: the chooser makes the six previews as
// read and their converted copies, then only the seven texts of each frame.
TEST_F(ChooserTest, PreviewsAreConvertedOnceNotOnEveryFrame)
{
    Game &game = started_game().game;
    push_batches({{{BUTTON, BUTTON_START}}});
    long surfaces = seam_surfaces_alive();
    ASSERT_EQ(select_skin(&game), 1);
    ASSERT_GT(seam.flips, 10);
    EXPECT_EQ(seam.surfaces_made - 7 * seam.flips, 12);
    EXPECT_EQ(seam_surfaces_alive(), surfaces);
}

// ------------------------------------------------------------ bad input

TEST_F(ChooserTest, UnreadableFontQuitsWithStatusOneBeforeLoadingAnything)
{
    Game &game = started_game().game;
    ScratchMedia media(Changes{{"digifaw.ttf", ""}});
    push_batches({{{BUTTON, 8}}});
    long fonts = seam_fonts_alive();

    media.enter();
    ::testing::internal::CaptureStderr();
    int result = select_skin(&game);
    std::string err = ::testing::internal::GetCapturedStderr();
    media.leave();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(game.mode, MODE_QUIT);
    EXPECT_EQ(exit_status, 1);
    exit_status = 0;
    EXPECT_TRUE(std::regex_match(err, std::regex("Couldn't open \\./medias/digifaw\\.ttf: [^\n]+\n")))
        << err;
    EXPECT_EQ(seam.surfaces_made, 0);
    EXPECT_EQ(seam.flips, 0);
    EXPECT_EQ(seam_fonts_alive(), fonts);
    EXPECT_EQ(seam_pending_events(), 1u);
    EXPECT_TRUE(seam.sounds_played.empty());
}

struct BadPreview {
    const char *name;
    const char *file;
    const char *bytes; // "" leaves the file out
};

void PrintTo(const BadPreview &c, std::ostream *out)
{
    *out << c.name;
}

class UnreadablePreview : public ChooserTest, public ::testing::WithParamInterface<BadPreview> {};

TEST_P(UnreadablePreview, WritesOneLineNamingTheFileAndExitsOne)
{
    const BadPreview &c = GetParam();
    Game &game = started_game().game;
    ScratchMedia media(Changes{{c.file, c.bytes}});
    std::string file = std::regex_replace(c.file, std::regex("\\."), "\\.");
    EXPECT_EXITS(
        {
            media.enter();
            select_skin(&game);
        },
        1, "^Couldn't load \\./medias/" + file + ": [^\n]+\n" + exit_trace_line() + "$");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadablePreview,
    ::testing::Values(BadPreview{"FirstMissing", "skin_1.jpg", ""},
                      BadPreview{"SecondMissing", "skin_2.jpg", ""},
                      BadPreview{"ThirdMissing", "skin_3.jpg", ""},
                      BadPreview{"FourthMissing", "skin_4.jpg", ""},
                      BadPreview{"FifthMissing", "skin_5.jpg", ""},
                      BadPreview{"RandomsMissing", "skin_6.jpg", ""},
                      BadPreview{"FirstGarbage", "skin_1.jpg", "JFIF? no.\n"},
                      BadPreview{"RandomsGarbage", "skin_6.jpg", "\xff\xd8\xff garbage"}),
    [](const ::testing::TestParamInfo<BadPreview> &info) { return info.param.name; });
