// The ways out of the game that no screen's own rules cover: the fixed waits
// that a quit ends early, and the end in order after a termination signal in
// Clock mode's longest run of waits, at midnight.
#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "fixture.h"

// A fixed wait sleeps its whole length, in steps, when no quit comes. A
// window-close request ends it at the first step that finds it waiting in
// the queue, where it stays for the loop that follows; a termination signal
// that has come ends it before it sleeps at all.
TEST_F(SeamTest, AQuitEndsAFixedWaitAtItsNextStep)
{
    struct Case {
        const char *name;
        Uint32 wait;
        int close_at; // -1: none
        bool signalled;
        Uint32 slept;
    };
    constexpr Case cases[] = {
        {"the flash, no quit", 1700, -1, false, 1700},
        {"the serve, no quit", 300, -1, false, 300},
        {"the flash, a close request 250 ms in", 1700, 250, false, 300},
        {"the hold, a close request already waiting", 500, 0, false, 0},
        {"the serve, a close request as it ends", 300, 300, false, 300},
        {"the flash, a signal come", 1700, -1, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seam_reset();
        seam.now_ms = 1000;
        if (c.close_at >= 0)
            seam_push_quit(1000 + static_cast<Uint32>(c.close_at));
        quit_signal.store(c.signalled ? SIGTERM : 0);
        fixed_wait(c.wait);
        quit_signal.store(0);
        EXPECT_EQ(seam.now_ms - 1000, c.slept);
        EXPECT_EQ(seam.delays, fixed_wait_steps(c.slept));
        if (c.close_at >= 0) {
            SDL_Event event;
            ASSERT_EQ(poll_event(&event), 1) << "the close request was taken from the queue";
            EXPECT_EQ(event.type, SDL_QUIT);
        }
    }
}

// Clock mode at 23:59: the ordered miss (about 59.87 s into this run), the
// serve's 300 ms, the hold until the minute turns, the frame, 500 ms, then
// "Game over" for 1700 ms: some 2.5 s without an event read. A SIGTERM at
// its start (59.9 s) ends the run in order, with status 0, well
// within the QUIT_SIGNAL_GRACE_S the end deadline gives (the sleeps from
// 23:59:58 on are slept on the real clock, which the deadline runs on).
TEST(WayOut, ASignalInTheMidnightWaitsEndsInOrder)
{
    ScratchMedia media(Changes{});
    constexpr long midnight = 1728000000; // the seam's day
    const std::string script = "epoch " + std::to_string(midnight - 60) +
                               "\n"
                               "realtime 58000\n"
                               "1500 button DOWN\n"
                               "1700 button START\n"
                               "1900 button START\n"
                               "59900 signal 15\n";
    ProgramRun run = run_scripted(media.dir(), script, 60);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.status, 0) << describe_end(run) << "\n" << run.err;
    EXPECT_TRUE(std::regex_search(run.game_err, std::regex(std::string("^") + EXIT_TRACE_PATTERN + "$")))
        << run.err;
    // It ended within the run of waits, not after it.
    EXPECT_LT(run.counter("now_ms"), 59900 + 500) << run.err;
    EXPECT_EQ(run.counter("surfaces_alive"), 0);
}

// A shutdown that never ends (the video library stuck in SDL_Quit) still
// ends the process, QUIT_SIGNAL_GRACE_S after the end began, with one line:
// status 1 after "Quit" or a fatal error, 128 + the signal after a signal,
// whose deadline, begun first, stands.
TEST(WayOut, AShutdownThatHangsEndsAtTheDeadline)
{
    const std::string late_signal = "Quovix did not end within " +
                                    std::to_string(QUIT_SIGNAL_GRACE_S) +
                                    " s of signal 15 \\([^)\n]+\\): ending it now\n";
    const std::string late_shutdown = "Quovix did not shut down within " +
                                      std::to_string(QUIT_SIGNAL_GRACE_S) + " s: ending it now\n";
    struct Case {
        const char *name;
        Changes media;
        const char *script;
        int status;
        std::string errors; // what standard error holds, as a regular expression
    };
    const Case cases[] = {
        {"Quit from the menu", Changes{}, "1500 button UP\n1600 button START\n", 1, late_shutdown},
        {"a missing title picture", Changes{{"intro.jpg", ""}}, "", 1,
         "Couldn't load [^\n]*intro.jpg: [^\n]+\n" + late_shutdown},
        {"SIGTERM in the menu", Changes{}, "1500 signal 15\n", 128 + 15, late_signal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchMedia media(c.media);
        ProgramRun run = run_scripted(media.dir(), std::string("shutdown hangs\n") + c.script, 30);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.status, c.status) << describe_end(run);
        EXPECT_TRUE(std::regex_search(run.game_err, std::regex("^" + c.errors + "$"))) << run.err;
    }
}
