// The desktop window where the SDL library cannot scale one (classic SDL
// 1.2): the game's 320x240 5-6-5 screen shown a whole number of times bigger
// in the display's own pixel format. Every game pixel must become a uniform
// block of its colour, each channel widened to 8 bits by repeating its top
// bits (white stays white) and then cut to the window's own bits.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

struct Depth {
    const char *name;
    int bits;
    Uint32 r, g, b;
};

constexpr Depth depths[] = {
    {"15-bit 5-5-5", 15, 0x7C00, 0x03E0, 0x001F},
    {"16-bit 5-6-5", 16, 0xF800, 0x07E0, 0x001F},
    {"16-bit 5-6-5, blue high", 16, 0x001F, 0x07E0, 0xF800},
    {"24-bit, red high", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"24-bit, blue high", 24, 0x0000FF, 0x00FF00, 0xFF0000},
    {"32-bit xRGB", 32, 0xFF0000, 0x00FF00, 0x0000FF},
    {"32-bit xBGR", 32, 0x0000FF, 0x00FF00, 0xFF0000},
    {"32-bit RGBx", 32, 0xFF000000, 0x00FF0000, 0x0000FF00},
};

constexpr int scales[] = {1, 2, 3, 4};

// The test's own reading of a colour into a window channel.
Uint32 channel(unsigned value8, Uint32 mask)
{
    int shift = 0, bits = 0;
    while (((mask >> shift) & 1) == 0)
        shift++;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1) != 0)
        bits++;
    return (value8 >> (8 - bits)) << shift;
}

Uint32 expected_pixel(Uint16 pixel, const Depth &depth)
{
    const unsigned r5 = pixel >> 11, g6 = (pixel >> 5) & 63, b5 = pixel & 31;
    return channel(r5 << 3 | r5 >> 2, depth.r) | channel(g6 << 2 | g6 >> 4, depth.g) |
           channel(b5 << 3 | b5 >> 2, depth.b);
}

struct SurfaceFree {
    void operator()(SDL_Surface *surface) const { seam_release_quietly(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

class PresentTest : public SeamTest {};

} // namespace

// All 65536 colours are on the screen: pixel i holds i times an odd number,
// which runs through every 16-bit value in the first 65536 pixels.
TEST_F(PresentTest, EveryGamePixelBecomesAUniformBlockInTheWindowsFormat)
{
    Surface screen(SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 16, 0xF800, 0x07E0,
                                        0x001F, 0));
    ASSERT_NE(screen, nullptr);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(screen->pixels) +
                                       y * screen->pitch)[x] =
                static_cast<Uint16>((y * SCREEN_W + x) * 40503);
    for (const Depth &depth : depths) {
        for (int scale : scales) {
            SCOPED_TRACE(std::string(depth.name) + ", " + std::to_string(scale) + "x");
            Surface window(SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W * scale,
                                                SCREEN_H * scale, depth.bits, depth.r, depth.g,
                                                depth.b, 0));
            ASSERT_NE(window, nullptr);
            SDL_FillRect(window.get(), nullptr, 0x5A5A5A5A & (depth.r | depth.g | depth.b));
            present_scaled(screen.get(), window.get(), scale);
            long wrong = 0;
            for (int y = 0; y < window->h && wrong < 5; y++)
                for (int x = 0; x < window->w && wrong < 5; x++) {
                    Uint16 game = static_cast<Uint16>(pixel_at(screen.get(), x / scale, y / scale));
                    Uint32 shown = pixel_at(window.get(), x, y);
                    Uint32 want = expected_pixel(game, depth);
                    if (shown != want) {
                        wrong++;
                        ADD_FAILURE() << "window pixel (" << x << ", " << y << ") is 0x"
                                      << std::hex << shown << ", game pixel 0x" << game
                                      << " should show as 0x" << want;
                    }
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Frame after frame only the tiles that changed are scaled again, a run of
// them in a row of tiles one area: the window must always end up as a
// whole present of the screen would make it, and the areas name exactly
// the tiles that changed, in the window's pixels.
TEST_F(PresentTest, OnlyTheChangedTilesAreScaledAgainAndTheWindowStaysWhole)
{
    constexpr int scale = 3;
    constexpr int T = PRESENT_TILE;
    constexpr int S = T * scale;
    Surface screen(SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 16, 0xF800, 0x07E0,
                                        0x001F, 0));
    Surface window(SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W * scale, SCREEN_H * scale, 32,
                                        0xFF0000, 0x00FF00, 0x0000FF, 0));
    Surface whole(SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W * scale, SCREEN_H * scale, 32,
                                       0xFF0000, 0x00FF00, 0x0000FF, 0));
    ASSERT_TRUE(screen && window && whole);
    SDL_FillRect(screen.get(), nullptr, 0x1234);
    auto set = [&](int x, int y, Uint16 colour) {
        reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(screen->pixels) + y * screen->pitch)[x] =
            colour;
    };
    struct Change {
        const char *what;
        std::vector<std::array<int, 2>> pixels;
        std::vector<std::array<int, 4>> areas; // x, y, w, h in the window
    };
    const Change frames[] = {
        {"the first frame: all of it", {}, {{0, 0, SCREEN_W * scale, SCREEN_H * scale}}},
        {"nothing changed", {}, {}},
        {"the top left pixel", {{0, 0}}, {{0, 0, S, S}}},
        {"one pixel inside a tile", {{T + 1, 2 * T + 1}}, {{S, 2 * S, S, S}}},
        {"two neighbouring tiles: one run", {{T - 1, 0}, {T, 0}}, {{0, 0, 2 * S, S}}},
        {"two tiles apart in a row: two areas", {{0, 5}, {5 * T, 5}}, {{0, 0, S, S}, {5 * S, 0, S, S}}},
        {"two rows of tiles", {{SCREEN_W - 1, T}, {0, SCREEN_H - 1}},
         {{SCREEN_W * scale - S, S, S, S}, {0, SCREEN_H * scale - S, S, S}}},
        {"the last pixel put back as it was before", {{SCREEN_W - 1, T}}, {{SCREEN_W * scale - S, S, S, S}}},
    };
    Uint16 colour = 0x0F0F;
    forget_presented();
    for (const Change &frame : frames) {
        SCOPED_TRACE(frame.what);
        for (const auto &pixel : frame.pixels) {
            bool restore = std::string(frame.what).find("put back") != std::string::npos;
            set(pixel[0], pixel[1], restore ? 0x1234 : colour);
            colour = static_cast<Uint16>(colour * 7 + 1);
        }
        SDL_Rect areas[PRESENT_AREAS_MAX];
        int count = present_changes(screen.get(), window.get(), scale, 0, 0, areas);
        std::vector<std::array<int, 4>> got;
        for (int n = 0; n < count; n++)
            got.push_back({areas[n].x, areas[n].y, areas[n].w, areas[n].h});
        EXPECT_EQ(got, frame.areas);
        present_scaled(screen.get(), whole.get(), scale);
        EXPECT_EQ(memcmp(window->pixels, whole->pixels, static_cast<size_t>(whole->pitch) * whole->h), 0)
            << "the window differs from a whole present";
    }
    // Forgotten (a new window): all of it again.
    forget_presented();
    SDL_Rect areas[PRESENT_AREAS_MAX];
    ASSERT_EQ(present_changes(screen.get(), window.get(), scale, 0, 0, areas), 1);
    EXPECT_EQ(areas[0].w, SCREEN_W * scale);
    EXPECT_EQ(areas[0].h, SCREEN_H * scale);
}

// On the full screen the picture lies centred in a bigger surface: the
// scaled tiles land at the picture's corner, the areas sent name them
// there, and what lies around the picture is never written.
TEST_F(PresentTest, ThePictureLandsAtItsCornerAndNothingAroundItIsWritten)
{
    constexpr int scale = 4, x0 = 0, y0 = 32;
    Surface screen(SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, 16, 0xF800, 0x07E0,
                                        0x001F, 0));
    Surface full(SDL_CreateRGBSurface(SDL_SWSURFACE, 1280, 1024, 32, 0xFF0000, 0x00FF00,
                                      0x0000FF, 0));
    ASSERT_TRUE(screen && full);
    SDL_FillRect(screen.get(), nullptr, 0xFFFF);
    constexpr Uint32 around = 0x123456;
    SDL_FillRect(full.get(), nullptr, around);
    forget_presented();
    SDL_Rect areas[PRESENT_AREAS_MAX];
    ASSERT_EQ(present_changes(screen.get(), full.get(), scale, x0, y0, areas), 1);
    EXPECT_EQ(areas[0].x, x0);
    EXPECT_EQ(areas[0].y, y0);
    EXPECT_EQ(areas[0].w, SCREEN_W * scale);
    EXPECT_EQ(areas[0].h, SCREEN_H * scale);
    // One pixel changed: its tile, at the corner's offset.
    reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(screen->pixels) + 20 * screen->pitch)[20] = 0;
    ASSERT_EQ(present_changes(screen.get(), full.get(), scale, x0, y0, areas), 1);
    constexpr int S = PRESENT_TILE * scale;
    EXPECT_EQ(areas[0].x, x0 + S);
    EXPECT_EQ(areas[0].y, y0 + S);
    long inside_wrong = 0, outside_written = 0;
    for (int y = 0; y < full->h; y++)
        for (int x = 0; x < full->w; x++) {
            const bool inside = y >= y0 && y < y0 + SCREEN_H * scale;
            const Uint32 pixel = pixel_at(full.get(), x, y);
            if (!inside)
                outside_written += pixel != around;
            else if (pixel != (x / scale == 20 && (y - y0) / scale == 20 ? 0u : 0xFFFFFFu))
                inside_wrong++;
        }
    EXPECT_EQ(outside_written, 0);
    EXPECT_EQ(inside_wrong, 0);
}

// The window is the largest whole multiple of the screen, up to WINDOW_SCALE,
// that the display holds; a display of unknown size gets the screen's own.
// The full screen takes the largest multiple, whatever it is.
TEST(WindowScale, TheLargestMultipleUpToThreeThatFitsTheDisplay)
{
    struct Case {
        int w, h, scale;
    };
    constexpr Case cases[] = {
        {0, 0, 1},       {320, 240, 1},   {639, 480, 1},   {640, 480, 2},  {800, 600, 2},
        {959, 720, 2},   {960, 719, 2},   {960, 720, 3},   {1024, 768, 3}, {1366, 768, 3},
        {1920, 1080, 3}, {3840, 2160, 3}, {200, 100, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(window_scale_for(c.w, c.h), c.scale) << c.w << "x" << c.h;
    constexpr Case full_screens[] = {
        {0, 0, 1},      {320, 240, 1},   {800, 600, 2},   {1024, 768, 3},  {1280, 960, 4},
        {1280, 1024, 4}, {1366, 768, 3}, {1920, 1080, 4}, {3840, 2160, 9}, {1279, 1024, 3},
    };
    for (const Case &c : full_screens)
        EXPECT_EQ(full_screen_scale_for(c.w, c.h), c.scale) << "full screen " << c.w << "x" << c.h;
}
