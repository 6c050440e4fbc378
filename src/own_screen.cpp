// Where the game draws on a screen of its own (the handheld, the ports'
// handhelds, the browser's page) or on Windows: no display to name or
// choose, and none that another program can take away.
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
