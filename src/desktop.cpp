// The desk's screen: the game always draws on its 320x240 16-bit screen,
// and a desktop build (Linux's, the ports', Windows') shows that screen
// itself in a window a whole number of times bigger, in the display's own
// depth, on either SDL 1.2 library; F11 or Alt+Enter (desk_keys.cpp) switch
// it to the full screen and back. Its arguments choose the scale and the
// full screen. The part of the display a window may take is the window
// system's (x11.cpp, or the whole display).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "quovix.h"

// A gamepad's buttons by position, in the order Linux numbers those of
// common pads: south, east, west, north, left and right shoulder, select,
// start. Further buttons (a guide button, the sticks' clicks) have no place
// on the handheld and are dropped: by their own numbers they would be
// Start or L.
static constexpr int pad_buttons[] = {
    BUTTON_X, BUTTON_B, BUTTON_A, BUTTON_Y, BUTTON_L, BUTTON_R, BUTTON_SELECT, BUTTON_START,
};
const PadLayout pad_layout = {pad_buttons, static_cast<int>(std::size(pad_buttons))};

// The desk shows the game's 320x240 5-6-5 screen itself in a window of the
// display's own depth, a whole number of times bigger, on classic SDL 1.2
// and on SDL 1.2 on SDL2 alike: only the tiles that changed are scaled and
// sent. On the full screen the picture is the largest multiple that fits,
// centred on black. The dummy driver (the tests) and a display of palette
// colours get the screen itself, at 320x240.
static SDL_Surface *window = nullptr;       // the video surface, or null
static SDL_Surface *shown_screen = nullptr; // the game's screen shown in it
static int window_scale = 1;
static int picture_x = 0, picture_y = 0; // the picture's corner in the window
static int full_screen = 0;
// The whole display, the part of it a window may take, and its depth,
// read before the first window.
static int display_w = 0, display_h = 0, display_depth = 0;
static int usable_w = 0, usable_h = 0;
// From the command line: the window's scale (0: from the display), and
// whether to start on the full screen.
static int asked_scale = 0;
static int asked_full_screen = 0;

// SDL 1.2 on SDL2 shows its video surface through an SDL2 renderer, by
// default on the GPU's GL: for a window the game has already scaled, SDL2's
// software renderer into the window's X11 shared memory costs less and
// needs no GL driver. Only on X11, where that memory is; a choice already
// made in the environment stands.
void prepare_display()
{
    if (!runs_on_sdl2())
        return;
    // The game scales its window itself: sdl12-compat's own scaling on top
    // would make it bigger than the display.
    setenv("SDL12COMPAT_WINDOW_SCALING", "1", 1);
    const char *driver = getenv("SDL_VIDEODRIVER");
    const char *display = getenv("DISPLAY");
    if (display == nullptr || *display == '\0' ||
        (driver != nullptr && *driver != '\0' && strcmp(driver, "x11") != 0))
        return;
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

[[noreturn]] static void refuse_arguments(const char *why, const char *argument)
{
    fprintf(stderr,
            "quovix: %s '%s' (the game takes --scale N, from 1 to the largest that fits the "
            "display, and --fullscreen)\n",
            why, argument);
    exit(2);
}

void read_desk_arguments(int argc, char **argv)
{
    for (int n = 1; n < argc; n++) {
        const char *argument = argv[n];
        if (strcmp(argument, "--fullscreen") == 0) {
            asked_full_screen = 1;
            continue;
        }
        if (strcmp(argument, "--scale") != 0)
            refuse_arguments("unknown argument", argument);
        if (n + 1 >= argc)
            refuse_arguments("no number after", argument);
        const char *number = argv[++n];
        char *end = nullptr;
        long scale = strtol(number, &end, 10);
        if (end == number || *end != '\0' || scale < 1 || scale > SCALE_MOST)
            refuse_arguments("not a scale", number);
        asked_scale = static_cast<int>(scale);
    }
}

// A display of 2, 3 or 4 bytes a pixel, whose colours are its pixels' bits.
static int shows_true_colour(const SDL_PixelFormat *format)
{
    return format->palette == nullptr && format->BytesPerPixel >= 2;
}

static int shows_own_window(const SDL_VideoInfo *display)
{
    char name[32];
    return display != nullptr && shows_true_colour(display->vfmt) &&
           SDL_VideoDriverName(name, sizeof name) != nullptr && strcmp(name, "dummy") != 0;
}

// Opens the window or the full screen at the scale that fits, the picture
// centred in it; null when the library refuses.
static SDL_Surface *open_window(int on_full_screen)
{
    const int scale = on_full_screen ? full_screen_scale_for(display_w, display_h)
                      : asked_scale > 0 ? asked_scale
                                        : window_scale_for(usable_w, usable_h);
    // SDL 1.2 on SDL2 shows any full screen on the whole display, a smaller
    // one stretched to it by a step seldom whole, with smoothed pixels: there
    // the full screen is opened at the display's own size (on a handheld's
    // screen, with no window manager, the one mode it has), the picture
    // centred in it.
    const int sized_to_display = on_full_screen && runs_on_sdl2();
    SDL_Surface *opened = SDL_SetVideoMode(sized_to_display ? display_w : SCREEN_W * scale,
                                           sized_to_display ? display_h : SCREEN_H * scale,
                                           display_depth, on_full_screen ? SDL_FULLSCREEN : 0);
    if (opened == nullptr)
        return nullptr;
    window = opened;
    window_scale = scale;
    full_screen = on_full_screen;
    picture_x = (opened->w - SCREEN_W * scale) / 2;
    picture_y = (opened->h - SCREEN_H * scale) / 2;
    // What lies around the picture stays black.
    if (picture_x > 0 || picture_y > 0) {
        SDL_FillRect(opened, nullptr, 0);
        SDL_UpdateRect(opened, 0, 0, 0, 0);
    }
    forget_presented();
    direct_present_attach(opened);
    return opened;
}

SDL_Surface *open_screen()
{
    const SDL_VideoInfo *display = SDL_GetVideoInfo();
    if (!shows_own_window(display)) {
        window = nullptr;
        return SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, 0);
    }
    display_w = display->current_w;
    display_h = display->current_h;
    display_depth = display->vfmt->BitsPerPixel;
    usable_w = display_w;
    usable_h = display_h;
    usable_size(&usable_w, &usable_h);
    const int largest = largest_scale_for(usable_w, usable_h);
    if (asked_scale > largest) {
        fprintf(stderr, "quovix: --scale %d does not fit this display's %dx%d (at most %d)\n",
                asked_scale, usable_w, usable_h, largest);
        exit(2);
    }
    if (open_window(asked_full_screen) == nullptr && (!asked_full_screen || open_window(0) == nullptr))
        return nullptr;
    shown_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, SCREEN_BPP, 0xF800,
                                        0x07E0, 0x001F, 0);
    return shown_screen;
}

// The changed tiles into the window, and sent.
static int present_to_window(SDL_Surface *screen)
{
    static SDL_Rect changed[PRESENT_AREAS_MAX];
    // Straight into SDL2's surface of the window where it can be.
    if (SDL_Surface *direct = direct_present_target(window)) {
        int count = present_changes(screen, direct, window_scale, picture_x, picture_y, changed);
        return direct_present_send(changed, count);
    }
    if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) < 0)
        return -1;
    // The window is one buffer in memory (opened with no flags): what it
    // shows already stands, and only the changes are sent.
    int count = present_changes(screen, window, window_scale, picture_x, picture_y, changed);
    if (SDL_MUSTLOCK(window))
        SDL_UnlockSurface(window);
    // Nothing changed, nothing to send (the X library would still wait on
    // the server for it). SDL 1.2 on SDL2 shows every frame whole through
    // its renderer whatever it is given, and a part of the window it is
    // handed it shows only later, from its next event pump or delay, where
    // a key pressed meanwhile (during the title's slide) has been seen to
    // be lost: it is handed the whole window, which it shows at once.
    if (count > 0 && runs_on_sdl2())
        return SDL_Flip(window);
    if (count > 0)
        SDL_UpdateRects(window, count, changed);
    return 0;
}

int show_screen(SDL_Surface *screen)
{
    if (window == nullptr || screen != shown_screen)
        return SDL_Flip(screen);
    return present_to_window(screen);
}

// Between the window and the full screen: the game's own window is opened
// again at the other size and the last frame shown in it at once (a screen
// that waits for a press, game over, makes no frame), as it stands: the
// switch can come in the middle of a screen's event batch. Where the
// library refuses the new size, the old one is opened again; where it
// refuses that too, nothing can be shown. On the screen itself (the dummy
// driver) the library is asked to switch, and shows the frame again where
// it did.
void toggle_fullscreen()
{
    if (window == nullptr) {
        SDL_Surface *screen = SDL_GetVideoSurface();
        if (screen != nullptr && SDL_WM_ToggleFullScreen(screen))
            SDL_UpdateRect(screen, 0, 0, 0, 0);
        return;
    }
    const int was_full_screen = full_screen;
    if (open_window(!was_full_screen) == nullptr && open_window(was_full_screen) == nullptr)
        fatal_error(SDL_GetError(), "Couldn't set the video mode");
    // The window opened anew may never hear the releases of the keys held
    // for the switch: classic SDL 1.2 would then drop the next press of
    // Enter or F11 as a key already down, or take the next Enter for
    // Alt+Enter. No key is held for the game after a switch.
    int keys = 0;
    Uint8 *held = SDL_GetKeyState(&keys);
    if (held != nullptr && keys > 0)
        memset(held, 0, static_cast<size_t>(keys));
    SDL_SetModState(KMOD_NONE);
    present_to_window(shown_screen);
}

// A picture drawn every frame is kept in the format of the screen it is
// drawn on, which is the window's only when the window is the screen.
SDL_Surface *to_screen_format(SDL_Surface *picture)
{
    if (window == nullptr)
        return SDL_DisplayFormat(picture);
    return SDL_ConvertSurface(picture, shown_screen->format,
                              SDL_SWSURFACE |
                                  (picture->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK)));
}
