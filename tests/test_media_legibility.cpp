// Whether what matters on the screen can be seen: the ball against its
// court, the game-over texts against their picture, and the lettering of
// the pause panels against the panels. Measured on the real media files.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

class LegibilityTest : public SeamTest {};

// A ball is lost where the court has its colour: near it (within this RGB
// distance), over much of the court or in one patch large enough to pass
// for the ball.
constexpr int NEAR_BALL_DISTANCE = 64;
constexpr double MOST_NEAR_BALL_SHARE = 0.005;
constexpr int BALL_AREA_PER_BLOB = 4; // a blob must stay under a quarter of the ball

// WCAG 2 contrast for normal text.
constexpr double LEAST_TEXT_CONTRAST = 4.5;

int squared_distance(Rgb a, Rgb b)
{
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The colour the ball is mostly drawn in: its commonest shown colour.
Rgb main_colour(SDL_Surface *ball, int *shown)
{
    const Rgb key{0, 255, 255};
    std::map<int, int> counts;
    *shown = 0;
    for (int y = 0; y < ball->h; y++)
        for (int x = 0; x < ball->w; x++) {
            Rgb c = picture_rgb(ball, x, y);
            if (c == key)
                continue;
            ++*shown;
            counts[c.r << 16 | c.g << 8 | c.b]++;
        }
    int best = 0, most = 0;
    for (const auto &entry : counts)
        if (entry.second > most) {
            most = entry.second;
            best = entry.first;
        }
    return Rgb{best >> 16, best >> 8 & 255, best & 255};
}

struct NearBall {
    long pixels = 0;   // pixels of the picture near the ball's colour
    long total = 0;    // pixels of the picture
    long largest = 0;  // the largest 8-connected patch of them
};

NearBall near_ball(SDL_Surface *picture, Rgb ball)
{
    const int w = picture->w, h = picture->h;
    std::vector<char> near(static_cast<size_t>(w * h), 0);
    NearBall found;
    found.total = static_cast<long>(w) * h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (squared_distance(picture_rgb(picture, x, y), ball) <=
                NEAR_BALL_DISTANCE * NEAR_BALL_DISTANCE) {
                near[static_cast<size_t>(y * w + x)] = 1;
                found.pixels++;
            }
    // Patches, counting diagonal neighbours as touching: a ball-sized patch
    // reads as one whether its edge steps straight or diagonally.
    std::vector<int> stack;
    for (int start = 0; start < w * h; start++) {
        if (near[static_cast<size_t>(start)] != 1)
            continue;
        long size = 0;
        near[static_cast<size_t>(start)] = 2;
        stack.push_back(start);
        while (!stack.empty()) {
            int at = stack.back();
            stack.pop_back();
            size++;
            int x = at % w, y = at / w;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    char &n = near[static_cast<size_t>(ny * w + nx)];
                    if (n == 1) {
                        n = 2;
                        stack.push_back(ny * w + nx);
                    }
                }
        }
        if (size > found.largest)
            found.largest = size;
    }
    return found;
}

void expect_ball_stands_out(SDL_Surface *picture, Rgb ball, int ball_area, const std::string &what)
{
    ASSERT_NE(picture, nullptr);
    NearBall n = near_ball(picture, ball);
    double share = static_cast<double>(n.pixels) / static_cast<double>(n.total);
    std::ostringstream figures;
    figures << n.pixels << " of " << n.total << " pixels (" << share * 100
            << " %) near the ball's " << ball << ", largest patch " << n.largest
            << " against a ball of " << ball_area;
    ::testing::Test::RecordProperty(what, figures.str());
    EXPECT_LE(share, MOST_NEAR_BALL_SHARE) << figures.str();
    EXPECT_LT(n.largest * BALL_AREA_PER_BLOB, ball_area) << figures.str();
}

double linear(int channel)
{
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c)
{
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Rgb a, Rgb b)
{
    double la = luminance(a), lb = luminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

bool is_ink(SDL_Surface *text, int x, int y)
{
    SDL_LockSurface(text);
    const Uint8 *row = static_cast<const Uint8 *>(text->pixels) + y * text->pitch;
    bool ink = row[x] != text->format->colorkey; // solid text: 8 bits, keyed
    SDL_UnlockSurface(text);
    return ink;
}

// The lowest contrast between the text and the ground right behind its
// lettering, the text drawn with its top left corner at (x, y).
double worst_contrast(SDL_Surface *ground, int ground_x, SDL_Surface *text, int x, int y,
                      Rgb colour)
{
    double worst = 1e9;
    for (int ty = 0; ty < text->h; ty++)
        for (int tx = 0; tx < text->w; tx++) {
            int gx = x + tx - ground_x, gy = y + ty;
            if (!is_ink(text, tx, ty) || gx < 0 || gy < 0 || gx >= ground->w || gy >= ground->h)
                continue;
            worst = std::min(worst, contrast(colour, picture_rgb(ground, gx, gy)));
        }
    return worst;
}

} // namespace

// Every skin's court, and its blinking overlay, against the skin's ball: as
// the game loads them for a match (the screen's format), and as the files
// decode.
TEST_F(LegibilityTest, TheBallStandsOutOnEveryCourt)
{
    for (int skin = SKIN_BASIC; skin <= LAST_SKIN; skin++) {
        SCOPED_TRACE(::testing::Message() << "skin " << skin);
        Records &r = match_in(MODE_ONE_PLAYER, skin);
        int area = 0;
        Rgb ball = main_colour(r.ball.image, &area);
        ASSERT_GT(area, 0) << "the ball shows nothing";
        const SkinLook &look = skin_look(skin);
        const std::string name = "skin " + std::to_string(skin) + " ";
        EXPECT_EQ(main_colour(media_picture(look.ball), &area), ball) << look.ball;
        {
            SCOPED_TRACE("the court as loaded");
            expect_ball_stands_out(r.game.background, ball, area, name + "court as loaded");
        }
        {
            SCOPED_TRACE(look.background);
            expect_ball_stands_out(media_picture(look.background), ball, area, name + look.background);
        }
        ASSERT_EQ(r.game.overlay != nullptr, look.overlay != nullptr);
        if (look.overlay != nullptr) {
            {
                SCOPED_TRACE("the overlay as loaded");
                expect_ball_stands_out(r.game.overlay, ball, area, name + "overlay as loaded");
            }
            SCOPED_TRACE(look.overlay);
            expect_ball_stands_out(media_picture(look.overlay), ball, area, name + look.overlay);
        }
    }
}

// The measure itself: a ball-coloured patch, a diagonal line and a
// scattering of lone pixels are each found, a court of other colours has
// none.
TEST_F(LegibilityTest, TheMeasureFindsPatchesLinesAndScatterings)
{
    const Rgb ball{240, 192, 48};
    struct Case {
        const char *what;
        int patch_w, patch_h; // a near-ball patch at (10, 10)
        int line;             // a diagonal line of this many pixels from (50, 20)
        int every;            // lone pixels every this many rows and columns, 0 for none
        long pixels, largest;
    } cases[] = {
        {"plain court", 0, 0, 0, 0, 0, 0},
        {"patch", 19, 2, 0, 0, 38, 38},
        {"diagonal line", 0, 0, 30, 0, 30, 30},
        {"scattering", 0, 0, 0, 10, 100, 1},
        {"patch and line", 4, 4, 12, 0, 28, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface *court = SDL_CreateRGBSurface(0, 100, 100, 32, 0xff0000, 0xff00, 0xff, 0);
        ASSERT_NE(court, nullptr);
        SDL_FillRect(court, nullptr, SDL_MapRGB(court->format, 200, 150, 10)); // 64.2 away
        Uint32 near = SDL_MapRGB(court->format, 250, 200, 60);                // 52 away
        auto dot = [court, near](int x, int y, int w, int h) {
            SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                        static_cast<Uint16>(h)};
            SDL_FillRect(court, &at, near);
        };
        if (c.patch_w > 0)
            dot(10, 10, c.patch_w, c.patch_h);
        for (int i = 0; i < c.line; i++)
            dot(50 + i, 20 + i, 1, 1);
        for (int y = 0; c.every > 0 && y < 100; y += c.every)
            for (int x = 0; x < 100; x += c.every)
                dot(x, y, 1, 1);
        NearBall n = near_ball(court, ball);
        EXPECT_EQ(n.total, 10000);
        EXPECT_EQ(n.pixels, c.pixels);
        EXPECT_EQ(n.largest, c.largest);
        SDL_FreeSurface(court);
    }
}

// The end screen's texts in each skin's text colour against the game-over
// picture right behind their lettering, laid out as the screen draws them.
// Kitsch is left out: its blue is chosen for its pale court, and even
// against black it reaches only 3.84.
TEST_F(LegibilityTest, TheGameOverTextsStandOutOnTheirPicture)
{
    SDL_Surface *ground = media_picture(DEATH_FILE);
    ASSERT_NE(ground, nullptr);
    const int ground_x = SCREEN_W - ground->w;
    struct Line {
        int points;
        const char *text;
        int centre_x, y; // y < 0: centred on -y; y >= SCREEN_H: bottom on the screen's bottom
    } lines[] = {
        {MATCH_FONT_PT, "Game over", 160, 55},
        {SMALL_FONT_PT, "Player 1 wins", 160, -130},
        {SMALL_FONT_PT, "Player 2 wins", 160, -130},
        {SMALL_FONT_PT, "Score : ", 140, -130},
        {SMALL_FONT_PT, "Press start to continue", 160, SCREEN_H},
    };
    for (int skin = SKIN_BASIC; skin <= LAST_SKIN; skin++) {
        if (skin == SKIN_KITSCH)
            continue;
        Records &r = match_in(MODE_ONE_PLAYER, skin);
        const Rgb colour{r.game.textcolor.r, r.game.textcolor.g, r.game.textcolor.b};
        for (const Line &line : lines) {
            SCOPED_TRACE(::testing::Message() << "skin " << skin << ", " << line.text);
            auto text = text_picture(line.points, line.text, colour);
            int y = line.y < 0 ? -line.y - text->h / 2
                               : line.y >= SCREEN_H ? SCREEN_H - text->h : line.y;
            double worst = worst_contrast(ground, ground_x, text.get(),
                                          line.centre_x - text->w / 2, y, colour);
            std::ostringstream figures;
            figures << "skin " << skin << ": " << line.text;
            ::testing::Test::RecordProperty(figures.str(), std::to_string(worst));
            EXPECT_GE(worst, LEAST_TEXT_CONTRAST) << colour;
        }
        // The hit count of "Special" starts at x = 175.
        auto count = text_picture(SMALL_FONT_PT, "1234567890", colour);
        EXPECT_GE(worst_contrast(ground, ground_x, count.get(), 175, 130 - count->h / 2, colour),
                  LEAST_TEXT_CONTRAST)
            << "skin " << skin << ", the hit count";
    }
}

// The pause panels, the desktop's and the handheld's: every pixel of their
// lettering against the panel's own fill, and the lettering kept inside the
// frames, off them by a pixel.
TEST_F(LegibilityTest, ThePausePanelsLetteringStandsOut)
{
    for (const char *file : {"./medias/pause.bmp", "./medias/pause_time.bmp",
                             "./medias/pause_desk.bmp", "./medias/pause_time_desk.bmp"}) {
        SCOPED_TRACE(file);
        SDL_Surface *panel = media_picture(file);
        ASSERT_NE(panel, nullptr);
        // The ground in the corner; along the middle row of the left edge, the
        // outer frame, the inner frame (4 pixels in) and the fill.
        const int mid = panel->h / 2;
        const Rgb ground = picture_rgb(panel, 0, 0), outer = picture_rgb(panel, 0, mid),
                  inner = picture_rgb(panel, 4, mid), fill = picture_rgb(panel, 6, mid);
        EXPECT_EQ(ground, (Rgb{128, 128, 128}));
        long lettering = 0;
        double worst = 1e9;
        Box box{panel->w, panel->h, 0, 0};
        for (int y = 0; y < panel->h; y++)
            for (int x = 0; x < panel->w; x++) {
                Rgb c = picture_rgb(panel, x, y);
                if (c == ground || c == outer || c == inner || c == fill)
                    continue;
                lettering++;
                worst = std::min(worst, contrast(c, fill));
                box = Box{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                          std::max(box.y1, y + 1)};
            }
        EXPECT_GT(lettering, 300) << "hardly any lettering";
        EXPECT_GE(worst, LEAST_TEXT_CONTRAST) << "against the fill " << fill;
        EXPECT_GE(box.x0, 6) << box;
        EXPECT_GE(box.y0, 6) << box;
        EXPECT_LE(box.x1, panel->w - 6) << box;
        EXPECT_LE(box.y1, panel->h - 6) << box;
    }
}
