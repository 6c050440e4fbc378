// Shutdown, the one way a failure is written and ends the run, and the small
// routines every screen shares: blitting, loading, number text, randomness,
// local time and the one frame-pacing rule.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "quovix.h"

int exit_status = 0;

// Every failure the game writes about is one line: what failed (the file,
// the text or the call) and the library's reason for it.
static void write_failure(const char *reason, const char *what_failed, va_list args)
{
    char what[512];
    vsnprintf(what, sizeof what, what_failed, args);
    if (reason == nullptr || *reason == '\0')
        reason = "no reason given";
    fprintf(stderr, "%s: %s\n", what, reason);
}

static void report_failure(const char *reason, const char *what_failed, ...)
    __attribute__((format(printf, 2, 3)));
static void report_failure(const char *reason, const char *what_failed, ...)
{
    va_list args;
    va_start(args, what_failed);
    write_failure(reason, what_failed, args);
    va_end(args);
}

void fatal_error(const char *reason, const char *what_failed, ...)
{
    va_list args;
    va_start(args, what_failed);
    write_failure(reason, what_failed, args);
    va_end(args);
    exit(1);
}

// The menus' font is the one failure that ends the run in order, through
// the main loop and the shutdown, rather than at once: the menu and the
// chooser leave with MODE_QUIT and main returns the failure's status.
TTF_Font *open_menu_font(Game *game)
{
    TTF_Font *font = TTF_OpenFont(FONT_FILE, SMALL_FONT_PT);
    if (font == nullptr) {
        report_failure(TTF_GetError(), "Couldn't open %s", FONT_FILE);
        game->mode = MODE_QUIT;
        exit_status = 1;
    }
    return font;
}

TTF_Font *open_font_or_exit(int points)
{
    TTF_Font *font = TTF_OpenFont(FONT_FILE, points);
    if (font == nullptr)
        fatal_error(TTF_GetError(), "Couldn't open %s", FONT_FILE);
    return font;
}

// The exit handler: runs on every way out, the return from main and exit(1).
// The handheld is handed back to its menu program; a desktop game ends with
// its own status.
void Terminate()
{
    Mix_CloseAudio();
    TTF_Quit();
    SDL_Quit();
#ifdef QUOVIX_HANDHELD
    if (chdir("/usr/gp2x") != 0) {
        // the menu program below will not be found either
    }
    execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", (char *)nullptr);
#endif
}

void Terminate_and_free(Game *game)
{
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    if (game->music != nullptr)
        Mix_FreeMusic(game->music);
    if (game->beep2 != nullptr)
        Mix_FreeChunk(game->beep2);
    if (game->beep1 != nullptr)
        Mix_FreeChunk(game->beep1);
    if (game->font != nullptr)
        TTF_CloseFont(game->font);
    SDL_FreeSurface(game->screen);
    game->music = nullptr;
    game->beep2 = nullptr;
    game->beep1 = nullptr;
    game->font = nullptr;
}

int get_sizeof_int(int number)
{
    int digits = 0;
    while (number > 0) {
        number /= 10;
        digits++;
    }
    return digits;
}

// Fixed-width, zero-padded. A number with more digits than the width keeps
// its last digits rather than spilling out of the width + 1 bytes.
void score_int_to_str(int number, char *text, int width)
{
    for (int place = 0; place < width; place++)
        text[place] = '0';
    for (int place = width - 1; place >= 0 && number > 0; place--) {
        text[place] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    text[width > 0 ? width : 0] = '\0';
}

SDL_Surface *load_image(const char *file)
{
    return SDL_LoadBMP(file);
}

void apply_surface(int x, int y, SDL_Surface *source, SDL_Surface *destination)
{
    // Classic SDL 1.2 reports a blit from or to nothing as a failure; SDL 1.2
    // on SDL2 does not check, so the check is made here for both.
    if (source == nullptr || destination == nullptr)
        fatal_error(source == nullptr ? "no picture to draw" : "no surface to draw on",
                    "SDL_BlitSurface failed");
    SDL_Rect offset;
    offset.x = static_cast<Sint16>(x);
    offset.y = static_cast<Sint16>(y);
    offset.w = 0;
    offset.h = 0;
    if (SDL_BlitSurface(source, nullptr, destination, &offset) == -1)
        fatal_error(SDL_GetError(), "SDL_BlitSurface failed");
}

// The one place the draws are seeded: at start-up from the clock, and by
// the tests that want a run they can repeat.
void seed_random(unsigned seed)
{
    srand(seed);
}

int get_random_nb(int min, int max)
{
    return min + rand() % (max - min + 1);
}

struct tm *get_time()
{
    time_t seconds = time(nullptr);
    return localtime(&seconds);
}

void replace_str(char *destination, const char *source)
{
    strcpy(destination, source);
}

// The frame-pacing rule of every loop: a frame is due once more than
// FRAME_MS have passed since the last frame's reading; otherwise the rest of
// the period is slept away. The caller stores *now as its last frame's
// reading after a frame, whether or not it drew anything.
int frame_due(Uint32 last_frame, Uint32 *now)
{
    *now = SDL_GetTicks();
    Sint32 elapsed = static_cast<Sint32>(*now - last_frame);
    if (elapsed <= FRAME_MS) {
        SDL_Delay(static_cast<Uint32>(FRAME_MS - elapsed));
        return 0;
    }
    return 1;
}

void flip_screen(SDL_Surface *screen)
{
    if (show_screen(screen) == -1)
        fatal_error(SDL_GetError(), "SDL_Flip failed");
}

void play_sound(Mix_Chunk *sound)
{
    if (sound != nullptr)
        Mix_PlayChannelTimed(-1, sound, 0, -1);
}

void set_grey(SDL_Color *color, Uint8 level)
{
    color->r = level;
    color->g = level;
    color->b = level;
}

// A picture the game can't go on without.
SDL_Surface *load_picture_or_exit(const char *file)
{
    SDL_Surface *picture = load_picture(file);
    if (picture == nullptr)
        fatal_error(IMG_GetError(), "Couldn't load %s", file);
    return picture;
}

// A picture drawn every frame: converted once to the screen's format, which
// leaves the pixels shown the same and spares a conversion on every blit.
SDL_Surface *load_picture(const char *file)
{
    SDL_Surface *loaded = IMG_Load(file);
    if (loaded == nullptr)
        return nullptr;
    SDL_Surface *converted = to_screen_format(loaded);
    if (converted == nullptr)
        return loaded;
    SDL_FreeSurface(loaded);
    return converted;
}

Uint32 pixel_at(const SDL_Surface *surface, int x, int y)
{
    const Uint8 *p = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch +
                     x * surface->format->BytesPerPixel;
    switch (surface->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const Uint16 *>(p);
    case 3:
        return SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16
                                               : p[2] | p[1] << 8 | p[0] << 16;
    default:
        return *reinterpret_cast<const Uint32 *>(p);
    }
}

// Converting a keyed picture to the screen's format is only safe when no
// pixel that shows becomes the key: a colour close to the key can round onto
// it in 16 bits and would turn transparent.
static int keeps_every_shown_pixel(SDL_Surface *original, SDL_Surface *converted)
{
    Uint32 key = original->format->colorkey;
    Uint32 converted_key = converted->format->colorkey;
    int same = 1;
    SDL_LockSurface(original);
    SDL_LockSurface(converted);
    for (int y = 0; y < original->h && same; y++)
        for (int x = 0; x < original->w && same; x++)
            if (pixel_at(original, x, y) != key && pixel_at(converted, x, y) == converted_key)
                same = 0;
    SDL_UnlockSurface(converted);
    SDL_UnlockSurface(original);
    return same;
}

// A keyed BMP drawn every frame (the pause pictures): converted once to the
// screen's format where that shows exactly the same pixels.
SDL_Surface *load_keyed_bmp(const char *file, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface *picture = load_image(file);
    if (picture == nullptr)
        fatal_error(SDL_GetError(), "Couldn't load %s", file);
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, r, g, b));
    SDL_Surface *converted = to_screen_format(picture);
    if (converted == nullptr)
        return picture;
    if (!keeps_every_shown_pixel(picture, converted)) {
        SDL_FreeSurface(converted);
        return picture;
    }
    SDL_FreeSurface(picture);
    return converted;
}

SDL_Surface *render_text(TTF_Font *font, const char *text, SDL_Color color)
{
    SDL_Surface *rendered = TTF_RenderText_Solid(font, text, color);
    if (rendered == nullptr)
        fatal_error(TTF_GetError(), "Couldn't render \"%s\"", text);
    return rendered;
}

// The menus treat a key and the button of the same number alike: the code
// of a key or button press, or NO_PRESS for any other event.
int press_code(const SDL_Event *event)
{
    if (event->type == SDL_KEYDOWN)
        return event->key.keysym.sym;
    if (event->type == SDL_JOYBUTTONDOWN)
        return event->jbutton.button;
    return NO_PRESS;
}
