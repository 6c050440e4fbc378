// Whole runs of the game, driven by a script of timed presses: how each run
// ends (status, the exit handler's calls) and what it still holds by then.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"

#include <SDL/SDL.h>

namespace {

struct GameRun {
    int status = -1; // the exit status, -1 when it did not exit normally
    std::string errors;
};

// Runs the scripted game with this script and an optional extra variable in
// its environment, and collects what it writes to standard error; with
// `report`, the seam's counters and its list of files read come just before
// the exit trace.
GameRun run_game(const std::string &script, bool report, const char *extra_env = nullptr)
{
    GameRun run;
    const char *program = getenv("QUOVIX_SCRIPTED");
    if (program == nullptr) {
        ADD_FAILURE() << "QUOVIX_SCRIPTED is not set";
        return run;
    }
    char path[] = "/tmp/quovix-script-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
        ADD_FAILURE() << "cannot write the script";
        return run;
    }
    close(fd);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    pid_t child = fork();
    if (child == 0) {
        setenv("QUOVIX_SEAM_SCRIPT", path, 1);
        if (report) {
            setenv("QUOVIX_SEAM_REPORT", "1", 1);
            setenv("QUOVIX_SEAM_DETAILS", "1", 1);
        } else {
            unsetenv("QUOVIX_SEAM_REPORT");
            unsetenv("QUOVIX_SEAM_DETAILS");
        }
        if (extra_env != nullptr)
            putenv(const_cast<char *>(extra_env));
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        if (freopen("/dev/null", "w", stdout) == nullptr)
            _exit(126);
        char *const argv[] = {const_cast<char *>(program), nullptr};
        execv(program, argv);
        _exit(127);
    }
    close(pipe_fds[1]);
    char chunk[4096];
    ssize_t got;
    while ((got = read(pipe_fds[0], chunk, sizeof chunk)) > 0)
        run.errors.append(chunk, static_cast<size_t>(got));
    close(pipe_fds[0]);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    unlink(path);
    if (WIFEXITED(wait_status))
        run.status = WEXITSTATUS(wait_status);
    return run;
}

size_t count_of(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

} // namespace

// How often the run asked for each file, from the seam's "seam loads:" line.
std::map<std::string, long> loads_of(const std::string &errors)
{
    std::map<std::string, long> loads;
    size_t at = errors.find("seam loads:");
    if (at == std::string::npos)
        return loads;
    std::istringstream line(errors.substr(at + 11, errors.find('\n', at) - at - 11));
    std::string entry;
    while (line >> entry) {
        size_t equals = entry.rfind('=');
        if (equals != std::string::npos)
            loads[entry.substr(0, equals)] = std::stol(entry.substr(equals + 1));
    }
    return loads;
}

// The pause panels by the names this build reads them under: the game's
// own on the handheld, pause_desk.bmp and pause_time_desk.bmp on a desktop.
std::string as_built(const std::string &name)
{
    if (name == "./medias/pause.bmp")
        return PAUSE_FILE;
    if (name == "./medias/pause_time.bmp")
        return PAUSE_TIME_FILE;
    return name;
}

// Each counted file was asked for as often as `road` says ("FILE=N ...";
// a counted file it leaves out was not asked for at all). "chooser=N" stands
// for the previews of N openings of the chooser, which are counted too.
void expect_loads(const std::string &errors, const std::string &road, std::vector<std::string> counted)
{
    std::map<std::string, long> expected;
    std::istringstream wanted(road);
    std::string entry;
    long choosers = 0;
    while (wanted >> entry) {
        const std::string file = entry.substr(0, entry.rfind('='));
        const long times = std::stol(entry.substr(entry.rfind('=') + 1));
        if (file == "chooser")
            choosers = times;
        else
            expected[as_built("./medias/" + file)] = times;
    }
    for (const Skin &row : skin_catalogue) {
        const std::string file = media_name(row.preview);
        expected["./medias/" + file] = choosers * previews_of(file);
        counted.push_back(file);
    }
    std::map<std::string, long> loads = loads_of(errors);
    for (const std::string &file : counted) {
        std::string name = as_built("./medias/" + file);
        long want = expected.count(name) ? expected[name] : 0;
        long got = loads.count(name) ? loads[name] : 0;
        EXPECT_EQ(got, want) << name;
    }
}

// Each run ends with status 0, having released everything it made (no
// picture left, none released twice, no font left open, the music and both
// beeps released), and then runs the exit handler once, last. Which screens
// it went through shows in the files it read: the title picture at every
// entry into the main menu, the previews at every entry into the chooser,
// a skin's background and the 28-point font at every match, the pause
// picture at every pause.
TEST(WholeRun, EveryRoadOutEndsInOrder)
{
    struct Case {
        const char *name;
        const char *script;
        const char *loads; // files of ./medias/ and how often; the others counted 0
    };
    const Case cases[] = {
        {"a quit request at the main menu", "1500 quit\n", "intro.jpg=1"},
        {"a quit request while the title slides", "200 quit\n", "intro.jpg=1"},
        {"Quit chosen in the main menu", "1500 button UP\n1600 button X\n", "intro.jpg=1"},
        {"a quit request in the chooser", "1500 button START\n2000 quit\n",
         "intro.jpg=1 chooser=1"},
        {"one match, then a quit request in it",
         "1500 button START\n"   // 1 player
         "2000 button START\n"   // Basic
         "4000 quit\n",
         "intro.jpg=1 chooser=1 base.jpg=1 digifaw.ttf@28=1"},
        {"a match left through the pause screen, then a second match",
         "1500 button START\n"   // 1 player
         "2000 button START\n"   // Basic
         "3000 button START\n"   // pause
         "3200 button L\n"      // back to the main menu
         "5000 button DOWN\n"   // Clock
         "5100 button START\n"
         "5500 button DOWN\n"   // Extended
         "5600 button START\n"
         "7000 quit\n",
         "intro.jpg=2 chooser=2 base.jpg=1 logo.jpg=1 logo_i.jpg=1 pause.bmp=1 "
         "digifaw.ttf@28=2"},
        {"Ctrl and c in a match go back to the chooser, not to the main menu",
         "1500 button DOWN\n"   // Clock
         "1600 button DOWN\n"   // 2 players
         "1700 button START\n"
         "2000 button DOWN\n"   // Extended
         "2100 button DOWN\n"   // Kitsch
         "2200 button START\n"
         "3000 key 99 64\n"  // Ctrl and c
         "3500 button START\n"   // Basic
         "5000 quit\n",
         "intro.jpg=1 chooser=2 glam.jpg=1 glam_tezz.jpg=1 base.jpg=1 digifaw.ttf@28=2"},
    };
    const std::vector<std::string> counted = {"intro.jpg", "base.jpg", "logo.jpg", "glam.jpg",
                             "pink.jpg", "future.jpg", "logo_i.jpg", "glam_tezz.jpg",
                             "pause.bmp", "pause_time.bmp", "death.jpg", "digifaw.ttf@28"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run = run_game(std::string("deadline 60000\n") + c.script, true);
        EXPECT_EQ(run.status, 0);
        const std::string ending =
            "^seam report: surfaces_made=[0-9]+ surfaces_freed=[0-9]+ surfaces_double_freed=0 "
            "surfaces_alive=0 fonts_opened=([0-9]+) fonts_closed=\\1 fonts_alive=0 "
            "chunks_freed=2 music_freed=1\n(seam [a-z]+:[^\n]*\n)*" +
            std::string(EXIT_TRACE_PATTERN) + "$";
        EXPECT_TRUE(std::regex_search(run.errors, std::regex(ending))) << run.errors;
        EXPECT_EQ(count_of(run.errors, "exit trace:"), 1u);

        expect_loads(run.errors, c.loads, counted);
    }
}

// A termination signal is a quit request, on every screen: SIGHUP (the
// terminal or the ssh link that started the game gone) as SIGTERM and
// SIGINT, the run ending in order with status 0. Where the game cannot take
// the request, a library stuck in its event call, the process ends anyway
// QUIT_SIGNAL_GRACE_S seconds (of the real clock) after the signal, with one
// line and status 128 + the signal, and without the exit handler, which
// would wait on the stuck library.
TEST(WholeRun, ATerminationSignalEndsTheGame)
{
    struct Where {
        const char *name;
        const char *before; // the script up to the signal
        const char *at;     // the signal's time, in the last segment of `before`
        const char *after;  // the script after it, when the game is not stuck
        const char *loads;
    };
    const Where places[] = {
        {"in the main menu", "", "1500", "", "intro.jpg=1"},
        {"in a match", "1500 button START\n2000 button START\nafter digifaw.ttf@28\n", "500", "",
         "intro.jpg=1 chooser=1 base.jpg=1 digifaw.ttf@28=1"},
        // The end screen's picture is read during the last serve's 300 ms
        // wait, after which the screen waits for Start. A press after the
        // signal ends the wait, which would otherwise fail at once: the seam
        // has nothing left to come.
        {"on the game-over screen, waiting for Start",
         "1500 button DOWN\n1550 button DOWN\n1600 button DOWN\n1700 button START\n"
         "1900 button START\nafter death.jpg\n",
         "400", "500 button UP\n",
         "intro.jpg=1 chooser=1 base.jpg=1 digifaw.ttf@28=1 death.jpg=1"},
    };
    const std::vector<std::string> counted = {"intro.jpg", "base.jpg", "digifaw.ttf@28",
                                              "death.jpg"};
    for (int number : {SIGHUP, SIGTERM, SIGINT}) {
        for (const Where &where : places) {
            SCOPED_TRACE(std::string(strsignal(number)) + ", " + where.name);
            const std::string up_to_signal = std::string("deadline 120000\n") + where.before +
                                             where.at + " signal " + std::to_string(number) +
                                             "\n";
            GameRun run = run_game(up_to_signal + where.after, true);
            EXPECT_EQ(run.status, 0);
            const std::string ending =
                "^seam report: surfaces_made=[0-9]+ surfaces_freed=[0-9]+ "
                "surfaces_double_freed=0 surfaces_alive=0 fonts_opened=([0-9]+) "
                "fonts_closed=\\1 fonts_alive=0 chunks_freed=2 music_freed=1\n"
                "(seam [a-z]+:[^\n]*\n)*" +
                std::string(EXIT_TRACE_PATTERN) + "$";
            EXPECT_TRUE(std::regex_search(run.errors, std::regex(ending))) << run.errors;
            expect_loads(run.errors, where.loads, counted);

            GameRun stuck = run_game(up_to_signal + where.at + " hang\n", true);
            EXPECT_EQ(stuck.status, 128 + number);
            const std::string line = "^Quovix did not end within " +
                                     std::to_string(QUIT_SIGNAL_GRACE_S) + " s of signal " +
                                     std::to_string(number) +
                                     " \\([^)\n]+\\): ending it now\n$";
            EXPECT_TRUE(std::regex_search(stuck.errors, std::regex(line))) << stuck.errors;
        }
    }
}

TEST(WholeRun, AFailedStartUpEndsWithStatusOne)
{
    GameRun run = run_game("1500 quit\n", false, "SDL_VIDEODRIVER=no_such_video_driver");
    EXPECT_EQ(run.status, 1);
    const std::string expected =
        std::string("^Couldn't initialize SDL: [^\n]+\n") + EXIT_TRACE_PATTERN + "$";
    EXPECT_TRUE(std::regex_search(run.errors, std::regex(expected))) << run.errors;
}

// Whole runs at a desk: the desk keys, and joystick 0 as a gamepad, as the
// handheld's own joystick or not there at all. On a desktop build a pad's
// buttons stand for the handheld's by position (start accepts, south
// accepts, the left shoulder leaves the pause screen for the menu, and its
// hat is the stick); the handheld's own joystick, and every joystick on the
// handheld build, keeps the raw numbers (7 does nothing, 0 is up, 14 is X).
TEST(WholeRun, DeskKeysAndGamepadsByPosition)
{
    const std::string pad_presses = "1500 button 7\n"
                                    "1600 button 0\n"
                                    "1700 button 14\n"
                                    "after skin_1.jpg\n"
                                    "20 hat " + std::to_string(SDL_HAT_DOWN) + "\n"
                                    "30 hat " + std::to_string(SDL_HAT_CENTERED) + "\n"
                                    "40 button 0\n"
                                    "after digifaw.ttf@28\n"
                                    "1000 button 7\n"
                                    "1300 button 4\n"
                                    "after intro.jpg\n"
                                    "500 quit\n";
    const std::string raw_road = "intro.jpg=1"; // up to Quit, and X chooses it
    const std::string pad_road =
        "intro.jpg=2 chooser=1 logo.jpg=1 logo_i.jpg=1 pause.bmp=1 digifaw.ttf@28=1";
    const std::string key = " key ";
    const std::string desk_keys = "1500" + key + std::to_string(SDLK_RETURN) + "\n"
                                  "after skin_1.jpg\n"
                                  "100" + key + std::to_string(SDLK_BACKSPACE) + "\n"
                                  "after intro.jpg\n"
                                  "1500" + key + std::to_string(SDLK_F11) + "\n"
                                  "1600" + key + std::to_string(SDLK_RETURN) + "\n"
                                  "after skin_1.jpg\n"
                                  "100" + key + std::to_string(SDLK_KP_ENTER) + "\n"
                                  "after digifaw.ttf@28\n"
                                  "1000" + key + std::to_string(SDLK_RETURN) + "\n"
                                  "1200" + key + std::to_string(SDLK_RETURN) + "\n"
                                  "2000 quit\n";
    struct Case {
        const char *name;
        std::string script;
        std::string desktop_road, handheld_road;
    };
    const Case cases[] = {
        {"an 11-button pad with a hat", "joystick 11 1\n" + pad_presses, pad_road, raw_road},
        {"the handheld's own 19-button joystick", "joystick 19 0\n" + pad_presses, raw_road,
         raw_road},
        {"no joystick", pad_presses, raw_road, raw_road},
        // On the handheld key 13 is B and does nothing in the menu.
        {"Return, Backspace, F11 and keypad Enter", desk_keys,
         "intro.jpg=2 chooser=2 base.jpg=1 pause.bmp=1 digifaw.ttf@28=1", "intro.jpg=1"},
    };
#ifdef QUOVIX_HANDHELD
    const bool handheld = true;
#else
    const bool handheld = false;
#endif
    const std::vector<std::string> counted = {"intro.jpg", "base.jpg", "logo.jpg", "logo_i.jpg",
                             "pause.bmp", "death.jpg", "digifaw.ttf@28"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run = run_game("deadline 20000\n" + c.script, true);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(count_of(run.errors, "exit trace:"), 1u);
        expect_loads(run.errors, handheld ? c.handheld_road : c.desktop_road, counted);
    }
}
