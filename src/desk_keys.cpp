// The desk's keys and a gamepad, as the handheld's buttons: on every build
// with a keyboard (the desk's, the ports', Windows' and the browser's), the
// keys a desk player reaches for, a gamepad's buttons, and its hat and first
// vertical axis arrive as the joystick-button presses and releases the
// handheld would send, and F11 or Alt+Enter switch between the window and
// the full screen. Key codes the game reads itself (0, 4, 10, 14, 15, and c
// with Ctrl) pass through untouched. Which of a gamepad's buttons is which
// is the platform's (pad_layout, beside its screen).
#include "quovix.h"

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
    if (button >= pad_layout.count || pad_layout.buttons[button] == NO_HANDHELD_BUTTON)
        return 0;
    event->jbutton.button = static_cast<Uint8>(pad_layout.buttons[button]);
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

int take_held_back(SDL_Event *event)
{
    if (!has_held_back)
        return 0;
    *event = held_back;
    has_held_back = 0;
    return 1;
}

int event_held_back()
{
    return has_held_back;
}
