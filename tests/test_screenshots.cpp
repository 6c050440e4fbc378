// The screenshots in docs/, made by tools/make_screenshots.sh from the game
// itself: every run writes the same bytes, each picture is the screen it is
// named after (drawn again here from the media files and the screens'
// layouts, pixel for pixel), and the committed pictures are what the tool
// makes from the media as they are now.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <ftw.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "fixture.h"

namespace {

// The end screen's last line: the handheld's button, or the desk's key.
#ifdef QUOVIX_HANDHELD
constexpr const char *continue_words = "Press start to continue";
#else
constexpr const char *continue_words = "Press Enter to continue";
#endif


constexpr int ENLARGED = 3; // NAME@3x.png

// The screen's own pixel value for an 8-bit colour. A shot's colours are
// widened from the screen's by the seam's rule, and narrowing them back
// gives the pixels the game drew, whichever rule the library widens by.
Uint16 screen_pixel(Rgb c)
{
    return static_cast<Uint16>(SDL_MapRGB(started_game().game.screen->format,
                                          static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                          static_cast<Uint8>(c.b)));
}

// A shot read back as the screen it was taken from; empty if unreadable.
Frame read_shot(const std::string &file)
{
    Frame frame;
    SDL_Surface *picture = media_picture(file.c_str());
    if (picture == nullptr)
        return frame;
    frame.w = picture->w;
    frame.h = picture->h;
    frame.format = *started_game().game.screen->format;
    frame.format.palette = nullptr;
    SDL_LockSurface(picture);
    for (int y = 0; y < picture->h; y++)
        for (int x = 0; x < picture->w; x++)
            frame.pixels.push_back(screen_pixel(picture_rgb(picture, x, y)));
    SDL_UnlockSurface(picture);
    return frame;
}

// A run of the tool into a directory of its own.
struct ToolRun {
    std::string dir;
    int status = -1;
    std::string log;
};

ToolRun make_shots()
{
    ToolRun run;
    const char *source = getenv("QUOVIX_SOURCE_DIR");
    if (source == nullptr) {
        ADD_FAILURE() << "QUOVIX_SOURCE_DIR is not set";
        return run;
    }
    char pattern[] = "/tmp/quovix-shots-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory";
        return run;
    }
    run.dir = pattern;
    const std::string log = run.dir + "/tool.log";
    const std::string command = "bash '" + std::string(source) + "/tools/make_screenshots.sh' '" +
                                run.dir + "' >'" + log + "' 2>&1";
    int status = system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = read_whole_file(log);
    return run;
}

void remove_tree(const std::string &dir)
{
    if (dir.empty())
        return;
    nftw(
        dir.c_str(),
        [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
}

class ScreenshotTest : public SeamTest {
protected:
    // A run of the tool that must have worked; removed after the test.
    ToolRun shots()
    {
        runs_.push_back(make_shots());
        EXPECT_EQ(runs_.back().status, 0) << runs_.back().log;
        return runs_.back();
    }
    void TearDown() override
    {
        for (const ToolRun &run : runs_)
            remove_tree(run.dir);
    }

private:
    std::vector<ToolRun> runs_;
};

std::string shot_file(const ToolRun &run, const char *name, bool enlarged = false)
{
    return run.dir + "/" + name + (enlarged ? "@3x" : "") + ".png";
}

// ---------------------------------------------------------------------------
// Each shot and what it shows: the session the tool plays, screen by screen.

enum class Screen { Title, Menu, Chooser, Match, Pause, GameOver };

struct ShotCase {
    const char *name;
    Screen screen;
    int mode, skin;
    int left_score, right_score;
    int cursor; // the menu's or the chooser's
};

// The clock's scores: the session's day starts at 10:28:00.
constexpr ShotCase SHOT_CASES[] = {
    {"title", Screen::Title, MODE_MENU, 0, 0, 0, 0},
    {"menu", Screen::Menu, MODE_MENU, 0, 0, 0, MODE_ONE_PLAYER},
    {"chooser", Screen::Chooser, MODE_CLOCK, 0, 0, 0, SKIN_KITSCH},
    {"match-basic", Screen::Match, MODE_ONE_PLAYER, SKIN_BASIC, 0, 0, 0},
    {"match-future", Screen::Match, MODE_CLOCK, SKIN_FUTURE, 10, 28, 0},
    {"pause", Screen::Pause, MODE_CLOCK, SKIN_FUTURE, 10, 28, 0},
    {"gameover", Screen::GameOver, MODE_ONE_PLAYER, SKIN_BASIC, 0, SCORE_TO_WIN, 0},
};

Rgb grey(int level)
{
    return Rgb{level, level, level};
}

void draw_centred(Canvas *canvas, int points, const char *text, Rgb colour, int y)
{
    auto rendered = text_picture(points, text, colour);
    ASSERT_NE(rendered, nullptr) << text;
    canvas->draw(rendered.get(), SCREEN_W / 2 - rendered->w / 2, y);
}

Frame title_screen()
{
    SDL_Surface *title = media_picture(INTRO_FILE);
    Canvas canvas;
    canvas.draw(title, SCREEN_W / 2 - title->w / 2, SCREEN_H / 2 - title->h / 2);
    return canvas.frame();
}

// The title at the top edge where its slide ends, the menu's entries under it.
Frame menu_screen(int cursor)
{
    SDL_Surface *title = media_picture(INTRO_FILE);
    int title_y = SCREEN_H / 2 - title->h / 2;
    while (title_y >= 0)
        title_y -= 5;
    Canvas canvas;
    canvas.draw(title, SCREEN_W / 2 - title->w / 2, title_y);
    for (int entry = 0; entry < MENU_ENTRIES; entry++)
        draw_centred(&canvas, SMALL_FONT_PT, menu_entries[entry].label,
                     grey(entry == cursor ? 220 : 128), menu_entry_y(entry));
    return canvas.frame();
}

Frame chooser_screen(int cursor)
{
    SDL_Surface *preview = media_picture(skin_catalogue[cursor - 1].preview);
    Canvas canvas;
    canvas.draw(preview, SCREEN_W / 2 - preview->w / 2, 30);
    draw_centred(&canvas, SMALL_FONT_PT, "Select a skin", grey(220), 5);
    for (int line = 1; line <= SKIN_RANDOM; line++)
        draw_centred(&canvas, SMALL_FONT_PT, skin_catalogue[line - 1].label,
                     grey(line == cursor ? 220 : 128), chooser_entry_y(line));
    return canvas.frame();
}

Frame gameover_screen(const ShotCase &c)
{
    const Rgb text = skin_look(c.skin).text;
    SDL_Surface *death = media_picture(DEATH_FILE);
    Canvas canvas;
    canvas.draw(death, SCREEN_W - death->w, 0);
    draw_centred(&canvas, MATCH_FONT_PT, "Game over", text, 55);
    std::string winner = std::string("Player ") + (c.left_score == SCORE_TO_WIN ? "1" : "2") +
                         " wins";
    auto line = text_picture(SMALL_FONT_PT, winner.c_str(), text);
    canvas.draw(line.get(), SCREEN_W / 2 - line->w / 2, 130 - line->h / 2);
    auto press = text_picture(SMALL_FONT_PT, continue_words, text);
    canvas.draw(press.get(), SCREEN_W / 2 - press->w / 2, SCREEN_H - press->h);
    return canvas.frame();
}

// The top row of the racket in column x: the first run of exactly one
// racket's height in its colour; -1 if there is none.
int racket_top(const Frame &shot, int x, Uint16 colour)
{
    int run = 0;
    for (int y = 0; y <= shot.h; y++) {
        if (y < shot.h && shot.raw(x, y) == colour) {
            run++;
            continue;
        }
        if (run == RACKET_H)
            return y - RACKET_H;
        run = 0;
    }
    return -1;
}

// Where the ball picture shows whole, its cyan ground left out; false if
// nowhere.
bool find_ball(const Frame &shot, SDL_Surface *ball, int *at_x, int *at_y)
{
    struct Ink {
        int x, y;
        Uint16 colour;
    };
    std::vector<Ink> ink;
    SDL_LockSurface(ball);
    for (int y = 0; y < ball->h; y++)
        for (int x = 0; x < ball->w; x++) {
            Rgb c = picture_rgb(ball, x, y);
            if (!(c == Rgb{0, 255, 255}))
                ink.push_back(Ink{x, y, screen_pixel(c)});
        }
    SDL_UnlockSurface(ball);
    for (int y = 0; y + ball->h <= shot.h; y++)
        for (int x = 0; x + ball->w <= shot.w; x++) {
            bool whole = !ink.empty();
            for (size_t i = 0; whole && i < ink.size(); i++)
                whole = shot.raw(x + ink[i].x, y + ink[i].y) == ink[i].colour;
            if (whole) {
                *at_x = x;
                *at_y = y;
                return true;
            }
        }
    return false;
}

// The match screen (with the pause pictures over it for the pause screen),
// the ball and the rackets where the shot shows them.
::testing::AssertionResult match_screen(const ShotCase &c, const Frame &shot, Frame *expected)
{
    const SkinLook &look = skin_look(c.skin);
    const Uint16 racket = screen_pixel(look.racket);
    Records r{};
    r.game.mode = c.mode;
    r.game.skin = c.skin;
    r.game.hits = 0;
    r.left.x = LEFT_RACKET_X;
    r.right.x = RIGHT_RACKET_X;
    r.left.score = c.left_score;
    r.right.score = c.right_score;
    r.left.y = racket_top(shot, LEFT_RACKET_X, racket);
    r.right.y = racket_top(shot, RIGHT_RACKET_X, racket);
    if (r.left.y < 0 || r.right.y < 0)
        return ::testing::AssertionFailure()
               << "a racket is not to be seen whole (left top " << r.left.y << ", right top "
               << r.right.y << ")";
    if (!find_ball(shot, media_picture(look.ball), &r.ball.x, &r.ball.y))
        return ::testing::AssertionFailure() << "the ball is not to be seen whole";
    *expected = expected_match_frame(r.game, r.ball, r.left, r.right);
    if (c.screen == Screen::Pause) {
        Canvas canvas(*expected);
        SDL_Surface *pause = media_picture(PAUSE_FILE);
        canvas.draw_keyed(pause, SCREEN_W / 2 - pause->w / 2, 100 - pause->h / 2, grey(128));
        if (c.mode == MODE_CLOCK) {
            SDL_Surface *setting = media_picture(PAUSE_TIME_FILE);
            canvas.draw_keyed(setting, SCREEN_W / 2 - setting->w / 2, 170 - pause->h / 2,
                              grey(128));
        }
        *expected = canvas.frame();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult shows_its_screen(const ShotCase &c, const Frame &shot)
{
    Frame expected;
    switch (c.screen) {
    case Screen::Title: expected = title_screen(); break;
    case Screen::Menu: expected = menu_screen(c.cursor); break;
    case Screen::Chooser: expected = chooser_screen(c.cursor); break;
    case Screen::GameOver: expected = gameover_screen(c); break;
    case Screen::Match:
    case Screen::Pause: {
        ::testing::AssertionResult found = match_screen(c, shot, &expected);
        if (!found)
            return found;
        break;
    }
    }
    return same_frame(shot, expected);
}

} // namespace

TEST_F(ScreenshotTest, TwoRunsWriteTheSameBytes)
{
    const ToolRun first = shots();
    const ToolRun second = shots();
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    for (const ShotCase &c : SHOT_CASES)
        for (bool enlarged : {false, true}) {
            SCOPED_TRACE(shot_file(first, c.name, enlarged));
            std::string a = read_whole_file(shot_file(first, c.name, enlarged));
            std::string b = read_whole_file(shot_file(second, c.name, enlarged));
            EXPECT_GT(a.size(), 0u);
            EXPECT_EQ(a.size(), b.size());
            EXPECT_TRUE(a == b) << "the two runs wrote different bytes";
        }
}

TEST_F(ScreenshotTest, EachShotShowsItsScreen)
{
    const ToolRun run = shots();
    ASSERT_EQ(run.status, 0);
    for (const ShotCase &c : SHOT_CASES) {
        SCOPED_TRACE(c.name);
        Frame shot = read_shot(shot_file(run, c.name));
        ASSERT_EQ(shot.w, SCREEN_W);
        ASSERT_EQ(shot.h, SCREEN_H);
        EXPECT_TRUE(shows_its_screen(c, shot));

        // The enlarged copy: each pixel a square of three by three.
        Frame big = read_shot(shot_file(run, c.name, true));
        ASSERT_EQ(big.w, SCREEN_W * ENLARGED);
        ASSERT_EQ(big.h, SCREEN_H * ENLARGED);
        long differ = 0;
        for (int y = 0; y < big.h; y++)
            for (int x = 0; x < big.w; x++)
                differ += big.raw(x, y) == shot.raw(x / ENLARGED, y / ENLARGED) ? 0 : 1;
        EXPECT_EQ(differ, 0) << "pixels of the enlarged copy that are not their shot's";
    }
}

// A change to the media or to a screen shows here until the tool is run
// again and its output committed.
TEST_F(ScreenshotTest, TheCommittedShotsAreTheToolsOutputNow)
{
    const char *source = getenv("QUOVIX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const ToolRun run = shots();
    ASSERT_EQ(run.status, 0);
    for (const ShotCase &c : SHOT_CASES)
        for (bool enlarged : {false, true}) {
#ifdef QUOVIX_HANDHELD
            // docs/ shows the desktop game, whose pause panels and end
            // screen name desk keys.
            if (std::string(c.name) == "pause" || std::string(c.name) == "gameover")
                continue;
#endif
            std::string committed = std::string(source) + "/docs/" + c.name +
                                    (enlarged ? "@3x" : "") + ".png";
            SCOPED_TRACE(committed);
            Frame old_shot = read_shot(committed);
            Frame new_shot = read_shot(shot_file(run, c.name, enlarged));
            ASSERT_GT(new_shot.w, 0);
            EXPECT_TRUE(same_frame(old_shot, new_shot))
                << "out of date: run tools/make_screenshots.sh and commit docs/";
        }
}
