// The event waits of every build but the browser's (web.cpp): on the
// library's own queue, with no gamepad that appears later and no touch
// controls; the frame pacing's sleeps are the library's delay.
#include "quovix.h"

// A signal that comes during the wait wakes it, after which the quit
// request is handed out.
int wait_event(SDL_Event *event)
{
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

void look_for_gamepad()
{
}

int take_touch_press(SDL_Event *event)
{
    (void)event;
    return 0;
}

void sleep_until(Uint32 now, Uint32 due)
{
    SDL_Delay(due - now);
}

void before_main_returns()
{
}
