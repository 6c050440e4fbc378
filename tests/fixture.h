// What most tests share: the game started once per test process under the
// dummy drivers, a fresh seam per test, and reading back the shown screen.
#ifndef QUOVIX_FIXTURE_H
#define QUOVIX_FIXTURE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quovix.h"
#include "seam.h"

struct Records {
    Game game;
    Ball ball;
    Racket left;
    Racket right;
};

// init_sdl, once per process; later calls hand back the same records.
Records &started_game();

// The records with a match set up in this mode and skin (init_game, which
// serves), and bt cleared, as launch_game would leave them before its loop.
Records &match_in(int mode, int skin);

// A match in a given state: set up in its mode and skin (match_in), then the
// ball, the rackets, the scores and the hits put where the state says. The
// defaults are a match in play: the ball in mid-court at (100, 100) heading
// right and down at the mode's serve speed, both rackets at rest at y = 100
// with no aim and no order to miss, no point and no hit yet.
struct MatchState {
    int mode = MODE_TWO_PLAYERS;
    int skin = SKIN_BASIC;
    int ball_x = 100, ball_y = 100;
    int dir_x = 1, dir_y = 1;
    int ball_speed = 0; // 0: the mode's speed at a serve
    int left_y = 100, right_y = 100;
    int left_score = 0, right_score = 0;
    int hits = 0;
};
Records &match_in_state(const MatchState &state);

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream &operator<<(std::ostream &out, const Rgb &c);

// A copy of a 16-bit screen as it was shown.
struct Frame {
    int w = 0, h = 0;
    std::vector<Uint16> pixels;
    SDL_PixelFormat format{};
    Rgb at(int x, int y) const;
    Uint16 raw(int x, int y) const { return pixels[static_cast<size_t>(y * w + x)]; }
};
Frame capture(SDL_Surface *surface);

// Keeps every shown frame from now on (or only the last one).
void keep_frames(std::vector<Frame> *frames);
void keep_last_frame(Frame *frame);

// The colour the screen shows for r, g, b (after 16-bit rounding).
Rgb screen_rgb(int r, int g, int b);

// Each test starts with a fresh seam: time 0, no events, counters zero.
class SeamTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// The keys for Start and for B on this build. On the handheld they are the
// key codes 8 and 13 themselves, which the game reads; on a desktop those
// codes are Backspace and Return, which the stand-in turns into presses of
// B and of Start, so Return is the key for Start there and Backspace the
// key for B, and both arrive as button presses.
#ifdef QUOVIX_HANDHELD
constexpr int START_KEY = KEY_START;
constexpr int B_KEY = KEY_B;
constexpr bool KEYS_ARRIVE_AS_BUTTONS = false;
#else
constexpr int START_KEY = SDLK_RETURN;
constexpr int B_KEY = SDLK_BACKSPACE;
constexpr bool KEYS_ARRIVE_AS_BUTTONS = true;
#endif

// Scripted input for the screens' event tables: a batch is read in one turn.
enum InputKind { KEY, KEY_UP_EVENT, BUTTON, BUTTON_UP_EVENT, QUIT_REQUEST, OTHER };
struct Input {
    InputKind kind;
    int code;
};
using Batch = std::vector<Input>;
void push(Uint32 at, const Input &input);
// The key and button presses of a batch: each one beeps in the menus.
int presses(const Batch &batch);

// Batches of scripted input, the first at first_ms and each one
// BATCH_STEP_MS after the one before: far enough apart for each to be read
// on a turn of its own.
constexpr Uint32 BATCH_STEP_MS = 100;
void push_batches(const std::vector<Batch> &batches, Uint32 first_ms);
// A menu's cursor moved down by moves and back up, twice, a batch a move,
// then Start.
std::vector<Batch> down_and_up_twice(int moves);

// One shown frame, with the fake time, the events still queued and the
// sleeps made so far when it was shown, and whether the clock-setting
// picture was up.
struct Shown {
    Uint32 at;
    size_t pending;
    size_t delays;
    bool clock_picture; // pause_time held a picture
    Frame frame;
};
// Keeps every shown frame from now on.
void keep_shown(std::vector<Shown> *shown);

// The fonts open now, with the 15-point font of the menus, the chooser and
// the end screen, which the game opens at its first use and keeps open until
// shutdown, opened first if it is not yet: a screen that leaves no other
// font open leaves this count as it found it.
long fonts_alive_with_the_kept_font();

// For the screens' tests: a fresh seam whose deadline ends any screen that
// misses its way out, instead of letting it run on.
constexpr Uint32 RUNAWAY_MS = 30000;
void fresh_seam();

// A black surface in the screen's format, for building an expected frame,
// and a plain blit onto it.
SDL_Surface *blank_screen_copy();
void blit_at(SDL_Surface *picture, int x, int y, SDL_Surface *onto);

// Death tests of paths that end the program.
#define EXPECT_EXITS(statement, status, pattern) \
    EXPECT_EXIT(statement, ::testing::ExitedWithCode(status), pattern)


// A box of pixels: columns x0 to x1 - 1, rows y0 to y1 - 1.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const Box &o) const
    {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
};
std::ostream &operator<<(std::ostream &out, const Box &b);

// Where two frames of the same size differ: how many pixels, and the
// smallest box holding them all.
struct FrameDiff {
    long count = 0;
    Box box;
};
FrameDiff frame_diff(const Frame &a, const Frame &b);
::testing::AssertionResult same_frame(const Frame &actual, const Frame &expected);

// Writes a kept frame back onto a 16-bit surface of its size (the screen),
// so that an expected picture can be drawn over what was shown.
void restore_frame(SDL_Surface *surface, const Frame &frame);

// The box of a picture's drawn pixels: those that are not its colour key
// (all of them when it has none). Empty for a picture with nothing drawn.
Box ink_box(SDL_Surface *picture);

// A scratch working directory whose medias/ holds links to every real media
// file, except those named in `changes`: "" leaves the file out, "@NAME" links
// it to the real medias/NAME instead, and anything else is written as the
// file's bytes. The real medias/ is never touched. A death test's child
// process finds the directory its parent made (through the environment) and
// uses it rather than making its own; the parent removes it.
using Changes = std::map<std::string, std::string>;
class ScratchMedia {
public:
    explicit ScratchMedia(const Changes &changes);
    ~ScratchMedia();
    ScratchMedia(const ScratchMedia &) = delete;
    ScratchMedia &operator=(const ScratchMedia &) = delete;
    const std::string &dir() const { return dir_; }
    void enter() const; // make it the working directory
    void leave() const; // back to the working directory the tests run in

private:
    std::string key_, dir_, root_;
    bool owner_ = false;
};


// A file of the project, from the source tree the tests were built from
// (README.md, port/quovix.gptk); empty when it can't be read.
std::string source_file(const std::string &relative);

// The README's controls table, the first table under "## Controls": one row
// a control, the handheld button of its first column ("Name (N)", or -1 for
// "—") and the desktop keys of its second, as written ("Up arrow", "Ctrl+C"),
// and what it does on the pause screen (its "Pause screen" column).
struct ControlsRow {
    int button;
    std::string button_name; // "Stick up", "Start"; empty for "—"
    std::vector<std::string> keys;
    std::string on_pause;
};
std::vector<ControlsRow> readme_controls();

// The skins are the rows of skin_catalogue: codes SKIN_BASIC to LAST_SKIN,
// then the chooser's "Random".
constexpr int LAST_SKIN = SKIN_RANDOM - 1;

// The top of the main menu's entry `entry` (0 to MENU_ENTRIES - 1, one a row
// of menu_entries): 22 pixels apart from y = 132, closer when that would take
// the last one below y = 220.
int menu_entry_y(int entry);

// The top of the chooser's entry line n (1 to SKIN_RANDOM): 22 pixels apart
// from y = 110, closer when that would take the last one below y = 220.
int chooser_entry_y(int entry);

// How many of the chooser's lines show this preview (a file of medias/, by
// its name alone), that is how often each opening of the chooser reads it.
int previews_of(const std::string &file);

// The skin's file of medias/ (a catalogue path), by its name alone.
std::string media_name(const char *path);

// How each skin is to look in a match, by skin code (the catalogue's row;
// any code without a row of its own looks like Basic).
struct SkinLook {
    const char *background;
    const char *overlay; // nullptr: none
    int overlay_x, overlay_y;
    Rgb text;
    const char *ball;
    Rgb racket;
};
const SkinLook &skin_look(int skin);

// The picture in a media file (BMP by its name, otherwise the image
// library's loader), as the file holds it, loaded outside the seam's counts
// and kept for the whole run: never free it. Null if it can't be read.
SDL_Surface *media_picture(const char *file);

// The colour of one pixel of a picture of any depth.
Rgb picture_rgb(SDL_Surface *picture, int x, int y);

// A text rendered solid in the game's font at this size, outside the seam's
// counts; freed by the pointer.
std::shared_ptr<SDL_Surface> text_picture(int points, const char *text, Rgb colour);

// A surface of the screen's size and format on which a test draws what a
// screen should show, outside the seam's counts.
class Canvas {
public:
    Canvas(); // black
    explicit Canvas(const Frame &start);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;
    void draw(SDL_Surface *picture, int x, int y);
    // The picture with this colour see-through (its own pixel format's value).
    void draw_keyed(SDL_Surface *picture, int x, int y, Rgb key);
    void fill(int x, int y, int w, int h, Rgb colour);
    Frame frame() const;

private:
    SDL_Surface *surface_;
};

// The match frame these records should give, drawn from the skin's files and
// the match layout rather than from the game's own pictures: background,
// overlay while hits is odd, the score line (unless left out), ball, left
// racket, right racket.
Frame expected_match_frame(const Game &game, const Ball &ball, const Racket &left,
                           const Racket &right, bool score_line = true);

// A whole run of the scripted game (the program named by QUOVIX_SCRIPTED) as
// a child process: started in `dir` (which holds its medias/), fed the
// script `script` (seam.h gives its form), with the seam's counters written
// out at its end (QUOVIX_SEAM_REPORT and QUOVIX_SEAM_DETAILS set). `prefix`
// goes before the program on its command line (a checker such as valgrind,
// looked up on the PATH), `extra_env` ("NAME=VALUE") adds to the inherited
// environment. The child is killed by SIGALRM once `guard_s` seconds of wall
// clock have passed, so that no run can hang a test.
// A file's whole contents, bytes as they are; empty when it can't be read.
std::string read_whole_file(const std::string &path);

struct ProgramRun {
    bool started = false;   // the child could be made at all
    int status = -1;        // its exit status; -1 when a signal ended it
    int signal = 0;         // the signal that ended it, 0 for none
    bool timed_out = false; // ended by the wall-clock guard
    std::string out, err;   // what it wrote to standard output and error
    // The "seam report:" and "seam details:" counters, by name, and the
    // "seam loads:" counts, by file name (see seam.h).
    std::map<std::string, long> counters;
    std::map<std::string, long> loads;
    // Standard error without the seam's own report lines: what the game and
    // its exit handler wrote.
    std::string game_err;
    long counter(const std::string &name) const;
    long loads_of(const std::string &file) const;
};
ProgramRun run_scripted(const std::string &dir, const std::string &script, unsigned guard_s,
                        const std::vector<std::string> &prefix = {},
                        const std::vector<std::string> &extra_env = {});
// How a run ended, in words, for messages: "exit status N", "signal N
// (NAME)" or "killed by the wall-clock guard".
std::string describe_end(const ProgramRun &run);

// The sleeps one fixed wait of ms makes when no quit comes: steps of
// QUIT_CHECK_MS, the rest last; and how often such a wait comes in a list
// of sleeps.
std::vector<Uint32> fixed_wait_steps(Uint32 ms);
// The sleeps of these fixed waits one after the other.
std::vector<Uint32> fixed_waits_steps(const std::vector<Uint32> &waits);
int fixed_waits_in(const std::vector<Uint32> &sleeps, Uint32 ms);

// The exit handler's own line, as the seam writes it, as a regular
// expression.
extern const char *const EXIT_TRACE_PATTERN;

#endif
