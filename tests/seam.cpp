// The fake clock, the scripted event queue and the counting wraps. Each
// __wrap_X replaces the game's calls to X; __real_X is the library's own.
#include "seam.h"

#include "quovix.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <unistd.h>

#include <SDL/SDL_image.h>

SeamState seam;

extern "C" void __real_SDL_FreeSurface(SDL_Surface *surface);

namespace {

struct TimedEvent {
    Uint32 at_ms;
    SDL_Event event;
};

// A picture of the screen to be written at the first flip at or after at_ms.
struct TimedShot {
    Uint32 at_ms;
    std::string file;
};

std::vector<TimedEvent> queue; // kept sorted by time, in arrival order
std::vector<TimedShot> shots;  // kept sorted by time, in arrival order
std::set<const void *> live_surfaces;
// Every surface made through the seam and not yet freed, also those made
// before the last seam_reset (which this test's counts leave out): freeing
// one of those is no double free, and it is handed on.
std::set<const void *> unfreed_surfaces;
// Each surface made gets a serial number, so that a picture freed and a new
// one made at the same address are told apart.
std::map<const void *, long> live_serials;
std::set<long> freed_serials;
long last_serial = 0;
std::set<const void *> live_fonts;
std::map<const void *, int> live_font_points;

// A part of a script whose times count from a load the game makes: armed one
// after the other, each at the first load after the previous one was armed
// whose name ends with its anchor.
struct Segment {
    std::string anchor;
    std::vector<TimedEvent> events;
    std::vector<TimedShot> shots;
};
std::vector<Segment> segments; // still to be armed, in script order
std::string exit_trace;
bool script_checked = false;

// The script's "signal" and "hang" lines travel in the queue as events of
// these kinds, acted on by the event read they come due in.
constexpr Uint8 SIGNAL_EVENT = SDL_NUMEVENTS - 1;
constexpr Uint8 HANG_EVENT = SDL_NUMEVENTS - 2;

// The counters and the exit trace, written once at the end of the process
// (or when the handheld's menu program would take it over), after the exit
// handler has run: registered before main, this runs after every exit
// handler the game registers.
void write_exit_report()
{
    static bool written = false;
    if (written || exit_trace.empty())
        return;
    written = true;
    if (getenv("QUOVIX_SEAM_REPORT") != nullptr)
        fprintf(stderr,
                "seam report: surfaces_made=%ld surfaces_freed=%ld surfaces_double_freed=%ld "
                "surfaces_alive=%ld fonts_opened=%ld fonts_closed=%ld fonts_alive=%ld "
                "chunks_freed=%ld music_freed=%ld\n",
                seam.surfaces_made, seam.surfaces_freed, seam.surfaces_double_freed,
                seam_surfaces_alive(), seam.fonts_opened, seam.fonts_closed, seam_fonts_alive(),
                seam.chunks_freed, seam.music_freed);
    if (getenv("QUOVIX_SEAM_DETAILS") != nullptr) {
        std::string most;
        for (const auto &size : seam.fonts_open_most_at)
            most += " fonts_open_most@" + std::to_string(size.first) + "=" +
                    std::to_string(size.second);
        fprintf(stderr,
                "seam details: flips=%ld now_ms=%lu deadline_ms=%lu events_left=%lu "
                "segments_left=%lu shots_left=%lu fonts_open_most=%ld%s\n",
                seam.flips, static_cast<unsigned long>(seam.now_ms),
                static_cast<unsigned long>(seam.deadline_ms),
                static_cast<unsigned long>(seam_pending_events()),
                static_cast<unsigned long>(seam_segments_waiting()),
                static_cast<unsigned long>(seam_shots_waiting()), seam.fonts_open_most,
                most.c_str());
        std::string loads;
        for (const auto &load : seam.loads)
            loads += " " + load.first + "=" + std::to_string(load.second);
        fprintf(stderr, "seam loads:%s\n", loads.c_str());
    }
    std::string calls = exit_trace;
    while (!calls.empty() && calls.back() == ' ')
        calls.pop_back();
    fprintf(stderr, "exit trace: %s\n", calls.c_str());
    fflush(stderr);
}

const int exit_report_registered = atexit(write_exit_report);
bool deadline_quit_given = false; // past the deadline: the last quit handed out
Uint32 deadline_quit_at = 0;

// What the game is given for joystick 0 when the seam reports one: never
// handed to the library.
SDL_Joystick *stand_in_joystick()
{
    static char stand_in;
    return reinterpret_cast<SDL_Joystick *>(&stand_in);
}

constexpr time_t SEAM_DAY = 1728000000; // a midnight, UTC
constexpr size_t DELAY_LOG_MAX = 4096;

void check_script()
{
    if (script_checked)
        return;
    script_checked = true;
    const char *path = getenv("QUOVIX_SEAM_SCRIPT");
    if (path != nullptr && !seam_load_script(path)) {
        fprintf(stderr, "seam: cannot read script %s\n", path);
        _exit(3);
    }
}

void write_still_shots();

bool pop_due_event(SDL_Event *event, bool wait)
{
    check_script();
    write_still_shots();
    if (seam.before_event_read)
        seam.before_event_read();
    if (seam.now_ms >= seam.deadline_ms) {
        // A poll gives one quit request per fake millisecond, so that a loop
        // polling until the queue is empty still gets to the end of its turn.
        if (!wait && deadline_quit_given && deadline_quit_at == seam.now_ms)
            return false;
        deadline_quit_given = true;
        deadline_quit_at = seam.now_ms;
        if (event != nullptr) {
            memset(event, 0, sizeof *event);
            event->type = SDL_QUIT;
        }
        return true;
    }
    for (;;) {
        if (queue.empty())
            return false;
        if (queue.front().at_ms > seam.now_ms) {
            if (!wait)
                return false;
            seam.now_ms = queue.front().at_ms;
        }
        SDL_Event due = queue.front().event;
        queue.erase(queue.begin());
        if (due.type == SIGNAL_EVENT) {
            raise(due.user.code);
            continue;
        }
        if (due.type == HANG_EVENT) {
            // A library that never comes back from its event call.
            for (;;)
                sleep(1);
        }
        if (event != nullptr)
            *event = due;
        return true;
    }
}

SDL_Surface *made(SDL_Surface *surface)
{
    if (surface != nullptr) {
        seam.surfaces_made++;
        live_surfaces.insert(surface);
        unfreed_surfaces.insert(surface);
        live_serials[surface] = ++last_serial;
    }
    return surface;
}

// A load by the game: counted by name, and the moment the next script
// segment waits for if the name ends with its anchor.
void note_load(const std::string &name)
{
    seam.loads[name]++;
    if (segments.empty())
        return;
    const std::string &anchor = segments.front().anchor;
    if (name.size() < anchor.size() || name.compare(name.size() - anchor.size(), anchor.size(), anchor) != 0)
        return;
    Segment armed = std::move(segments.front());
    segments.erase(segments.begin());
    for (const TimedEvent &timed : armed.events)
        seam_push_event(seam.now_ms + timed.at_ms, timed.event);
    for (const TimedShot &shot : armed.shots)
        seam_push_shot(seam.now_ms + shot.at_ms, shot.file.c_str());
}

// A channel of a pixel widened to 8 bits by repeating its bits (5 bits
// abcde become abcdeabc), so that full intensity stays 255. The rule is the
// seam's own: the video libraries widen by rules of their own, and the shots
// are to be the same whichever library drew them.
Uint8 widened(Uint32 pixel, Uint32 mask, Uint8 shift, Uint8 loss)
{
    const int bits = 8 - loss;
    if (bits <= 0)
        return 0;
    const Uint32 value = (pixel & mask) >> shift;
    Uint32 out = 0;
    for (int at = 8 - bits; at > -bits; at -= bits)
        out |= at >= 0 ? value << at : value >> -at;
    return static_cast<Uint8>(out & 0xFF);
}

// The screen as a binary PPM, 8 bits a channel.
bool write_ppm(SDL_Surface *screen, const char *file)
{
    FILE *out = fopen(file, "wb");
    if (out == nullptr)
        return false;
    fprintf(out, "P6\n%d %d\n255\n", screen->w, screen->h);
    const SDL_PixelFormat *f = screen->format;
    const int bytes = f->BytesPerPixel;
    std::vector<Uint8> row(static_cast<size_t>(screen->w) * 3);
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; y++) {
        const Uint8 *line = static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch;
        for (int x = 0; x < screen->w; x++) {
            const Uint8 *p = line + x * bytes;
            Uint32 pixel = 0;
            switch (bytes) {
            case 1: pixel = *p; break;
            case 2: pixel = *reinterpret_cast<const Uint16 *>(p); break;
            case 3: pixel = static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16); break;
            default: pixel = *reinterpret_cast<const Uint32 *>(p); break;
            }
            Uint8 *rgb = &row[static_cast<size_t>(x) * 3];
            rgb[0] = widened(pixel, f->Rmask, f->Rshift, f->Rloss);
            rgb[1] = widened(pixel, f->Gmask, f->Gshift, f->Gloss);
            rgb[2] = widened(pixel, f->Bmask, f->Bshift, f->Bloss);
        }
        fwrite(row.data(), 1, row.size(), out);
    }
    SDL_UnlockSurface(screen);
    return fclose(out) == 0;
}

// The screen as last shown, kept while shots wait: a still screen shows it
// without flipping again.
SDL_Surface *last_shown = nullptr;
constexpr Uint32 STILL_AFTER_MS = 21; // one frame period

void keep_last_shown(SDL_Surface *screen)
{
    if (shots.empty() && segments.empty())
        return;
    if (last_shown != nullptr)
        __real_SDL_FreeSurface(last_shown);
    last_shown = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
}

void write_due_shots(SDL_Surface *screen, Uint32 due_before);

// A shot whose screen has stood still for a frame period past its time is
// the picture last shown.
void write_still_shots()
{
    if (last_shown != nullptr && seam.now_ms >= STILL_AFTER_MS)
        write_due_shots(last_shown, seam.now_ms - STILL_AFTER_MS);
}

void write_due_shots(SDL_Surface *screen, Uint32 due_before)
{
    while (!shots.empty() && shots.front().at_ms <= due_before) {
        if (!write_ppm(screen, shots.front().file.c_str())) {
            fprintf(stderr, "seam: cannot write shot %s\n", shots.front().file.c_str());
            _exit(3);
        }
        shots.erase(shots.begin());
    }
}

} // namespace

void seam_reset()
{
    if (last_shown != nullptr)
        __real_SDL_FreeSurface(last_shown);
    last_shown = nullptr;
    queue.clear();
    shots.clear();
    live_surfaces.clear();
    live_serials.clear();
    freed_serials.clear();
    live_fonts.clear();
    live_font_points.clear();
    segments.clear();
    exit_trace.clear();
    deadline_quit_given = false;
    seam = SeamState();
}

void seam_push_event(Uint32 at_ms, const SDL_Event &event)
{
    auto it = queue.begin();
    while (it != queue.end() && it->at_ms <= at_ms)
        ++it;
    queue.insert(it, TimedEvent{at_ms, event});
}

void seam_push_shot(Uint32 at_ms, const char *file)
{
    auto it = shots.begin();
    while (it != shots.end() && it->at_ms <= at_ms)
        ++it;
    shots.insert(it, TimedShot{at_ms, file});
}

size_t seam_shots_waiting()
{
    size_t waiting = shots.size();
    for (const Segment &segment : segments)
        waiting += segment.shots.size();
    return waiting;
}

namespace {

SDL_Event key_event(int type, int sym, int mod)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = static_cast<Uint8>(type);
    event.key.type = event.type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(sym);
    event.key.keysym.mod = static_cast<SDLMod>(mod);
    return event;
}

SDL_Event button_event(int type, int button)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = static_cast<Uint8>(type);
    event.jbutton.type = event.type;
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event hat_event(int value)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_JOYHATMOTION;
    event.jhat.type = event.type;
    event.jhat.value = static_cast<Uint8>(value);
    return event;
}

SDL_Event axis_event(int axis, int value)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.type = event.type;
    event.jaxis.axis = static_cast<Uint8>(axis);
    event.jaxis.value = static_cast<Sint16>(value);
    return event;
}

SDL_Event quit_event()
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_QUIT;
    return event;
}

} // namespace

void seam_push_key(Uint32 at_ms, int type, int sym, int mod)
{
    seam_push_event(at_ms, key_event(type, sym, mod));
}

void seam_push_button(Uint32 at_ms, int type, int button)
{
    seam_push_event(at_ms, button_event(type, button));
}

void seam_push_hat(Uint32 at_ms, int value)
{
    seam_push_event(at_ms, hat_event(value));
}

void seam_push_axis(Uint32 at_ms, int axis, int value)
{
    seam_push_event(at_ms, axis_event(axis, value));
}

void seam_push_quit(Uint32 at_ms)
{
    seam_push_event(at_ms, quit_event());
}

size_t seam_pending_events()
{
    return queue.size();
}

long seam_surfaces_alive()
{
    return static_cast<long>(live_surfaces.size());
}

long seam_fonts_alive()
{
    return static_cast<long>(live_fonts.size());
}

long seam_fonts_alive_at(int points)
{
    long count = 0;
    for (const auto &font : live_font_points)
        if (font.second == points)
            count++;
    return count;
}

bool seam_surface_alive(const void *surface)
{
    return live_surfaces.count(surface) == 1;
}

void seam_adopt_surface(const void *surface)
{
    if (surface != nullptr && live_surfaces.insert(surface).second)
        live_serials[surface] = ++last_serial;
}

long seam_surface_serial(const void *surface)
{
    auto it = live_serials.find(surface);
    return it == live_serials.end() ? 0 : it->second;
}

bool seam_serial_freed(long serial)
{
    return freed_serials.count(serial) == 1;
}

void seam_release_quietly(SDL_Surface *surface)
{
    if (surface == nullptr || unfreed_surfaces.erase(surface) == 0)
        return;
    live_surfaces.erase(surface);
    live_serials.erase(surface);
    __real_SDL_FreeSurface(surface);
}

void seam_set_local_time(int hour, int minute, int second)
{
    seam.epoch = SEAM_DAY + hour * 3600 + minute * 60 + second - seam.now_ms / 1000;
}

// A script's button by the game's name for it: "START" for BUTTON_START.
static bool button_named(const char *name, int *button)
{
    static const struct {
        const char *name;
        int button;
    } names[] = {{"UP", BUTTON_UP}, {"DOWN", BUTTON_DOWN}, {"START", BUTTON_START},
                 {"SELECT", BUTTON_SELECT}, {"L", BUTTON_L}, {"R", BUTTON_R},
                 {"A", BUTTON_A}, {"B", BUTTON_B}, {"X", BUTTON_X}, {"Y", BUTTON_Y}};
    for (const auto &entry : names)
        if (strcmp(entry.name, name) == 0) {
            *button = entry.button;
            return true;
        }
    return false;
}

bool seam_load_script(const char *path)
{
    FILE *file = fopen(path, "r");
    if (file == nullptr)
        return false;
    char line[256];
    bool in_segment = false;
    while (fgets(line, sizeof line, file) != nullptr) {
        char word[32] = "";
        char anchor[200] = "";
        long at = 0;
        int a = 0, b = 0;
        if (line[0] == '#')
            continue;
        if (sscanf(line, "epoch %ld", &at) == 1) {
            seam.epoch = static_cast<time_t>(at);
            continue;
        }
        if (sscanf(line, "deadline %ld", &at) == 1) {
            seam.deadline_ms = static_cast<Uint32>(at);
            continue;
        }
        if (strncmp(line, "shutdown hangs", 14) == 0) {
            seam.shutdown_hangs = true;
            continue;
        }
        if (sscanf(line, "realtime %ld", &at) == 1) {
            seam.realtime_from_ms = static_cast<Uint32>(at);
            continue;
        }
        if (sscanf(line, "joystick %d %d", &a, &b) == 2) {
            seam.joysticks_reported = 1;
            seam.joystick_buttons = a;
            seam.joystick_hats = b;
            continue;
        }
        if (sscanf(line, "after %199s", anchor) == 1) {
            segments.push_back(Segment{anchor, {}, {}});
            in_segment = true;
            continue;
        }
        if (sscanf(line, "%ld shot %199s", &at, anchor) == 2) {
            TimedShot shot{static_cast<Uint32>(at), anchor};
            if (in_segment)
                segments.back().shots.push_back(shot);
            else
                seam_push_shot(shot.at_ms, anchor);
            continue;
        }
        int fields = sscanf(line, "%ld %31s %d %d", &at, word, &a, &b);
        if (fields < 2)
            continue;
        char name[32] = "";
        if (fields == 2 && sscanf(line, "%*s %*s %31s", name) == 1 && button_named(name, &a))
            fields = 3;
        Uint32 when = static_cast<Uint32>(at);
        SDL_Event event;
        if (strcmp(word, "key") == 0)
            event = key_event(SDL_KEYDOWN, a, fields >= 4 ? b : 0);
        else if (strcmp(word, "keyup") == 0)
            event = key_event(SDL_KEYUP, a, 0);
        else if (strcmp(word, "button") == 0)
            event = button_event(SDL_JOYBUTTONDOWN, a);
        else if (strcmp(word, "buttonup") == 0)
            event = button_event(SDL_JOYBUTTONUP, a);
        else if (strcmp(word, "hat") == 0 && fields >= 3)
            event = hat_event(a);
        else if (strcmp(word, "axis") == 0 && fields >= 4)
            event = axis_event(a, b);
        else if (strcmp(word, "quit") == 0)
            event = quit_event();
        else if ((strcmp(word, "signal") == 0 && fields >= 3) || strcmp(word, "hang") == 0) {
            memset(&event, 0, sizeof event);
            event.type = word[0] == 's' ? SIGNAL_EVENT : HANG_EVENT;
            event.user.code = a;
        }
        else
            continue;
        if (in_segment)
            segments.back().events.push_back(TimedEvent{when, event});
        else
            seam_push_event(when, event);
    }
    fclose(file);
    return true;
}

size_t seam_segments_waiting()
{
    return segments.size();
}

extern "C" {

Uint32 __wrap_SDL_GetTicks(void)
{
    seam.ticks_reads++;
    return seam.now_ms;
}

// A zero-length sleep still yields, and takes a little time.
void __real_SDL_Delay(Uint32 ms);

// From the script's "realtime" time on, the fake clock's sleeps are slept
// on the real clock as well.
static void sleep_until(Uint32 at_ms)
{
    if (at_ms > seam.now_ms && seam.now_ms >= seam.realtime_from_ms)
        __real_SDL_Delay(at_ms - seam.now_ms);
    if (at_ms > seam.now_ms)
        seam.now_ms = at_ms;
}

// A scripted signal comes at its time, during a sleep as anywhere else; the
// sleep then goes on to its end, as the library's does.
void __wrap_SDL_Delay(Uint32 ms)
{
    if (seam.delays.size() >= DELAY_LOG_MAX)
        seam.delays.erase(seam.delays.begin(), seam.delays.begin() + DELAY_LOG_MAX / 2);
    seam.delays.push_back(ms);
    check_script();
    const Uint32 end = seam.now_ms + (ms == 0 ? 1 : ms);
    for (;;) {
        auto signal = std::find_if(queue.begin(), queue.end(), [end](const TimedEvent &timed) {
            return timed.event.type == SIGNAL_EVENT && timed.at_ms < end;
        });
        if (signal == queue.end())
            break;
        sleep_until(signal->at_ms);
        const int number = signal->event.user.code;
        queue.erase(signal);
        raise(number);
    }
    sleep_until(end);
}

int __wrap_SDL_PollEvent(SDL_Event *event)
{
    return pop_due_event(event, false) ? 1 : 0;
}

// A look at the queue without taking from it (SDL_PEEKEVENT): the events
// due now of the kinds asked for, a quit request past the deadline. The
// library's other uses pass through.
int __real_SDL_PeepEvents(SDL_Event *events, int count, SDL_eventaction action, Uint32 mask);
int __wrap_SDL_PeepEvents(SDL_Event *events, int count, SDL_eventaction action, Uint32 mask)
{
    if (action != SDL_PEEKEVENT)
        return __real_SDL_PeepEvents(events, count, action, mask);
    check_script();
    SDL_Event found;
    bool any = false;
    if (seam.now_ms >= seam.deadline_ms && (mask & SDL_QUITMASK)) {
        memset(&found, 0, sizeof found);
        found.type = SDL_QUIT;
        any = true;
    }
    for (const TimedEvent &timed : queue) {
        if (any || timed.at_ms > seam.now_ms)
            break;
        if (timed.event.type != SIGNAL_EVENT && timed.event.type != HANG_EVENT &&
            (SDL_EVENTMASK(timed.event.type) & mask)) {
            found = timed.event;
            any = true;
        }
    }
    if (any && events != nullptr && count > 0)
        events[0] = found;
    return any ? 1 : 0;
}

// With nothing left to come, the wait fails as the library's would.
int __wrap_SDL_WaitEvent(SDL_Event *event)
{
    return pop_due_event(event, true) ? 1 : 0;
}

int __real_rand(void);
int __wrap_rand(void)
{
    if (seam.draws.empty())
        return __real_rand();
    int chosen = seam.draws.front();
    seam.draws.pop_front();
    return chosen;
}

time_t __wrap_time(time_t *out)
{
    check_script();
    time_t now = seam.epoch + seam.now_ms / 1000;
    if (out != nullptr)
        *out = now;
    return now;
}

int __real_SDL_Flip(SDL_Surface *screen);
int __wrap_SDL_Flip(SDL_Surface *screen)
{
    if (seam.flip_fails) {
        SDL_SetError("seam: flip refused");
        return -1;
    }
    int result = __real_SDL_Flip(screen);
    seam.flips++;
    if (result == 0) {
        write_due_shots(screen, seam.now_ms);
        keep_last_shown(screen);
    }
    if (seam.on_flip)
        seam.on_flip(screen);
    seam.now_ms += seam.flip_cost_ms;
    return result;
}

int __real_Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks);
int __wrap_Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks)
{
    seam.sounds_played[chunk]++;
    return __real_Mix_PlayChannelTimed(channel, chunk, loops, ticks);
}

int __real_SDL_NumJoysticks(void);
int __wrap_SDL_NumJoysticks(void)
{
    return seam.joysticks_reported >= 0 ? seam.joysticks_reported : __real_SDL_NumJoysticks();
}

SDL_Joystick *__real_SDL_JoystickOpen(int index);
SDL_Joystick *__wrap_SDL_JoystickOpen(int index)
{
    if (seam.joystick_open_fails) {
        SDL_SetError("seam: joystick refused");
        return nullptr;
    }
    if (seam.joysticks_reported > 0)
        return stand_in_joystick();
    return __real_SDL_JoystickOpen(index);
}

int __real_SDL_JoystickNumButtons(SDL_Joystick *joystick);
int __wrap_SDL_JoystickNumButtons(SDL_Joystick *joystick)
{
    return joystick == stand_in_joystick() ? seam.joystick_buttons
                                          : __real_SDL_JoystickNumButtons(joystick);
}

int __real_SDL_JoystickNumHats(SDL_Joystick *joystick);
int __wrap_SDL_JoystickNumHats(SDL_Joystick *joystick)
{
    return joystick == stand_in_joystick() ? seam.joystick_hats
                                          : __real_SDL_JoystickNumHats(joystick);
}

int __real_SDL_WM_ToggleFullScreen(SDL_Surface *surface);
int __wrap_SDL_WM_ToggleFullScreen(SDL_Surface *surface)
{
    seam.fullscreen_toggles.push_back(surface);
    if (seam.fullscreen_answer == 0)
        SDL_SetError("seam: no fullscreen");
    if (seam.fullscreen_answer >= 0)
        return seam.fullscreen_answer;
    return __real_SDL_WM_ToggleFullScreen(surface);
}

void __real_SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
void __wrap_SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    if (x == 0 && y == 0 && w == 0 && h == 0)
        seam.whole_updates.push_back(screen);
    __real_SDL_UpdateRect(screen, x, y, w, h);
}

SDL_Surface *__real_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags);
SDL_Surface *__wrap_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags)
{
    seam.window_calls.push_back("SDL_SetVideoMode(" + std::to_string(w) + "x" +
                                std::to_string(h) + "x" + std::to_string(bpp) + ")");
    if (seam.video_mode_fails) {
        SDL_SetError("seam: no such mode");
        return nullptr;
    }
    return __real_SDL_SetVideoMode(w, h, bpp, flags);
}

void __real_SDL_WM_SetIcon(SDL_Surface *icon, Uint8 *mask);
void __wrap_SDL_WM_SetIcon(SDL_Surface *icon, Uint8 *mask)
{
    seam.window_calls.push_back(
        icon != nullptr ? "SDL_WM_SetIcon(" + std::to_string(icon->w) + "x" +
                              std::to_string(icon->h) + ")"
                        : std::string("SDL_WM_SetIcon(null)"));
    seam.icon_mask.clear();
    if (icon != nullptr && mask != nullptr)
        seam.icon_mask.assign(mask, mask + static_cast<size_t>((icon->w + 7) / 8) * icon->h);
    __real_SDL_WM_SetIcon(icon, mask);
}

int __real_TTF_Init(void);
int __wrap_TTF_Init(void)
{
    if (seam.ttf_init_fails) {
        TTF_SetError("seam: font library refused");
        return -1;
    }
    return __real_TTF_Init();
}

int __real_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize);
int __wrap_Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize)
{
    if (seam.audio_open_fails) {
        SDL_SetError("seam: no audio device");
        return -1;
    }
    return __real_Mix_OpenAudio(frequency, format, channels, chunksize);
}

void __real_Mix_CloseAudio(void);
void __wrap_Mix_CloseAudio(void)
{
    exit_trace += "Mix_CloseAudio ";
    __real_Mix_CloseAudio();
}

void __real_TTF_Quit(void);
void __wrap_TTF_Quit(void)
{
    exit_trace += "TTF_Quit ";
    __real_TTF_Quit();
}

void __real_SDL_Quit(void);
void __wrap_SDL_Quit(void)
{
    exit_trace += "SDL_Quit ";
    // A library that never comes back from its shutdown (SDL2 waiting on a
    // dead X connection).
    while (seam.shutdown_hangs)
        sleep(1);
    __real_SDL_Quit();
}

int __real_chdir(const char *path);
int __wrap_chdir(const char *path)
{
    exit_trace += std::string("chdir(") + path + ") ";
    return __real_chdir(path);
}

// The handheld's menu program is never started from a test: the call is
// added to the exit trace, and fails as on a machine without it, or stands
// for a menu program that ran and ended with seam.menu_program_status.
int __wrap_execl(const char *path, const char *arg, ...)
{
    exit_trace += std::string("execl(") + path + "," + (arg ? arg : "(null)");
    va_list args;
    va_start(args, arg);
    const char *next;
    while ((next = va_arg(args, const char *)) != nullptr)
        exit_trace += std::string(",") + next;
    va_end(args);
    exit_trace += ")";
    if (seam.menu_program_status >= 0) {
        // The menu program takes the process over and ends with its status.
        write_exit_report();
        _exit(seam.menu_program_status);
    }
    errno = ENOENT;
    return -1;
}

SDL_Surface *__real_SDL_CreateRGBSurface(Uint32 flags, int w, int h, int depth, Uint32 r,
                                         Uint32 g, Uint32 b, Uint32 a);
SDL_Surface *__wrap_SDL_CreateRGBSurface(Uint32 flags, int w, int h, int depth, Uint32 r,
                                         Uint32 g, Uint32 b, Uint32 a)
{
    if (seam.create_surface_fails) {
        SDL_SetError("seam: out of surfaces");
        return nullptr;
    }
    return made(__real_SDL_CreateRGBSurface(flags, w, h, depth, r, g, b, a));
}

// The files opened as streams by the game's own calls (the BMP pictures and
// the WAV sounds) and the music: noted as loads, passed on unchanged.
SDL_RWops *__real_SDL_RWFromFile(const char *file, const char *mode);
SDL_RWops *__wrap_SDL_RWFromFile(const char *file, const char *mode)
{
    note_load(file != nullptr ? file : "");
    return __real_SDL_RWFromFile(file, mode);
}

Mix_Music *__real_Mix_LoadMUS(const char *file);
Mix_Music *__wrap_Mix_LoadMUS(const char *file)
{
    note_load(file != nullptr ? file : "");
    return __real_Mix_LoadMUS(file);
}

SDL_Surface *__real_IMG_Load(const char *file);
SDL_Surface *__wrap_IMG_Load(const char *file)
{
    note_load(file != nullptr ? file : "");
    return made(__real_IMG_Load(file));
}

SDL_Surface *__real_SDL_LoadBMP_RW(SDL_RWops *src, int freesrc);
SDL_Surface *__wrap_SDL_LoadBMP_RW(SDL_RWops *src, int freesrc)
{
    return made(__real_SDL_LoadBMP_RW(src, freesrc));
}

SDL_Surface *__real_SDL_DisplayFormat(SDL_Surface *surface);
SDL_Surface *__wrap_SDL_DisplayFormat(SDL_Surface *surface)
{
    return made(__real_SDL_DisplayFormat(surface));
}

SDL_Surface *__real_TTF_RenderText_Solid(TTF_Font *font, const char *text, SDL_Color fg);
SDL_Surface *__wrap_TTF_RenderText_Solid(TTF_Font *font, const char *text, SDL_Color fg)
{
    if (seam.render_fails) {
        TTF_SetError("seam: no glyphs");
        return nullptr;
    }
    return made(__real_TTF_RenderText_Solid(font, text, fg));
}

void __real_SDL_FreeSurface(SDL_Surface *surface);
void __wrap_SDL_FreeSurface(SDL_Surface *surface)
{
    if (surface == nullptr)
        return;
    auto it = live_surfaces.find(surface);
    if (it != live_surfaces.end()) {
        live_surfaces.erase(it);
        unfreed_surfaces.erase(surface);
        freed_serials.insert(live_serials[surface]);
        live_serials.erase(surface);
        seam.surfaces_freed++;
    } else if (unfreed_surfaces.erase(surface) == 1) {
        // made before the last seam_reset: not this test's to count
    } else if (surface != SDL_GetVideoSurface()) {
        // Not made by the game's calls, or freed already: never hand it on.
        seam.surfaces_double_freed++;
        return;
    }
    __real_SDL_FreeSurface(surface);
}

TTF_Font *__real_TTF_OpenFont(const char *file, int points);
TTF_Font *__wrap_TTF_OpenFont(const char *file, int points)
{
    note_load(std::string(file != nullptr ? file : "") + "@" + std::to_string(points));
    TTF_Font *font = __real_TTF_OpenFont(file, points);
    if (font != nullptr) {
        seam.fonts_opened++;
        live_fonts.insert(font);
        live_font_points[font] = points;
        if (static_cast<long>(live_fonts.size()) > seam.fonts_open_most)
            seam.fonts_open_most = static_cast<long>(live_fonts.size());
        long at_size = seam_fonts_alive_at(points);
        long &most = seam.fonts_open_most_at[points];
        if (at_size > most)
            most = at_size;
    }
    return font;
}

void __real_TTF_CloseFont(TTF_Font *font);
void __wrap_TTF_CloseFont(TTF_Font *font)
{
    seam.media_calls.emplace_back("TTF_CloseFont", font);
    if (live_fonts.erase(font) == 1)
        seam.fonts_closed++;
    live_font_points.erase(font);
    __real_TTF_CloseFont(font);
}

void __real_Mix_FreeChunk(Mix_Chunk *chunk);
void __wrap_Mix_FreeChunk(Mix_Chunk *chunk)
{
    seam.media_calls.emplace_back("Mix_FreeChunk", chunk);
    seam.chunks_freed++;
    __real_Mix_FreeChunk(chunk);
}

void __real_Mix_FreeMusic(Mix_Music *music);
void __wrap_Mix_FreeMusic(Mix_Music *music)
{
    seam.media_calls.emplace_back("Mix_FreeMusic", music);
    seam.music_freed++;
    __real_Mix_FreeMusic(music);
}

int __real_Mix_PlayMusic(Mix_Music *music, int loops);
int __wrap_Mix_PlayMusic(Mix_Music *music, int loops)
{
    seam.media_calls.emplace_back("Mix_PlayMusic(" + std::to_string(loops) + ")", music);
    return __real_Mix_PlayMusic(music, loops);
}

int __real_Mix_HaltMusic(void);
int __wrap_Mix_HaltMusic(void)
{
    seam.media_calls.emplace_back("Mix_HaltMusic", nullptr);
    return __real_Mix_HaltMusic();
}

int __real_Mix_HaltChannel(int channel);
int __wrap_Mix_HaltChannel(int channel)
{
    seam.media_calls.emplace_back("Mix_HaltChannel(" + std::to_string(channel) + ")", nullptr);
    return __real_Mix_HaltChannel(channel);
}

} // extern "C"
