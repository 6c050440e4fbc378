// The match screen as it is shown: background, the blinking overlay, the
// score line, the ball under the rackets, and the pause layer on top. Each
// shown frame is compared with one drawn here from the skin's own files and
// the screen's layout.
#include <climits>
#include <string>

#include "fixture.h"

namespace {

// A match in this mode and skin with the ball and rackets well apart and
// clear of the score line and of both overlays.
Records &posed(int mode, int skin)
{
    // With the ball 10 x 10, these positions put it on columns 150 to 159 and rows 60 to 69, while
    // the rackets keep to columns 10 to 13 and 310 to 313. Tests that paint a part last, whatever
    // its real place in the drawing order, depend on this distance.
    MatchState state{mode, skin};
    state.ball_x = 150;
    state.ball_y = 60;
    state.left_y = 30;
    state.right_y = 170;
    // One score of one digit and one of two: the left one must come out padded as "07", which the
    // test of failed rendering also expects by name.
    state.left_score = 7;
    state.right_score = 10;
    return match_in_state(state);
}

// Draws the match once through the real drawing function and returns what was on the screen at the
// flip. A null pause means no pause layer.
Frame shown(Records &r, SDL_Surface *pause = nullptr)
{
    Frame frame;
    keep_last_frame(&frame);
    // The counter isn't reset here, so the check is on the difference: this call must add exactly
    // one flip to those already made.
    long flips = seam.flips;
    game_apply_surface(&r.game, r.ball, r.left, r.right, pause);
    // The hook was given the address of the local frame, so it has to go before the function
    // returns; a later flip would otherwise write to a dead object.
    seam.on_flip = nullptr;
    EXPECT_EQ(seam.flips, flips + 1) << "one frame is shown";
    return frame;
}

// The box of a text's drawn pixels once it is placed on the screen at (x, y)
// and clipped by it.
Box visible_ink(SDL_Surface *text, int x, int y)
{
    // Compares an empty canvas with one that holds only the text, so blank margins inside the
    // text's surface don't count as ink. As in the other boxes, x1 and y1 lie one past the last
    // pixel.
    Canvas blank, drawn;
    drawn.draw(text, x, y);
    return frame_diff(blank.frame(), drawn.frame()).box;
}

} // namespace

// Hit counts 0 to 3 show the overlay's off and on states twice each. In Special the count is also
// the number in the score line, so there each of the four frames has its own text as well.
TEST_F(SeamTest, MatchFrameIsBackgroundOverlayScoreLineBallThenRackets)
{
    for (int skin = SKIN_BASIC; skin <= LAST_SKIN; skin++) {
        for (int mode : {MODE_TWO_PLAYERS, MODE_SPECIAL}) {
            for (int hits : {0, 1, 2, 3}) {
                SCOPED_TRACE(::testing::Message() << "skin " << skin << ", mode " << mode
                                                  << ", hits " << hits);
                Records &r = posed(mode, skin);
                r.game.hits = hits;
                EXPECT_TRUE(same_frame(shown(r),
                                       expected_match_frame(r.game, r.ball, r.left, r.right)));
            }
        }
    }
}

struct OverlayCase {
    int skin;
    Box where; // empty: never shown
};

// Each skin's overlay where its row puts it, the size of its picture.
std::vector<OverlayCase> overlay_cases()
{
    // Built at run time because a box needs the size of the loaded picture. A skin without an
    // overlay keeps the default, empty box.
    std::vector<OverlayCase> cases;
    for (int skin = SKIN_BASIC; skin <= LAST_SKIN; skin++) {
        const SkinLook &look = skin_look(skin);
        Box where;
        if (look.overlay != nullptr) {
            // A null picture gets the whole screen as its box. An empty box would make the case
            // look like a skin that has no overlay, and the test would then expect no change at
            // odd counts.
            SDL_Surface *overlay = media_picture(look.overlay);
            where = overlay == nullptr ? Box{0, 0, SCREEN_W, SCREEN_H}
                                       : Box{look.overlay_x, look.overlay_y,
                                             look.overlay_x + overlay->w, look.overlay_y + overlay->h};
        }
        cases.push_back({skin, where});
    }
    return cases;
}

// Takes the frames for 0 to 5 hits first, then compares each with the one for no hits, so that a
// difference can come only from the hit count.
TEST_F(SeamTest, OverlayShowsOnlyWhileTheHitCountIsOdd)
{
    for (const OverlayCase &c : overlay_cases()) {
        SCOPED_TRACE(::testing::Message() << "skin " << c.skin);
        // The mode matters: with two players the score line shows the rackets' scores, so the hits
        // change nothing but the overlay. In Special the count itself is on the screen and every
        // frame would differ.
        Records &r = posed(MODE_TWO_PLAYERS, c.skin);
        std::vector<Frame> frames;
        for (int hits = 0; hits <= 5; hits++) {
            r.game.hits = hits;
            frames.push_back(shown(r));
        }
        for (int hits = 1; hits <= 5; hits++) {
            SCOPED_TRACE(::testing::Message() << "hits " << hits);
            FrameDiff diff = frame_diff(frames[0], frames[static_cast<size_t>(hits)]);
            if (hits % 2 == 0 || c.where.empty()) {
                EXPECT_EQ(diff.count, 0);
                continue;
            }
            // Only the overlay's own box changes, and it holds the overlay.
            EXPECT_GT(diff.count, 0);
            // These are bounds and not equalities, because overlay pixels that are see-through or
            // match the background leave no difference and can make the changed box smaller than
            // the picture.
            EXPECT_GE(diff.box.x0, c.where.x0);
            EXPECT_GE(diff.box.y0, c.where.y0);
            EXPECT_LE(diff.box.x1, c.where.x1);
            EXPECT_LE(diff.box.y1, c.where.y1);
            // The overlay is painted here on top of a finished frame, though the match draws it
            // before the score line, ball and rackets. Both give the same picture only as long as
            // none of these overlaps it.
            Canvas expected(frames[0]);
            expected.draw(media_picture(skin_look(c.skin).overlay), c.where.x0, c.where.y0);
            EXPECT_TRUE(same_frame(frames[static_cast<size_t>(hits)], expected.frame()));
        }
    }
}

// The numbers are put into the match, the two texts are what the line must show for them. In
// Special the second text comes from the hits; in the other modes both come from the scores and
// the hits must not appear.
struct ScoreCase {
    int mode;
    int left, right, hits;
    const char *first, *second; // the two texts of the line
    int first_x;                // left edge of the first text; -1: right edge at 140
    int second_x;
};

// Scores are padded to two digits (9 and 5 give "09" and "05"), but the count in Special isn't (7
// stays "7"). INT_MAX is the longest text a count can give.
const ScoreCase score_cases[] = {
    {MODE_ONE_PLAYER, 7, 10, 0, "07", "10", -1, 180},
    {MODE_TWO_PLAYERS, 0, 0, 5, "00", "00", -1, 180},
    {MODE_TWO_PLAYERS, 1, 4, 0, "01", "04", -1, 180},
    {MODE_TWO_PLAYERS, 10, 9, 0, "10", "09", -1, 180},
    {MODE_CLOCK, 9, 5, 0, "09", "05", -1, 180},
    {MODE_CLOCK, 23, 59, 3, "23", "59", -1, 180},
    {MODE_SPECIAL, 0, 0, 0, "score", "0", 80, 200},
    {MODE_SPECIAL, 0, 0, 7, "score", "7", 80, 200},
    {MODE_SPECIAL, 0, 0, 123, "score", "123", 80, 200},
    {MODE_SPECIAL, 0, 0, INT_MAX, "score", "2147483647", 80, 200},
};

// Checks the line twice: first where its ink begins and ends, then pixel by pixel against a frame
// rebuilt from the two texts.
TEST_F(SeamTest, ScoreLineSitsOnTheTopRowAroundTheCentre)
{
    for (const ScoreCase &c : score_cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ": " << c.first << " "
                                          << c.second);
        Records &r = posed(c.mode, SKIN_KITSCH);
        r.left.score = c.left;
        r.right.score = c.right;
        r.game.hits = c.hits;
        r.ball.x = 60;
        r.ball.y = 200;
        Frame frame = shown(r);
        Rgb colour = skin_look(SKIN_KITSCH).text;
        auto first = text_picture(MATCH_FONT_PT, c.first, colour);
        auto second = text_picture(MATCH_FONT_PT, c.second, colour);
        // A right-aligned text starts its own width before column 140: one 30 pixels wide would
        // start at 110 and end on column 139.
        int first_x = c.first_x < 0 ? 140 - first->w : c.first_x;

        // What the line adds to the frame reaches from the first text's first
        // drawn column to the second text's last one, from the top row.
        Frame bare = expected_match_frame(r.game, r.ball, r.left, r.right, false);
        // Both frames come from the same state, and the last argument of the bare one leaves out
        // the score line. The overlay that an odd count brings is therefore in both and drops out
        // of the difference.
        FrameDiff line = frame_diff(bare, frame);
        Box ink_first = visible_ink(first.get(), first_x, 0);
        Box ink_second = visible_ink(second.get(), c.second_x, 0);
        EXPECT_EQ(line.box.x0, ink_first.x0);
        EXPECT_EQ(line.box.x1, ink_second.x1);
        EXPECT_EQ(line.box.y0, std::min(ink_first.y0, ink_second.y0));
        EXPECT_EQ(line.box.y1, std::max(ink_first.y1, ink_second.y1));
        // Two scores leave columns 140 to 179 free, twenty on each side of the centre at 160. The
        // word in Special starts at a fixed column instead, so this doesn't apply to it.
        if (c.first_x < 0) {
            EXPECT_LE(ink_first.x1, 140);
            EXPECT_GE(ink_second.x0, 180);
        }

        Canvas expected(bare);
        expected.draw(first.get(), first_x, 0);
        expected.draw(second.get(), c.second_x, 0);
        EXPECT_TRUE(same_frame(frame, expected.frame()));
    }
}

// Puts the ball behind each racket in turn and checks that the shared pixels have the racket's
// colour while the rest of the ball still shows.
TEST_F(SeamTest, RacketsAreDrawnOverTheBall)
{
    for (int skin = SKIN_BASIC; skin <= LAST_SKIN; skin++) {
        SCOPED_TRACE(::testing::Message() << "skin " << skin);
        Records &r = posed(MODE_TWO_PLAYERS, skin);
        // Both rackets cover three of the ball's columns.
        r.left.y = 100;
        r.right.y = 100;
        for (int ball_x : {5, 303}) {
            // At 5 the ball spans columns 5 to 14, across the left racket's 10 to 13; at 303 it
            // spans 303 to 312 and reaches the right racket's first three columns. Its rows, 110
            // to 119, lie within the rackets' 100 to 139.
            r.ball.x = ball_x;
            r.ball.y = 110;
            Frame frame = shown(r);
            Rgb racket = screen_rgb(skin_look(skin).racket.r, skin_look(skin).racket.g,
                                    skin_look(skin).racket.b);
            int racket_x = ball_x < 160 ? 10 : 310;
            for (int y = 110; y < 120; y++)
                for (int x = racket_x; x < racket_x + 4; x++)
                    EXPECT_EQ(frame.at(x, y), racket) << "at (" << x << ", " << y << ")";
            // and the ball shows beside the racket
            Frame without_ball = expected_match_frame(r.game, Ball{r.ball.image, 0, -100, 1, 1, 4},
                                                      r.left, r.right);
            // The comparison frame has its ball at row -100, where all ten rows are above the
            // screen. What differs is thus the visible part of the ball, and it must stay within
            // the ball's own ten columns.
            FrameDiff ball_part = frame_diff(without_ball, frame);
            EXPECT_GT(ball_part.count, 0);
            EXPECT_GE(ball_part.box.x0, ball_x);
            EXPECT_LE(ball_part.box.x1, ball_x + 10);
            EXPECT_TRUE(same_frame(frame, expected_match_frame(r.game, r.ball, r.left, r.right)));
        }
    }
}

// Covers a ball that touches the edge without being cut, at rows 0 and 230, as well as ones partly
// outside. A partly hidden ball must neither vanish nor be pushed back inside.
TEST_F(SeamTest, BallPastAWallIsDrawnCutByTheScreenEdge)
{
    // After a bounce the ball may stand up to speed - 1 rows beyond the edge.
    for (int y : {-2, -7, 0, 230, 233, 237}) {
        SCOPED_TRACE(::testing::Message() << "ball at row " << y);
        Records &r = posed(MODE_TWO_PLAYERS, SKIN_PINK);
        r.ball.x = 100;
        r.ball.y = y;
        Frame frame = shown(r);
        EXPECT_TRUE(same_frame(frame, expected_match_frame(r.game, r.ball, r.left, r.right)));
        Frame without_ball = expected_match_frame(r.game, Ball{r.ball.image, 0, -100, 1, 1, 4},
                                                  r.left, r.right);
        FrameDiff ball_part = frame_diff(without_ball, frame);
        EXPECT_GT(ball_part.count, 0);
        // The visible rows are the ball's ten cut to the screen: a ball at -7 may only change rows
        // 0 to 2, and one at 237 only rows 237 to 239.
        EXPECT_GE(ball_part.box.y0, std::max(0, y));
        EXPECT_LE(ball_part.box.y1, std::min(SCREEN_H, y + 10));
    }
}

struct PauseLayerCase {
    int pause_w, pause_h; // 0: no pause picture
    int time_w, time_h;   // 0: no clock-setting picture
    Box pause_box, time_box;
};

// The boxes follow from left = 160 - w / 2 and top = 100 - h / 2, so the pause picture is centred
// on row 100, not on the screen's middle row. The clock picture starts 70 rows below that top: a
// height of 20 gives 90 and then 160. The odd sizes fix the rounding, since the half is rounded
// down before it is subtracted: 160 - 181 / 2 is 70, whereas (320 - 181) / 2 would be 69.
const PauseLayerCase pause_layer_cases[] = {
    {180, 60, 0, 0, Box{70, 70, 250, 130}, Box{}},
    {180, 60, 200, 40, Box{70, 70, 250, 130}, Box{60, 140, 260, 180}},
    // the clock picture's top follows the pause picture's height, not its own
    {180, 60, 50, 100, Box{70, 70, 250, 130}, Box{135, 140, 185, 240}},
    {180, 60, 200, 10, Box{70, 70, 250, 130}, Box{60, 140, 260, 150}},
    {100, 20, 200, 10, Box{110, 90, 210, 110}, Box{60, 160, 260, 170}},
    {181, 61, 201, 41, Box{70, 70, 251, 131}, Box{60, 140, 261, 181}},
    // without a pause picture nothing is laid over the match
    {0, 0, 200, 40, Box{}, Box{}},
};

// Uses plain coloured rectangles in place of the real pictures, so that sizes can be chosen freely
// and each layer is known by its colour.
TEST_F(SeamTest, PauseLayerIsCentredWithTheClockPictureSeventyRowsBelowIt)
{
    const Rgb red = screen_rgb(255, 0, 0), green = screen_rgb(0, 255, 0);
    SDL_PixelFormat *f = started_game().game.screen->format;
    // Makes a surface with the screen's own colour masks, so the colour needs no conversion when
    // it is drawn. The caller owns the surface and has to free it.
    auto solid = [f](int w, int h, Rgb colour) {
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, f->Rmask, f->Gmask,
                                              f->Bmask, 0);
        SDL_FillRect(s, nullptr,
                     SDL_MapRGB(s->format, static_cast<Uint8>(colour.r),
                                static_cast<Uint8>(colour.g), static_cast<Uint8>(colour.b)));
        return s;
    };
    for (const PauseLayerCase &c : pause_layer_cases) {
        SCOPED_TRACE(::testing::Message() << "pause " << c.pause_w << "x" << c.pause_h
                                          << ", clock picture " << c.time_w << "x" << c.time_h);
        Records &r = posed(MODE_CLOCK, SKIN_FUTURE);
        // Taken while pause_time is still null and without a pause picture, this is the match
        // alone, on which the expected layer is painted.
        Frame plain = shown(r);
        SDL_Surface *pause = c.pause_w > 0 ? solid(c.pause_w, c.pause_h, red) : nullptr;
        // The clock picture isn't passed as an argument: the drawing function finds it through
        // this global. In the last case it is set without a pause picture, and the frame must stay
        // as it was.
        pause_time = c.time_w > 0 ? solid(c.time_w, c.time_h, green) : nullptr;
        Frame frame = shown(r, pause);

        Canvas expected(plain);
        if (!c.pause_box.empty())
            expected.fill(c.pause_box.x0, c.pause_box.y0, c.pause_w, c.pause_h, red);
        if (!c.time_box.empty())
            expected.fill(c.time_box.x0, c.time_box.y0, c.time_w, c.time_h, green);
        EXPECT_TRUE(same_frame(frame, expected.frame()));
        if (!c.time_box.empty()) {
            EXPECT_EQ(frame.at(c.time_box.x0, c.time_box.y0), green);
            // The box ends one past its last pixel, hence the - 1 to reach the opposite corner.
            EXPECT_EQ(frame.at(c.time_box.x1 - 1, c.time_box.y1 - 1), green);
        }
        if (!c.pause_box.empty()) {
            EXPECT_EQ(frame.at(c.pause_box.x0, c.pause_box.y0), red);
        }

        // In the case without a pause picture this pointer is null, which SDL_FreeSurface accepts.
        SDL_FreeSurface(pause);
        SDL_FreeSurface(pause_time);
        // The global outlives the loop, so it must not keep pointing at the freed surface: the
        // next plain frame would be drawn with it set.
        pause_time = nullptr;
    }
}

TEST_F(SeamTest, PausePicturesShowWithTheirGreySeeThrough)
{
    Records &r = posed(MODE_CLOCK, SKIN_KITSCH);
    // The count is set before the plain frame is taken, so both frames have the same overlay state
    // and differ only by the pause pictures.
    r.game.hits = 1;
    Frame plain = shown(r);
    SDL_Surface *pause = load_keyed_bmp(PAUSE_FILE, 128, 128, 128);
    pause_time = load_keyed_bmp(PAUSE_TIME_FILE, 128, 128, 128);
    Frame frame = shown(r, pause);

    // The expected frame is made from the files themselves, leaving out the pixels of the key
    // colour so that the match shows through. The places are those of the table above for a 180 x
    // 60 pause picture and a clock picture 200 wide.
    Canvas expected(plain);
    expected.draw_keyed(media_picture(PAUSE_FILE), 70, 70, Rgb{128, 128, 128});
    expected.draw_keyed(media_picture(PAUSE_TIME_FILE), 60, 140, Rgb{128, 128, 128});
    EXPECT_TRUE(same_frame(frame, expected.frame()));

    SDL_FreeSurface(pause);
    SDL_FreeSurface(pause_time);
    pause_time = nullptr;
}

// Draws each skin picture once as loaded from its file and once as load_picture returns it, and
// requires the same screen. The converted one must also have the screen's depth and masks, so that
// drawing it needs no change of pixel format.
TEST_F(SeamTest, ConvertedPicturesShowExactlyAsTheFilesDo)
{
    SDL_Surface *screen = started_game().game.screen;
    for (int skin = SKIN_BASIC; skin <= LAST_SKIN; skin++) {
        for (const char *file : {skin_look(skin).background, skin_look(skin).overlay}) {
            if (file == nullptr)
                continue;
            SCOPED_TRACE(file);
            SDL_Surface *raw = IMG_Load(file);
            SDL_Surface *converted = load_picture(file);
            ASSERT_NE(raw, nullptr);
            ASSERT_NE(converted, nullptr);
            EXPECT_EQ(converted->format->BitsPerPixel, screen->format->BitsPerPixel);
            EXPECT_EQ(converted->format->Rmask, screen->format->Rmask);
            EXPECT_EQ(converted->format->Gmask, screen->format->Gmask);
            EXPECT_EQ(converted->format->Bmask, screen->format->Bmask);
            EXPECT_EQ(converted->w, raw->w);
            EXPECT_EQ(converted->h, raw->h);

            SDL_FillRect(screen, nullptr, 0);
            apply_surface(0, 0, raw, screen);
            Frame from_file = capture(screen);
            // The screen is cleared again before the second drawing. Otherwise pixels missing from
            // the converted picture would still show the first one and go unnoticed.
            SDL_FillRect(screen, nullptr, 0);
            apply_surface(0, 0, converted, screen);
            EXPECT_TRUE(same_frame(capture(screen), from_file));
            SDL_FreeSurface(raw);
            SDL_FreeSurface(converted);
        }
    }
}

// The first text of the frame that can't be rendered is named: the left
// score, or in Special the word before the count.
TEST_F(SeamTest, TextThatCantBeRenderedIsNamedAndEndsTheProgram)
{
    struct Case {
        int mode;
        const char *text;
    };
    constexpr Case cases[] = {{MODE_TWO_PLAYERS, "07"}, {MODE_SPECIAL, "score"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Records &r = posed(c.mode, SKIN_BASIC);
        // Set only after the match has been posed, so that the failure meets the drawing of the
        // frame and not the set-up.
        seam.render_fails = true;
        EXPECT_EXITS(game_apply_surface(&r.game, r.ball, r.left, r.right, nullptr), 1,
                     std::string("^Couldn't render \"") + c.text + "\": seam: no glyphs\n" +
                         EXIT_TRACE_PATTERN + "$");
        // The exit is expected inside the macro and the loop goes on after it, so text has to
        // render again before the next case is set up.
        seam.render_fails = false;
    }
}

TEST_F(SeamTest, FailedFlipEndsTheProgramNamingTheCallAndItsReason)
{
    Records &r = posed(MODE_TWO_PLAYERS, SKIN_BASIC);
    seam.flip_fails = true;
    // The pattern is anchored at both ends: the message has to come first and the exit trace last,
    // with nothing else around them.
    EXPECT_EXITS(game_apply_surface(&r.game, r.ball, r.left, r.right, nullptr), 1,
                 std::string("^SDL_Flip failed: seam: flip refused\n") + EXIT_TRACE_PATTERN + "$");
}
