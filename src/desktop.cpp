// The stand-in for the handheld's buttons and screen on a desktop. Every
// loop reads its events through poll_event and wait_event; on a desktop
// build, the keys a desk player reaches for, a gamepad's buttons, and its hat
// and first vertical axis arrive as the joystick-button presses and releases
// the handheld would send, and F11 or Alt+Enter switch between the window and
// the full screen. Key codes the game reads itself (0, 4, 10, 14, 15, and c
// with Ctrl) pass through untouched, as does everything on the handheld. A
// termination signal arrives as a quit request on every build.
//
// The game always draws on its 320x240 16-bit screen. A desktop build shows
// that screen itself in a window a whole number of times bigger, in the
// display's own depth, on either SDL 1.2 library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "quovix.h"

#if defined(QUOVIX_HAS_X11) && !defined(QUOVIX_WEB)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

// At a desk, the still screens sleep on the X server's connection.
#if !defined(QUOVIX_HANDHELD) && !defined(QUOVIX_WEB) && defined(SDL_VIDEO_DRIVER_X11)
#define REST_ON_X_CONNECTION 1
#include <SDL_syswm.h>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#ifndef QUOVIX_HANDHELD

struct DesktopKey {
    int key;
    int buttons[2]; // -1: no second button
};

// Return and Backspace have the key codes 13 and 8, which the game reads as
// B and Start: a desk player expects them the other way round.
static constexpr DesktopKey desktop_keys[] = {
    {SDLK_UP,        {BUTTON_UP, -1}},
    {SDLK_w,         {BUTTON_UP, -1}},
    {SDLK_DOWN,      {BUTTON_DOWN, -1}},
    {SDLK_s,         {BUTTON_DOWN, -1}},
    {SDLK_PAGEUP,    {BUTTON_Y, -1}},
    {SDLK_o,         {BUTTON_Y, -1}},
    {SDLK_KP8,       {BUTTON_Y, -1}},
    {SDLK_PAGEDOWN,  {BUTTON_X, -1}},
    {SDLK_l,         {BUTTON_X, -1}},
    {SDLK_KP2,       {BUTTON_X, -1}},
    {SDLK_SPACE,     {BUTTON_START, -1}},
    {SDLK_RETURN,    {BUTTON_START, -1}},
    {SDLK_KP_ENTER,  {BUTTON_START, -1}},
    {SDLK_BACKSPACE, {BUTTON_B, -1}},
    {SDLK_ESCAPE,    {BUTTON_B, BUTTON_L}},
};

// The keys that switch the screen, with the modifier one of which must be
// held (0: none needed). They come before the keys above: Alt+Enter is not
// Start.
struct ScreenKey {
    int key;
    int modifiers;
};

static constexpr ScreenKey fullscreen_keys[] = {
    {SDLK_F11,      0},
    {SDLK_RETURN,   KMOD_ALT},
    {SDLK_KP_ENTER, KMOD_ALT},
};

// A gamepad's buttons by position, in the order Linux numbers those of
// common pads: south, east, west, north, left and right shoulder, select,
// start. Further buttons (a guide button, the sticks' clicks) have no place
// on the handheld and are dropped: by their own numbers they would be
// Start or L.
#ifndef QUOVIX_WEB
static constexpr int pad_buttons[] = {
    BUTTON_X, BUTTON_B, BUTTON_A, BUTTON_Y, BUTTON_L, BUTTON_R, BUTTON_SELECT, BUTTON_START,
};
#else
// A browser numbers every gamepad's buttons in its standard layout: the same
// first six, then the triggers, select (8), start (9), the sticks' clicks,
// and the D-pad's up (12) and down (13), which stand for the stick.
constexpr int NO_BUTTON = -1;
static constexpr int pad_buttons[] = {
    BUTTON_X, BUTTON_B, BUTTON_A, BUTTON_Y, BUTTON_L, BUTTON_R, NO_BUTTON, NO_BUTTON,
    BUTTON_SELECT, BUTTON_START, NO_BUTTON, NO_BUTTON, BUTTON_UP, BUTTON_DOWN,
};
#endif

constexpr int AXIS_THRESHOLD = 16384;
constexpr int STICK_CENTRE = -1;
constexpr int NO_KEY = -1;

// One key can stand for two buttons: the second waits here for the next read.
static SDL_Event held_back;
static int has_held_back = 0;
// The button the gamepad's stick or hat holds down now, or STICK_CENTRE.
static int stick_button = STICK_CENTRE;
// 1 when joystick 0 is a desktop gamepad, 0 for the handheld's own or none.
static int joystick_is_pad = 0;
// The key whose press switched the screen, or NO_KEY: its release belongs
// to the switch as well.
static int screen_key_down = NO_KEY;

// The handheld's own joystick reports its 19 buttons and no hat (its stick
// arrives as buttons); every other joystick is taken for a gamepad.
void desktop_note_joystick(SDL_Joystick *joystick)
{
    joystick_is_pad = joystick != nullptr && (SDL_JoystickNumButtons(joystick) != BUTTON_COUNT ||
                                              SDL_JoystickNumHats(joystick) != 0);
}

// The joystick number of the presses the desk's keys make: no joystick has
// it, so a screen can tell the desk's keys from the handheld's buttons.
constexpr Uint8 DESK_KEYS = 255;

static void make_button_event(SDL_Event *event, int pressed, int button, Uint8 which = 0)
{
    event->type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event->jbutton.type = event->type;
    event->jbutton.which = which;
    event->jbutton.button = static_cast<Uint8>(button);
    event->jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
}

static int switches_screen(const SDL_keysym &keysym)
{
    for (const ScreenKey &entry : fullscreen_keys)
        if (entry.key == keysym.sym && (entry.modifiers == 0 || (keysym.mod & entry.modifiers)))
            return 1;
    return 0;
}

static void toggle_fullscreen();

// Returns 0 for a key that belongs to the screen switch, not to the game.
static int translate_key(SDL_Event *event)
{
    int pressed = event->type == SDL_KEYDOWN;
    int key = event->key.keysym.sym;
    if (pressed && switches_screen(event->key.keysym)) {
        toggle_fullscreen();
        screen_key_down = key;
        return 0;
    }
    if (!pressed && key == screen_key_down) {
        screen_key_down = NO_KEY;
        return 0;
    }
    for (const DesktopKey &entry : desktop_keys) {
        if (entry.key != key)
            continue;
        if (entry.buttons[1] != -1) {
            make_button_event(&held_back, pressed, entry.buttons[1], DESK_KEYS);
            has_held_back = 1;
        }
        make_button_event(event, pressed, entry.buttons[0], DESK_KEYS);
        return 1;
    }
    return 1;
}

// Of the desk's keys only Escape stands for L.
int desk_escape_pressed(const SDL_Event *event)
{
    return event->type == SDL_JOYBUTTONDOWN && event->jbutton.which == DESK_KEYS &&
           event->jbutton.button == BUTTON_L;
}

// Returns 0 for a gamepad button that stands for none of the handheld's.
static int translate_pad_button(SDL_Event *event)
{
    if (!joystick_is_pad)
        return 1;
    int button = event->jbutton.button;
    if (button >= static_cast<int>(std::size(pad_buttons)) || pad_buttons[button] < 0)
        return 0;
    event->jbutton.button = static_cast<Uint8>(pad_buttons[button]);
    return 1;
}

// The stick moves between centre, up and down: release the old direction's
// button before pressing the new one's.
static int stick_moves_to(SDL_Event *event, int button)
{
    if (button == stick_button)
        return 0;
    int previous = stick_button;
    stick_button = button;
    if (previous != STICK_CENTRE && button != STICK_CENTRE) {
        make_button_event(&held_back, 1, button);
        has_held_back = 1;
        make_button_event(event, 0, previous);
    } else if (previous != STICK_CENTRE) {
        make_button_event(event, 0, previous);
    } else {
        make_button_event(event, 1, button);
    }
    return 1;
}

static int stick_direction_of_axis(int value)
{
    if (value <= -AXIS_THRESHOLD)
        return BUTTON_UP;
    if (value >= AXIS_THRESHOLD)
        return BUTTON_DOWN;
    return STICK_CENTRE;
}

static int stick_direction_of_hat(int value)
{
    if (value & SDL_HAT_UP)
        return BUTTON_UP;
    if (value & SDL_HAT_DOWN)
        return BUTTON_DOWN;
    return STICK_CENTRE;
}

// Returns 1 when the event is to be handled, 0 when it is to be dropped
// (a stick motion that changes no button, a screen switch, a pad button
// with no place on the handheld).
int desktop_translate_event(SDL_Event *event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return translate_key(event);
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        return translate_pad_button(event);
    case SDL_JOYAXISMOTION:
        if (event->jaxis.axis != 1)
            return 1;
        return stick_moves_to(event, stick_direction_of_axis(event->jaxis.value)) ? 1 : 0;
    case SDL_JOYHATMOTION:
        return stick_moves_to(event, stick_direction_of_hat(event->jhat.value)) ? 1 : 0;
    default:
        return 1;
    }
}

static int take_held_back(SDL_Event *event)
{
    if (!has_held_back)
        return 0;
    *event = held_back;
    has_held_back = 0;
    return 1;
}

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

// The browser's page scales the canvas itself.
static int shows_own_window(const SDL_VideoInfo *display)
{
#ifdef QUOVIX_WEB
    (void)display;
    return 0;
#else
    char name[32];
    return display != nullptr && shows_true_colour(display->vfmt) &&
           SDL_VideoDriverName(name, sizeof name) != nullptr && strcmp(name, "dummy") != 0;
#endif
}

// The part of the display a window may take: the work area the window
// manager publishes for the current desktop (_NET_WORKAREA: the display
// without its panels), read on a connection of its own before the window
// opens; the whole display where there is none.
#if defined(QUOVIX_HAS_X11) && !defined(QUOVIX_WEB)
static long root_cardinal(Display *x, const char *name, long index, long fallback)
{
    Atom property = XInternAtom(x, name, True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    long value = fallback;
    if (property != None &&
        XGetWindowProperty(x, DefaultRootWindow(x), property, index, 1, False, XA_CARDINAL,
                           &type, &format, &count, &left, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        value = reinterpret_cast<long *>(data)[0];
    if (data != nullptr)
        XFree(data);
    return value;
}

static void usable_size(int *w, int *h)
{
    char name[32];
    if (SDL_VideoDriverName(name, sizeof name) == nullptr || strcmp(name, "x11") != 0)
        return;
    Display *x = XOpenDisplay(nullptr);
    if (x == nullptr)
        return;
    const long desktop = root_cardinal(x, "_NET_CURRENT_DESKTOP", 0, 0);
    const long area_w = root_cardinal(x, "_NET_WORKAREA", desktop * 4 + 2, 0);
    const long area_h = root_cardinal(x, "_NET_WORKAREA", desktop * 4 + 3, 0);
    XCloseDisplay(x);
    if (area_w > 0 && area_w < *w)
        *w = static_cast<int>(area_w);
    if (area_h > 0 && area_h < *h)
        *h = static_cast<int>(area_h);
}
#else
static void usable_size(int *w, int *h)
{
    (void)w;
    (void)h;
}
#endif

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
#ifdef QUOVIX_WEB
    web_note_frame_shown();
#endif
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
static void toggle_fullscreen()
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

#else

void desktop_note_joystick(SDL_Joystick *joystick)
{
    (void)joystick;
}

int desktop_translate_event(SDL_Event *event)
{
    (void)event;
    return 1;
}

void prepare_display()
{
}

int desk_escape_pressed(const SDL_Event *event)
{
    (void)event;
    return 0;
}

// The handheld's program reads no arguments.
void read_desk_arguments(int argc, char **argv)
{
    (void)argc;
    (void)argv;
}

static int take_held_back(SDL_Event *event)
{
    (void)event;
    return 0;
}

SDL_Surface *open_screen()
{
    return SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, 0);
}

int show_screen(SDL_Surface *screen)
{
    return SDL_Flip(screen);
}

SDL_Surface *to_screen_format(SDL_Surface *picture)
{
    return SDL_DisplayFormat(picture);
}

#endif

int largest_scale_for(int display_w, int display_h)
{
    int scale = 1;
    while (scale < SCALE_MOST && SCREEN_W * (scale + 1) <= display_w &&
           SCREEN_H * (scale + 1) <= display_h)
        scale++;
    return scale;
}

int window_scale_for(int display_w, int display_h)
{
    const int largest = largest_scale_for(display_w, display_h);
    return largest < WINDOW_SCALE ? largest : WINDOW_SCALE;
}

int full_screen_scale_for(int display_w, int display_h)
{
    return largest_scale_for(display_w, display_h);
}

static int translate_window_event(SDL_Event *event);

// The quit request a termination signal or the end of the game's window
// stands for, handed out once.
static int quit_signal_handed_out = 0;

static int take_quit_signal(SDL_Event *event)
{
    if ((quit_signal.load() == 0 && !window_is_gone()) || quit_signal_handed_out)
        return 0;
    quit_signal_handed_out = 1;
    memset(event, 0, sizeof *event);
    event->type = SDL_QUIT;
    return 1;
}

// The event of no meaning that a termination signal puts in the queue to
// wake a wait (posix.cpp): never handed to a loop.
static int is_wake_event(const SDL_Event *event)
{
    return event->type == SDL_USEREVENT && event->user.code == WAKE_EVENT_CODE;
}

// Whether an event read is handed to the loop, translated.
static int hand_out(SDL_Event *event)
{
    if (is_wake_event(event))
        return 0;
    if (event->type == SDL_SYSWMEVENT)
        return translate_window_event(event);
    if (event->type == SDL_VIDEOEXPOSE)
        direct_present_exposed();
    return desktop_translate_event(event);
}

int poll_event(SDL_Event *event)
{
#ifdef QUOVIX_WEB
    web_open_gamepad_when_it_appears();
#endif
    if (take_held_back(event) || take_quit_signal(event))
        return 1;
#ifdef QUOVIX_WEB
    if (web_take_touch_press(event))
        return 1;
#endif
    while (SDL_PollEvent(event)) {
        if (hand_out(event))
            return 1;
    }
    return 0;
}

// A signal that comes during the wait wakes it, after which the quit
// request is handed out.
int wait_event(SDL_Event *event)
{
#ifdef QUOVIX_WEB
    return web_wait_event(event);
#endif
    if (take_held_back(event))
        return 1;
    while (!take_quit_signal(event)) {
        if (!SDL_WaitEvent(event))
            return 0;
        if (hand_out(event))
            return 1;
    }
    return 1;
}

// A termination signal has come, or a window-close request waits in the
// queue for the loop that follows to take it.
int quit_pending()
{
    if (quit_signal.load() != 0 || window_is_gone())
        return 1;
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

void fixed_wait(Uint32 ms)
{
    Uint32 left = ms;
    while (left > 0 && !quit_pending()) {
        Uint32 step = left < QUIT_CHECK_MS ? left : QUIT_CHECK_MS;
        SDL_Delay(step);
        left -= step;
    }
}

#ifdef REST_ON_X_CONNECTION
// Where the screen is still, a loop need not look for events at every
// frame: at a desk every event the menu and the chooser answer comes
// through the X server's connection, and the game sleeps until that has
// something to read. Not with a gamepad open, whose moves SDL reads only
// when asked for events, nor on another video driver (the tests' dummy
// one among them). A termination signal ends the sleep through a pipe.
static int rest_pipe[2] = {-1, -1};
static std::atomic<int> rest_wake_fd{-1};

static int x_connection()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

static int rest_pipe_ready()
{
    if (rest_pipe[0] < 0) {
        if (pipe2(rest_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            return 0;
        rest_wake_fd = rest_pipe[1];
    }
    return 1;
}

// Reads what the X server has sent: after this, anything new makes the
// connection readable.
static int events_waiting()
{
    SDL_PumpEvents();
    SDL_Event event;
    return has_held_back || SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

void rest_until_input(Uint32 *last_frame)
{
    if (SDL_JoystickOpened(0))
        return;
    int connection = x_connection();
    if (connection < 0 || !rest_pipe_ready() || events_waiting() || quit_signal.load() != 0)
        return;
    struct pollfd sources[] = {{connection, POLLIN, 0}, {rest_pipe[0], POLLIN, 0}};
    poll(sources, 2, -1);
    char drained[16];
    while (read(rest_pipe[0], drained, sizeof drained) > 0) {
    }
    // What came is handled, and shown, when it would have been without the
    // sleep.
    resume_frame_steps(last_frame);
}

void wake_from_rest()
{
    int pipe_in = rest_wake_fd.load();
    char byte = 0;
    if (pipe_in >= 0 && write(pipe_in, &byte, 1) < 0) {
        // full already: the sleep ends all the same
    }
}
#elif !defined(_WIN32) // Windows rests on its window's messages: windows.cpp
#ifndef QUOVIX_WEB // the browser's rest is in web.cpp
void rest_until_input(Uint32 *last_frame)
{
    (void)last_frame;
}
#endif

void wake_from_rest()
{
}
#endif

// A lost X server (ended, or its connection dropped) ends Xlib's calls in
// its I/O error handler, whose own version ends the process with exit(1):
// the exit handler's SDL_Quit would then wait for ever on the dead
// connection on SDL2. The game's handler says what happened and ends the
// process at once, calling nothing more on the connection. It is set over
// the library's once the window is open. The builds for the ports'
// handhelds leave it out: they draw on a screen of their own.
#if defined(REST_ON_X_CONNECTION) && !defined(QUOVIX_IGNORE_JOYSTICK)
#define WATCH_THE_X_WINDOW 1
static int end_on_a_lost_display(Display *display)
{
    const int error = errno;
    char line[256];
    int length = snprintf(line, sizeof line,
                          "Quovix lost its display: the connection to %s broke (%s)\n",
                          DisplayString(display),
                          error != 0 ? strerror(error) : "closed by the server");
    if (length > 0 && write(STDERR_FILENO, line, static_cast<size_t>(length)) < 0) {
        // nowhere left to say it
    }
    _exit(1);
}

// The game's window destroyed by another program (xdotool windowclose, a
// window manager's "destroy"): the game ends as a close request would end
// it. The X server says so with a DestroyNotify event, which the library
// passes on as a window-system event; a request the library then makes on
// the window fails with BadWindow or BadDrawable, which SDL2 would take for
// a fatal error, and which says the same. The game's windows are the ones
// the library names once the screen is open.
static Window game_windows[3];
static int window_destroyed = 0;
static XErrorHandler library_error_handler = nullptr;

static int is_game_window(Window window)
{
    for (Window ours : game_windows)
        if (ours != 0 && ours == window)
            return 1;
    return 0;
}

static int note_a_destroyed_window(Display *display, XErrorEvent *error)
{
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        is_game_window(error->resourceid)) {
        window_destroyed = 1;
        return 0;
    }
    return library_error_handler != nullptr ? library_error_handler(display, error) : 0;
}

static int is_destroy_of_game_window(const SDL_Event *event)
{
    if (event->type != SDL_SYSWMEVENT || event->syswm.msg == nullptr ||
        event->syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent &x = event->syswm.msg->event.xevent;
    return x.type == DestroyNotify && is_game_window(x.xdestroywindow.window);
}

// Window-system events stand for nothing the game reads but the end of its
// window: that becomes a quit request, the rest are dropped.
static int translate_window_event(SDL_Event *event)
{
    if (!is_destroy_of_game_window(event))
        return 0;
    window_destroyed = 1;
    memset(event, 0, sizeof *event);
    event->type = SDL_QUIT;
    return 1;
}

int window_is_gone()
{
    return window_destroyed;
}

// Xlib is the one the video library loaded (classic SDL 1.2 and SDL2 both
// load it themselves, the game does not link it).
void catch_a_lost_display()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return;
    game_windows[0] = info.info.x11.window;
    game_windows[1] = info.info.x11.wmwindow;
    game_windows[2] = info.info.x11.fswindow;
    void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr)
        return;
    using SetIOHandler = XIOErrorHandler (*)(XIOErrorHandler);
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    auto set_io_handler = reinterpret_cast<SetIOHandler>(dlsym(x11, "XSetIOErrorHandler"));
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
    if (set_io_handler != nullptr)
        set_io_handler(end_on_a_lost_display);
    if (set_handler != nullptr) {
        library_error_handler = set_handler(note_a_destroyed_window);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    dlclose(x11);
}
#else
void catch_a_lost_display()
{
}

static int translate_window_event(SDL_Event *event)
{
    (void)event;
    return 0;
}

int window_is_gone()
{
    return 0;
}
#endif

// Each game pixel becomes a scale x scale block of the window. The screen's
// 5-6-5 pixels are turned into the window's by two tables of 256, one for
// each byte of a pixel: red lies in the high byte and blue in the low one,
// and green's six bits, split between the two, widen to eight bits
// (the top bits repeated below, as white must stay white) in parts that
// never overlap, so the window's pixel is the two tables' entries or'ed.
// The tables are made again only when the window's format changes.
struct PixelTables {
    SDL_PixelFormat format;
    Uint32 high[256];
    Uint32 low[256];
};

static Uint32 window_pixel(const SDL_PixelFormat *to, unsigned red, unsigned green, unsigned blue)
{
    return ((red >> to->Rloss) << to->Rshift) | ((green >> to->Gloss) << to->Gshift) |
           ((blue >> to->Bloss) << to->Bshift) | to->Amask;
}

static void make_tables(PixelTables *tables, const SDL_PixelFormat *to)
{
    for (unsigned byte = 0; byte < 256; byte++) {
        unsigned red = byte >> 3, green_high = byte & 7;
        tables->high[byte] = window_pixel(to, red << 3 | red >> 2,
                                          green_high << 5 | green_high >> 1, 0);
        unsigned green_low = byte >> 5, blue = byte & 31;
        tables->low[byte] = window_pixel(to, 0, green_low << 2, blue << 3 | blue >> 2);
    }
    tables->format = *to;
}

static int same_format(const SDL_PixelFormat &a, const SDL_PixelFormat &b)
{
    return a.BytesPerPixel == b.BytesPerPixel && a.Rmask == b.Rmask && a.Gmask == b.Gmask &&
           a.Bmask == b.Bmask && a.Amask == b.Amask;
}

// The block's width fixed at compile time for the usual scales: a frame is
// 76800 pixels, and a loop over a width only known at run time costs as
// much again as the conversion.
template <typename Pixel, int Scale>
static void scale_row_by(const Uint16 *from, int count, Uint8 *to, int scale,
                         const PixelTables &tables)
{
    Pixel *out = reinterpret_cast<Pixel *>(to);
    const int width = Scale > 0 ? Scale : scale;
    for (int x = 0; x < count; x++) {
        Uint16 pixel = from[x];
        Pixel shown = static_cast<Pixel>(tables.high[pixel >> 8] | tables.low[pixel & 0xFF]);
        for (int i = 0; i < width; i++)
            out[i] = shown;
        out += width;
    }
}

template <typename Pixel>
static void scale_row(const Uint16 *from, int count, Uint8 *to, int scale,
                      const PixelTables &tables)
{
    switch (scale) {
    case 1:
        scale_row_by<Pixel, 1>(from, count, to, scale, tables);
        break;
    case 2:
        scale_row_by<Pixel, 2>(from, count, to, scale, tables);
        break;
    case 3:
        scale_row_by<Pixel, 3>(from, count, to, scale, tables);
        break;
    default:
        scale_row_by<Pixel, 0>(from, count, to, scale, tables);
        break;
    }
}

static void scale_row_3_bytes(const Uint16 *from, int count, Uint8 *to, int scale,
                              const PixelTables &tables)
{
    for (int x = 0; x < count; x++) {
        Uint16 pixel = from[x];
        Uint32 shown = tables.high[pixel >> 8] | tables.low[pixel & 0xFF];
        for (int i = 0; i < scale; i++) {
            // the bytes in memory order, as SDL keeps a 24-bit pixel
            if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
                to[0] = static_cast<Uint8>(shown);
                to[1] = static_cast<Uint8>(shown >> 8);
                to[2] = static_cast<Uint8>(shown >> 16);
            } else {
                to[0] = static_cast<Uint8>(shown >> 16);
                to[1] = static_cast<Uint8>(shown >> 8);
                to[2] = static_cast<Uint8>(shown);
            }
            to += 3;
        }
    }
}

// One area of the screen, in the screen's pixels.
static void present_area(const SDL_Surface *screen, SDL_Surface *target, int scale,
                         int origin_x, int origin_y, const SDL_Rect &area)
{
    static PixelTables tables;
    static int tables_made = 0;
    if (!tables_made || !same_format(tables.format, *target->format)) {
        make_tables(&tables, target->format);
        tables_made = 1;
    }
    const int bytes = target->format->BytesPerPixel;
    const size_t row_bytes = static_cast<size_t>(area.w) * scale * bytes;
    for (int y = area.y; y < area.y + area.h; y++) {
        const Uint16 *from = reinterpret_cast<const Uint16 *>(
                                 static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch) +
                             area.x;
        Uint8 *to = static_cast<Uint8 *>(target->pixels) +
                    static_cast<size_t>(origin_y + y * scale) * target->pitch +
                    static_cast<size_t>(origin_x + area.x * scale) * bytes;
        if (bytes == 4)
            scale_row<Uint32>(from, area.w, to, scale, tables);
        else if (bytes == 2)
            scale_row<Uint16>(from, area.w, to, scale, tables);
        else
            scale_row_3_bytes(from, area.w, to, scale, tables);
        for (int copy = 1; copy < scale; copy++)
            memcpy(to + copy * target->pitch, to, row_bytes);
    }
}

void present_scaled(const SDL_Surface *screen, SDL_Surface *target, int scale)
{
    present_area(screen, target, scale, 0, 0, SDL_Rect{0, 0, SCREEN_W, SCREEN_H});
}

// What was last presented through present_changes, tile by tile: a match
// changes a few tiles a frame (the ball, the rackets, a score), and only
// those are scaled and sent to the X server.
static Uint16 presented[SCREEN_H][SCREEN_W];
static int presented_known = 0;

void forget_presented()
{
    presented_known = 0;
}

static const Uint16 *screen_row(const SDL_Surface *screen, int y)
{
    return reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(screen->pixels) +
                                            y * screen->pitch);
}

constexpr int TILES_ACROSS = SCREEN_W / PRESENT_TILE;

// The tiles of one row of them that differ from what was presented, a bit
// each: a row of pixels that has not changed is passed over in one compare.
static Uint32 changed_tiles(const SDL_Surface *screen, int tile_y)
{
    Uint32 tiles = 0;
    for (int y = tile_y * PRESENT_TILE; y < (tile_y + 1) * PRESENT_TILE; y++) {
        const Uint16 *row = screen_row(screen, y);
        if (memcmp(row, presented[y], sizeof presented[y]) == 0)
            continue;
        for (int tile_x = 0; tile_x < TILES_ACROSS; tile_x++)
            if (memcmp(row + tile_x * PRESENT_TILE, &presented[y][tile_x * PRESENT_TILE],
                       PRESENT_TILE * sizeof(Uint16)) != 0)
                tiles |= 1u << tile_x;
    }
    return tiles;
}

// The changed tiles of one row of tiles, each run of them one area.
static int changed_runs(const SDL_Surface *screen, int tile_y, SDL_Rect *areas)
{
    const Uint32 tiles = changed_tiles(screen, tile_y);
    int count = 0;
    for (int tile_x = 0; tile_x < TILES_ACROSS; tile_x++) {
        if (!(tiles & (1u << tile_x)))
            continue;
        SDL_Rect *last = count > 0 ? &areas[count - 1] : nullptr;
        if (last != nullptr && last->x + last->w == tile_x * PRESENT_TILE)
            last->w += PRESENT_TILE;
        else
            areas[count++] = SDL_Rect{static_cast<Sint16>(tile_x * PRESENT_TILE),
                                      static_cast<Sint16>(tile_y * PRESENT_TILE), PRESENT_TILE,
                                      PRESENT_TILE};
    }
    return count;
}

int present_changes(const SDL_Surface *screen, SDL_Surface *target, int scale, int origin_x,
                    int origin_y, SDL_Rect *areas)
{
    int count = 0;
    if (!presented_known) {
        areas[count++] = SDL_Rect{0, 0, SCREEN_W, SCREEN_H};
    } else {
        for (int tile_y = 0; tile_y < SCREEN_H / PRESENT_TILE; tile_y++)
            count += changed_runs(screen, tile_y, areas + count);
    }
    for (int n = 0; n < count; n++) {
        SDL_Rect &area = areas[n];
        present_area(screen, target, scale, origin_x, origin_y, area);
        for (int y = area.y; y < area.y + area.h; y++)
            memcpy(&presented[y][area.x], screen_row(screen, y) + area.x,
                   area.w * sizeof(Uint16));
        area = SDL_Rect{static_cast<Sint16>(origin_x + area.x * scale),
                        static_cast<Sint16>(origin_y + area.y * scale),
                        static_cast<Uint16>(area.w * scale), static_cast<Uint16>(area.h * scale)};
    }
    presented_known = 1;
    return count;
}
