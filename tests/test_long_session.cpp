// A long whole-program session: more than thirty matches across every mode
// and every skin, "Random" among them, with pauses (the clock set in Clock
// mode), Ctrl and c, backing out of the chooser, game-over screens, and at
// last "Quit". The scripted game runs it as a child process; at its end the
// seam's counters, written out after the game's shutdown, must show that
// everything made was released once: every picture (the screen aside), every
// font, the two sounds and the music. The same session runs once more under
// valgrind's memcheck: no invalid read or write, no definite leak.
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "fixture.h"

namespace {

enum class End {
    GameOver,    // played to its end; Start (pressed or released) on the game-over screen
    CtrlC,       // Ctrl and c: the chooser again, same mode
    PauseToMenu, // the pause screen's L: the main menu
};

struct Match {
    int mode;
    int skin; // 1 to 5, or SKIN_RANDOM
    End end;
    bool pause;          // a pause and resume first (the clock set in Clock mode)
    bool back_out_first; // at the chooser, B back to the menu before this match
};

constexpr int ONE = MODE_ONE_PLAYER, CLOCK = MODE_CLOCK, TWO = MODE_TWO_PLAYERS,
              SPECIAL = MODE_SPECIAL, RANDOM = SKIN_RANDOM;

// 1 player and 2 players end by themselves only at ten points, which takes
// longer than their Ctrl and c or pause come; Special ends at its first miss,
// so it is always played to its end (its pause comes before the first frame).
constexpr Match PLAN[] = {
    {ONE, 1, End::CtrlC, true, false},
    {ONE, 2, End::CtrlC, false, false},
    {ONE, 3, End::PauseToMenu, false, false},
    {ONE, 4, End::CtrlC, false, false},
    {ONE, 5, End::GameOver, false, false},
    {ONE, RANDOM, End::PauseToMenu, false, true},
    {CLOCK, 2, End::CtrlC, true, false},
    {CLOCK, 3, End::CtrlC, true, false},
    {CLOCK, 1, End::PauseToMenu, false, false},
    {CLOCK, 4, End::CtrlC, false, false},
    {CLOCK, 5, End::CtrlC, false, false},
    {CLOCK, RANDOM, End::PauseToMenu, true, false},
    {TWO, 3, End::CtrlC, false, false},
    {TWO, 1, End::GameOver, true, false},
    {TWO, 2, End::CtrlC, false, true},
    {TWO, 4, End::CtrlC, false, false},
    {TWO, 5, End::PauseToMenu, false, false},
    {TWO, RANDOM, End::CtrlC, false, false},
    {SPECIAL, 1, End::GameOver, true, false},
    {SPECIAL, 2, End::GameOver, false, false},
    {SPECIAL, 3, End::GameOver, false, false},
    {SPECIAL, 4, End::GameOver, false, true},
    {SPECIAL, 5, End::GameOver, false, false},
    {SPECIAL, RANDOM, End::GameOver, false, false},
    {CLOCK, 2, End::CtrlC, false, false},
    {CLOCK, 3, End::PauseToMenu, true, false},
    {ONE, 1, End::CtrlC, false, false},
    {ONE, 1, End::PauseToMenu, true, false},
    {TWO, 5, End::CtrlC, true, false},
    {TWO, 4, End::PauseToMenu, false, false},
    {SPECIAL, RANDOM, End::GameOver, false, false},
    {CLOCK, 5, End::PauseToMenu, true, false},
};
constexpr int PLANNED_MATCHES = sizeof PLAN / sizeof PLAN[0];
static_assert(PLANNED_MATCHES >= 30, "a long session has at least thirty matches");

constexpr long EPOCH = 1728000000 + 10 * 3600 + 20 * 60; // 10:20:00 UTC
constexpr long DEADLINE_MS = 3600000;

const char *const BACKGROUNDS[] = {"base.jpg", "logo.jpg", "glam.jpg", "pink.jpg", "future.jpg"};

// The script of the session, and what the game must have asked for by its
// end if it went as planned.
struct Session {
    std::string script;
    long menus = 0, choosers = 0, matches = 0, game_overs = 0, pauses = 0, clock_pauses = 0;
    long randoms = 0;
    long fixed_skin[6] = {}; // matches by skin 1 to 5 chosen by name
};

class Writer {
public:
    explicit Writer(std::ostringstream *out) : out_(out) {}
    void after(const char *anchor) { *out_ << "after " << anchor << "\n"; }
    void button(int at, int n) { *out_ << at << " button " << n << "\n"; }
    void button_up(int at, int n) { *out_ << at << " buttonup " << n << "\n"; }
    void key(int at, int sym, int mod = 0) { *out_ << at << " key " << sym << " " << mod << "\n"; }
    void key_up(int at, int sym) { *out_ << at << " keyup " << sym << "\n"; }

private:
    std::ostringstream *out_;
};

Session make_session()
{
    Session s;
    std::ostringstream out;
    out << "epoch " << EPOCH << "\n"
        << "deadline " << DEADLINE_MS << "\n";
    Writer w(&out);
    bool at_chooser = false; // else at the main menu, once its title is up
    int chooser_mode = -1;
    int turn = 0; // alternates keys and buttons, and the ways of doing a thing

    auto enter_menu_and_choose = [&](int mode) {
        w.after("intro.jpg");
        s.menus++;
        int at = 1200;
        for (int n = 0; n < mode; n++, at += 50) {
            if (turn % 2 == 0)
                w.button(at, BUTTON_DOWN);
            else
                w.key(at, KEY_DOWN);
        }
        if (turn % 3 == 0)
            w.button(at, BUTTON_START);
        else if (turn % 3 == 1)
            w.key(at, KEY_X);
        else
            w.button(at, BUTTON_X);
        turn++;
        at_chooser = true;
        chooser_mode = mode;
    };
    auto back_out = [&]() {
        w.after("skin_1.jpg");
        s.choosers++;
        if (turn++ % 2 == 0)
            w.button(100, BUTTON_B);
        else
            w.key(100, B_KEY);
        at_chooser = false;
    };

    for (const Match &m : PLAN) {
        if (at_chooser && m.mode != chooser_mode)
            back_out();
        if (!at_chooser)
            enter_menu_and_choose(m.mode);
        if (m.back_out_first) {
            back_out();
            enter_menu_and_choose(m.mode);
        }

        // The chooser, its cursor on Basic.
        w.after("skin_1.jpg");
        s.choosers++;
        int at = 100;
        if (m.skin == SKIN_RANDOM) {
            w.button(at, BUTTON_UP); // Basic wraps round to Random
            at += 100;
            s.randoms++;
        } else {
            for (int n = SKIN_BASIC; n < m.skin; n++, at += 100)
                w.key(at, KEY_DOWN);
            s.fixed_skin[m.skin]++;
        }
        if (turn++ % 2 == 0)
            w.button(at, BUTTON_START);
        else
            w.key(at, START_KEY);

        // The match, from the opening of its font: the serve takes 300 ms
        // (800 ms and a frame in Clock mode), then the first frame.
        w.after("digifaw.ttf@28");
        s.matches++;
        if (m.pause) {
            s.pauses++;
            // In Special the pause opens before the first frame.
            const int open = m.mode == SPECIAL ? 200 : 1000;
            w.button(open, BUTTON_START);
            if (m.mode == CLOCK) {
                s.clock_pauses++;
                w.button(open + 100, BUTTON_UP);   // hour + 1
                w.key(open + 150, KEY_Y);          // hour + 1
                w.button(open + 200, BUTTON_Y);    // minute + 1
                w.key(open + 250, KEY_DOWN);       // minute - 1
                w.button(open + 300, BUTTON_DOWN); // hour - 1
                w.key(open + 350, KEY_X);          // hour - 1
            }
            w.key(open + 400, START_KEY); // resume
        }
        if (m.mode != SPECIAL) {
            // Racket presses, held for a while.
            w.button(1600, BUTTON_UP);
            w.button_up(1800, BUTTON_UP);
            w.key(1900, KEY_DOWN);
            w.key_up(2100, KEY_DOWN);
            w.button(2150, BUTTON_Y);
            w.button_up(2300, BUTTON_Y);
        }
        switch (m.end) {
        case End::CtrlC:
            w.key(2500, KEY_C, turn++ % 2 == 0 ? 0x40 : 0x80);
            at_chooser = true;
            break;
        case End::PauseToMenu:
            s.pauses++;
            if (m.mode == CLOCK)
                s.clock_pauses++;
            w.button(2500, BUTTON_START);
            if (turn++ % 2 == 0)
                w.button(2700, BUTTON_L);
            else
                w.key(2700, KEY_L);
            at_chooser = false;
            break;
        case End::GameOver:
            w.after("death.jpg");
            s.game_overs++;
            if (turn++ % 2 == 0)
                w.button(500, BUTTON_START);
            else
                w.button_up(500, BUTTON_START);
            at_chooser = false;
            break;
        }
    }
    if (at_chooser)
        back_out();
    // Quit, the last entry.
    w.after("intro.jpg");
    s.menus++;
    w.button(1200, BUTTON_UP);
    w.button(1300, BUTTON_START);
    s.script = out.str();
    return s;
}

std::string media(const std::string &name)
{
    return std::string(MEDIA_DIR) + name;
}

// What the counters of a run of the session must show.
void check_session_run(const Session &plan, const ProgramRun &run)
{
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timed_out) << "the session hung";
    ASSERT_EQ(run.signal, 0) << describe_end(run) << "\n" << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::regex_match(run.game_err, std::regex(EXIT_TRACE_PATTERN)))
        << "the game wrote more than the exit trace:\n"
        << run.game_err;

    // It went as planned, and ended by its Quit.
    EXPECT_EQ(run.counter("segments_left"), 0);
    EXPECT_EQ(run.counter("events_left"), 0);
    EXPECT_LT(run.counter("now_ms"), DEADLINE_MS) << "ended by the deadline";
    EXPECT_EQ(run.loads_of(media("digifaw.ttf@28")), plan.matches);
    EXPECT_EQ(run.loads_of(media("intro.jpg")), plan.menus);
    EXPECT_EQ(run.loads_of(media("skin_1.jpg")), plan.choosers);
    EXPECT_EQ(run.loads_of(media("death.jpg")), plan.game_overs);
    EXPECT_EQ(run.loads_of(PAUSE_FILE), plan.pauses);
    EXPECT_EQ(run.loads_of(PAUSE_TIME_FILE), plan.clock_pauses);
    // The menus', the chooser's and the end screen's font: opened by the
    // first menu and kept open until shutdown.
    EXPECT_EQ(run.loads_of(media("digifaw.ttf@15")), 1);
    long backgrounds = 0, beyond_plan = 0;
    for (int skin = SKIN_BASIC; skin <= SKIN_FUTURE; skin++) {
        long loads = run.loads_of(media(BACKGROUNDS[skin - 1]));
        EXPECT_GE(loads, plan.fixed_skin[skin]) << BACKGROUNDS[skin - 1];
        backgrounds += loads;
        beyond_plan += loads - plan.fixed_skin[skin];
    }
    EXPECT_EQ(backgrounds, plan.matches);
    EXPECT_EQ(beyond_plan, plan.randoms) << "Random played a skin outside 1 to 5";

    // Ownership, after the game's shutdown.
    EXPECT_GT(run.counter("surfaces_made"), 0);
    EXPECT_EQ(run.counter("surfaces_freed"), run.counter("surfaces_made"));
    EXPECT_EQ(run.counter("surfaces_alive"), 0);
    EXPECT_EQ(run.counter("surfaces_double_freed"), 0);
    EXPECT_EQ(run.counter("fonts_closed"), run.counter("fonts_opened"));
    EXPECT_EQ(run.counter("fonts_alive"), 0);
    EXPECT_EQ(run.counter("fonts_open_most@28"), 1) << "more than one match font open at once";
    EXPECT_EQ(run.counter("fonts_open_most@15"), 1);
    EXPECT_EQ(run.counter("fonts_open_most"), 2) << "one 15-point font beside the match font";
    EXPECT_EQ(run.counter("chunks_freed"), 2);
    EXPECT_EQ(run.counter("music_freed"), 1);

    printf("session: %ld matches (%ld of them Random), %ld game-over screens, %ld pauses, "
           "%ld menus, %ld choosers; %ld frames shown in %.1f s of game time; %ld pictures "
           "made and freed, %ld fonts opened and closed\n",
           plan.matches, plan.randoms, plan.game_overs, plan.pauses, plan.menus, plan.choosers,
           run.counter("flips"), run.counter("now_ms") / 1000.0, run.counter("surfaces_made"),
           run.counter("fonts_opened"));
}

TEST(LongSession, ReleasesEverythingItMadeOnce)
{
    const Session plan = make_session();
    ScratchMedia media({});
    ProgramRun run = run_scripted(media.dir(), plan.script, 60);
    check_session_run(plan, run);
}

#ifndef QUOVIX_MEMCHECK_WORKS
#define QUOVIX_MEMCHECK_WORKS 0
#endif

bool valgrind_installed()
{
    return system("valgrind --version >/dev/null 2>&1") == 0;
}

// Labelled "valgrind": about a minute.
TEST(LongSessionMemcheck, NoInvalidAccessAndNoDefiniteLeak)
{
    if (!QUOVIX_MEMCHECK_WORKS)
        GTEST_SKIP() << "memcheck can't check this build (sanitizers, or another machine's code)";
    if (!valgrind_installed()) {
        // CI must run the check: there a missing valgrind is a broken set-up.
        const char *ci = getenv("CI");
        if (ci != nullptr && std::string(ci) == "true")
            FAIL() << "valgrind is not installed (./test.sh installs it)";
        GTEST_SKIP() << "valgrind is not installed (./test.sh installs it)";
    }
    const char *source = getenv("QUOVIX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const Session plan = make_session();
    ScratchMedia media({});
    const std::string log = media.dir() + "/memcheck.log";
    ProgramRun run = run_scripted(media.dir(), plan.script, 900,
                                  {"valgrind", "--error-exitcode=99", "--leak-check=full",
                                   "--errors-for-leak-kinds=definite", "--num-callers=30",
                                   std::string("--suppressions=") + source + "/tests/valgrind.supp",
                                   "--log-file=" + log});
    const std::string report = read_whole_file(log);
    ASSERT_FALSE(report.empty()) << "valgrind wrote no log";
    EXPECT_NE(run.status, 99) << "memcheck found errors:\n" << report;
    EXPECT_TRUE(std::regex_search(report, std::regex("ERROR SUMMARY: 0 errors")));
    std::smatch lost;
    if (std::regex_search(report, lost, std::regex("definitely lost: ([0-9,]+) bytes")))
        EXPECT_EQ(lost[1].str(), "0");
    else
        EXPECT_TRUE(std::regex_search(report, std::regex("no leaks are possible")));
    check_session_run(plan, run);
    std::smatch summary;
    if (std::regex_search(report, summary, std::regex("ERROR SUMMARY: [^\n]*")))
        printf("memcheck: %s\n", summary[0].str().c_str());
    if (std::regex_search(report, summary, std::regex("in use at exit: [^\n]*")))
        printf("memcheck: %s\n", summary[0].str().c_str());
}

} // namespace
