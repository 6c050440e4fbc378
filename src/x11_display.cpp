// The desk's X display, on Linux: which display the game opens, and what
// happens when it is lost. The handheld, the ports' handhelds (the builds
// that leave the gamepad to a mapper) and the browser draw on a screen of
// their own, and Windows without a display server to name: they have
// own_screen.cpp instead.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quovix.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

// Without a display classic SDL 1.2 draws the game as coloured text in the
// terminal and SDL 1.2 on SDL2 runs with no window at all. A video driver
// chosen by name is always tried.
const char *missing_display()
{
    static constexpr const char *chosen_or_set[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    for (const char *name : chosen_or_set) {
        const char *value = getenv(name);
        if (value != nullptr && *value != '\0')
            return nullptr;
    }
    return "DISPLAY is not set";
}

// With a display named but out of reach, classic SDL 1.2 goes on down its
// list of drivers to the text-mode ones, which draw the game as escape codes
// in the terminal, and SDL 1.2 on SDL2 to the console's own. At a desk the
// X display that DISPLAY names is the one tried, unless SDL_VIDEODRIVER
// chooses or, on SDL2, WAYLAND_DISPLAY offers another window system. The
// display it chose, or null where the library chooses.
const char *choose_video_driver()
{
    const char *chosen = getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0')
        return nullptr;
    const char *wayland = getenv("WAYLAND_DISPLAY");
    if (runs_on_sdl2() && wayland != nullptr && *wayland != '\0')
        return nullptr;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const char *display = getenv("DISPLAY");
    return display != nullptr && *display != '\0' ? display : "(DISPLAY is not set)";
}

// A lost X server (ended, or its connection dropped) ends Xlib's calls in
// its I/O error handler, whose own version ends the process with exit(1):
// the exit handler's SDL_Quit would then wait for ever on the dead
// connection on SDL2. The game's handler says what happened and ends the
// process at once, calling nothing more on the connection. It is set over
// the library's once the window is open.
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
int translate_window_event(SDL_Event *event)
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
