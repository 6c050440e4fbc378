#include "fixture.h"

#include <ostream>

std::ostream &operator<<(std::ostream &out, const Rgb &c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Records &started_game()
{
    static Records records;
    static bool started = false;
    if (!started) {
        started = true;
        ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
        init_sdl(&records.game, &records.ball, &records.left, &records.right);
    }
    return records;
}

Records &match_in(int mode, int skin)
{
    Records &r = started_game();
    r.game.mode = mode;
    r.game.skin = skin;
    if (r.game.background != nullptr && r.game.background != r.game.screen) {
        // the end of the previous match in this process
    }
    init_game(&r.game, &r.ball, &r.left, &r.right);
    for (int &entry : bt)
        entry = 0;
    return r;
}

Rgb Frame::at(int x, int y) const
{
    Uint8 r, g, b;
    SDL_PixelFormat f = format;
    SDL_GetRGB(raw(x, y), &f, &r, &g, &b);
    return Rgb{r, g, b};
}

Frame capture(SDL_Surface *surface)
{
    Frame frame;
    frame.w = surface->w;
    frame.h = surface->h;
    frame.format = *surface->format;
    frame.format.palette = nullptr;
    frame.pixels.resize(static_cast<size_t>(frame.w * frame.h));
    SDL_LockSurface(surface);
    for (int y = 0; y < frame.h; y++) {
        const Uint16 *row = reinterpret_cast<const Uint16 *>(
            static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < frame.w; x++)
            frame.pixels[static_cast<size_t>(y * frame.w + x)] = row[x];
    }
    SDL_UnlockSurface(surface);
    return frame;
}

void keep_frames(std::vector<Frame> *frames)
{
    seam.on_flip = [frames](SDL_Surface *screen) { frames->push_back(capture(screen)); };
}

void keep_last_frame(Frame *frame)
{
    seam.on_flip = [frame](SDL_Surface *screen) { *frame = capture(screen); };
}

Rgb screen_rgb(int r, int g, int b)
{
    SDL_Surface *screen = started_game().game.screen;
    Uint32 pixel = SDL_MapRGB(screen->format, static_cast<Uint8>(r), static_cast<Uint8>(g),
                              static_cast<Uint8>(b));
    Uint8 rr, gg, bb;
    SDL_GetRGB(pixel, screen->format, &rr, &gg, &bb);
    return Rgb{rr, gg, bb};
}

void SeamTest::SetUp()
{
    seam_reset();
    started_game();
}
