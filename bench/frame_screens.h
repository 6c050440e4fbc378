// One frame of each of the game's screens, set up as the game itself sets
// them up, for the frame-cost measurements (frame_budget under callgrind,
// bench_frames under Google Benchmark). Every screen runs the game's own
// drawing function on the real libraries; nothing here is a copy of it.
#ifndef QUOVIX_FRAME_SCREENS_H
#define QUOVIX_FRAME_SCREENS_H

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "quovix.h"

namespace frames {

struct Records {
    Game game;
    Ball ball;
    Racket left;
    Racket right;
};

// The game started once, as main starts it.
inline Records &started()
{
    static Records r;
    static bool done = false;
    if (!done) {
        done = true;
        init_sdl(&r.game, &r.ball, &r.left, &r.right);
    }
    return r;
}

// The screens' targets, in floors: {classic SDL 1.2, SDL 1.2 on SDL2}.
struct Targets {
    double classic;
    double on_sdl2;
};
constexpr Targets NO_TARGET = {0, 0};
constexpr Targets MATCH_TARGET = {1.15, 2.5};

struct Screen {
    std::string name;
    Targets target; // times the floor it may cost at most; 0: none
    std::function<void()> set_up;
    std::function<void()> frame;
    std::function<void()> tear_down;
    // Puts the records back as set up, for a screen whose frames change them
    // (the logic: a run of frames would end in a miss and its 300 ms serve),
    // or makes ready what the game makes ready before such a frame (the end
    // screen's picture, during the serve); empty for the others. Used
    // between measured frames, never inside one.
    std::function<void()> reset;
};

inline SDL_Surface *must(SDL_Surface *surface, const char *what)
{
    if (surface == nullptr) {
        fprintf(stderr, "frame screens: no %s: %s\n", what, SDL_GetError());
        exit(1);
    }
    return surface;
}

// A match as launch_game sets it up: the skin's pictures, the match font,
// the rackets placed and the ball served.
inline void set_up_match(int mode, int skin)
{
    Records &r = started();
    r.game.mode = mode;
    r.game.skin = skin;
    init_game(&r.game, &r.ball, &r.left, &r.right);
    for (int &entry : bt)
        entry = 0;
}

// What launch_game releases after its loop.
inline void tear_down_match()
{
    Game &g = started().game;
    forget_texts();
    SDL_FreeSurface(g.background);
    g.background = nullptr;
    if (g.overlay != nullptr)
        SDL_FreeSurface(g.overlay);
    g.overlay = nullptr;
}

// The records as a screen's set-up left them.
inline Records &snapshot()
{
    static Records saved;
    return saved;
}
inline void save_records() { snapshot() = started(); }
inline void restore_records()
{
    started() = snapshot();
}

// The frame step without the drawing: its rules and the end-of-match check.
inline void frame_logic()
{
    Records &r = started();
    run_frame_rules(&r.game, &r.ball, &r.left, &r.right);
    check_gameover(&r.game, &r.left, &r.right);
}

inline void match_drawing(SDL_Surface *pause)
{
    Records &r = started();
    game_apply_surface(&r.game, r.ball, r.left, r.right, pause);
}

// Every screen, the floor first: one blit of a whole-screen picture that is
// already in the screen's format, onto the whole screen.
inline std::vector<Screen> all_screens()
{
    static SDL_Surface *floor_picture = nullptr;
    static SDL_Surface *pause = nullptr;
    static SDL_Surface *title = nullptr;
    static int title_y = 0;
    static TTF_Font *small = nullptr;
    static SDL_Surface *previews[6] = {};
    Records &r = started();
    std::vector<Screen> screens;

    screens.push_back({"floor: one whole-screen blit", NO_TARGET,
                       [&r] {
                           SDL_PixelFormat *f = r.game.screen->format;
                           floor_picture = must(SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W,
                                                                     SCREEN_H, f->BitsPerPixel,
                                                                     f->Rmask, f->Gmask, f->Bmask,
                                                                     f->Amask),
                                                "floor picture");
                           SDL_FillRect(floor_picture, nullptr, SDL_MapRGB(f, 90, 120, 200));
                       },
                       [&r] { SDL_BlitSurface(floor_picture, nullptr, r.game.screen, nullptr); },
                       [] {
                           SDL_FreeSurface(floor_picture);
                           floor_picture = nullptr;
                       },
                       nullptr});

    for (int skin = SKIN_BASIC; skin < SKIN_RANDOM; skin++) {
        // An odd hit count: the blinking overlay of Extended and Kitsch shows.
        screens.push_back({std::string("match drawing, ") + skin_catalogue[skin - 1].label,
                           MATCH_TARGET,
                           [&r, skin] {
                               set_up_match(MODE_ONE_PLAYER, skin);
                               r.game.hits = 1;
                           },
                           [] { match_drawing(nullptr); }, tear_down_match, nullptr});
    }

    screens.push_back({"pause screen (match + pause pictures), Clock", {2.2, 7.0},
                       [] {
                           set_up_match(MODE_CLOCK, SKIN_BASIC);
                           pause = load_keyed_bmp(PAUSE_FILE, 128, 128, 128);
                           pause_time = load_keyed_bmp(PAUSE_TIME_FILE, 128, 128, 128);
                       },
                       [] { match_drawing(pause); },
                       [] {
                           SDL_FreeSurface(pause);
                           SDL_FreeSurface(pause_time);
                           pause = nullptr;
                           pause_time = nullptr;
                           tear_down_match();
                       },
                       nullptr});

    screens.push_back({"frame step logic, 1 player", NO_TARGET,
                       [] {
                           set_up_match(MODE_ONE_PLAYER, SKIN_BASIC);
                           save_records();
                       },
                       frame_logic, tear_down_match, restore_records});
    screens.push_back({"frame step logic, Clock", NO_TARGET,
                       [] {
                           set_up_match(MODE_CLOCK, SKIN_BASIC);
                           save_records();
                       },
                       frame_logic, tear_down_match, restore_records});
    screens.push_back({"match frame step, 1 player, Basic", MATCH_TARGET,
                       [] {
                           set_up_match(MODE_ONE_PLAYER, SKIN_BASIC);
                           save_records();
                       },
                       [] {
                           frame_logic();
                           match_drawing(nullptr);
                       },
                       tear_down_match, restore_records});

    screens.push_back({"main menu", {1.3, 2.7},
                       [&r] {
                           // The title slides to its resting place first, as
                           // every time the menu opens.
                           title_y = menu_move_logo(&r.game, &title);
                           small = TTF_OpenFont(FONT_FILE, SMALL_FONT_PT);
                           if (small == nullptr)
                               must(nullptr, "menu font");
                           r.game.mode = MODE_ONE_PLAYER;
                       },
                       [&r] { menu_apply_surface(&r.game, title, small, title_y); },
                       [] {
                           SDL_FreeSurface(title);
                           forget_texts();
                           TTF_CloseFont(small);
                           title = nullptr;
                           small = nullptr;
                       },
                       nullptr});

    screens.push_back({"skin chooser", {1.0, 3.8},
                       [&r] {
                           small = TTF_OpenFont(FONT_FILE, SMALL_FONT_PT);
                           if (small == nullptr)
                               must(nullptr, "chooser font");
                           for (int n = 0; n < 6; n++) {
                               char file[64];
                               snprintf(file, sizeof file, MEDIA_DIR "skin_%d.jpg", n + 1);
                               previews[n] = must(load_picture(file), file);
                           }
                           r.game.skin = SKIN_BASIC;
                       },
                       [&r] { skin_apply_surface(&r.game, small, previews); },
                       [] {
                           for (SDL_Surface *&preview : previews) {
                               SDL_FreeSurface(preview);
                               preview = nullptr;
                           }
                           forget_texts();
                           TTF_CloseFont(small);
                           small = nullptr;
                       },
                       nullptr});

    // The game-over screens draw once and wait for Start; a quit request
    // already queued ends the wait at once. The frame measured is the one
    // that ends the match: the end screen, its picture made ready during the
    // serve after the last point, as the game does.
    struct Outcome {
        const char *name;
        int mode;
        int outcome;
        int left_score; // the score that ends the match
    };
    static const Outcome outcomes[] = {
        {"game over, 1 player", MODE_ONE_PLAYER, 1, SCORE_TO_WIN},
        {"game over, Special", MODE_SPECIAL, -1, 1},
    };
    for (const Outcome &o : outcomes) {
        auto ready = [&r] { ready_gameover(&r.game, &r.left, &r.right); };
        screens.push_back({o.name, {10, 10},
                           [&r, o, ready] {
                               set_up_match(o.mode, SKIN_BASIC);
                               r.game.hits = 27;
                               r.left.score = o.left_score;
                               ready();
                           },
                           [&r, o] {
                               SDL_Event quit;
                               quit.type = SDL_QUIT;
                               SDL_PushEvent(&quit);
                               show_gameover(o.outcome, &r.game);
                               r.game.mode = o.mode;
                           },
                           tear_down_match, ready});
    }
    return screens;
}

} // namespace frames

#endif
