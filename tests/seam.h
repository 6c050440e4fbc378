// The test seam: a fake clock and a scripted event queue that stand in for
// SDL_GetTicks, SDL_Delay, SDL_PollEvent, SDL_WaitEvent and time() at link
// time (-Wl,--wrap), plus counters on the media calls the tests check.
// Pictures, fonts and the screen are the real libraries under the dummy
// drivers.
#ifndef QUOVIX_SEAM_H
#define QUOVIX_SEAM_H

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <SDL/SDL_ttf.h>

struct SeamState {
    Uint32 now_ms = 0;
    time_t epoch = 0;            // time() = epoch + now_ms / 1000
    Uint32 flip_cost_ms = 0;     // fake time each SDL_Flip takes
    Uint32 deadline_ms = 600000; // past it, every event read is a quit request
    std::function<void(SDL_Surface *)> on_flip;

    long flips = 0;
    long ticks_reads = 0;
    std::vector<Uint32> delays;  // the last few thousand SDL_Delay arguments
    std::map<const Mix_Chunk *, int> sounds_played;

    // Forced failures.
    int joysticks_reported = -1; // -1: ask the library
    bool joystick_open_fails = false;
    bool video_mode_fails = false;
    bool ttf_init_fails = false;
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
};

extern SeamState seam;

void seam_reset();
void seam_push_event(Uint32 at_ms, const SDL_Event &event);
void seam_push_key(Uint32 at_ms, int type, int sym, int mod = 0);
void seam_push_button(Uint32 at_ms, int type, int button);
void seam_push_quit(Uint32 at_ms);
size_t seam_pending_events();
long seam_surfaces_alive();
long seam_fonts_alive();

// Sets the fake clock so that the local time (TZ is set by the tests) reads
// hour:minute:second on the given day.
void seam_set_local_time(int hour, int minute, int second);

// Reads a script of events for whole-program runs: one event a line,
// "AT_MS key SYM [MOD]", "AT_MS keyup SYM", "AT_MS button N",
// "AT_MS buttonup N", "AT_MS quit"; "epoch SECONDS"; "deadline MS".
bool seam_load_script(const char *path);

#endif
