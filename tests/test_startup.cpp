// Start-up and shutdown of the media libraries, each case in a child process
// of its own: what start-up writes and leaves in the records, how each fatal
// failure ends, which sounds load when a media file is missing, and what the
// shutdown halts and releases.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

const std::string EXIT_TRACE = EXIT_TRACE_PATTERN;

// Nothing is started in the test process itself: every case starts the game
// afresh in a death test's child.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
        seam_reset();
    }
};

const char *set_or_null(bool set)
{
    return set ? "set" : "null";
}

const char *held(const void *handle)
{
    return set_or_null(handle != nullptr);
}

// Records full of junk, so that start-up has to set what it owns.
Records junk_records()
{
    Records r;
    memset(static_cast<void *>(&r), 0xA5, sizeof r);
    return r;
}

void report_records(const Records &r)
{
    char *caption = nullptr, *icon = nullptr;
    SDL_WM_GetCaption(&caption, &icon);
    const SDL_Surface *screen = r.game.screen;
    const Uint32 asked = SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN;
    fprintf(stderr,
            "started: mode=%d joystick=%s font=%s ball=%s left=%s right=%s caption=%s icon=%s "
            "cursor=%d screen=%dx%dx%d%s\n",
            r.game.mode, held(r.game.joystick), held(r.game.font), held(r.ball.image),
            held(r.left.image), held(r.right.image), caption != nullptr ? caption : "(none)",
            icon != nullptr ? icon : "(none)", SDL_ShowCursor(SDL_QUERY),
            screen != nullptr ? screen->w : 0, screen != nullptr ? screen->h : 0,
            screen != nullptr ? screen->format->BitsPerPixel : 0,
            screen != nullptr && (screen->flags & asked) != 0 ? " hardware/double/full" : "");
}

// The media calls since the last clear, the handles named after the records'
// fields that held them.
std::string named_media_calls(const std::map<const void *, std::string> &names)
{
    std::string out;
    for (const auto &call : seam.media_calls) {
        out += out.empty() ? "" : " ";
        out += call.first;
        if (call.second != nullptr) {
            auto name = names.find(call.second);
            out += ":" + (name != names.end() ? name->second : std::string("other"));
        }
    }
    return out;
}

std::map<const void *, std::string> sound_names(const Game &game)
{
    std::map<const void *, std::string> names;
    if (game.music != nullptr)
        names[game.music] = "music";
    if (game.beep1 != nullptr)
        names[game.beep1] = "beep1";
    if (game.beep2 != nullptr)
        names[game.beep2] = "beep2";
    if (game.font != nullptr)
        names[game.font] = "font";
    return names;
}

[[noreturn]] void start_and_report()
{
    Records r = junk_records();
    init_sdl(&r.game, &r.ball, &r.left, &r.right);
    report_records(r);
    exit(0);
}

} // namespace

// Start-up leaves the records ready for the menu, and goes on whether or not a
// joystick is there and opens; only one that fails to open is written about.
TEST_F(StartupTest, RecordsAreReadyWithOrWithoutAJoystick)
{
    struct Case {
        const char *name;
        int reported;
        bool open_fails;
        const char *written; // before the records' line
        const char *joystick;
    };
    const Case cases[] = {
        {"none attached", 0, false, "", "null"},
        {"one that can't be opened", 1, true, "Couldn't open joystick 0: seam: joystick refused\n",
         "null"},
        {"one that opens", 1, false, "", "set"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seam.joysticks_reported = c.reported;
        seam.joystick_open_fails = c.open_fails;
        std::string expected = std::string("^") + c.written + "started: mode=-1 joystick=" +
                               c.joystick +
                               " font=null ball=null left=null right=null caption=Quovix "
                               "icon=\\(none\\) cursor=0 screen=320x240x16\n" +
                               EXIT_TRACE + "$";
        EXPECT_EXITS(start_and_report(), 0, expected);
    }
}

TEST_F(StartupTest, FatalFailuresEndWithStatusOneThroughTheExitHandler)
{
    struct Case {
        const char *name;
        void (*arrange)();
        const char *written;
    };
    const Case cases[] = {
        {"the video library can't start",
         [] { setenv("SDL_VIDEODRIVER", "no_such_video_driver", 1); },
         "Couldn't initialize SDL: [^\n]+\n"},
        {"the screen can't be opened", [] { seam.video_mode_fails = true; },
         "Couldn't set the video mode: seam: no such mode\n"},
        {"the font library can't start", [] { seam.ttf_init_fails = true; },
         "Couldn't initialize SDL_ttf: seam: font library refused\n"},
        {"the joystick fails, then the font library",
         [] {
             seam.joysticks_reported = 1;
             seam.joystick_open_fails = true;
             seam.ttf_init_fails = true;
         },
         "Couldn't open joystick 0: seam: joystick refused\n"
         "Couldn't initialize SDL_ttf: seam: font library refused\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&c] {
            c.arrange();
            Records r = junk_records();
            init_sdl(&r.game, &r.ball, &r.left, &r.right);
            fprintf(stderr, "start-up went on\n");
            exit(0);
        };
        EXPECT_EXITS(run(), 1, std::string("^") + c.written + EXIT_TRACE + "$");
    }
}

// Without audio output the game starts and ends as ever, silent: nothing is
// written about it, no music or beep is loaded or started, and the shutdown
// still halts the mixer and runs the exit handler.
TEST_F(StartupTest, AudioThatCantOpenLeavesTheGameSilent)
{
    auto run = [] {
        seam.audio_open_fails = true;
        Records r = junk_records();
        init_sdl(&r.game, &r.ball, &r.left, &r.right);
        report_records(r);
        fprintf(stderr, "loaded: music=%s beep1=%s beep2=%s asked for: %ld\n", held(r.game.music),
                held(r.game.beep1), held(r.game.beep2),
                seam.loads[MUSIC_FILE] + seam.loads[BEEP1_FILE] + seam.loads[BEEP2_FILE]);
        Terminate_and_free(&r.game);
        fprintf(stderr, "calls: %s\n", named_media_calls({}).c_str());
        exit(0);
    };
    EXPECT_EXITS(run(), 0,
                 std::string("^started: mode=-1 [^\n]* screen=320x240x16\n"
                             "loaded: music=null beep1=null beep2=null asked for: 0\n"
                             "calls: Mix_HaltMusic Mix_HaltChannel\\(-1\\)\n") +
                     EXIT_TRACE + "$");
}

// A media directory lacking one sound: the others still load, the music is
// started looping for ever only when it loaded, and the shutdown halts
// everything and releases exactly what loaded, each once.
TEST_F(StartupTest, AMissingSoundLeavesTheOthers)
{
    struct Case {
        const char *missing;
        bool music, beep1, beep2;
    };
    constexpr Case cases[] = {
        {"music.mp3", false, true, true},
        {"beep1.wav", true, false, true},
        {"beep2.wav", true, true, false},
        {"", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(*c.missing != '\0' ? c.missing : "nothing missing");
        std::map<std::string, std::string> changes;
        if (*c.missing != '\0')
            changes[c.missing] = "";
        ScratchMedia media(changes);
        auto run = [&media] {
            media.enter();
            Records r = junk_records();
            init_sdl(&r.game, &r.ball, &r.left, &r.right);
            std::map<const void *, std::string> names = sound_names(r.game);
            fprintf(stderr, "loaded: music=%s beep1=%s beep2=%s\n", held(r.game.music),
                    held(r.game.beep1), held(r.game.beep2));
            Terminate_and_free(&r.game);
            fprintf(stderr, "calls: %s\n", named_media_calls(names).c_str());
            exit(0);
        };
        std::string calls = c.music ? "Mix_PlayMusic\\(-1\\):music " : "";
        calls += "Mix_HaltMusic Mix_HaltChannel\\(-1\\)";
        calls += c.music ? " Mix_FreeMusic:music" : "";
        calls += c.beep2 ? " Mix_FreeChunk:beep2" : "";
        calls += c.beep1 ? " Mix_FreeChunk:beep1" : "";
        std::string expected = std::string("^loaded: music=") + set_or_null(c.music) +
                               " beep1=" + set_or_null(c.beep1) + " beep2=" + set_or_null(c.beep2) + "\ncalls: " + calls +
                               "\n" + EXIT_TRACE + "$";
        EXPECT_EXITS(run(), 0, expected);
    }
}

// The shutdown after 0, 1 or 2 matches: music and channels halted first,
// then the music, the two beeps and the match font still open released once
// each; no font is left open.
TEST_F(StartupTest, ShutdownHaltsAndReleasesWhatTheRecordsHold)
{
    for (int matches : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << matches << " matches");
        auto run = [matches] {
            Records r = junk_records();
            init_sdl(&r.game, &r.ball, &r.left, &r.right);
            for (int m = 0; m < matches; m++) {
                r.game.mode = MODE_TWO_PLAYERS;
                r.game.skin = SKIN_BASIC + m;
                init_game(&r.game, &r.ball, &r.left, &r.right);
                // what the end of the match releases
                SDL_FreeSurface(r.game.background);
                SDL_FreeSurface(r.game.overlay);
            }
            std::map<const void *, std::string> names = sound_names(r.game);
            seam.media_calls.clear();
            Terminate_and_free(&r.game);
            fprintf(stderr, "calls: %s\nfonts open: %ld\n", named_media_calls(names).c_str(),
                    seam_fonts_alive());
            exit(0);
        };
        std::string expected =
            "^calls: Mix_HaltMusic Mix_HaltChannel\\(-1\\) Mix_FreeMusic:music "
            "Mix_FreeChunk:beep2 Mix_FreeChunk:beep1";
        expected += matches > 0 ? " TTF_CloseFont:font" : "";
        expected += "\nfonts open: 0\n" + EXIT_TRACE + "$";
        EXPECT_EXITS(run(), 0, expected);
    }
}

namespace {

// How the mask handed over with the icon fits the icon file: "the icon's
// shape" when its bits are set exactly where the picture is not its cyan
// ground (and it has both kinds), "none" without a mask.
std::string mask_verdict(const std::vector<Uint8> &mask)
{
    if (mask.empty())
        return "none";
    SDL_Surface *icon = media_picture(ICON_FILE);
    if (icon == nullptr)
        return "a mask without an icon file";
    const size_t row_bytes = static_cast<size_t>(icon->w + 7) / 8;
    if (mask.size() != row_bytes * static_cast<size_t>(icon->h))
        return "a mask of " + std::to_string(mask.size()) + " bytes";
    int shown = 0, hidden = 0;
    SDL_LockSurface(icon);
    for (int y = 0; y < icon->h; y++)
        for (int x = 0; x < icon->w; x++) {
            const bool shows = !(picture_rgb(icon, x, y) == Rgb{0, 255, 255});
            const bool bit = (mask[static_cast<size_t>(y) * row_bytes + x / 8] >> (7 - x % 8)) & 1;
            if (bit != shows) {
                SDL_UnlockSurface(icon);
                return "wrong at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
            (shows ? shown : hidden)++;
        }
    SDL_UnlockSurface(icon);
    return shown > 0 && hidden > 0 ? "the icon's shape" : "all of one kind";
}

std::string joined(const std::vector<std::string> &words)
{
    std::string out;
    for (const std::string &word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

} // namespace

// The window's icon is set once, before the screen is opened, its cyan
// ground cut out by the mask. Without a usable icon file the window simply
// has none: start-up writes nothing and leaves the records as ever.
TEST_F(StartupTest, TheIconIsSetBeforeTheScreenAndIsOptional)
{
    struct Case {
        const char *name;
        std::map<std::string, std::string> changes;
        const char *window_calls;
        const char *mask;
    };
    const Case cases[] = {
        {"the icon file", {}, "SDL_WM_SetIcon\\(32x32\\) SDL_SetVideoMode\\(320x240x16\\)",
         "the icon's shape"},
        {"no icon file", {{"icon.bmp", ""}}, "SDL_SetVideoMode\\(320x240x16\\)", "none"},
        {"a text file for an icon", {{"icon.bmp", "This is not a picture.\n"}},
         "SDL_SetVideoMode\\(320x240x16\\)", "none"},
        {"a JPEG picture for an icon", {{"icon.bmp", "@intro.jpg"}},
         "SDL_SetVideoMode\\(320x240x16\\)", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchMedia media(c.changes);
        auto run = [&media] {
            media.enter();
            seam.joysticks_reported = 0;
            Records r = junk_records();
            init_sdl(&r.game, &r.ball, &r.left, &r.right);
            report_records(r);
            fprintf(stderr, "window: %s\nmask: %s\n", joined(seam.window_calls).c_str(),
                    mask_verdict(seam.icon_mask).c_str());
            exit(0);
        };
        std::string expected = std::string("^started: mode=-1 joystick=null font=null ball=null "
                                           "left=null right=null caption=Quovix icon=\\(none\\) "
                                           "cursor=0 screen=320x240x16\nwindow: ") +
                               c.window_calls + "\nmask: " + c.mask + "\n" + EXIT_TRACE + "$";
        EXPECT_EXITS(run(), 0, expected);
    }
}

// Only the handheld is handed back to its menu program (changing to
// /usr/gp2x first), and then ends with that program's status; a desktop game
// runs no program of that name and ends with its own status, 0 after a normal
// end and 1 after a fatal error. The seam stands for a menu program that runs
// and ends with 42.
TEST_F(StartupTest, OnlyTheHandheldHandsOverToItsMenuProgram)
{
#ifdef QUOVIX_HANDHELD
    const bool handheld = true;
#else
    const bool handheld = false;
#endif
    struct Case {
        const char *name;
        void (*end)();
        int own_status;
    };
    const Case cases[] = {
        {"a normal end", [] { exit(0); }, 0},
        {"a fatal error", [] { fatal_error("seam: gone", "Couldn't load %s", DEATH_FILE); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&c] {
            seam.menu_program_status = 42;
            Records r = junk_records();
            init_sdl(&r.game, &r.ball, &r.left, &r.right);
            c.end();
        };
        const std::string handed_over =
            handheld ? " chdir\\(/usr/gp2x\\) execl\\(/usr/gp2x/gp2xmenu,/usr/gp2x/gp2xmenu\\)" : "";
        const std::string trace = "exit trace: Mix_CloseAudio TTF_Quit SDL_Quit" + handed_over + "\n$";
        EXPECT_EXITS(run(), handheld ? 42 : c.own_status, trace);
    }
}

// A desktop game with no display to open a window on (neither DISPLAY nor
// WAYLAND_DISPLAY) and no video driver chosen says so and ends at once; a
// video driver chosen by name is always tried, display or none. An empty
// variable counts as not set. The handheld, and a port's handheld (a build
// that leaves the gamepad to a mapper), draw on a screen of their own.
#if defined(QUOVIX_HANDHELD) || defined(QUOVIX_IGNORE_JOYSTICK)
constexpr bool DISPLAY_NEEDED = false;
#else
constexpr bool DISPLAY_NEEDED = true;
#endif
TEST_F(StartupTest, WithoutADisplayTheDesktopGameSaysSo)
{
    struct Case {
        const char *video_driver, *display, *wayland_display; // null: not set
        bool refused;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true},
        {"", "", "", true},
        {nullptr, ":0", nullptr, false},
        {nullptr, nullptr, "wayland-0", false},
        {"dummy", nullptr, nullptr, false},
        {"x11", "", nullptr, false},
        {"no_such_video_driver", nullptr, nullptr, false},
    };
    auto set = [](const char *name, const char *value) {
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("SDL_VIDEODRIVER=") + (c.video_driver ? c.video_driver : "(unset)") +
                     " DISPLAY=" + (c.display ? c.display : "(unset)") +
                     " WAYLAND_DISPLAY=" + (c.wayland_display ? c.wayland_display : "(unset)"));
        auto run = [&] {
            set("SDL_VIDEODRIVER", c.video_driver);
            set("DISPLAY", c.display);
            set("WAYLAND_DISPLAY", c.wayland_display);
            const char *reason = missing_display();
            fprintf(stderr, "reason: %s\n", reason != nullptr ? reason : "none");
            exit(0);
        };
        EXPECT_EXITS(run(), 0,
                     c.refused && DISPLAY_NEEDED ? "^reason: DISPLAY is not set\n$"
                                                 : "^reason: none\n$");
    }
    if (!DISPLAY_NEEDED)
        return;
    // The whole start-up: one line, status 1, before any library is started.
    auto start = [] {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        Records r = junk_records();
        init_sdl(&r.game, &r.ball, &r.left, &r.right);
        fprintf(stderr, "start-up went on\n");
        exit(0);
    };
    EXPECT_EXITS(start(), 1, "^Quovix needs a graphical display: DISPLAY is not set\n$");
}
