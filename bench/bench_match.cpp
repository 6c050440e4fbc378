// What one match frame costs: drawing it in each skin, with the background
// and overlay converted to the screen's format when they are loaded, and the
// same drawing with the pictures left as the files hold them; and the frame
// step's rules (Clock rules, computer player, mirroring, movement) without
// the drawing. Run from the project root, with SDL_VIDEODRIVER=dummy and
// SDL_AUDIODRIVER=dummy.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "quovix.h"

namespace {

struct Match {
    Game game{};
    Ball ball{};
    Racket left{};
    Racket right{};
};

Match &match()
{
    static Match m;
    static bool started = false;
    if (!started) {
        started = true;
        if (access(FONT_FILE, R_OK) != 0) {
            fprintf(stderr, "bench_match: run it from the project root (no %s here)\n", FONT_FILE);
            exit(2);
        }
        init_sdl(&m.game, &m.ball, &m.left, &m.right);
        m.game.background = nullptr;
        m.game.overlay = nullptr;
    }
    return m;
}

// The background and overlay files by skin code, for loading them raw.
struct SkinFiles {
    const char *background;
    const char *overlay;
};
constexpr SkinFiles skin_files[] = {
    {MEDIA_DIR "base.jpg", nullptr},
    {MEDIA_DIR "logo.jpg", MEDIA_DIR "logo_i.jpg"},
    {MEDIA_DIR "glam.jpg", MEDIA_DIR "glam_tezz.jpg"},
    {MEDIA_DIR "pink.jpg", nullptr},
    {MEDIA_DIR "future.jpg", nullptr},
};

void release_match_pictures(Game &game)
{
    SDL_FreeSurface(game.background);
    game.background = nullptr;
    SDL_FreeSurface(game.overlay);
    game.overlay = nullptr;
}

// A match in play, set up as the match set-up does but without its serve,
// whose sleeps would only slow the benchmark down.
Match &prepare(int mode, int skin, bool converted)
{
    Match &m = match();
    release_match_pictures(m.game);
    m.game.mode = mode;
    m.game.skin = skin;
    m.game.hits = 1; // odd: the overlay shows, where the skin has one
    set_skin(&m.game, &m.ball, &m.left, &m.right);
    if (!converted) {
        release_match_pictures(m.game);
        const SkinFiles &files = skin_files[skin - 1];
        m.game.background = IMG_Load(files.background);
        if (files.overlay != nullptr)
            m.game.overlay = IMG_Load(files.overlay);
    }
    if (m.game.font == nullptr)
        m.game.font = TTF_OpenFont(FONT_FILE, MATCH_FONT_PT);
    SDL_SetColorKey(m.ball.image, SDL_SRCCOLORKEY, SDL_MapRGB(m.ball.image->format, 0, 255, 255));
    for (Racket *r : {&m.left, &m.right}) {
        r->y = 100;
        r->speed = mode == MODE_CLOCK ? 8 : 3;
        r->target = -1;
        r->must_miss = 0;
    }
    m.left.x = LEFT_RACKET_X;
    m.right.x = RIGHT_RACKET_X;
    m.left.score = 7;
    m.right.score = SCORE_TO_WIN - 1; // short of the end of a match
    return m;
}

void put_ball_in_play(Ball &ball)
{
    ball.x = 200;
    ball.y = 100;
    ball.dir_x = 1;
    ball.dir_y = 1;
    ball.speed = 4;
}

void draw_frame(benchmark::State &state, bool converted)
{
    int skin = static_cast<int>(state.range(0));
    Match &m = prepare(MODE_TWO_PLAYERS, skin, converted);
    put_ball_in_play(m.ball);
    if (m.game.background == nullptr) {
        state.SkipWithError("no background");
        return;
    }
    for (auto _ : state)
        game_apply_surface(&m.game, m.ball, m.left, m.right, nullptr);
    state.SetLabel(m.game.background->format->BitsPerPixel == 16 ? "converted" : "as loaded");
}

void BM_DrawFrame(benchmark::State &state)
{
    draw_frame(state, true);
}

void BM_DrawFrameUnconverted(benchmark::State &state)
{
    draw_frame(state, false);
}

// The rules of one frame step, with the ball kept in mid-court, short of
// the walls and the rackets, so that no serve pauses.
static void frame_step_rules(Match &m)
{
    put_ball_in_play(m.ball);
    run_frame_rules(&m.game, &m.ball, &m.left, &m.right);
}

void BM_FrameStepRules(benchmark::State &state)
{
    int mode = static_cast<int>(state.range(0));
    Match &m = prepare(mode, SKIN_BASIC, true);
    for (int &entry : bt)
        entry = 0;
    for (auto _ : state) {
        frame_step_rules(m);
        benchmark::DoNotOptimize(m.ball);
        benchmark::DoNotOptimize(m.right.y);
    }
}

void BM_WholeFrameStep(benchmark::State &state)
{
    int skin = static_cast<int>(state.range(0));
    Match &m = prepare(MODE_ONE_PLAYER, skin, true);
    for (int &entry : bt)
        entry = 0;
    for (auto _ : state) {
        frame_step_rules(m);
        benchmark::DoNotOptimize(check_gameover(&m.game, &m.left, &m.right));
        game_apply_surface(&m.game, m.ball, m.left, m.right, nullptr);
    }
}

} // namespace

BENCHMARK(BM_DrawFrame)->DenseRange(SKIN_BASIC, SKIN_RANDOM - 1)->ArgName("skin");
BENCHMARK(BM_DrawFrameUnconverted)->DenseRange(SKIN_BASIC, SKIN_RANDOM - 1)->ArgName("skin");
BENCHMARK(BM_FrameStepRules)
    ->Arg(MODE_ONE_PLAYER)
    ->Arg(MODE_CLOCK)
    ->Arg(MODE_TWO_PLAYERS)
    ->Arg(MODE_SPECIAL)
    ->ArgName("mode");
BENCHMARK(BM_WholeFrameStep)->DenseRange(SKIN_BASIC, SKIN_RANDOM - 1)->ArgName("skin");

BENCHMARK_MAIN();
