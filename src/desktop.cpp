// The stand-in for the handheld's buttons on a desktop. Every loop reads its
// events through poll_event and wait_event; on a desktop build, keys that the
// game gives no meaning of their own, and a gamepad's hat and first vertical
// axis, arrive as the joystick-button presses and releases the handheld
// would send. Key codes the game does use (0, 4, 8, 10, 13, 14, 15, and c
// with Ctrl) pass through untouched, as does everything on the handheld.
#include "quovix.h"

#ifndef QUOVIX_HANDHELD

struct DesktopKey {
    int key;
    int buttons[2]; // -1: no second button
};

static constexpr DesktopKey desktop_keys[] = {
    {SDLK_UP,       {BUTTON_UP, -1}},
    {SDLK_w,        {BUTTON_UP, -1}},
    {SDLK_DOWN,     {BUTTON_DOWN, -1}},
    {SDLK_s,        {BUTTON_DOWN, -1}},
    {SDLK_PAGEUP,   {BUTTON_Y, -1}},
    {SDLK_PAGEDOWN, {BUTTON_X, -1}},
    {SDLK_SPACE,    {BUTTON_START, -1}},
    {SDLK_ESCAPE,   {BUTTON_B, BUTTON_L}},
};

constexpr int AXIS_THRESHOLD = 16384;
constexpr int STICK_CENTRE = -1;

// One key can stand for two buttons: the second waits here for the next read.
static SDL_Event held_back;
static int has_held_back = 0;
// The button the gamepad's stick or hat holds down now, or STICK_CENTRE.
static int stick_button = STICK_CENTRE;

static void make_button_event(SDL_Event *event, int pressed, int button)
{
    Uint8 which = 0;
    event->type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event->jbutton.type = event->type;
    event->jbutton.which = which;
    event->jbutton.button = static_cast<Uint8>(button);
    event->jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
}

static int translate_key(SDL_Event *event)
{
    int pressed = event->type == SDL_KEYDOWN;
    for (const DesktopKey &entry : desktop_keys) {
        if (entry.key != event->key.keysym.sym)
            continue;
        if (entry.buttons[1] != -1) {
            make_button_event(&held_back, pressed, entry.buttons[1]);
            has_held_back = 1;
        }
        make_button_event(event, pressed, entry.buttons[0]);
        return 1;
    }
    return 0;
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
// (a stick motion that changes no button).
int desktop_translate_event(SDL_Event *event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translate_key(event);
        return 1;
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

int poll_event(SDL_Event *event)
{
    if (has_held_back) {
        *event = held_back;
        has_held_back = 0;
        return 1;
    }
    while (SDL_PollEvent(event)) {
        if (desktop_translate_event(event))
            return 1;
    }
    return 0;
}

int wait_event(SDL_Event *event)
{
    if (has_held_back) {
        *event = held_back;
        has_held_back = 0;
        return 1;
    }
    while (SDL_WaitEvent(event)) {
        if (desktop_translate_event(event))
            return 1;
    }
    return 0;
}

#else

int desktop_translate_event(SDL_Event *event)
{
    (void)event;
    return 1;
}

int poll_event(SDL_Event *event)
{
    return SDL_PollEvent(event);
}

int wait_event(SDL_Event *event)
{
    return SDL_WaitEvent(event);
}

#endif
