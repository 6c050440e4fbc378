// The instructions of showing one frame at a desk, counted by callgrind
// (valgrind --tool=callgrind --collect-atstart=no build/bench/present_cost,
// then callgrind_annotate on each callgrind.out.PID.N): classic SDL
// 1.2's generic conversion of the 16-bit screen into a 32-bit image of the
// same size, which is what its flip does for a 320x240 16-bit window on a
// 24-bit display, against the game's own present into windows 1 to 4 times
// bigger. Each is counted over FRAMES frames after one warm-up frame and
// dumped as "present: NAME"; the program prints NAME<TAB>FRAMES per line.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <valgrind/callgrind.h>

#include "quovix.h"

constexpr int FRAMES = 10;

static SDL_Surface *surface(int scale, int bits, Uint32 r, Uint32 g, Uint32 b)
{
    SDL_Surface *made =
        SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W * scale, SCREEN_H * scale, bits, r, g, b, 0);
    if (made == nullptr) {
        fprintf(stderr, "present_cost: no surface: %s\n", SDL_GetError());
        exit(1);
    }
    return made;
}

static void count(const std::string &name, const std::function<void()> &frame)
{
    frame();
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < FRAMES; i++)
        frame();
    CALLGRIND_TOGGLE_COLLECT;
    const std::string dump_name = "present: " + name;
    CALLGRIND_DUMP_STATS_AT(dump_name.c_str());
    printf("%s\t%d\n", name.c_str(), FRAMES);
}

int main()
{
    if (!RUNNING_ON_VALGRIND)
        fprintf(stderr, "present_cost: not under callgrind, nothing is counted\n");
    SDL_Surface *screen = surface(1, 16, 0xF800, 0x07E0, 0x001F);
    // A screen of every colour, as a match frame has many.
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(screen->pixels) + y * screen->pitch)[x] =
                static_cast<Uint16>((y * SCREEN_W + x) * 40503);

    SDL_Surface *image = surface(1, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    count("SDL 1.2 flip conversion, 16-bit to 32-bit, 1x", [&] {
        if (SDL_BlitSurface(screen, nullptr, image, nullptr) != 0)
            exit(1);
    });
    for (int scale = 1; scale <= 4; scale++) {
        SDL_Surface *window = surface(scale, 32, 0xFF0000, 0x00FF00, 0x0000FF);
        count("own present, 32-bit, " + std::to_string(scale) + "x",
              [&] { present_scaled(screen, window, scale); });
        SDL_FreeSurface(window);
    }
    SDL_Surface *window16 = surface(3, 16, 0xF800, 0x07E0, 0x001F);
    count("own present, 16-bit, 3x", [&] { present_scaled(screen, window16, 3); });
    SDL_Surface *window24 = surface(3, 24, 0xFF0000, 0x00FF00, 0x0000FF);
    count("own present, 24-bit, 3x", [&] { present_scaled(screen, window24, 3); });
    fflush(stdout);
    return 0;
}
