// Whole runs of the game, driven by a script of timed presses: how each run
// ends (status, the exit handler's calls) and what it still holds by then.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const std::string EXIT_TRACE = "exit trace: Mix_CloseAudio TTF_Quit SDL_Quit chdir\\(/usr/gp2x\\) "
                               "execl\\(/usr/gp2x/gp2xmenu,/usr/gp2x/gp2xmenu\\)\n";

struct GameRun {
    int status = -1; // the exit status, -1 when it did not exit normally
    std::string errors;
};

// Runs the scripted game with this script and an optional extra variable in
// its environment, and collects what it writes to standard error; with
// `report`, the seam's ownership counters come just before the exit trace.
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
        if (report)
            setenv("QUOVIX_SEAM_REPORT", "1", 1);
        else
            unsetenv("QUOVIX_SEAM_REPORT");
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

// Each run ends with status 0, having released everything it made (no
// picture left, none released twice, no font left open, the music and both
// beeps released), and then runs the exit handler once, last.
TEST(WholeRun, EveryRoadOutEndsInOrder)
{
    struct Case {
        const char *name;
        const char *script;
        int fonts_opened; // each menu, chooser and match opens one
    };
    const Case cases[] = {
        {"a quit request at the main menu", "1500 quit\n", 1},
        {"a quit request while the title slides", "200 quit\n", 1},
        {"one match, then a quit request in it",
         "1500 button 8\n"   // 1 player
         "2000 button 8\n"   // Basic
         "4000 quit\n",
         3},
        {"a match left through the pause screen, then a second match",
         "1500 button 8\n"   // 1 player
         "2000 button 8\n"   // Basic
         "3000 button 8\n"   // pause
         "3200 button 10\n"  // back to the main menu
         "5000 button 4\n"   // Clock
         "5100 button 8\n"
         "5500 button 4\n"   // Extended
         "5600 button 8\n"
         "7000 quit\n",
         6},
        {"Ctrl and c in a match go back to the chooser, then a match in the same mode",
         "1500 button 4\n"   // Clock
         "1600 button 4\n"   // 2 players
         "1700 button 8\n"
         "2000 button 4\n"   // Extended
         "2100 button 4\n"   // Kitsch
         "2200 button 8\n"
         "3000 key 99 64\n"  // Ctrl and c
         "3500 button 8\n"   // Basic
         "5000 quit\n",
         5},
        {"a quit request in the chooser", "1500 button 8\n2000 quit\n", 2},
        {"Quit chosen in the main menu", "1500 button 0\n1600 button 14\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run = run_game(std::string("deadline 60000\n") + c.script, true);
        EXPECT_EQ(run.status, 0);
        const std::string report =
            "^seam report: surfaces_made=[0-9]+ surfaces_freed=[0-9]+ "
            "surfaces_double_freed=0 surfaces_alive=0 fonts_opened=" +
            std::to_string(c.fonts_opened) + " fonts_closed=" + std::to_string(c.fonts_opened) +
            " fonts_alive=0 chunks_freed=2 music_freed=1\n" + EXIT_TRACE + "$";
        EXPECT_TRUE(std::regex_search(run.errors, std::regex(report))) << run.errors;
        EXPECT_EQ(count_of(run.errors, "exit trace:"), 1u);
    }
}

TEST(WholeRun, AFailedStartUpEndsWithStatusOne)
{
    GameRun run = run_game("1500 quit\n", false, "SDL_VIDEODRIVER=no_such_video_driver");
    EXPECT_EQ(run.status, 1);
    const std::string expected = "^Couldn't initialize SDL: [^\n]+\n" + EXIT_TRACE + "$";
    EXPECT_TRUE(std::regex_search(run.errors, std::regex(expected))) << run.errors;
}
