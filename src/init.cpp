// Start-up of the media libraries and the sounds, then the set-up of each
// match and its serve.
#include <cstdio>
#include <cstdlib>

#include "quovix.h"

// The mixer's buffer: 1024 samples, 46 ms at 22050 Hz. A browser plays at
// its own rate, 44100 or 48000 Hz, with as many samples a buffer: twice as
// many there keep the buffer's time, and halve the round trips between the
// browser's audio thread and the page that each buffer costs.
constexpr int MIXER_RATE = 22050;
#ifdef QUOVIX_WEB
constexpr int MIXER_BUFFER_SAMPLES = 2048;
#else
constexpr int MIXER_BUFFER_SAMPLES = 1024;
#endif

// The window's icon, its cyan ground left out through a mask of our own,
// which classic SDL 1.2 and SDL 1.2 on SDL2 both take as it stands: a bit
// for each pixel, 1 where it shows, the leftmost pixel in the high bit, each
// row in whole bytes. SDL 1.2 wants it before the screen is opened. Like the
// sounds, it is optional: without a readable file the window has none, and
// nothing is said.
static void set_window_icon()
{
    SDL_Surface *icon = load_image(ICON_FILE);
    if (icon == nullptr)
        return;
    const int row_bytes = (icon->w + 7) / 8;
    Uint8 *mask = static_cast<Uint8 *>(calloc(static_cast<size_t>(row_bytes) * icon->h, 1));
    if (mask != nullptr) {
        const Uint32 ground = SDL_MapRGB(icon->format, 0, 255, 255);
        SDL_LockSurface(icon);
        for (int y = 0; y < icon->h; y++)
            for (int x = 0; x < icon->w; x++)
                if (pixel_at(icon, x, y) != ground)
                    mask[y * row_bytes + x / 8] |= static_cast<Uint8>(0x80 >> (x % 8));
        SDL_UnlockSurface(icon);
        SDL_WM_SetIcon(icon, mask);
        free(mask);
    }
    SDL_FreeSurface(icon);
}

// SDL 1.2 on SDL2 numbers its versions from 1.2.50.
int runs_on_sdl2()
{
    return SDL_Linked_Version()->patch >= 50;
}

#ifdef QUOVIX_IGNORE_JOYSTICK
constexpr int IGNORE_JOYSTICK = 1;
#else
constexpr int IGNORE_JOYSTICK = 0;
#endif

void init_sdl(Game *game, Ball *ball, Racket *left, Racket *right)
{
    game->screen = nullptr;
    game->joystick = nullptr;
    open_standard_streams();
    if (const char *reason = missing_display())
        fatal_error(reason, "Quovix needs a graphical display");
    const char *display = choose_video_driver();
    atexit(Terminate);

    prepare_display();
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        if (display != nullptr && !SDL_WasInit(SDL_INIT_VIDEO))
            fatal_error(SDL_GetError(), "Quovix cannot open the display %s", display);
        fatal_error(SDL_GetError(), "Couldn't initialize SDL");
    }
    catch_quit_signals();
    SDL_ShowCursor(SDL_DISABLE);
    set_window_icon();

    game->screen = open_screen();
    if (game->screen == nullptr)
        fatal_error(SDL_GetError(), "Couldn't set the video mode");
    catch_a_lost_display();
#ifdef _WIN32
    follow_the_session();
#endif

    // A port whose device turns the gamepad into key presses leaves it
    // unopened: SDL 1.2 sends no events from an unopened joystick, so each
    // press is read once, as its key.
    if (!IGNORE_JOYSTICK && SDL_NumJoysticks() > 0) {
        game->joystick = SDL_JoystickOpen(0);
        if (game->joystick == nullptr)
            fprintf(stderr, "Couldn't open joystick 0: %s\n", SDL_GetError());
    }
    desktop_note_joystick(game->joystick);

    if (TTF_Init() == -1)
        fatal_error(TTF_GetError(), "Couldn't initialize SDL_ttf");

    SDL_WM_SetCaption("Quovix", nullptr);
    // Sound is optional: without audio output the game plays on silent,
    // with no music or beep loaded for a mixer that isn't there.
    if (Mix_OpenAudio(MIXER_RATE, AUDIO_S16LSB, 2, MIXER_BUFFER_SAMPLES) == 0) {
        init_sounds(game);
    } else {
        game->music = nullptr;
        game->beep2 = nullptr;
        game->beep1 = nullptr;
    }

    game->font = nullptr;
    game->mode = MODE_MENU;
    ball->image = nullptr;
    left->image = nullptr;
    right->image = nullptr;
}

void init_sounds(Game *game)
{
    game->music = nullptr;
    game->beep2 = nullptr;
    game->beep1 = nullptr;

    game->music = Mix_LoadMUS(MUSIC_FILE);
    if (game->music != nullptr)
        Mix_PlayMusic(game->music, -1);
    game->beep1 = Mix_LoadWAV(BEEP1_FILE);
    game->beep2 = Mix_LoadWAV(BEEP2_FILE);
}

constexpr Uint32 SERVE_WAIT_MS = 300;
constexpr Uint32 CLOCK_SERVE_HOLD_MS = 500; // the new scores shown

static void place_racket(Racket *racket, int x, int speed)
{
    racket->x = x;
    racket->y = SCREEN_H / 2 - racket->image->h / 2;
    racket->score = 0;
    racket->speed = speed;
}

void init_game(Game *game, Ball *ball, Racket *left, Racket *right)
{
    game->hits = 0;
    set_skin(game, ball, left, right);

    forget_texts(); // kept in the font about to close
    if (game->font != nullptr)
        TTF_CloseFont(game->font);
    game->font = nullptr;
    game->font = open_font_or_exit(MATCH_FONT_PT);

    SDL_SetColorKey(ball->image, SDL_SRCCOLORKEY, SDL_MapRGB(ball->image->format, 0, 255, 255));

    const ModeRules &rules = mode_rules(game->mode);
    place_racket(left, LEFT_RACKET_X, rules.racket_speed);
    place_racket(right, RIGHT_RACKET_X, rules.racket_speed);
    left->target = -1;
    right->target = -1;

    const int clock = rules.scores == SCORES_CLOCK;
    if (clock) {
        game->now = get_time();
        left->score = game->now->tm_hour;
        right->score = game->now->tm_min;
    }
    forget_clock_orders(clock ? game->now->tm_hour * 60 + game->now->tm_min : -1);

    get_ready(game, ball, left, right);
}

// A point ordered in the last second of a minute can come before the minute
// has turned: the clock's new scores are not shown until it has, or until
// a quit is pending.
static void hold_until_the_minute_turns()
{
    while (get_time()->tm_sec >= 59 && !quit_pending())
        SDL_Delay(10);
}

void get_ready(Game *game, Ball *ball, Racket *left, Racket *right)
{
    int lowest = SCREEN_H - ball->image->h;

    ball->x = SCREEN_W / 2 - ball->image->w / 2;
    int direction = get_random_nb(1, 4);
    ball->dir_x = (direction % 2 == 1) ? 1 : -1;
    ball->y = get_random_nb(0, lowest);
    if (ball->y == 0 || ((direction == 3 || direction == 4) && ball->y != lowest))
        ball->dir_y = 1;
    else
        ball->dir_y = -1;
    const ModeRules &rules = mode_rules(game->mode);
    ball->speed = rules.ball_speed;
    if (rules.scores != SCORES_HITS) // the hits are Special's score, kept for the whole match
        game->hits = 0;

    // The serve's wait is also where the end screen is made ready when this
    // point has ended the match.
    Uint32 spent = ready_gameover(game, left, right);
    if (spent < SERVE_WAIT_MS)
        fixed_wait(SERVE_WAIT_MS - spent);
    if (rules.scores == SCORES_CLOCK) {
        hold_until_the_minute_turns();
        game_apply_surface(game, *ball, *left, *right, nullptr);
        fixed_wait(CLOCK_SERVE_HOLD_MS);
    }
    right->must_miss = 0;
    left->must_miss = 0;
}
