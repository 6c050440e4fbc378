// Where the game draws on a screen of its own (the handheld, the ports'
// handhelds, the browser's page) or on Windows: no display to name or
// choose, none that another program can take away, and no SDL2 window
// surface under SDL 1.2 for the frames to go straight to.
#include "quovix.h"

const char *missing_display()
{
    return nullptr;
}

const char *choose_video_driver()
{
    return nullptr;
}

void catch_a_lost_display()
{
}

int translate_window_event(SDL_Event *event)
{
    (void)event;
    return 0;
}

int window_is_gone()
{
    return 0;
}

// Every frame goes through the library's flip.
void direct_present_attach(SDL_Surface *)
{
}

SDL_Surface *direct_present_target(const SDL_Surface *)
{
    return nullptr;
}

int direct_present_send(const SDL_Rect *, int)
{
    return 0;
}

void direct_present_exposed()
{
}

void direct_present_close()
{
}
