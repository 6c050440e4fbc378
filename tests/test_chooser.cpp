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

constexpr const char *entry_labels[] = {"Basic", "Extended", "Kitsch", "Pink", "Future", "Random"};
constexpr const char *preview_names[] = {"skin_1.jpg", "skin_2.jpg", "skin_3.jpg",
                                         "skin_4.jpg", "skin_5.jpg", "skin_6.jpg"};
constexpr int TITLE_Y = 5;
constexpr int FIRST_ENTRY_Y = 110;
constexpr int ENTRY_STEP = 22;
constexpr int PREVIEW_Y = 30;

// The chooser opens at START_MS; the batches come well after, each read on
// a turn of its own.
constexpr Uint32 START_MS = 1000;
constexpr Uint32 FIRST_BATCH_MS = 2000;

// The chooser's lines drawn as laid out on black, the title and then each
// entry, with a copy of the preview of the skin under the cursor at
// (160 - w / 2, 30) just before every line whose bit is set in `places`
// (bit 0 the title, 1 to 6 the entries, 7 after the last entry).
Frame chooser_with_previews_before(SDL_Surface *const previews[6], int cursor, TTF_Font *font,
                                   unsigned places)
{
    SDL_Surface *expected = blank_screen_copy();
    SDL_Surface *preview = previews[cursor - 1];
    for (int line = 0; line <= 7; line++) {
        if (places & (1u << line))
            blit_at(preview, 160 - preview->w / 2, PREVIEW_Y, expected);
        if (line == 7)
            break;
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

// The chooser as its layout puts it: every one of the seven lines drawn just
// after a copy of the preview.
Frame chooser_as_laid_out(SDL_Surface *const previews[6], int cursor, TTF_Font *font)
{
    return chooser_with_previews_before(previews, cursor, font, 0x7Fu);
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
        push_batches({{{BUTTON, 4}, {BUTTON, 4}}, {{BUTTON, 8}}}, FIRST_BATCH_MS);
        ASSERT_EQ(select_skin(&game), 1);
        ASSERT_EQ(game.skin, SKIN_KITSCH);
        fresh_seam();
        seam.now_ms = START_MS;
        push_batches({{{BUTTON, 14}}}, FIRST_BATCH_MS);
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
        push_batches({downs, {{BUTTON, BUTTON_B}}}, FIRST_BATCH_MS);
        std::vector<Shown> shown;
        keep_shown(&shown);
        ASSERT_EQ(select_skin(&game), 0);

        // The frame on the screen when B came (a still screen shows its
        // last frame until something changes).
        const Frame *frame = nullptr;
        for (const Shown &s : shown)
            if (s.at < FIRST_BATCH_MS + BATCH_STEP_MS)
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
        push_batches({downs, {{BUTTON, BUTTON_B}}}, FIRST_BATCH_MS);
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

// The chooser with its lines drawn as laid out but with one copy of the
// preview only, drawn just before line `place` (0 the title, 1 to 6 the
// entries, 7 after the last entry).
Frame chooser_with_one_preview(SDL_Surface *const previews[6], int cursor, TTF_Font *font,
                               int place)
{
    return chooser_with_previews_before(previews, cursor, font, 1u << place);
}

// Previews of every size the chooser could be given, each one a pattern of
// its own so that a copy in the wrong place or of the wrong skin shows.
struct PreviewSize {
    const char *name;
    int w, h;
    bool keyed; // every other 3-pixel column is the colour key
    // The places of one copy (as in chooser_with_one_preview) that show the
    // same pixels as the seven copies: a line the preview reaches must lie
    // under the copy, and "Random" over it.
    int first_place, last_place;
};

constexpr PreviewSize preview_sizes[] = {
    {"the media's 96x72, above the list", 96, 72, false, 0, 7},
    {"down to row 109, just above Basic", 96, 80, false, 0, 7},
    {"one pixel", 1, 1, false, 0, 7},
    {"halfway into Basic", 96, 90, false, 2, 7},
    {"through Extended", 107, 120, false, 3, 7},
    {"through Future, not Random", 200, 187, false, 6, 7},
    {"halfway into Random", 160, 200, false, 6, 6},
    {"the list and the screen's foot", 320, 210, false, 6, 6},
    {"wider and taller than the screen", 401, 300, false, 6, 6},
    {"the whole list, colour-keyed", 320, 210, true, 6, 6},
};

SDL_Surface *patterned_preview(const PreviewSize &size, int skin)
{
    SDL_Surface *p =
        SDL_CreateRGBSurface(SDL_SWSURFACE, size.w, size.h, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int y = 0; y < size.h; y++)
        for (int x = 0; x < size.w; x++) {
            bool key = size.keyed && (x / 3) % 2 == 1;
            Uint32 value =
                key ? SDL_MapRGB(p->format, 0, 255, 0)
                    : SDL_MapRGB(p->format, static_cast<Uint8>(40 * skin + x * 7),
                                 static_cast<Uint8>(200 - y * 5), static_cast<Uint8>((x ^ y) * 3));
            SDL_Rect pixel{static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
            SDL_FillRect(p, &pixel, value);
        }
    if (size.keyed)
        SDL_SetColorKey(p, SDL_SRCCOLORKEY, SDL_MapRGB(p->format, 0, 255, 0));
    return p;
}

// Drawn once, the preview must give the pixels of its seven copies for
// every size, every preview and every cursor place; where the one copy may
// stand depends on how far down the preview reaches.
TEST_F(ChooserTest, OnePreviewCopyShowsThePixelsOfTheSevenCopiesAtEverySize)
{
    Game &game = started_game().game;
    Frame shown;
    keep_last_frame(&shown);
    for (const PreviewSize &size : preview_sizes) {
        SCOPED_TRACE(size.name);
        SDL_Surface *previews[6];
        for (int n = 0; n < 6; n++)
            previews[n] = patterned_preview(size, n + 1);
        for (int cursor = SKIN_BASIC; cursor <= SKIN_RANDOM; cursor++) {
            SCOPED_TRACE("cursor on " + std::string(entry_labels[cursor - 1]));
            const Frame seven_copies = chooser_as_laid_out(previews, cursor, font_);
            game.skin = cursor;
            shown = Frame{};
            skin_apply_surface(&game, font_, previews);
            ASSERT_EQ(shown.w, SCREEN_W);
            EXPECT_TRUE(same_frame(shown, seven_copies));

            for (int place = 0; place <= 7; place++) {
                bool same = !frame_diff(chooser_with_one_preview(previews, cursor, font_, place),
                                        seven_copies)
                                 .count;
                EXPECT_EQ(same, place >= size.first_place && place <= size.last_place)
                    << "one copy before line " << place;
            }
        }
        for (SDL_Surface *preview : previews)
            SDL_FreeSurface(preview);
    }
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
// read and their converted copies, then each line's text once in each grey
// it is shown in (rendered and converted: two pictures), however often it is
// drawn, and releases them all when it ends.
TEST_F(ChooserTest, PreviewsAndTextsAreMadeOnceNotOnEveryFrame)
{
    Game &game = started_game().game;
    // Down to Pink and back up to Basic, twice.
    push_batches(down_and_up_twice(3), FIRST_BATCH_MS);
    long surfaces = seam_surfaces_alive();
    ASSERT_EQ(select_skin(&game), 1);
    EXPECT_EQ(seam.flips, 1 + 12);
    // The title, each of the six entries dim, and the first four bright.
    EXPECT_EQ(seam.surfaces_made, 12 + 2 * (1 + 6 + 4));
    EXPECT_EQ(seam_surfaces_alive(), surfaces);
}

// ------------------------------------------------------------ bad input

TEST_F(ChooserTest, UnreadableFontQuitsWithStatusOneBeforeLoadingAnything)
{
    Game &game = started_game().game;
    ScratchMedia media(Changes{{"digifaw.ttf", ""}});
    push_batches({{{BUTTON, 8}}}, FIRST_BATCH_MS);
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
        1, "^Couldn't load \\./medias/" + file + ": [^\n]+\n" + EXIT_TRACE_PATTERN + "$");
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
