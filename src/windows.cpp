// The game on Windows: what the other desktop builds take from POSIX
// signals, the X server's connection and a terminal.
//
// A termination request ends the game in order, as closing the window does:
// the console's Ctrl+C, Ctrl+Break and its closing come to a handler that
// the system runs on a thread of its own; the end of the user's session
// comes to the window as a message. A deadline ends the process itself when
// the game has not ended QUIT_SIGNAL_GRACE_S after the request or the start
// of its shutdown, as the POSIX builds' alarm does. These are posix.cpp's
// functions, for Windows.
//
// The still screens sleep until the window's thread has a message (a key,
// a click, the window uncovered) or a request wakes them.
//
// A fatal error is one line on standard error; a game started from the
// desktop has nowhere to write it, so it comes in a message box instead.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <io.h>
#include <windows.h>

#include <SDL/SDL_syswm.h>

#include "quovix.h"

// Set once the game catches requests. The still screens sleep only on a
// real window's messages: another video driver (the tests' dummy one) has
// none.
static HANDLE wake_event = nullptr;
static HWND game_window = nullptr;

// The first request that came (SIGINT or SIGTERM, as a POSIX build would
// have been sent), 0 for none.
std::atomic<int> quit_signal{0};

// What each console event is, for the line written when the game is stuck.
struct ConsoleEvent {
    DWORD type;
    int signal_number;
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
constexpr UINT STUCK_AFTER_REQUEST = 0xC000013A;

static const ConsoleEvent &console_event(DWORD type)
{
    for (const ConsoleEvent &event : console_events)
        if (event.type == type)
            return event;
    return console_events[0];
}

// The deadline, as the POSIX builds' alarm: once the game has started to
// end (a request, or the exit handler's start) the process is gone within
// QUIT_SIGNAL_GRACE_S, with one line, whatever a library does meanwhile.
// The first reason stays; a cleared deadline never comes. Its thread is
// made at start-up and waits to be told: a thread made while the process
// ends can wait for ever on the locks the ending holds.
static std::atomic<int> deadline_started{0};
static HANDLE deadline_begins = nullptr;
static HANDLE deadline_cleared = nullptr;
static char late_line[160];
static UINT late_status = 1;

static DWORD WINAPI end_at_the_deadline(LPVOID)
{
    WaitForSingleObject(deadline_begins, INFINITE);
    if (WaitForSingleObject(deadline_cleared, QUIT_SIGNAL_GRACE_S * 1000) != WAIT_TIMEOUT)
        return 0;
    fputs(late_line, stderr);
    fflush(stderr);
    ExitProcess(late_status);
}

static void make_the_deadline()
{
    if (deadline_begins != nullptr)
        return;
    deadline_begins = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    deadline_cleared = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, end_at_the_deadline, nullptr, 0, nullptr);
    if (thread != nullptr)
        CloseHandle(thread);
}

static void start_deadline(const char *after, UINT status)
{
    int none = 0;
    if (deadline_begins == nullptr || !deadline_started.compare_exchange_strong(none, 1))
        return;
    if (after != nullptr)
        snprintf(late_line, sizeof late_line,
                 "Quovix did not end within %d s of %s: ending it now\n", QUIT_SIGNAL_GRACE_S, after);
    else
        snprintf(late_line, sizeof late_line,
                 "Quovix did not shut down within %d s: ending it now\n", QUIT_SIGNAL_GRACE_S);
    late_status = status;
    SetEvent(deadline_begins);
}

void start_end_deadline()
{
    start_deadline(nullptr, 1);
}

void clear_end_deadline()
{
    if (deadline_cleared != nullptr)
        SetEvent(deadline_cleared);
}

// Set before SDL_Quit: no wake-up is put in a queue that is gone.
static std::atomic<int> events_closed{0};

// Marks the request for the loops and wakes whatever waits: a still
// screen's sleep, a loop inside wait_event (with an event of no meaning,
// which the loops drop).
static void note_quit_request(int number, const char *what, UINT status)
{
    int none = 0;
    if (!quit_signal.compare_exchange_strong(none, number))
        return;
    start_deadline(what, status);
    wake_from_rest();
    if (!events_closed.load()) {
        SDL_Event wake;
        memset(&wake, 0, sizeof wake);
        wake.type = SDL_USEREVENT;
        wake.user.code = WAKE_EVENT_CODE;
        SDL_PushEvent(&wake);
    }
}

// On the system's own thread. The process ends as soon as this returns for
// a closing console, so it waits here while the game ends itself (which
// ends this thread too), or the deadline ends it.
static BOOL WINAPI on_console_event(DWORD type)
{
    const ConsoleEvent &event = console_event(type);
    note_quit_request(event.signal_number, event.what, STUCK_AFTER_REQUEST);
    Sleep((QUIT_SIGNAL_GRACE_S + 1) * 1000);
    return TRUE;
}

// The window's own procedure, kept to pass every message on to it.
static WNDPROC window_procedure = nullptr;

// The session ends: the system asks first, then tells. Asked, the game
// takes it as a quit request. Once told, the process may be ended at any
// moment, and the main loop cannot run while the message is being handled:
// the sound and the fonts are closed here and the process ends at once with
// its status, the window left to the session's end (SDL's own shutdown of
// the video, seconds long under some systems, would be cut short).
static LRESULT CALLBACK on_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        note_quit_request(SIGTERM, "the end of the session", 1);
        return TRUE;
    case WM_ENDSESSION:
        if (wparam) {
            Mix_CloseAudio();
            TTF_Quit();
            fflush(nullptr);
            ExitProcess(static_cast<UINT>(exit_status));
        }
        return 0;
    default:
        return CallWindowProc(window_procedure, window, message, wparam, lparam);
    }
}

void follow_the_session()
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

// After SDL_Init, whose own console handler this one comes before.
void catch_quit_signals()
{
    make_the_deadline();
    if (wake_event == nullptr)
        wake_event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void stop_watching_signals()
{
    events_closed.store(1);
}

// No program replaces the Windows game.
void restore_signals_for_exec()
{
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
        quit_signal.load() != 0)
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

// A window may take the whole display.
void usable_size(int *w, int *h)
{
    (void)w;
    (void)h;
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
// (Without a console or a file for them, the C library's writes fail
// harmlessly.)
void open_standard_streams()
{
    if (has_standard_error() || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (freopen("CONOUT$", "w", stderr) != nullptr)
        SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
}

// Windows' C library changes the process's environment, which SDL reads,
// with _putenv_s.
int setenv(const char *name, const char *value, int overwrite)
{
    if (!overwrite && getenv(name) != nullptr)
        return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

void show_failure(const char *line)
{
    if (!has_standard_error())
        MessageBoxA(nullptr, line, "Quovix", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
