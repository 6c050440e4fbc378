// Every loop reads its events through poll_event and wait_event: what the
// platform makes of them (desk_keys.cpp: the desk's keys and a gamepad as
// the handheld's buttons; handheld.cpp: as they come), a termination signal
// or the end of the game's window as a quit request, on every build. The
// waits for an event are the platform's: native_events.cpp, or the
// browser's in web.cpp.
#include <cstring>

#include "quovix.h"

// The quit request a termination signal or the end of the game's window
// stands for, handed out once.
static int quit_signal_handed_out = 0;

int take_quit_signal(SDL_Event *event)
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
int hand_out(SDL_Event *event)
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
    look_for_gamepad();
    if (take_held_back(event) || take_quit_signal(event) || take_touch_press(event))
        return 1;
    while (SDL_PollEvent(event)) {
        if (hand_out(event))
            return 1;
    }
    return 0;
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
