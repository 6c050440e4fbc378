// What the game asks of the POSIX system it runs on, in one place: standard
// descriptors that lead nowhere harmful, termination signals taken as quit
// requests, and the deadline that ends the process once it has started to
// end, whatever a library does meanwhile. A system without POSIX (Windows)
// needs its own version of the functions of this file.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include "quovix.h"

// Started with standard input, output or error closed (as some launchers
// and services start programs), the game's first open file would take that
// number: the X server's connection, written into by every message the
// game or a library gives. Each closed one is opened on /dev/null instead.
// A reader gone from a pipe on standard error (quovix 2>&1 | head) must not
// kill the game for a message: the write fails, the game goes on.
void open_standard_streams()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; descriptor++) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
    signal(SIGPIPE, SIG_IGN);
}

// A termination signal asks the game to quit, as closing the window does:
// SIGHUP too, which comes when the terminal or the ssh link that started the
// game goes away. The loops read the request at their next event, and the
// fixed waits end early for it. The signal also starts the end deadline: a
// library stuck in a call (an X library waiting for a server that has gone)
// never lets the loops read anything, and the process then ends anyway.
std::atomic<int> quit_signal{0};
constexpr int quit_signals[] = {SIGTERM, SIGINT, SIGHUP};

// Why the process is ending, for the line written when the deadline comes:
// the signal's number, SHUTDOWN_STARTED once the exit handler has begun, 0
// while the game is not ending. The first reason stays.
constexpr int SHUTDOWN_STARTED = -1;
static std::atomic<int> end_reason{0};

// The lines written from the deadline's handler, made beforehand: a signal
// handler may call neither snprintf nor strsignal.
static char late_after_signal[std::size(quit_signals)][128];
static char late_shutdown[128];

static void write_line(const char *line)
{
    if (write(STDERR_FILENO, line, strlen(line)) < 0) {
        // nowhere left to say it
    }
}

static void end_now(int number)
{
    const int reason = end_reason.load();
    // An alarm set by whoever started the game, before any end: as if the
    // game had no handler.
    if (reason == 0) {
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    for (size_t n = 0; n < std::size(quit_signals); n++) {
        if (quit_signals[n] == reason) {
            write_line(late_after_signal[n]);
            _exit(128 + reason);
        }
    }
    write_line(late_shutdown);
    _exit(1);
}

// The deadline is an alarm: it comes whatever each thread is doing, and
// alarm() may be called from a signal handler.
static void start_deadline(int reason)
{
    int none = 0;
    if (end_reason.compare_exchange_strong(none, reason))
        alarm(QUIT_SIGNAL_GRACE_S);
}

void start_end_deadline()
{
    start_deadline(SHUTDOWN_STARTED);
}

// Once the libraries are shut down, what is left of the end (the C
// library's own) needs no deadline: a leak check run at exit, say, may take
// its time.
void clear_end_deadline()
{
    alarm(0);
}

// The handheld's menu program, which replaces the game, gets SIGPIPE as
// the system sets it.
void restore_signals_for_exec()
{
    signal(SIGPIPE, SIG_DFL);
}

// A loop waiting for an event would wait on: the watch, woken by the
// signal's handler, puts an event of no meaning in the queue, which wakes
// the wait; the loops never see it (poll_event and wait_event drop it). The
// event is put whether or not a loop waits (a wait that begins later finds
// it), so no wake-up is lost. Before SDL_Quit destroys the event queue the
// watch is stopped and joined.
static sem_t watch_wakes;
static pthread_t watch;
static std::atomic<int> watching{0};
static std::atomic<int> watch_stops{0};

static void note_quit_signal(int number)
{
    int none = 0;
    if (!quit_signal.compare_exchange_strong(none, number))
        return;
    start_deadline(number);
    wake_from_rest();
    sem_post(&watch_wakes);
}

// A child made by fork has no watch (threads are not copied).
static void forget_the_watch()
{
    watching.store(0);
}

static void *wake_the_event_wait(void *)
{
    for (;;) {
        while (sem_wait(&watch_wakes) != 0) {
        }
        if (watch_stops.load())
            return nullptr;
        SDL_Event wake;
        memset(&wake, 0, sizeof wake);
        wake.type = SDL_USEREVENT;
        wake.user.code = WAKE_EVENT_CODE;
        SDL_PushEvent(&wake);
    }
}

// After SDL_Init, which puts its own handlers on SIGINT and SIGTERM.
void catch_quit_signals()
{
    for (size_t n = 0; n < std::size(quit_signals); n++)
        snprintf(late_after_signal[n], sizeof late_after_signal[n],
                 "Quovix did not end within %d s of signal %d (%s): ending it now\n",
                 QUIT_SIGNAL_GRACE_S, quit_signals[n], strsignal(quit_signals[n]));
    snprintf(late_shutdown, sizeof late_shutdown,
             "Quovix did not shut down within %d s: ending it now\n", QUIT_SIGNAL_GRACE_S);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = end_now;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);

    if (watching.load() || sem_init(&watch_wakes, 0, 0) != 0)
        return;
    if (pthread_create(&watch, nullptr, wake_the_event_wait, nullptr) != 0)
        return;
    watching.store(1);
    pthread_atfork(nullptr, nullptr, forget_the_watch);
    action.sa_handler = note_quit_signal;
    action.sa_flags = SA_RESTART;
    for (int number : quit_signals)
        sigaction(number, &action, nullptr);
}

void stop_watching_signals()
{
    if (!watching.exchange(0))
        return;
    watch_stops.store(1);
    sem_post(&watch_wakes);
    pthread_join(watch, nullptr);
}
