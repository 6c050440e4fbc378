// The skin catalogue and its loading: what each skin code loads, who owns
// the pictures from one match to the next, and what a damaged or missing
// picture does.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "fixture.h"

namespace {

// Checks set_skin, and the game calls that load skins through it, against the catalogue rows that
// skin_look returns. The good-path tests adopt the records' ball and racket into the seam, load
// one skin after another, compare the pictures with the media files, and follow each surface by
// serial to see which are released and when. The records outlive a single load, so a test releases
// the background and overlay itself, as a match would, and leaves the ball and racket to the next
// load. The failure tests swap in a scratch media directory or a failing surface call and match
// the message and exit trace of the program's end.
Frame drawn_alone(SDL_Surface *picture)
{
    Canvas canvas;
    canvas.draw(picture, 0, 0);
    return canvas.frame();
}

::testing::AssertionResult same_pixels(SDL_Surface *a, SDL_Surface *b)
{
    // A missing picture is reported as a failure rather than followed, so callers may pass
    // whatever a load returned.
    if (a == nullptr || b == nullptr)
        return ::testing::AssertionFailure() << "a picture is missing";
    if (a->w != b->w || a->h != b->h || a->format->BitsPerPixel != b->format->BitsPerPixel)
        return ::testing::AssertionFailure() << a->w << "x" << a->h << " at "
                                             << int(a->format->BitsPerPixel) << " bits against "
                                             << b->w << "x" << b->h << " at "
                                             << int(b->format->BitsPerPixel);
    // Only the bytes that hold pixels are compared, row by row, because each surface has its own
    // pitch and padding has no defined content. A 24-bit picture 15 pixels wide has 45 bytes to a
    // row, though its pitch may be 48.
    size_t row_bytes = static_cast<size_t>(a->w * a->format->BytesPerPixel);
    for (int y = 0; y < a->h; y++)
        if (memcmp(static_cast<Uint8 *>(a->pixels) + y * a->pitch,
                   static_cast<Uint8 *>(b->pixels) + y * b->pitch, row_bytes) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// Ends a match's pictures as the match loop does.
void release_match_pictures(Game &game)
{
    // SDL_FreeSurface ignores null, so skins without an overlay need no test here. Both pointers
    // are cleared afterwards, which makes a second call harmless.
    SDL_FreeSurface(game.background);
    game.background = nullptr;
    SDL_FreeSurface(game.overlay);
    game.overlay = nullptr;
}

// The records' pictures from earlier tests count as alive for the seam.
Records &records_adopted()
{
    Records &r = started_game();
    seam_adopt_surface(r.ball.image);
    // The right racket is not adopted separately, because it points at the same surface as the
    // left one.
    seam_adopt_surface(r.left.image);
    return r;
}

// An unreadable file gives an empty string rather than an error, so a caller that needs the
// content must check the size.
std::string file_bytes(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

struct CatalogueCase {
    int code; // Game.skin
    int row;  // the skin whose look it loads
};

// Besides the five real skins, the table holds codes with no row of their own: 0, an unresolved
// SKIN_RANDOM, and 7 and -1 on either side of the range. All four are expected to load the basic
// look.
constexpr CatalogueCase catalogue_cases[] = {
    {SKIN_BASIC, SKIN_BASIC},   {SKIN_EXTENDED, SKIN_EXTENDED}, {SKIN_KITSCH, SKIN_KITSCH},
    {SKIN_PINK, SKIN_PINK},     {SKIN_FUTURE, SKIN_FUTURE},     {0, SKIN_BASIC},
    {SKIN_RANDOM, SKIN_BASIC},  {7, SKIN_BASIC},                {-1, SKIN_BASIC},
};

TEST_F(SeamTest, EachSkinCodeLoadsItsCatalogueRow)
{
    Records &r = records_adopted();
    SDL_Surface *screen = r.game.screen;
    for (const CatalogueCase &c : catalogue_cases) {
        SCOPED_TRACE(::testing::Message() << "skin code " << c.code);
        const SkinLook &look = skin_look(c.row);
        r.game.skin = c.code;
        // This marker goes in before the load, so that a set_skin writing the whole colour instead
        // of its three channels is caught below.
        r.game.textcolor.unused = 0xA5;
        set_skin(&r.game, &r.ball, &r.left, &r.right);

        ASSERT_NE(r.game.background, nullptr);
        // Background and overlay are compared as drawn, so the loaded surface may have another
        // pixel format than the file. The ball below is held to the stricter same_pixels, which
        // also demands equal depth.
        EXPECT_TRUE(same_frame(drawn_alone(r.game.background),
                               drawn_alone(media_picture(look.background))));
        if (look.overlay != nullptr) {
            ASSERT_NE(r.game.overlay, nullptr);
            EXPECT_TRUE(same_frame(drawn_alone(r.game.overlay),
                                   drawn_alone(media_picture(look.overlay))));
        } else {
            EXPECT_EQ(r.game.overlay, nullptr);
        }

        EXPECT_EQ(r.game.textcolor.r, look.text.r);
        EXPECT_EQ(r.game.textcolor.g, look.text.g);
        EXPECT_EQ(r.game.textcolor.b, look.text.b);
        EXPECT_EQ(r.game.textcolor.unused, 0xA5) << "the fourth byte is not the skin's";

        // The ball is the file's picture as it is, without a colour key yet.
        ASSERT_NE(r.ball.image, nullptr);
        EXPECT_TRUE(same_pixels(r.ball.image, media_picture(look.ball)));
        EXPECT_EQ(r.ball.image->flags & SDL_SRCCOLORKEY, 0u);

        // One 4 x 40 racket picture, shared, all of it the skin's colour as
        // the screen shows it.
        ASSERT_NE(r.left.image, nullptr);
        EXPECT_EQ(r.right.image, r.left.image);
        EXPECT_EQ(r.left.image->w, RACKET_W);
        EXPECT_EQ(r.left.image->h, RACKET_H);
        EXPECT_EQ(r.left.image->format->BitsPerPixel, 16);
        // The black ground makes the racket's edges visible: the pixels just outside it, at (4, 0)
        // and (0, 40), must still be black after the blit.
        SDL_FillRect(screen, nullptr, 0);
        apply_surface(0, 0, r.left.image, screen);
        Frame shown = capture(screen);
        Rgb racket = screen_rgb(look.racket.r, look.racket.g, look.racket.b);
        for (int y = 0; y < RACKET_H; y++)
            for (int x = 0; x < RACKET_W; x++)
                ASSERT_EQ(shown.at(x, y), racket) << "at (" << x << ", " << y << ")";
        EXPECT_EQ(shown.at(RACKET_W, 0), (Rgb{0, 0, 0}));
        EXPECT_EQ(shown.at(0, RACKET_H), (Rgb{0, 0, 0}));

        release_match_pictures(r.game);
    }
}

TEST_F(SeamTest, SkinLoadDropsThePreviousMatchPicturesWithoutReleasingThem)
{
    // Background and overlay belong to the match loop, which releases them:
    // the next load only forgets them, and skins without an overlay have none.
    Records &r = records_adopted();
    // Skins with and without an overlay alternate, so a pointer left over from the skin before
    // would show up as an overlay where none belongs.
    const int order[] = {SKIN_EXTENDED, SKIN_PINK, SKIN_KITSCH, SKIN_FUTURE, SKIN_EXTENDED,
                         SKIN_BASIC};
    SDL_Surface *earlier[2] = {nullptr, nullptr}; // background, overlay
    long serials[2] = {0, 0};
    for (int skin : order) {
        SCOPED_TRACE(::testing::Message() << "skin " << skin);
        r.game.skin = skin;
        set_skin(&r.game, &r.ball, &r.left, &r.right);
        bool has_overlay = skin == SKIN_EXTENDED || skin == SKIN_KITSCH;
        EXPECT_EQ(r.game.overlay != nullptr, has_overlay);
        for (int n = 0; n < 2; n++) {
            if (earlier[n] == nullptr)
                continue;
            // The check comes before the test's own release. Serials are compared as well as
            // pointers, since a freed surface's address can be handed out again to a new one.
            EXPECT_FALSE(seam_serial_freed(serials[n])) << (n == 0 ? "background" : "overlay");
            EXPECT_EQ(seam_surface_serial(earlier[n]), serials[n]);
            SDL_FreeSurface(earlier[n]);
        }
        earlier[0] = r.game.background;
        earlier[1] = r.game.overlay;
        serials[0] = seam_surface_serial(earlier[0]);
        serials[1] = seam_surface_serial(earlier[1]);
    }
    // Each turn of the loop freed the pictures of the turn before, so only the last skin's are
    // left. They are still in the records and are released here once.
    release_match_pictures(r.game);
    EXPECT_EQ(seam.surfaces_double_freed, 0);
}

TEST_F(SeamTest, NextSkinLoadReleasesTheBallAndTheSharedRacketOnceEach)
{
    Records &r = records_adopted();
    // Kitsch comes twice in a row because reloading the same skin must replace its pictures too,
    // not keep the old ones.
    const int order[] = {SKIN_KITSCH, SKIN_KITSCH, SKIN_BASIC, SKIN_FUTURE, SKIN_PINK};
    for (int skin : order) {
        SCOPED_TRACE(::testing::Message() << "skin " << skin);
        long old_ball = seam_surface_serial(r.ball.image);
        long old_racket = seam_surface_serial(r.left.image);
        // Both rackets share one picture, so releasing it through each of them would raise this
        // count. It is read before the load so that each turn is judged by itself.
        long double_frees = seam.surfaces_double_freed;
        r.game.skin = skin;
        set_skin(&r.game, &r.ball, &r.left, &r.right);
        if (old_ball != 0) {
            EXPECT_TRUE(seam_serial_freed(old_ball));
            EXPECT_TRUE(seam_serial_freed(old_racket));
        }
        EXPECT_EQ(seam.surfaces_double_freed, double_frees);
        EXPECT_TRUE(seam_surface_alive(r.ball.image));
        EXPECT_TRUE(seam_surface_alive(r.left.image));
        EXPECT_EQ(r.right.image, r.left.image);
        release_match_pictures(r.game);
        // all that is left is this skin's ball and racket
        EXPECT_EQ(seam_surfaces_alive(), 2);
    }
}

TEST_F(SeamTest, MatchAfterMatchKeepsOneMatchFontAndOneBallAndRacket)
{
    Records &r = records_adopted();
    const int skins[] = {SKIN_EXTENDED, SKIN_KITSCH, SKIN_BASIC, SKIN_PINK,
                         SKIN_FUTURE,   SKIN_KITSCH, SKIN_EXTENDED};
    for (int skin : skins) {
        SCOPED_TRACE(::testing::Message() << "skin " << skin);
        r.game.mode = MODE_TWO_PLAYERS;
        r.game.skin = skin;
        // The quit is queued before the match starts, because launch_game returns only when its
        // loop ends; 400 ms on the fake clock leaves time for some play.
        seam_push_quit(seam.now_ms + 400);
        launch_game(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_EQ(seam_fonts_alive(), 1);
        EXPECT_EQ(seam_surfaces_alive(), 2);
        EXPECT_TRUE(seam_surface_alive(r.ball.image));
        EXPECT_TRUE(seam_surface_alive(r.left.image));
    }
    // The count after each match can't show two fonts open for a moment during a change, but this
    // highest count does.
    EXPECT_EQ(seam.fonts_open_most, 1);
    EXPECT_EQ(seam.surfaces_double_freed, 0);
}

TEST_F(SeamTest, RacketPictureThatCantBeMadeEndsTheProgramWithTheLibrarysReason)
{
    Records &r = started_game();
    r.game.skin = SKIN_PINK;
    seam.create_surface_fails = true;
    EXPECT_EXITS(set_skin(&r.game, &r.ball, &r.left, &r.right), 1,
                 std::string("^CreateRGBSurface failed: seam: out of surfaces\n") +
                     EXIT_TRACE_PATTERN);
}

struct BadBallCase {
    int skin;
    const char *file;
};

constexpr BadBallCase bad_ball_cases[] = {
    {SKIN_BASIC, "ball.bmp"},           // missing
    {SKIN_EXTENDED, "ball.bmp"},        // missing
    {SKIN_KITSCH, "glam_ball.bmp"},     // not a picture at all
    {SKIN_PINK, "pink_ball.bmp"},       // cut short
    {SKIN_FUTURE, "future_ball.bmp"},   // a JPEG under a BMP's name
};

TEST_F(SeamTest, BallPictureThatCantBeReadIsNamedAndEndsTheProgram)
{
    std::string pink = file_bytes("./medias/pink_ball.bmp");
    ASSERT_GT(pink.size(), 60u);
    // One directory serves every case, since each skin's ball is damaged in its own way and the
    // two missing ones share ball.bmp. Sixty bytes of the pink ball cover the usual 54 bytes of
    // BMP headers and only six more, so the file starts well and then runs out.
    ScratchMedia media(Changes{{"ball.bmp", ""},
                        {"glam_ball.bmp", "these bytes are no picture\n"},
                        {"pink_ball.bmp", pink.substr(0, 60)},
                        {"future_ball.bmp", "@skin_5.jpg"}});
    Records &r = started_game();
    for (const BadBallCase &c : bad_ball_cases) {
        SCOPED_TRACE(c.file);
        r.game.mode = MODE_ONE_PLAYER;
        r.game.skin = c.skin;
        std::string pattern = std::string("^Couldn't load \\./medias/") + c.file +
                              ": [^\n]+\nexit trace: Mix_CloseAudio TTF_Quit SDL_Quit";
        // The directory is entered inside the statement that ends the program, so no leave() is
        // needed after it.
        EXPECT_EXITS(
            {
                media.enter();
                init_game(&r.game, &r.ball, &r.left, &r.right);
            },
            1, pattern.c_str());
    }
}

struct BadCourtCase {
    int skin;
    const char *file;
    const char *bytes; // "" leaves the file out
};

constexpr BadCourtCase bad_court_cases[] = {
    {SKIN_BASIC, "base.jpg", ""},
    {SKIN_EXTENDED, "logo.jpg", "these bytes are no picture\n"},
    {SKIN_EXTENDED, "logo_i.jpg", ""},
    {SKIN_KITSCH, "glam_tezz.jpg", "\xff\xd8\xff cut short"},
    {SKIN_FUTURE, "future.jpg", ""},
};

TEST_F(SeamTest, BackgroundOrOverlayThatCantBeReadIsNamedAndEndsTheProgram)
{
    Records &r = started_game();
    for (const BadCourtCase &c : bad_court_cases) {
        SCOPED_TRACE(c.file);
        // Each case gets a directory with a single damaged file. If a skin's background and
        // overlay were both bad, the message would name whichever was loaded first.
        ScratchMedia media(Changes{{c.file, c.bytes}});
        r.game.skin = c.skin;
        // The name becomes part of a pattern, so its dot is escaped to match only a dot:
        // logo_i.jpg turns into logo_i\.jpg.
        std::string file = std::regex_replace(c.file, std::regex("\\."), "\\.");
        std::string pattern =
            "^Couldn't load \\./medias/" + file + ": [^\n]+\n" + EXIT_TRACE_PATTERN + "$";
        EXPECT_EXITS(
            {
                media.enter();
                set_skin(&r.game, &r.ball, &r.left, &r.right);
            },
            1, pattern);
    }
}

// The overlays are asked for only by the skins that show one.
TEST_F(SeamTest, SkinsWithoutAnOverlayNeverReadOne)
{
    // With both overlay files gone, an attempt to load one would end the program, and the load
    // counts at the end would show it as well.
    ScratchMedia media(Changes{{"logo_i.jpg", ""}, {"glam_tezz.jpg", ""}});
    Records &r = records_adopted();
    media.enter();
    for (int skin : {SKIN_BASIC, SKIN_PINK, SKIN_FUTURE}) {
        SCOPED_TRACE(skin);
        r.game.skin = skin;
        set_skin(&r.game, &r.ball, &r.left, &r.right);
        EXPECT_NE(r.game.background, nullptr);
        EXPECT_EQ(r.game.overlay, nullptr);
        release_match_pictures(r.game);
    }
    // This test carries on in the same process, so it has to leave the scratch directory itself.
    media.leave();
    EXPECT_EQ(seam.loads[MEDIA_DIR "logo_i.jpg"], 0);
    EXPECT_EQ(seam.loads[MEDIA_DIR "glam_tezz.jpg"], 0);
}
