// What the browser build needs of its own (built with QUOVIX_WEB): sleeps
// on the browser's timers that end on the millisecond the native game's
// would, still screens that rest until something may have changed, the
// touch controls' presses, a gamepad opened when the browser shows it, and
// whether anything sounds, for the page's sound to rest with the game.
// The browser side of the waits is web/waits.js. The page scales the canvas
// itself: the game's screen is the canvas, and the desk's keys and a
// gamepad are read as on a desk (desk_keys.cpp), the browser's numbering
// of the gamepad's buttons here.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "quovix.h"

// The canvas holds the game's 320x240 pixels, which the page scales by a
// whole multiple of the display's own: SDL 1.2 on SDL2 would otherwise make
// it as many times bigger as the display's pixels are smaller than the
// page's, and draw the game into its top left corner. Set before main, so
// before the screen is opened.
static const int canvas_at_game_size = setenv("SDL12COMPAT_HIGHDPI", "0", 1);

// A gamepad's buttons as a browser numbers them in its standard layout:
// south, east, west and north, the shoulders, the triggers, select (8),
// start (9), the sticks' clicks, and the D-pad's up (12) and down (13),
// which stand for the stick.
constexpr int NONE = NO_HANDHELD_BUTTON;
static constexpr int pad_buttons[] = {
    BUTTON_X, BUTTON_B, BUTTON_A, BUTTON_Y, BUTTON_L, BUTTON_R, NONE, NONE,
    BUTTON_SELECT, BUTTON_START, NONE, NONE, BUTTON_UP, BUTTON_DOWN,
};
const PadLayout pad_layout = {pad_buttons, static_cast<int>(std::size(pad_buttons))};

// The game's scaling is the page's: SDL 1.2 on SDL2's own is turned off,
// as on a desk.
void prepare_display()
{
    setenv("SDL12COMPAT_WINDOW_SCALING", "1", 1);
}

// The page passes the game no arguments.
void read_desk_arguments(int argc, char **argv)
{
    (void)argc;
    (void)argv;
}

SDL_Surface *open_screen()
{
    return SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, 0);
}

static void note_frame_shown();

int show_screen(SDL_Surface *screen)
{
    note_frame_shown();
    return SDL_Flip(screen);
}

SDL_Surface *to_screen_format(SDL_Surface *picture)
{
    return SDL_DisplayFormat(picture);
}

// F11 or Alt+Enter: the library puts the canvas on the full screen and
// back, and the frame is shown again where it did.
void toggle_fullscreen()
{
    SDL_Surface *screen = SDL_GetVideoSurface();
    if (screen != nullptr && SDL_WM_ToggleFullScreen(screen))
        SDL_UpdateRect(screen, 0, 0, 0, 0);
}

// A signal's wake: the rests end by the browser's own messages.
void wake_from_rest()
{
}

EM_ASYNC_JS(void, sleep_until_moment, (double moment, int exact),
            { await quovixWaits.sleepUntil(moment, !!exact); });
EM_ASYNC_JS(void, rest_until_something_comes, (), { await quovixWaits.rest(); });
EM_JS(int, touch_press_waiting, (), { return quovixWaits.hasPress() ? 1 : 0; });
EM_JS(int, take_touch_press_code, (), { return quovixWaits.takePress(); });

// Whether a beep or the music is playing: while the game rests and nothing
// is, the page lets the sound rest as well (web/waits.js asks from the audio
// callback, which runs while the game sleeps).
extern "C" EMSCRIPTEN_KEEPALIVE int web_sound_playing()
{
    return Mix_Playing(-1) > 0 || Mix_PlayingMusic();
}

// Where in a millisecond of the browser's clock (performance.now(), which
// SDL's ticks count from their start) the ticks go on: found once, as the
// first reading of that clock after the tick counter has moved. That clock
// may read in steps of a tenth of a millisecond, so this lies up to a step
// after the true change, never before it.
static double tick_phase = -1;

static void find_tick_phase()
{
    Uint32 ticks = SDL_GetTicks();
    while (SDL_GetTicks() == ticks) {
    }
    tick_phase = std::fmod(emscripten_get_now(), 1.0);
}

// A little after the tick's change, to be sure of it.
constexpr double AFTER_TICK_CHANGE_MS = 0.1;

// When the tick counter first reads `due`, on the browser's clock, from a
// reading of both clocks at one moment: the tick read began at the last
// change at or before that moment.
static double moment_of_tick(Uint32 due, Uint32 ticks, double now)
{
    double tick_began = now - std::fmod(now - tick_phase + 2.0, 1.0);
    return tick_began + static_cast<Sint32>(due - ticks) + AFTER_TICK_CHANGE_MS;
}

// When the screen last showed a frame: a screen that moves shows one every
// frame period, a still one none.
static Uint32 last_frame_shown = 0;
static int any_frame_shown = 0;

static void note_frame_shown()
{
    last_frame_shown = SDL_GetTicks();
    any_frame_shown = 1;
}

static int screen_moves()
{
    constexpr Uint32 two_periods = 2 * (FRAME_MS + 1);
    return any_frame_shown && SDL_GetTicks() - last_frame_shown <= two_periods;
}

// A sleep to the moment the tick counter reads `due`, on the browser's
// timers (web/waits.js): before a frame of a screen that moves, to within
// that tick; elsewhere with the one timer that may come a tick late, which
// nobody sees. Checked on waking: the tick counter's own rounding differs
// by one from the clock's in part of every second.
static void sleep_until_tick(Uint32 due)
{
    if (tick_phase < 0)
        find_tick_phase();
    int exact = screen_moves();
    for (;;) {
        double now = emscripten_get_now();
        Uint32 ticks = SDL_GetTicks();
        if (static_cast<Sint32>(due - ticks) <= 0)
            return;
        sleep_until_moment(moment_of_tick(due, ticks, now), exact);
    }
}

// The frame pacing's sleeps, to the millisecond `due`.
void sleep_until(Uint32 now, Uint32 due)
{
    (void)now;
    sleep_until_tick(due);
}

static int look_for_gamepad_now = 0;

// Something may have come: a key, a touch control, a resize, a gamepad
// plugged in or out, the page shown again. While a gamepad is open nothing
// says when its buttons change: the wait is one frame's then.
static void wait_for_something()
{
    if (SDL_JoystickOpened(0)) {
        sleep_until_tick(SDL_GetTicks() + FRAME_MS + 1);
        return;
    }
    rest_until_something_comes();
    look_for_gamepad_now = 1;
}

static int input_waiting()
{
    SDL_PumpEvents();
    SDL_Event event;
    return touch_press_waiting() || SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

// The still screen sleeps until something may have come; what came is
// handed to it where the loop, had it not rested, would have read it.
void rest_until_input(Uint32 *last_frame)
{
    if (SDL_JoystickOpened(0) || input_waiting())
        return;
    rest_until_something_comes();
    look_for_gamepad_now = 1;
    resume_frame_steps(last_frame);
}

// The game-over screen's wait for Start, asleep as the still screens are.
int wait_event(SDL_Event *event)
{
    while (!poll_event(event))
        wait_for_something();
    return 1;
}

// A touch control's press of one of the handheld's buttons, as the handheld
// sends it.
int take_touch_press(SDL_Event *event)
{
    int code = take_touch_press_code();
    if (code < 0)
        return 0;
    int pressed = code & 1;
    memset(event, 0, sizeof *event);
    event->type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event->jbutton.type = event->type;
    event->jbutton.button = static_cast<Uint8>(code >> 1);
    event->jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    return 1;
}

// The browser ends the run (the exit handler, then the page's word) only
// when main returns inside a callback that looks for that end, as a timer's
// does; resumed by the waits' message, nothing would look. So
// the last wait before main returns is a timer's.
void before_main_returns()
{
    emscripten_sleep(0);
}

// How often the browser is asked, while no joystick is open.
constexpr Uint32 GAMEPAD_LOOK_MS = 250;

// Only a filled slot is a gamepad: a browser keeps empty ones as well.
static int browser_shows_gamepad()
{
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS)
        return 0;
    EmscriptenGamepadEvent state;
    for (int slot = 0; slot < emscripten_get_num_gamepads(); slot++)
        if (emscripten_get_gamepad_status(slot, &state) == EMSCRIPTEN_RESULT_SUCCESS &&
            state.connected)
            return 1;
    return 0;
}

// A browser shows a gamepad to the page only once a button of it has been
// pressed there, long after start-up has looked for a joystick.
void look_for_gamepad()
{
    static Uint32 last_look = 0;
    static int looked = 0;
    if (SDL_NumJoysticks() > 0)
        return;
    Uint32 now = SDL_GetTicks();
    if (looked && now - last_look < GAMEPAD_LOOK_MS && !look_for_gamepad_now)
        return;
    look_for_gamepad_now = 0;
    looked = 1;
    last_look = now;
    if (!browser_shows_gamepad())
        return;
    // SDL 1.2 counts its joysticks when the subsystem starts: started again,
    // it finds the new one.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0 || SDL_NumJoysticks() == 0)
        return;
    desktop_note_joystick(SDL_JoystickOpen(0));
}
