// A desk without X11 (the ports' handhelds, whose screen is their own): a
// window may take the whole display, and the still screens do not sleep.
#include "quovix.h"

void usable_size(int *w, int *h)
{
    (void)w;
    (void)h;
}

void rest_until_input(Uint32 *last_frame)
{
    (void)last_frame;
}

void wake_from_rest()
{
}
