// Shutdown, the one way a failure is written and ends the run, and the small
// routines every screen shares: a mode's row, blitting, loading, number text,
// randomness, local time and the one frame-pacing rule.
#include <algorithm>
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
#ifdef _WIN32
    char line[1024];
    snprintf(line, sizeof line, "%s: %s", what, reason);
    show_failure(line);
#endif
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

// The 15-point font of the menus, the chooser and the end screen: opened by
// the first of them and kept open until shutdown, so that no screen opens it
// again and its glyphs are made once.
static TTF_Font *small_font = nullptr;

static TTF_Font *kept_small_font()
{
    if (small_font == nullptr)
        small_font = TTF_OpenFont(FONT_FILE, SMALL_FONT_PT);
    return small_font;
}

// The menus' font is the one failure that ends the run in order, through
// the main loop and the shutdown, rather than at once: the menu and the
// chooser leave with MODE_QUIT and main returns the failure's status.
TTF_Font *open_menu_font(Game *game)
{
    TTF_Font *font = kept_small_font();
    if (font == nullptr) {
        report_failure(TTF_GetError(), "Couldn't open %s", FONT_FILE);
        game->mode = MODE_QUIT;
        exit_status = 1;
    }
    return font;
}

TTF_Font *small_font_or_exit()
{
    TTF_Font *font = kept_small_font();
    if (font == nullptr)
        fatal_error(TTF_GetError(), "Couldn't open %s", FONT_FILE);
    return font;
}

TTF_Font *open_font_or_exit(int points)
{
    TTF_Font *font = TTF_OpenFont(FONT_FILE, points);
    if (font == nullptr)
        fatal_error(TTF_GetError(), "Couldn't open %s", FONT_FILE);
    return font;
}

// A code that is no game mode (the menu, quitting) drives nothing and never
// ends a match.
static constexpr ModeRules no_game_mode = {MODE_MENU,     PLAYER,     PLAYER, AIM_CENTRE,
                                           SCORES_POINTS, NEVER_ENDS, 3,      4};

const ModeRules &mode_rules(int mode)
{
    for (const ModeRules &row : mode_table)
        if (row.mode == mode)
            return row;
    return no_game_mode;
}

// The exit handler: runs on every way out, the return from main and exit(1).
// The handheld is handed back to its menu program; a desktop game ends with
// its own status. Whatever a library does on the way, the process is gone
// within QUIT_SIGNAL_GRACE_S of the handler's start.
void Terminate()
{
    start_end_deadline();
    Mix_CloseAudio();
    TTF_Quit();
    stop_watching_signals();
    direct_present_close();
    // SDL2 would wait for ever for a window that another program has
    // destroyed to be hidden: the process's end closes the display instead.
    if (window_is_gone())
        SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_JOYSTICK);
    else
        SDL_Quit();
    clear_end_deadline();
#ifdef QUOVIX_HANDHELD
    restore_signals_for_exec();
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
    forget_texts();
    if (game->font != nullptr)
        TTF_CloseFont(game->font);
    if (small_font != nullptr)
        TTF_CloseFont(small_font);
    small_font = nullptr;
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

// The parts of the screen that an opaque picture drawn at (x, y) leaves
// uncovered, as at most four boxes: above it, below it, and left and right
// of it on its rows. A screen drawn under such a picture need not be drawn
// where the picture will cover it: the pixels shown are the same. A picture
// that lets anything through covers nothing.
static int boxes_around(int x, int y, const SDL_Surface *cover, SDL_Rect boxes[4])
{
    if (cover->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA)) {
        boxes[0] = SDL_Rect{0, 0, SCREEN_W, SCREEN_H};
        return 1;
    }
    const int x0 = std::clamp(x, 0, SCREEN_W);
    const int y0 = std::clamp(y, 0, SCREEN_H);
    const int x1 = std::clamp(x + cover->w, x0, SCREEN_W);
    const int y1 = std::clamp(y + cover->h, y0, SCREEN_H);
    const SDL_Rect all[4] = {
        {0, 0, SCREEN_W, static_cast<Uint16>(y0)},
        {0, static_cast<Sint16>(y1), SCREEN_W, static_cast<Uint16>(SCREEN_H - y1)},
        {0, static_cast<Sint16>(y0), static_cast<Uint16>(x0), static_cast<Uint16>(y1 - y0)},
        {static_cast<Sint16>(x1), static_cast<Sint16>(y0), static_cast<Uint16>(SCREEN_W - x1),
         static_cast<Uint16>(y1 - y0)},
    };
    int count = 0;
    for (const SDL_Rect &box : all)
        if (box.w > 0 && box.h > 0)
            boxes[count++] = box;
    return count;
}

// Black wherever the opaque picture about to be drawn at (x, y) will not be.
void fill_black_around(SDL_Surface *screen, int x, int y, const SDL_Surface *cover)
{
    SDL_Rect boxes[4];
    int count = boxes_around(x, y, cover, boxes);
    for (int n = 0; n < count; n++)
        SDL_FillRect(screen, &boxes[n], 0);
}

// A whole-screen picture drawn at (0, 0) wherever the opaque picture about
// to be drawn at (x, y) will not be.
void apply_surface_around(SDL_Surface *source, SDL_Surface *screen, int x, int y,
                          const SDL_Surface *cover)
{
    if (source == nullptr || screen == nullptr)
        fatal_error(source == nullptr ? "no picture to draw" : "no surface to draw on",
                    "SDL_BlitSurface failed");
    SDL_Rect boxes[4];
    int count = boxes_around(x, y, cover, boxes);
    for (int n = 0; n < count; n++) {
        SDL_Rect to = boxes[n];
        if (SDL_BlitSurface(source, &boxes[n], screen, &to) == -1)
            fatal_error(SDL_GetError(), "SDL_BlitSurface failed");
    }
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
// FRAME_MS have passed since the last frame's reading. Before that the loop
// sleeps to the FRAME_MS-th millisecond and handles its events there, on
// its next turn. A screen those events ended hands over at once; otherwise
// the last millisecond is slept here and the frame runs straight after it,
// with no turn between (what comes in that millisecond is handled after
// the frame). So the events are handled at least every FRAME_MS, and a loop
// wakes at most twice a frame. The caller stores *now as its last frame's
// reading after a frame, whether or not it drew anything.
int frame_due(Uint32 last_frame, Uint32 *now, int screen_goes_on)
{
    *now = SDL_GetTicks();
    Sint32 elapsed = static_cast<Sint32>(*now - last_frame);
    if (elapsed < FRAME_MS) {
        sleep_until(*now, last_frame + FRAME_MS);
        return 0;
    }
    if (elapsed > FRAME_MS)
        return 1;
    if (!screen_goes_on)
        return 0;
    sleep_until(*now, last_frame + FRAME_MS + 1);
    *now = SDL_GetTicks();
    // A clock that has not moved on: the next turn sleeps again.
    return static_cast<Sint32>(*now - last_frame) > FRAME_MS;
}

// After a sleep that the loop's turns did not count (a still screen's rest
// until an event comes), its frames go on on their FRAME_MS + 1 steps from
// the last, and the loop's next turn comes where its events would have been
// handled without the sleep: at the step itself, or at the FRAME_MS-th
// millisecond of the step they came in.
void resume_frame_steps(Uint32 *last_frame)
{
    constexpr Uint32 frame_period = FRAME_MS + 1;
    Uint32 now = SDL_GetTicks();
    Uint32 into_step = (now - *last_frame) % frame_period;
    *last_frame = now - into_step;
    if (into_step != 0 && into_step < FRAME_MS)
        sleep_until(now, *last_frame + FRAME_MS);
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

// A keyed picture's copy in the screen's format, or nullptr where the copy
// would not show exactly its pixels.
static SDL_Surface *same_pixels_in_screen_format(SDL_Surface *picture)
{
    SDL_Surface *converted = to_screen_format(picture);
    if (converted != nullptr && !keeps_every_shown_pixel(picture, converted)) {
        SDL_FreeSurface(converted);
        converted = nullptr;
    }
    return converted;
}

// A keyed BMP drawn every frame (the pause pictures): converted once to the
// screen's format where that shows exactly the same pixels.
SDL_Surface *load_keyed_bmp(const char *file, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface *picture = load_image(file);
    if (picture == nullptr)
        fatal_error(SDL_GetError(), "Couldn't load %s", file);
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, r, g, b));
    SDL_Surface *converted = same_pixels_in_screen_format(picture);
    if (converted == nullptr)
        return picture;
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

// The texts the screens draw frame after frame, each rendered once per
// font, text and colour and kept in the screen's format with its colour key
// until the screen that shows it ends (forget_texts); the one used longest
// ago makes room when all are taken. The keyed pictures drawn every frame in
// a format of their own (the balls) are kept the same way, as copies in the
// screen's format.
constexpr int KEPT_TEXTS = 32;

// A font is known by its handle and its height, a picture by its handle, its
// pixels and its key: a font or a picture released and another made at the
// same address is not taken for it.
struct KeptText {
    TTF_Font *font;        // nullptr for a copy of a picture
    int font_height;
    SDL_Color color;
    char text[TEXT_CHARS];
    const SDL_Surface *source; // the picture copied
    const void *source_pixels;
    Uint32 source_key;
    SDL_Surface *picture;
    unsigned long used;
    unsigned long made;
};

static KeptText kept_texts[KEPT_TEXTS];
static unsigned long texts_used = 0;
static unsigned long texts_made = 0;

static int same_text(const KeptText &kept, TTF_Font *font, int font_height, const char *text,
                     SDL_Color color)
{
    return kept.picture != nullptr && kept.font == font && font != nullptr &&
           kept.font_height == font_height && kept.color.r == color.r &&
           kept.color.g == color.g && kept.color.b == color.b && strcmp(kept.text, text) == 0;
}

// A rendered text converted to the screen's format, where that shows the
// same pixels, and run-length encoded: the blit of every frame then copies
// the text's ink alone, run by run.
static SDL_Surface *in_screen_format(SDL_Surface *rendered)
{
    SDL_Surface *converted = same_pixels_in_screen_format(rendered);
    if (converted == nullptr)
        return rendered;
    SDL_FreeSurface(rendered);
    SDL_SetColorKey(converted, SDL_SRCCOLORKEY | SDL_RLEACCEL, converted->format->colorkey);
    return converted;
}

static int same_copy(const KeptText &kept, const SDL_Surface *picture)
{
    return kept.picture != nullptr && kept.font == nullptr && kept.source == picture &&
           kept.source_pixels == picture->pixels && kept.source_key == picture->format->colorkey;
}

// The place for a new one: a free place, or the one used longest ago,
// released.
static KeptText *free_slot()
{
    KeptText *slot = &kept_texts[0];
    for (KeptText &kept : kept_texts)
        if (slot->picture != nullptr && (kept.picture == nullptr || kept.used < slot->used))
            slot = &kept;
    if (slot->picture != nullptr)
        SDL_FreeSurface(slot->picture);
    slot->picture = nullptr;
    slot->used = ++texts_used;
    slot->made = ++texts_made;
    return slot;
}

SDL_Surface *kept_text(TTF_Font *font, const char *text, SDL_Color color)
{
    const int font_height = font != nullptr ? TTF_FontHeight(font) : 0;
    for (KeptText &kept : kept_texts) {
        if (same_text(kept, font, font_height, text, color)) {
            kept.used = ++texts_used;
            return kept.picture;
        }
    }
    if (strlen(text) >= TEXT_CHARS)
        fatal_error("the text is too long to keep", "Couldn't keep \"%s\"", text);
    SDL_Surface *rendered = in_screen_format(render_text(font, text, color));
    KeptText *slot = free_slot();
    slot->picture = rendered;
    slot->font = font;
    slot->font_height = font_height;
    slot->color = color;
    strcpy(slot->text, text);
    return slot->picture;
}

// A keyed picture as it is drawn on the screen: a copy in the screen's
// format, made once, where that shows the same pixels; otherwise the
// picture itself.
SDL_Surface *kept_copy(SDL_Surface *picture, const SDL_Surface *screen)
{
    if (picture == nullptr || screen == nullptr || !(picture->flags & SDL_SRCCOLORKEY) ||
        picture->format->BitsPerPixel == screen->format->BitsPerPixel)
        return picture;
    for (KeptText &kept : kept_texts) {
        if (same_copy(kept, picture)) {
            kept.used = ++texts_used;
            return kept.picture;
        }
    }
    // A picture that can't be copied is not tried again on every frame.
    static const void *not_copied = nullptr;
    if (picture->pixels == not_copied)
        return picture;
    SDL_Surface *copy = same_pixels_in_screen_format(picture);
    if (copy == nullptr) {
        not_copied = picture->pixels;
        return picture;
    }
    SDL_SetColorKey(copy, SDL_SRCCOLORKEY | SDL_RLEACCEL, copy->format->colorkey);
    KeptText *slot = free_slot();
    slot->picture = copy;
    slot->font = nullptr;
    slot->source = picture;
    slot->source_pixels = picture->pixels;
    slot->source_key = picture->format->colorkey;
    return slot->picture;
}

unsigned long texts_mark()
{
    return texts_made;
}

// A screen opened over another (the pause over the match) releases the
// texts it made and leaves those it found.
void forget_texts_since(unsigned long mark)
{
    for (KeptText &kept : kept_texts) {
        if (kept.made <= mark)
            continue;
        if (kept.picture != nullptr)
            SDL_FreeSurface(kept.picture);
        kept.picture = nullptr;
    }
}

void forget_texts()
{
    forget_texts_since(0);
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
