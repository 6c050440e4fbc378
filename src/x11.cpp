// The desk on an X11 display: the part of it a window may take, and the
// still screens' sleep on the X server's connection.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "quovix.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// The part of the display a window may take: the work area the window
// manager publishes for the current desktop (_NET_WORKAREA: the display
// without its panels), read on a connection of its own before the window
// opens; the whole display where there is none.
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

void usable_size(int *w, int *h)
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
    return event_held_back() || SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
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
