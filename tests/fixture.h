// What most tests share: the game started once per test process under the
// dummy drivers, a fresh seam per test, and reading back the shown screen.
#ifndef QUOVIX_FIXTURE_H
#define QUOVIX_FIXTURE_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quovix.h"
#include "seam.h"

struct Records {
    Game game;
    Ball ball;
    Racket left;
    Racket right;
};

// init_sdl, once per process; later calls hand back the same records.
Records &started_game();

// The records with a match set up in this mode and skin (init_game, which
// serves), and bt cleared, as launch_game would leave them before its loop.
Records &match_in(int mode, int skin);

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream &operator<<(std::ostream &out, const Rgb &c);

// A copy of a 16-bit screen as it was shown.
struct Frame {
    int w = 0, h = 0;
    std::vector<Uint16> pixels;
    SDL_PixelFormat format{};
    Rgb at(int x, int y) const;
    Uint16 raw(int x, int y) const { return pixels[static_cast<size_t>(y * w + x)]; }
};
Frame capture(SDL_Surface *surface);

// Keeps every shown frame from now on (or only the last one).
void keep_frames(std::vector<Frame> *frames);
void keep_last_frame(Frame *frame);

// The colour the screen shows for r, g, b (after 16-bit rounding).
Rgb screen_rgb(int r, int g, int b);

// Each test starts with a fresh seam: time 0, no events, counters zero.
class SeamTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// Death tests of paths that end the program.
#define EXPECT_EXITS(statement, status, pattern) \
    EXPECT_EXIT(statement, ::testing::ExitedWithCode(status), pattern)

#endif
