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

// The chooser's entries are the catalogue's rows, "Random" last.
constexpr int ENTRIES = SKIN_RANDOM;
const char *entry_label(int entry)
{
    return skin_catalogue[entry - 1].label;
}
constexpr int TITLE_Y = 5;
constexpr int PREVIEW_Y = 30;
// Bits of the places a copy of the preview is drawn, as below: 0 before the
// title, 1 to ENTRIES before an entry, ENTRIES + 1 after the last one.
constexpr int AFTER_THE_LAST = ENTRIES + 1;
constexpr unsigned BEFORE_EVERY_LINE = (1u << AFTER_THE_LAST) - 1;

int line_y(int line)
{
    return line == 0 ? TITLE_Y : chooser_entry_y(line);
}

// The chooser opens at START_MS; the batches come well after, each read on
// a turn of its own.
constexpr Uint32 START_MS = 1000;
constexpr Uint32 FIRST_BATCH_MS = 2000;

// The chooser's lines drawn as laid out on black, the title and then each
// entry, with a copy of the preview of the skin under the cursor at
// (160 - w / 2, 30) just before every line whose bit is set in `places`
// (bit 0 the title, 1 to ENTRIES the entries, AFTER_THE_LAST after them).
Frame chooser_with_previews_before(SDL_Surface *const *previews, int cursor, TTF_Font *font,
                                   unsigned places)
{
    SDL_Surface *expected = blank_screen_copy();
    SDL_Surface *preview = previews[cursor - 1];
    for (int line = 0; line <= AFTER_THE_LAST; line++) {
        if (places & (1u << line))
            blit_at(preview, 160 - preview->w / 2, PREVIEW_Y, expected);
        if (line == AFTER_THE_LAST)
            break;
        Uint8 grey = (line == 0 || line == cursor) ? 220 : 128;
        SDL_Color colour{grey, grey, grey, 0};
        const char *text = line == 0 ? "Select a skin" : entry_label(line);
        SDL_Surface *rendered = TTF_RenderText_Solid(font, text, colour);
        blit_at(rendered, 160 - rendered->w / 2, line_y(line), expected);
        SDL_FreeSurface(rendered);
    }
    Frame frame = capture(expected);
    SDL_FreeSurface(expected);
    return frame;
}

// The chooser as its layout puts it: every one of its lines drawn just
// after a copy of the preview.
Frame chooser_as_laid_out(SDL_Surface *const *previews, int cursor, TTF_Font *font)
{
    return chooser_with_previews_before(previews, cursor, font, BEFORE_EVERY_LINE);
}

struct Previews {
    std::vector<SDL_Surface *> pictures;
    explicit Previews(bool converted)
    {
        for (const Skin &row : skin_catalogue)
            pictures.push_back(converted ? load_picture(row.preview) : IMG_Load(row.preview));
    }
    ~Previews()
    {
        for (SDL_Surface *picture : pictures)
            SDL_FreeSurface(picture);
    }
    bool complete() const
    {
        return std::all_of(pictures.begin(), pictures.end(),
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

constexpr int ANY_REAL_SKIN = 0; // "Random": drawn from the skins

// n presses of Down in one batch.
Batch downs(int n)
{
    return Batch(static_cast<size_t>(n), Input{BUTTON, BUTTON_DOWN});
}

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
    {"StartAcceptsBasic", {{{BUTTON, BUTTON_START}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 1},
    {"XAccepts", {{{BUTTON, BUTTON_X}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 1},
    {"KeyXAccepts", {{{KEY, KEY_X}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 1},
    {"KeyStartAccepts", {{{KEY, START_KEY}}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC, 1},
    {"DownThenStartIsExtended", {{{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_START}}}, 1, MODE_TWO_PLAYERS,
     SKIN_EXTENDED, 2},
    {"KeysMoveTheCursor", {{{KEY, KEY_DOWN}}, {{KEY, KEY_DOWN}}, {{KEY, KEY_DOWN}}, {{KEY, KEY_UP}}, {{KEY, KEY_DOWN}},
      {{KEY, START_KEY}}}, 1, MODE_TWO_PLAYERS, SKIN_PINK, 6},
    {"FourDownsInOneBatchAreFuture", {{{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}},
      {{BUTTON, BUTTON_X}}}, 1, MODE_TWO_PLAYERS, SKIN_FUTURE, 2},
    {"UpOnBasicIsRandom", {{{BUTTON, BUTTON_UP}}, {{BUTTON, BUTTON_START}}}, 1, MODE_TWO_PLAYERS, ANY_REAL_SKIN, 2},
    {"UpOnRandomIsTheLastSkin", {{{BUTTON, BUTTON_UP}}, {{BUTTON, BUTTON_UP}}, {{BUTTON, BUTTON_START}}}, 1, MODE_TWO_PLAYERS,
     LAST_SKIN, 3},
    {"TwoUpsFromBasicInOneBatchLandOnRandom", {{{BUTTON, BUTTON_UP}, {KEY, KEY_UP}}, {{BUTTON, BUTTON_UP}},
      {{BUTTON, BUTTON_START}}}, 1, MODE_TWO_PLAYERS, LAST_SKIN, 3},
    {"DownOnRandomIsBasic", {downs(LAST_SKIN), {{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_START}}}, 1,
     MODE_TWO_PLAYERS, SKIN_BASIC, 3},
    {"TwoDownsOnRandomInOneBatchLandOnBasic", {downs(LAST_SKIN), downs(2), {{BUTTON, BUTTON_START}}}, 1,
     MODE_TWO_PLAYERS, SKIN_BASIC, 3},
    {"AcceptThenMoveTakesTheSkinUnderTheCursorAfterTheBatch", {{{BUTTON, BUTTON_START}, {BUTTON, BUTTON_DOWN}}}, 1,
     MODE_TWO_PLAYERS, SKIN_EXTENDED, 1},
    {"MoveAcceptMoveInOneBatch", {{{BUTTON, BUTTON_DOWN}, {KEY, KEY_X}, {KEY, KEY_DOWN}}}, 1, MODE_TWO_PLAYERS,
     SKIN_KITSCH, 1},
    {"AcceptThenUpIsWrappedToRandom", {{{BUTTON, BUTTON_START}, {BUTTON, BUTTON_UP}}}, 1, MODE_TWO_PLAYERS,
     ANY_REAL_SKIN, 1},
    {"BBacksOutToTheMenu", {{{BUTTON, BUTTON_B}}}, 0, MODE_MENU, SKIN_BASIC, 1},
    {"KeyBBacksOutToTheMenu", {{{BUTTON, BUTTON_DOWN}}, {{KEY, B_KEY}}}, 0, MODE_MENU, SKIN_EXTENDED, 2},
    {"BackingOutOnRandomStillLeavesARealSkin", {{{BUTTON, BUTTON_UP}}, {{BUTTON, BUTTON_B}}}, 0, MODE_MENU,
     ANY_REAL_SKIN, 2},
    {"AcceptAfterBackOutInOneBatchAccepts", {{{BUTTON, BUTTON_B}, {BUTTON, BUTTON_START}}}, 1, MODE_TWO_PLAYERS,
     SKIN_BASIC, 1},
    {"BackOutAfterAcceptInOneBatchBacksOut", {{{KEY, START_KEY}, {KEY, B_KEY}}}, 0, MODE_MENU, SKIN_BASIC,
     1},
    {"ReleasesAndOtherEventsDoNothing",
     {{{BUTTON_UP_EVENT, BUTTON_DOWN}, {KEY_UP_EVENT, KEY_DOWN}, {BUTTON_UP_EVENT, BUTTON_START}, {KEY_UP_EVENT, START_KEY},
       {BUTTON_UP_EVENT, BUTTON_B}, {OTHER, 0}},
      {{BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_START}}},
     1, MODE_TWO_PLAYERS, SKIN_EXTENDED, 3},
    {"UnmatchedPressesBeepButDoNothing",
     {{{BUTTON, BUTTON_Y}, {KEY, KEY_Y}, {BUTTON, BUTTON_L}, {KEY, KEY_L}, {BUTTON, 18}, {KEY, 97}},
      {{BUTTON, BUTTON_START}}},
     1, MODE_TWO_PLAYERS, SKIN_BASIC, 2},
    {"QuitRequestAlone", {{{QUIT_REQUEST, 0}}, {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}}, 0, MODE_QUIT,
     SKIN_BASIC, 1},
    {"QuitThenAcceptStillQuits", {{{QUIT_REQUEST, 0}, {BUTTON, BUTTON_START}}, {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}},
     0, MODE_QUIT, SKIN_BASIC, 1},
    {"AcceptThenQuitQuits", {{{BUTTON, BUTTON_DOWN}, {KEY, KEY_X}, {QUIT_REQUEST, 0}},
      {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}}, 0, MODE_QUIT, SKIN_EXTENDED, 1},
    {"MovesAfterQuitChangeNothing",
     {{{QUIT_REQUEST, 0}, {BUTTON, BUTTON_DOWN}, {KEY, KEY_DOWN}, {BUTTON, BUTTON_B}, {KEY, START_KEY}},
      {{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_START}}},
     0, MODE_QUIT, SKIN_BASIC, 1},
};

class ChooserBatches : public ChooserTest, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(ChooserBatches, AnswerModeSkinAndOneBeepPerPress)
{
    const ChooserCase &c = GetParam();
    Game &game = started_game().game;
    ASSERT_NE(game.beep2, nullptr);
    game.skin = LAST_SKIN; // whatever was played before, the cursor starts on "Basic"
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
        EXPECT_LE(game.skin, LAST_SKIN);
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

// "Random" becomes each of the skins, never itself, and the screen
// shows "Random" under the cursor up to its end: the draw is made once, as
// the chooser ends.
TEST_F(ChooserTest, RandomBecomesEachRealSkinAndNeverItself)
{
    Game &game = started_game().game;
    std::map<int, int> drawn;
    std::vector<Shown> shown;
    Previews previews(false);
    ASSERT_TRUE(previews.complete());
    Frame random_bright = chooser_as_laid_out(previews.pictures.data(), SKIN_RANDOM, font_);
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
    EXPECT_EQ(drawn.size(), static_cast<size_t>(LAST_SKIN));
    for (const auto &entry : drawn) {
        EXPECT_GE(entry.first, SKIN_BASIC);
        EXPECT_LE(entry.first, LAST_SKIN);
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
        push_batches({{{BUTTON, BUTTON_DOWN}, {BUTTON, BUTTON_DOWN}}, {{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS);
        ASSERT_EQ(select_skin(&game), 1);
        ASSERT_EQ(game.skin, SKIN_KITSCH);
        fresh_seam();
        seam.now_ms = START_MS;
        push_batches({{{BUTTON, BUTTON_X}}}, FIRST_BATCH_MS);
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
    // The letters' rows of a line, from its top.
    const int band = TTF_FontHeight(font_);
    std::shared_ptr<SDL_Surface> sample = text_picture(SMALL_FONT_PT, "Basic", Rgb{255, 255, 255});
    const Box letters = ink_box(sample.get());
    ASSERT_FALSE(letters.empty());
    ASSERT_LE(letters.y1, band);
    ASSERT_LE(letters.y1 - letters.y0, chooser_entry_y(2) - chooser_entry_y(1))
        << "the lines' letters overlap";
    const Rgb bright = screen_rgb(220, 220, 220);
    const Rgb dim = screen_rgb(128, 128, 128);
    for (int cursor = SKIN_BASIC; cursor <= SKIN_RANDOM; cursor++) {
        SCOPED_TRACE("cursor on " + std::string(entry_label(cursor)));
        fresh_seam();
        seam.now_ms = START_MS;
        push_batches({downs(cursor - 1), {{BUTTON, BUTTON_B}}}, FIRST_BATCH_MS);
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
        for (int line = 0; line <= ENTRIES; line++) {
            SCOPED_TRACE(line == 0 ? "title" : entry_label(line));
            const int top = line_y(line);
            const Rgb want = (line == 0 || line == cursor) ? bright : dim;
            int ink = 0, wrong = 0;
            ASSERT_LE(top + letters.y1, SCREEN_H) << "a line below the screen's foot";
            for (int y = top + letters.y0; y < top + letters.y1; y++)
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

        EXPECT_TRUE(same_frame(*frame, chooser_as_laid_out(previews.pictures.data(), cursor, font_)));
    }
}

// A preview taller than 80 pixels reaches into the list: the copies drawn
// after a line cover it.
TEST_F(ChooserTest, TallPreviewCoversTheLinesDrawnBeforeItsLaterCopies)
{
    Game &game = started_game().game;
    // A colour of its own for each preview file; rows that share a file
    // share its colour.
    std::vector<std::string> files;
    for (const Skin &row : skin_catalogue)
        if (std::find(files.begin(), files.end(), media_name(row.preview)) == files.end())
            files.push_back(media_name(row.preview));
    auto colour_of = [](size_t n) {
        return Rgb{static_cast<int>(40 + 53 * n % 200), static_cast<int>(200 - 37 * n % 180),
                   static_cast<int>(90 * n % 250)};
    };
    Changes changes;
    for (const std::string &name : files)
        changes[name] = "";
    ScratchMedia media(changes);
    std::vector<SDL_Surface *> tall;
    std::vector<Rgb> colours;
    for (const Skin &row : skin_catalogue) {
        size_t n = static_cast<size_t>(
            std::find(files.begin(), files.end(), media_name(row.preview)) - files.begin());
        const Rgb c = colour_of(n);
        SDL_Surface *picture =
            SDL_CreateRGBSurface(SDL_SWSURFACE, 107, 120, 24, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(picture, nullptr,
                     SDL_MapRGB(picture->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                static_cast<Uint8>(c.b)));
        std::string path = media.dir() + "/medias/" + media_name(row.preview);
        ASSERT_EQ(SDL_SaveBMP(picture, path.c_str()), 0);
        tall.push_back(picture);
        colours.push_back(c);
    }
    for (int cursor : {SKIN_BASIC, SKIN_EXTENDED, SKIN_RANDOM}) {
        SCOPED_TRACE("cursor on " + std::string(entry_label(cursor)));
        fresh_seam();
        seam.now_ms = START_MS;
        push_batches({downs(cursor - 1), {{BUTTON, BUTTON_B}}}, FIRST_BATCH_MS);
        Frame last;
        keep_last_frame(&last);
        media.enter();
        int result = select_skin(&game);
        media.leave();
        ASSERT_EQ(result, 0);
        ASSERT_GT(seam.flips, 0);
        // Rows 110 to 149 within the preview: only the preview shows.
        const Rgb preview_colour =
            screen_rgb(colours[cursor - 1].r, colours[cursor - 1].g, colours[cursor - 1].b);
        int covered = 0, other = 0;
        for (int y = 110; y < 150; y++)
            for (int x = 160 - 53; x < 160 - 53 + 107; x++)
                (last.at(x, y) == preview_colour ? covered : other)++;
        EXPECT_EQ(other, 0);
        EXPECT_EQ(covered, 40 * 107);
        EXPECT_TRUE(same_frame(last, chooser_as_laid_out(tall.data(), cursor, font_)));
    }
    for (SDL_Surface *picture : tall)
        SDL_FreeSurface(picture);
}

// The chooser with its lines drawn as laid out but with one copy of the
// preview only, drawn just before line `place` (0 the title, 1 to ENTRIES
// the entries, AFTER_THE_LAST after the last entry).
Frame chooser_with_one_preview(SDL_Surface *const *previews, int cursor, TTF_Font *font,
                               int place)
{
    return chooser_with_previews_before(previews, cursor, font, 1u << place);
}

// Previews of every size the chooser could be given, each one a pattern of
// its own so that a copy in the wrong place or of the wrong skin shows;
// their heights reach as far down the list as their names say.
struct PreviewSize {
    std::string name;
    int w, h;
    bool keyed; // every other 3-pixel column is the colour key
};

std::vector<PreviewSize> preview_sizes()
{
    // From the preview's top to a row of line n, its top plus `into`.
    auto down_to = [](int line, int into) { return chooser_entry_y(line) + into - PREVIEW_Y + 1; };
    const std::string last_skin = entry_label(LAST_SKIN);
    return {
        {"the media's 96x72, above the list", 96, 72, false},
        {"down to the row above the first entry", 96, chooser_entry_y(1) - PREVIEW_Y, false},
        {"one pixel", 1, 1, false},
        {"halfway into the first entry", 96, down_to(1, 9), false},
        {"through the second entry", 107, down_to(2, 17), false},
        {"through " + last_skin + ", not Random", 200, down_to(LAST_SKIN, 17), false},
        {"halfway into Random", 160, down_to(ENTRIES, 9), false},
        {"the list and the screen's foot", 320, SCREEN_H - PREVIEW_Y, false},
        {"wider and taller than the screen", 401, 300, false},
        {"the whole list, colour-keyed", 320, SCREEN_H - PREVIEW_Y, true},
    };
}

// Whether the preview reaches the letters of a line.
bool reaches(const PreviewSize &size, int line)
{
    auto text = text_picture(SMALL_FONT_PT, line == 0 ? "Select a skin" : entry_label(line),
                             Rgb{220, 220, 220});
    const Box ink = ink_box(text.get());
    const int x = SCREEN_W / 2 - text->w / 2, y = line_y(line);
    const int px = SCREEN_W / 2 - size.w / 2;
    return x + ink.x1 > px && x + ink.x0 < px + size.w && y + ink.y1 > PREVIEW_Y &&
           y + ink.y0 < PREVIEW_Y + size.h;
}

// The places of one copy (as in chooser_with_one_preview) that show the same
// pixels as a copy before every line: a line the preview reaches must lie
// under the copy, and "Random" over it.
void one_copy_places(const PreviewSize &size, int *first, int *last)
{
    *first = 0;
    for (int line = 0; line < ENTRIES; line++)
        if (reaches(size, line))
            *first = line + 1;
    *last = reaches(size, ENTRIES) ? ENTRIES : AFTER_THE_LAST;
}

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

// Drawn once, the preview must give the pixels of a copy before every line
// for every size, every preview and every cursor place; where the one copy
// may stand depends on how far down the preview reaches.
TEST_F(ChooserTest, OnePreviewCopyShowsThePixelsOfACopyBeforeEveryLineAtEverySize)
{
    Game &game = started_game().game;
    Frame shown;
    keep_last_frame(&shown);
    for (const PreviewSize &size : preview_sizes()) {
        SCOPED_TRACE(size.name);
        int first_place, last_place;
        one_copy_places(size, &first_place, &last_place);
        std::vector<SDL_Surface *> previews;
        for (int n = 0; n < ENTRIES; n++)
            previews.push_back(patterned_preview(size, n + 1));
        for (int cursor = SKIN_BASIC; cursor <= SKIN_RANDOM; cursor++) {
            SCOPED_TRACE("cursor on " + std::string(entry_label(cursor)));
            const Frame every_line = chooser_as_laid_out(previews.data(), cursor, font_);
            game.skin = cursor;
            shown = Frame{};
            skin_apply_surface(&game, font_, previews.data());
            ASSERT_EQ(shown.w, SCREEN_W);
            EXPECT_TRUE(same_frame(shown, every_line));

            for (int place = 0; place <= AFTER_THE_LAST; place++) {
                bool same =
                    !frame_diff(chooser_with_one_preview(previews.data(), cursor, font_, place),
                                every_line)
                         .count;
                EXPECT_EQ(same, place >= first_place && place <= last_place)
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
        SCOPED_TRACE("cursor on " + std::string(entry_label(cursor)));
        EXPECT_NE(as_read.pictures[cursor - 1]->format->BitsPerPixel,
                  game.screen->format->BitsPerPixel);
        EXPECT_EQ(converted.pictures[cursor - 1]->format->BitsPerPixel,
                  game.screen->format->BitsPerPixel);
        game.skin = cursor;
        skin_apply_surface(&game, font_, as_read.pictures.data());
        Frame with_as_read = shown;
        skin_apply_surface(&game, font_, converted.pictures.data());
        EXPECT_TRUE(same_frame(shown, with_as_read));
        EXPECT_TRUE(same_frame(shown, chooser_as_laid_out(as_read.pictures.data(), cursor, font_)));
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
    // Each preview as read and its copy; the title, each entry dim, and the
    // first four bright.
    EXPECT_EQ(seam.surfaces_made, 2 * ENTRIES + 2 * (1 + ENTRIES + 4));
    EXPECT_EQ(seam_surfaces_alive(), surfaces);
}

// ------------------------------------------------------------ bad input

TEST_F(ChooserTest, UnreadableFontQuitsWithStatusOneBeforeLoadingAnything)
{
    Game &game = started_game().game;
    ScratchMedia media(Changes{{"digifaw.ttf", ""}});
    push_batches({{{BUTTON, BUTTON_START}}}, FIRST_BATCH_MS);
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
    std::string name;
    std::string file;
    std::string bytes; // "" leaves the file out
};

void PrintTo(const BadPreview &c, std::ostream *out)
{
    *out << c.name;
}

// Each line's preview missing, and the first and Random's not a picture.
std::vector<BadPreview> bad_previews()
{
    std::vector<BadPreview> cases;
    for (int line = 1; line <= ENTRIES; line++)
        cases.push_back({std::string(entry_label(line)) + "Missing",
                         media_name(skin_catalogue[line - 1].preview), ""});
    cases.push_back({"FirstGarbage", media_name(skin_catalogue[0].preview), "JFIF? no.\n"});
    cases.push_back({"RandomsGarbage", media_name(skin_catalogue[SKIN_RANDOM - 1].preview),
                     "\xff\xd8\xff garbage"});
    return cases;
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
    Files, UnreadablePreview, ::testing::ValuesIn(bad_previews()),
    [](const ::testing::TestParamInfo<BadPreview> &info) { return info.param.name; });
