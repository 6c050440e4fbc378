// The game on Windows: what the other desktop builds take from POSIX
// signals, the X server's connection and a terminal.
//
// A termination request ends the game in order, as closing the window does:
// the console's Ctrl+C, Ctrl+Break and its closing come to a handler that
// the system runs on a thread of its own; the end of the user's session
// comes to the window as a message. A watch ends the process itself when
// the game has not ended QUIT_SIGNAL_GRACE_S after the request, as the
// POSIX builds' watch does after a signal.
//
// The still screens sleep until the window's thread has a message (a key,
// a click, the window uncovered) or a request wakes them.
//
// A fatal error is one line on standard error; a game started from the
// desktop has nowhere to write it, so it comes in a message box instead.
#ifdef _WIN32

#include <cstdio>
#include <cstring>

#include <io.h>
#include <windows.h>

#include <SDL/SDL_syswm.h>

#include "quovix.h"

// Set once, when the screen opens. The still screens sleep only on a real
// window's messages: another video driver (the tests' dummy one) has none.
static HANDLE wake_event = nullptr;
static HWND game_window = nullptr;

// What each console event is, for the line written when the game is stuck.
struct ConsoleEvent {
    DWORD type;
    int signal_number; // what a POSIX build would have been sent
    const char *what;
};
static constexpr ConsoleEvent console_events[] = {
    {CTRL_C_EVENT,        SIGINT,  "Ctrl+C"},
    {CTRL_BREAK_EVENT,    SIGINT,  "Ctrl+Break"},
    {CTRL_CLOSE_EVENT,    SIGTERM, "the console's closing"},
    {CTRL_LOGOFF_EVENT,   SIGTERM, "the end of the session"},
    {CTRL_SHUTDOWN_EVENT, SIGTERM, "the system's shutdown"},
};
// The status of a program ended by Ctrl+C, as the console itself gives it.
constexpr UINT STUCK_END_STATUS = 0xC000013A;

static const ConsoleEvent &console_event(DWORD type)
{
    for (const ConsoleEvent &event : console_events)
        if (event.type == type)
            return event;
    return console_events[0];
}

// Marks the request for the loops and wakes whatever waits: a still
// screen's sleep, a loop inside wait_event.
static void note_quit_request(int number)
{
    if (quit_signal != 0)
        return;
    quit_signal = number;
    wake_from_rest();
    if (waiting_for_event) {
        SDL_Event wake;
        memset(&wake, 0, sizeof wake);
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    }
}

// On the system's own thread: the process ends as soon as this returns
// for a closing console, so it waits here while the game ends itself
// (which ends this thread too).
static BOOL WINAPI on_console_event(DWORD type)
{
    const ConsoleEvent &event = console_event(type);
    note_quit_request(event.signal_number);
    Sleep(QUIT_SIGNAL_GRACE_S * 1000);
    fprintf(stderr, "Quovix did not end within %d s of %s: ending it now\n", QUIT_SIGNAL_GRACE_S,
            event.what);
    fflush(stderr);
    ExitProcess(STUCK_END_STATUS);
    return TRUE;
}

// The window's own procedure, kept to pass every message on to it.
static WNDPROC window_procedure = nullptr;

// The session ends: the system asks first, then tells. Once told, the
// process may be ended as soon as the message is answered, and the main
// loop cannot run while the message is being handled: the exit handler
// closes the libraries here and the game ends with status 0.
static LRESULT CALLBACK on_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        note_quit_request(SIGTERM);
        return TRUE;
    case WM_ENDSESSION:
        if (wparam)
            exit(exit_status);
        return 0;
    default:
        return CallWindowProc(window_procedure, window, message, wparam, lparam);
    }
}

static void follow_the_session()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.window == nullptr)
        return;
    game_window = info.window;
    window_procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtr(info.window, GWLP_WNDPROC));
    if (window_procedure != nullptr)
        SetWindowLongPtr(info.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(on_window_message));
}

void catch_quit_requests()
{
    wake_event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    follow_the_session();
}

// Reads what the window has been sent: after this, only a new message
// ends the sleep below.
static int events_waiting()
{
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

// Not with a gamepad open, whose moves SDL reads only when asked for events.
void rest_until_input(Uint32 *last_frame)
{
    if (wake_event == nullptr || game_window == nullptr || SDL_JoystickOpened(0) || events_waiting() ||
        quit_signal != 0)
        return;
    MsgWaitForMultipleObjects(1, &wake_event, FALSE, INFINITE, QS_ALLINPUT);
    // What came is handled, and shown, when it would have been without the
    // sleep.
    resume_frame_steps(last_frame);
}

void wake_from_rest()
{
    if (wake_event != nullptr)
        SetEvent(wake_event);
}

// A program started from the desktop has no standard error at all; one
// with its output sent to a file or a pipe has.
static int has_standard_error()
{
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    return error != nullptr && error != INVALID_HANDLE_VALUE &&
           GetFileType(error) != FILE_TYPE_UNKNOWN;
}

// A window program gets no console of its own: started from one, it
// writes its failures there, and the console's Ctrl+C and closing reach it.
void use_the_starting_console()
{
    if (has_standard_error() || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (freopen("CONOUT$", "w", stderr) != nullptr)
        SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
}

void show_failure(const char *line)
{
    if (!has_standard_error())
        MessageBoxA(nullptr, line, "Quovix", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

#endif
