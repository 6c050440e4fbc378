// What one frame of the main menu, of the skin chooser and of the pause
// screen costs, with the pictures each of them draws on every frame left as
// the files hold them ("as_read") and converted to the screen's format when
// they are loaded ("converted", as the game loads them). Run from the project
// root, with SDL_VIDEODRIVER=dummy and SDL_AUDIODRIVER=dummy.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "quovix.h"

namespace {

struct Run {
    Game game{};
    Ball ball{};
    Racket left{};
    Racket right{};
    TTF_Font *small_font = nullptr;
};

Run &run()
{
    static Run r;
    static bool started = false;
    if (!started) {
        started = true;
        if (access(FONT_FILE, R_OK) != 0) {
            fprintf(stderr, "bench_screens: run it from the project root (no %s here)\n",
                    FONT_FILE);
            exit(2);
        }
        init_sdl(&r.game, &r.ball, &r.left, &r.right);
        r.small_font = TTF_OpenFont(FONT_FILE, SMALL_FONT_PT);
        if (r.small_font == nullptr) {
            fprintf(stderr, "bench_screens: can't open %s\n", FONT_FILE);
            exit(2);
        }
    }
    return r;
}

SDL_Surface *load(const char *file, bool converted)
{
    SDL_Surface *picture = converted ? load_picture(file) : IMG_Load(file);
    if (picture == nullptr) {
        fprintf(stderr, "bench_screens: can't load %s\n", file);
        exit(2);
    }
    return picture;
}

void describe(benchmark::State &state, SDL_Surface *picture)
{
    state.SetLabel(std::to_string(picture->format->BitsPerPixel) + "-bit pictures");
}

void BM_MenuFrame(benchmark::State &state, bool converted)
{
    Run &r = run();
    SDL_Surface *title = load(INTRO_FILE, converted);
    r.game.mode = MODE_CLOCK;
    for (auto _ : state)
        menu_apply_surface(&r.game, title, r.small_font, -5);
    describe(state, title);
    SDL_FreeSurface(title);
}

void BM_ChooserFrame(benchmark::State &state, bool converted)
{
    Run &r = run();
    SDL_Surface *previews[SKIN_RANDOM];
    for (int n = 0; n < SKIN_RANDOM; n++)
        previews[n] = load(skin_catalogue[n].preview, converted);
    r.game.skin = SKIN_PINK;
    for (auto _ : state)
        skin_apply_surface(&r.game, r.small_font, previews);
    describe(state, previews[0]);
    for (SDL_Surface *preview : previews)
        SDL_FreeSurface(preview);
}

// A Clock-mode match as its set-up leaves it (without the serve's sleeps),
// under the pause picture and the clock picture. The background is the JPEG
// drawn every frame; the two BMPs are keyed and drawn as loaded, and the
// third variant converts them too, to show what that would add.
enum PauseVariant { PAUSE_AS_READ, PAUSE_CONVERTED, PAUSE_ALL_CONVERTED };

void BM_PauseFrame(benchmark::State &state, PauseVariant variant)
{
    Run &r = run();
    r.game.mode = MODE_CLOCK;
    r.game.skin = SKIN_BASIC;
    r.game.hits = 0;
    set_skin(&r.game, &r.ball, &r.left, &r.right);
    if (variant == PAUSE_AS_READ) {
        SDL_FreeSurface(r.game.background);
        r.game.background = load(MEDIA_DIR "base.jpg", false);
    }
    if (r.game.font == nullptr)
        r.game.font = open_font_or_exit(MATCH_FONT_PT);
    SDL_SetColorKey(r.ball.image, SDL_SRCCOLORKEY, SDL_MapRGB(r.ball.image->format, 0, 255, 255));
    r.ball.x = 155;
    r.ball.y = 115;
    r.left.x = LEFT_RACKET_X;
    r.right.x = RIGHT_RACKET_X;
    r.left.y = r.right.y = 100;
    r.left.score = 10;
    r.right.score = 30;

    SDL_Surface *pause = load_keyed_bmp(PAUSE_FILE, 128, 128, 128);
    pause_time = load_keyed_bmp(PAUSE_TIME_FILE, 128, 128, 128);
    if (variant == PAUSE_ALL_CONVERTED) {
        SDL_Surface *keyed[] = {pause, pause_time};
        for (SDL_Surface *&picture : keyed) {
            SDL_Surface *converted = SDL_DisplayFormat(picture);
            SDL_FreeSurface(picture);
            picture = converted;
        }
        pause = keyed[0];
        pause_time = keyed[1];
    }

    for (auto _ : state)
        game_apply_surface(&r.game, r.ball, r.left, r.right, pause);
    describe(state, r.game.background);

    SDL_FreeSurface(pause);
    SDL_FreeSurface(pause_time);
    pause_time = nullptr;
    SDL_FreeSurface(r.game.background);
    r.game.background = nullptr;
}

} // namespace

BENCHMARK_CAPTURE(BM_MenuFrame, as_read, false);
BENCHMARK_CAPTURE(BM_MenuFrame, converted, true);
BENCHMARK_CAPTURE(BM_ChooserFrame, as_read, false);
BENCHMARK_CAPTURE(BM_ChooserFrame, converted, true);
BENCHMARK_CAPTURE(BM_PauseFrame, as_read, PAUSE_AS_READ);
BENCHMARK_CAPTURE(BM_PauseFrame, converted, PAUSE_CONVERTED);
BENCHMARK_CAPTURE(BM_PauseFrame, bmps_converted_too, PAUSE_ALL_CONVERTED);

BENCHMARK_MAIN();
