// The test seam: a fake clock, a scripted event queue and chosen random
// draws that stand in for SDL_GetTicks, SDL_Delay, SDL_PollEvent,
// SDL_WaitEvent, time() and rand() at link time (-Wl,--wrap), plus counters
// on the media calls the tests check.
// Pictures, fonts and the screen are the real libraries under the dummy
// drivers.
#ifndef QUOVIX_SEAM_H
#define QUOVIX_SEAM_H

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <SDL/SDL_ttf.h>

struct SeamState {
    Uint32 now_ms = 0;
    time_t epoch = 0;            // time() = epoch + now_ms / 1000
    Uint32 flip_cost_ms = 0;     // fake time each SDL_Flip takes
    Uint32 deadline_ms = 600000; // past it, every event read is a quit request
                                 // (a poll: one per fake millisecond), and a
                                 // look at the queue finds one
    // From this fake time on, every sleep is slept on the real clock too (the
    // script's "realtime MS"): for what the real clock decides, the end
    // deadline after a signal.
    Uint32 realtime_from_ms = UINT32_MAX;
    bool shutdown_hangs = false; // SDL_Quit never returns (the script's "shutdown hangs")
    std::function<void(SDL_Surface *)> on_flip;
    // Called before every event read, polled or waited for, with the clock
    // as it stands: a test can queue a long stream of events as it goes
    // rather than all at once.
    std::function<void()> before_event_read;

    long flips = 0;
    long ticks_reads = 0;
    std::vector<Uint32> delays;  // the last few thousand SDL_Delay arguments
    std::map<const Mix_Chunk *, int> sounds_played;

    // Forced failures.
    int joysticks_reported = -1; // -1: ask the library
    bool joystick_open_fails = false;
    // SDL_WM_ToggleFullScreen's answer: -1 the library's own (the dummy
    // driver cannot switch), 0 a refusal, 1 a switch made (the library is
    // not called).
    int fullscreen_answer = -1;

    // What the stand-in joystick opened when joysticks_reported > 0 says of
    // itself; by default what the handheld's own reports.
    int joystick_buttons = 19;
    int joystick_hats = 0;

    // The surfaces SDL_WM_ToggleFullScreen was asked to switch, in order,
    // and the surfaces shown whole again by SDL_UpdateRect.
    std::vector<const SDL_Surface *> fullscreen_toggles;
    std::vector<const SDL_Surface *> whole_updates;
    bool video_mode_fails = false;
    // The status the handheld's menu program ends with when execl stands for
    // it having run; -1: execl fails, as where there is none.
    int menu_program_status = -1;
    bool ttf_init_fails = false;
    bool audio_open_fails = false;
    bool render_fails = false;   // every text render

    // The random draws a test chooses: what rand() gives next, ahead of the
    // C library's own sequence. A draw get_random_nb(min, max) that meets a
    // value v gives min + v % (max - min + 1), so v is how far above min the
    // draw lands. Once they are used up, the C library's sequence goes on.
    std::deque<int> draws;
    bool flip_fails = false;
    bool create_surface_fails = false;

    // Ownership of what the game's code makes.
    long surfaces_made = 0;
    long surfaces_freed = 0;
    long surfaces_double_freed = 0;
    long fonts_opened = 0;
    long fonts_closed = 0;
    long fonts_open_most = 0;
    long chunks_freed = 0;
    long music_freed = 0;

    // The starts and halts of the music and the sound channels and the
    // releases of the music, the sounds and the fonts, in the order they were
    // made: the call's name ("Mix_PlayMusic(-1)", "Mix_HaltMusic",
    // "Mix_HaltChannel(-1)", "Mix_FreeMusic", "Mix_FreeChunk",
    // "TTF_CloseFont") and the handle it was given (null for none).
    std::vector<std::pair<std::string, const void *>> media_calls;

    // The calls that make the window, in order: "SDL_WM_SetIcon(WxH)" and
    // "SDL_SetVideoMode(WxHxBPP)"; and the last icon's mask as it was handed
    // over, (W + 7) / 8 bytes a row (empty for none).
    std::vector<std::string> window_calls;
    std::vector<Uint8> icon_mask;

    // The most fonts open at once at each point size.
    std::map<int, long> fonts_open_most_at;
    // How often each file was asked for, successful or not: pictures read
    // with IMG_Load, files opened as streams (SDL_RWFromFile: BMP pictures,
    // WAV sounds) and the music by their name, fonts as "NAME@POINTS".
    std::map<std::string, long> loads;
};

extern SeamState seam;

void seam_reset();
void seam_push_event(Uint32 at_ms, const SDL_Event &event);
void seam_push_key(Uint32 at_ms, int type, int sym, int mod = 0);
void seam_push_button(Uint32 at_ms, int type, int button);
void seam_push_hat(Uint32 at_ms, int value);
void seam_push_axis(Uint32 at_ms, int axis, int value);
void seam_push_quit(Uint32 at_ms);
size_t seam_pending_events();
long seam_surfaces_alive();
long seam_fonts_alive();
// The fonts open now at this point size.
long seam_fonts_alive_at(int points);
// Whether this surface, made by the game's calls, has not been freed yet.
bool seam_surface_alive(const void *surface);
// Counts a surface made before the last seam_reset (one the records still
// hold from an earlier test) as alive, so that its release is not taken for
// a double free.
void seam_adopt_surface(const void *surface);
// The serial number of the live surface at this address (0: none alive
// there); every surface made or adopted gets a new one. A surface freed and a
// new one made at the same address have different numbers.
long seam_surface_serial(const void *surface);
// Whether the surface with this serial number has been freed.
bool seam_serial_freed(long serial);
// Frees a surface the game made and has not freed yet, leaving every count
// alone (for the tests' own tidying up); anything else is left untouched.
void seam_release_quietly(SDL_Surface *surface);

// Sets the fake clock so that the local time (TZ is set by the tests) reads
// hour:minute:second on the given day.
void seam_set_local_time(int hour, int minute, int second);

// Reads a script of events for whole-program runs: one event a line,
// "AT_MS key SYM [MOD]", "AT_MS keyup SYM", "AT_MS button N",
// "AT_MS buttonup N" (N a number, or the button's name: UP, DOWN, START,
// SELECT, L, R, A, B, X, Y), "AT_MS hat VALUE", "AT_MS axis N VALUE",
// "AT_MS quit"; "AT_MS signal N" raises signal N at AT_MS, in the sleep or
// the event read the game is in then (in the first event read at or after
// it); "AT_MS hang": the event read at or after AT_MS never returns
// (a library stuck in its call); "AT_MS shot FILE" writes the screen to FILE (a binary PPM,
// each channel widened to 8 bits by repeating its bits, the same whichever
// SDL 1.2 library runs) at the first flip at or after AT_MS; "epoch
// SECONDS"; "deadline MS"; "realtime MS" (see realtime_from_ms); "shutdown
// hangs"; "joystick BUTTONS HATS" (one joystick is
// reported, and it says it has these); lines starting with "#" are
// comments. A shot whose screen stands still (no flip within 21 ms, one
// frame period, of AT_MS) is the picture last shown, written at the first
// event read after that.
// A line "after NAME" starts a segment: the times of the events below it, up
// to the next "after" line, count from the moment the game next asks for a
// file whose name ends with NAME ("intro.jpg", "death.jpg", and fonts as
// "digifaw.ttf@28"), looked for only once the segment before it has been
// placed. Events above the first "after" line keep their times as written.
bool seam_load_script(const char *path);
// The script segments whose load has not come yet.
size_t seam_segments_waiting();
// A picture of the screen at the first flip at or after at_ms, as a script's
// "shot" line asks; and the shots not written yet, armed or still waiting in
// a segment.
void seam_push_shot(Uint32 at_ms, const char *file);
size_t seam_shots_waiting();

// The exit trace line ("exit trace: " and the exit handler's calls) is
// written at the end of the process, once the exit handler has run. With
// QUOVIX_SEAM_REPORT set in the environment, it is preceded by one line of
// the ownership counters, for whole-program runs:
// "seam report: surfaces_made=N surfaces_freed=N surfaces_double_freed=N
// surfaces_alive=N fonts_opened=N fonts_closed=N fonts_alive=N chunks_freed=N
// music_freed=N". With QUOVIX_SEAM_DETAILS set as well, two more lines
// follow it: "seam details: flips=N now_ms=N deadline_ms=N events_left=N
// segments_left=N shots_left=N fonts_open_most=N fonts_open_most@POINTS=N
// ..." and "seam loads: NAME=COUNT ..." (see SeamState::loads).


#endif
