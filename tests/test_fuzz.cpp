// Input fuzzing. Every screen gets a seeded random stream of key presses and
// releases (codes 0 to 511, any modifier bits), joystick button presses and
// releases (0 to 255), stick and hat motion and, now and then, a quit
// request, for an hour of fake time. A quit request, a choice or the end of a
// match ends the screen, so the screen is started again with the rest of the
// stream until the hour is over. Now and then a frame takes long to draw,
// so that events pile up into big batches. After every frame shown the
// records must be within their bounds; after every run of a screen, what it
// loaded must have been released again. Run under the sanitizers, nothing
// may be reported.
//
// QUOVIX_FUZZ_SEED=N in the environment replaces every test's own seed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "fixture.h"

namespace {

constexpr Uint32 HOUR_MS = 60u * 60u * 1000u;
// Past the hour every read is a quit request, so the screen running then ends.
constexpr Uint32 DEADLINE_MS = HOUR_MS + 5u * 60u * 1000u;
// How far ahead of the clock the stream is queued.
constexpr Uint32 AHEAD_MS = 3000;
// After this many broken bounds a run stops: the first ones tell the story.
constexpr int FAILURES_SHOWN = 5;
constexpr int FAILURES_BEFORE_STOP = 20;

// Key codes with a meaning on some screen, on the handheld or through the
// desktop stand-in; a quarter of the keys are drawn from these.
constexpr int meaningful_keys[] = {
    KEY_UP, KEY_DOWN, KEY_START, KEY_L, KEY_B, KEY_X, KEY_Y, KEY_C,
    SDLK_UP, SDLK_DOWN, SDLK_w, SDLK_s, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_SPACE, SDLK_ESCAPE,
};
constexpr int MEANINGFUL_KEY_COUNT = sizeof meaningful_keys / sizeof meaningful_keys[0];

// What share of the stream each kind of event has, in per cent.
constexpr int SHARE_KEY_DOWN = 28;
constexpr int SHARE_KEY_UP = 20;
constexpr int SHARE_BUTTON_DOWN = 24;
constexpr int SHARE_BUTTON_UP = 18;
constexpr int SHARE_AXIS = 5; // the rest: hat motion

constexpr double MEAN_GAP_MS = 80.0;         // between two events, outside bursts
constexpr double BURST_SHARE = 0.25;         // events 0 to 2 ms after the one before
constexpr double MEAN_QUIT_GAP_MS = 150000.; // between two quit requests

// The handheld is not always quick: some frames take from a millisecond to
// a few seconds to draw (log-uniformly), and what comes meanwhile piles up
// for the next batch. This also keeps an hour of fake time within some
// thousands of frames; each screen says which share of its frames stall,
// and for how long at most.
struct Stalls {
    double share;
    double longest_ms;
};
constexpr Stalls MENU_STALLS = {0.2, 5000.0};
constexpr Stalls CHOOSER_STALLS = {0.9, 10000.0}; // its frames are the dearest to draw
constexpr Stalls MATCH_STALLS = {0.25, 5000.0};
constexpr Stalls PAUSE_STALLS = {0.3, 5000.0};
constexpr Stalls GAME_OVER_STALLS = {0.0, 0.0}; // one frame a screen, then a wait

// A stream of timed events, queued into the seam a little ahead of the
// clock. Quit requests come on their own, rarer, schedule.
class EventStream {
public:
    explicit EventStream(std::uint32_t seed) : rng_(seed)
    {
        next_at_ = step(0.0);
        next_quit_at_ = quit_gap();
    }

    // Queues every event due by `until` (never past the deadline), and
    // always one more while the queue is empty, so that a blocking wait
    // finds something.
    void queue_until(Uint32 until)
    {
        if (until > DEADLINE_MS)
            until = DEADLINE_MS;
        for (;;) {
            double next = next_at_ < next_quit_at_ ? next_at_ : next_quit_at_;
            if (next > DEADLINE_MS)
                return;
            if (next > until && seam_pending_events() != 0)
                return;
            Uint32 at = static_cast<Uint32>(next);
            if (next_quit_at_ <= next_at_) {
                seam_push_quit(at);
                quits_++;
                next_quit_at_ += quit_gap();
            } else {
                seam_push_event(at, make_event());
                events_++;
                next_at_ = step(next_at_);
            }
        }
    }

    long events() const { return events_; }
    long quits() const { return quits_; }

private:
    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

    double step(double from)
    {
        if (std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < BURST_SHARE)
            return from + below(3);
        return from + std::exponential_distribution<double>(1.0 / MEAN_GAP_MS)(rng_);
    }

    double quit_gap()
    {
        return std::exponential_distribution<double>(1.0 / MEAN_QUIT_GAP_MS)(rng_);
    }

    int key_code()
    {
        if (below(4) == 0)
            return meaningful_keys[below(MEANINGFUL_KEY_COUNT)];
        return below(512);
    }

    int button_number() { return below(4) == 0 ? below(BUTTON_COUNT) : below(256); }

    SDL_Event make_event()
    {
        SDL_Event event;
        memset(&event, 0, sizeof event);
        int kind = below(100);
        if (kind < SHARE_KEY_DOWN + SHARE_KEY_UP) {
            bool down = kind < SHARE_KEY_DOWN;
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.type = event.type;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = static_cast<Uint8>(below(256));
            event.key.keysym.sym = static_cast<SDLKey>(key_code());
            event.key.keysym.mod = static_cast<SDLMod>(below(0x10000));
            return event;
        }
        kind -= SHARE_KEY_DOWN + SHARE_KEY_UP;
        if (kind < SHARE_BUTTON_DOWN + SHARE_BUTTON_UP) {
            bool down = kind < SHARE_BUTTON_DOWN;
            event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
            event.jbutton.type = event.type;
            event.jbutton.which = static_cast<Uint8>(below(2));
            event.jbutton.button = static_cast<Uint8>(button_number());
            event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
            return event;
        }
        kind -= SHARE_BUTTON_DOWN + SHARE_BUTTON_UP;
        if (kind < SHARE_AXIS) {
            event.type = SDL_JOYAXISMOTION;
            event.jaxis.type = event.type;
            event.jaxis.which = static_cast<Uint8>(below(2));
            event.jaxis.axis = static_cast<Uint8>(below(2) == 0 ? 1 : below(4));
            event.jaxis.value = static_cast<Sint16>(below(0x10000) - 0x8000);
            return event;
        }
        event.type = SDL_JOYHATMOTION;
        event.jhat.type = event.type;
        event.jhat.which = static_cast<Uint8>(below(2));
        event.jhat.hat = static_cast<Uint8>(below(2));
        event.jhat.value = static_cast<Uint8>(below(16));
        return event;
    }

    std::mt19937 rng_;
    double next_at_;
    double next_quit_at_;
    long events_ = 0;
    long quits_ = 0;
};

std::uint32_t fnv1a(const std::string &text)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// A code the mode may hold outside the menu's own event handling: the menu,
// quitting, a mode of the game's table, or the menu's cursor on an entry.
bool known_mode(int mode)
{
    for (const ModeRules &row : mode_table)
        if (row.mode == mode)
            return true;
    return mode == MODE_MENU || mode == MODE_QUIT || (mode >= 0 && mode < MENU_ENTRIES);
}

// Bounds every screen keeps: a mode code outside the menu's own event
// handling, and the match's button table.
std::string common_bounds(const Game &game)
{
    std::ostringstream why;
    if (!known_mode(game.mode))
        why << "mode " << game.mode;
    for (int n = 0; n < BUTTON_COUNT && why.tellp() == 0; n++)
        if (bt[n] != 0 && bt[n] != 1)
            why << "bt[" << n << "] = " << bt[n];
    return why.str();
}

struct ScoreBounds {
    int left_max, right_max;
};

// The clock's hour and minute, or up to the points that end the match.
ScoreBounds score_bounds(int mode)
{
    const ModeRules &rules = mode_rules(mode);
    if (rules.scores == SCORES_CLOCK)
        return {23, 59};
    return {rules.ends_at, rules.ends_at};
}

// A score at which the match's end screen may be what is shown.
bool at_end_score(int mode, const Racket &left, const Racket &right)
{
    const int end = mode_rules(mode).ends_at;
    return end != NEVER_ENDS && (left.score == end || right.score == end);
}

Rgb shown_at(SDL_Surface *screen, int x, int y)
{
    SDL_LockSurface(screen);
    Uint16 value =
        reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(screen->pixels) +
                                         y * screen->pitch)[x];
    SDL_UnlockSurface(screen);
    Uint8 r, g, b;
    SDL_GetRGB(value, screen->format, &r, &g, &b);
    return Rgb{r, g, b};
}

std::string racket_bounds(const char *side, const Racket &racket, int x, int mode)
{
    std::ostringstream why;
    const ModeRules &rules = mode_rules(mode);
    const int speed = rules.racket_speed;
    if (racket.x != x)
        why << side << " racket x " << racket.x;
    else if (racket.y < 0 || racket.y > SCREEN_H - RACKET_H)
        why << side << " racket y " << racket.y;
    else if (racket.speed != speed)
        why << side << " racket speed " << racket.speed;
    else if (racket.target != -1 && (racket.target < 0 || racket.target > SCREEN_H - RACKET_H))
        why << side << " racket target " << racket.target;
    else if (racket.must_miss != 0 && !(rules.scores == SCORES_CLOCK && racket.must_miss == 1))
        why << side << " racket must_miss " << racket.must_miss;
    return why.str();
}

// The records of a match of this mode and skin, at a frame shown by the
// match, its pause screen or its game-over screens; and the rackets as shown
// wherever no end screen can be what is shown.
std::string match_bounds(const Records &r, int mode, int skin, SDL_Surface *screen)
{
    std::string common = common_bounds(r.game);
    if (!common.empty())
        return common;
    std::ostringstream why;
    const Game &game = r.game;
    const Ball &ball = r.ball;
    ScoreBounds scores = score_bounds(mode);
    const int least_speed = mode_rules(mode).ball_speed;
    if (game.mode != mode && game.mode != MODE_MENU && game.mode != MODE_QUIT)
        why << "mode " << game.mode << " in a match of mode " << mode;
    else if (game.skin != skin)
        why << "skin " << game.skin << " in a match started with skin " << skin;
    else if (r.left.score < 0 || r.left.score > scores.left_max)
        why << "left score " << r.left.score;
    else if (r.right.score < 0 || r.right.score > scores.right_max)
        why << "right score " << r.right.score;
    else if (game.hits < 0)
        why << "hits " << game.hits;
    else if (ball.image == nullptr || r.left.image == nullptr || r.right.image != r.left.image)
        why << "ball or racket pictures: ball " << ball.image << ", left " << r.left.image
            << ", right " << r.right.image;
    else if ((ball.dir_x != 1 && ball.dir_x != -1) || (ball.dir_y != 1 && ball.dir_y != -1))
        why << "ball direction (" << ball.dir_x << ", " << ball.dir_y << ")";
    else if (ball.speed < least_speed || ball.speed > least_speed + 4)
        why << "ball speed " << ball.speed;
    if (why.tellp() != 0)
        return why.str();
    std::string rackets = racket_bounds("left", r.left, LEFT_RACKET_X, mode);
    if (rackets.empty())
        rackets = racket_bounds("right", r.right, RIGHT_RACKET_X, mode);
    if (!rackets.empty() || at_end_score(mode, r.left, r.right))
        return rackets;
    const Rgb colour = skin_look(skin).racket;
    const Rgb expected = screen_rgb(colour.r, colour.g, colour.b);
    const Racket *sides[] = {&r.left, &r.right};
    for (const Racket *racket : sides) {
        Rgb shown = shown_at(screen, racket->x + RACKET_W / 2, racket->y + RACKET_H / 2);
        if (!(shown == expected))
            why << "racket at (" << racket->x << ", " << racket->y << ") shows " << shown
                << " at its middle, not its colour " << expected;
    }
    return why.str();
}

// What each run of a screen ended with, for the summary and the coverage
// checks.
using Tally = std::map<std::string, long>;

class Fuzz : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        const ::testing::TestInfo *info =
            ::testing::UnitTest::GetInstance()->current_test_info();
        name_ = std::string(info->test_suite_name()) + "." + info->name();
        const char *forced = getenv("QUOVIX_FUZZ_SEED");
        seed_ = forced != nullptr ? static_cast<std::uint32_t>(strtoul(forced, nullptr, 0))
                                  : fnv1a(name_);
        stream_.reset(new EventStream(seed_));
        frame_rng_.seed(seed_ ^ 0x9e3779b9u);
        seam.deadline_ms = DEADLINE_MS;
        seam.before_event_read = [this] { stream_->queue_until(seam.now_ms + AHEAD_MS); };
    }

    void TearDown() override
    {
        seam.on_flip = nullptr;
        seam.before_event_read = nullptr;
    }

    // After every frame shown: `check` names the first bound broken, or
    // gives "" when all hold. Then the frame may stall.
    void check_every_frame(Stalls stalls, std::function<std::string(SDL_Surface *)> check)
    {
        seam.on_flip = [this, stalls, check](SDL_Surface *screen) {
            std::string why = check(screen);
            if (!why.empty())
                broken("frame " + std::to_string(seam.flips) + ": " + why);
            seam.flip_cost_ms = 0;
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            if (unit(frame_rng_) < stalls.share) {
                double stall = std::exp(unit(frame_rng_) * std::log(stalls.longest_ms));
                seam.flip_cost_ms = static_cast<Uint32>(stall);
                stalls_++;
            }
        };
    }

    void broken(const std::string &why)
    {
        if (++failures_ <= FAILURES_SHOWN)
            ADD_FAILURE() << "seed " << seed_ << ", at " << seam.now_ms << " ms: " << why;
    }

    bool hour_left() const
    {
        return seam.now_ms < HOUR_MS && failures_ < FAILURES_BEFORE_STOP;
    }

    // What a screen loaded and did not release again.
    void expect_released(long surfaces, long fonts)
    {
        if (seam_surfaces_alive() != surfaces || seam_fonts_alive() != fonts)
            broken("after run " + std::to_string(runs_) + ": " +
                   std::to_string(seam_surfaces_alive()) + " surfaces and " +
                   std::to_string(seam_fonts_alive()) + " fonts alive, " +
                   std::to_string(surfaces) + " and " + std::to_string(fonts) + " before");
    }

    void summary(const Tally &endings)
    {
        std::ostringstream line;
        line << "fuzz " << name_ << ": seed " << seed_ << ", " << stream_->events()
             << " events and " << stream_->quits() << " quit requests, " << seam.flips
             << " frames (" << stalls_ << " stalled), " << runs_ << " runs, "
             << seam.now_ms / 1000 << " s of fake time;";
        for (const auto &ending : endings)
            line << " " << ending.first << " " << ending.second;
        printf("%s\n", line.str().c_str());
        RecordProperty("events", static_cast<int>(stream_->events()));
        RecordProperty("frames", static_cast<int>(seam.flips));
        RecordProperty("runs", static_cast<int>(runs_));
        EXPECT_GE(seam.now_ms, HOUR_MS) << "the fuzzing stopped short of the hour";
    }

    std::mt19937 &records_rng() { return records_rng_; }

    // What the match loop releases at its end, for a match that was set up
    // but never played through it.
    static void release_match_pictures(Records &r)
    {
        SDL_FreeSurface(r.game.background);
        r.game.background = nullptr;
        SDL_FreeSurface(r.game.overlay);
        r.game.overlay = nullptr;
    }

    std::string name_;
    std::uint32_t seed_ = 0;
    std::unique_ptr<EventStream> stream_;
    int failures_ = 0;
    long runs_ = 0;

private:
    std::mt19937 records_rng_{12345};
    std::mt19937 frame_rng_;
    long stalls_ = 0;
};

std::string mode_name(int mode)
{
    switch (mode) {
    case MODE_MENU:
        return "menu";
    case MODE_ONE_PLAYER:
        return "one_player";
    case MODE_CLOCK:
        return "clock";
    case MODE_TWO_PLAYERS:
        return "two_players";
    case MODE_SPECIAL:
        return "special";
    case MODE_QUIT:
        return "quit";
    default:
        return "mode_" + std::to_string(mode);
    }
}

std::string mode_param_name(const ::testing::TestParamInfo<int> &info)
{
    return mode_name(info.param);
}

int draw(std::mt19937 &rng, int least, int most)
{
    return std::uniform_int_distribution<int>(least, most)(rng);
}

} // namespace

TEST_F(Fuzz, MainMenuKeepsItsCursorOnAnEntry)
{
    Records &r = started_game();
    check_every_frame(MENU_STALLS, [&r](SDL_Surface *) { return common_bounds(r.game); });
    const long surfaces = seam_surfaces_alive();
    const long fonts = fonts_alive_with_the_kept_font();
    Tally endings;
    while (hour_left()) {
        r.game.mode = MODE_MENU;
        menu(&r.game);
        runs_++;
        if (!menu_entry_starts(r.game.mode))
            broken("the menu returned mode " + std::to_string(r.game.mode));
        endings[mode_name(r.game.mode)]++;
        expect_released(surfaces, fonts);
    }
    summary(endings);
    for (const MenuEntry &entry : menu_entries)
        EXPECT_GT(endings[mode_name(entry.mode)], 0) << "the menu never ended on " << entry.label;
}

TEST_F(Fuzz, SkinChooserEndsWithAPlayableSkin)
{
    Records &r = started_game();
    int entered = MODE_ONE_PLAYER;
    check_every_frame(CHOOSER_STALLS, [&r, &entered](SDL_Surface *) {
        std::string why = common_bounds(r.game);
        if (why.empty() && r.game.mode != entered && r.game.mode != MODE_QUIT)
            why = "mode " + std::to_string(r.game.mode) + " in a chooser entered with " +
                  std::to_string(entered);
        if (why.empty() && (r.game.skin < SKIN_BASIC || r.game.skin > SKIN_RANDOM))
            why = "cursor on skin " + std::to_string(r.game.skin);
        return why;
    });
    const long surfaces = seam_surfaces_alive();
    const long fonts = fonts_alive_with_the_kept_font();
    Tally endings;
    while (hour_left()) {
        entered = static_cast<int>(runs_ % 4); // the four game modes in turn
        r.game.mode = entered;
        int accepted = select_skin(&r.game);
        runs_++;
        if (accepted == 1) {
            if (r.game.mode != entered || r.game.skin < SKIN_BASIC || r.game.skin > LAST_SKIN)
                broken("accepted with mode " + std::to_string(r.game.mode) + " and skin " +
                       std::to_string(r.game.skin));
            endings["skin_" + std::to_string(r.game.skin)]++;
        } else if (accepted == 0) {
            if (r.game.mode != MODE_MENU && r.game.mode != MODE_QUIT)
                broken("left without a skin with mode " + std::to_string(r.game.mode));
            endings[mode_name(r.game.mode)]++;
        } else {
            broken("the chooser returned " + std::to_string(accepted));
        }
        expect_released(surfaces, fonts);
    }
    summary(endings);
    for (int skin = SKIN_BASIC; skin <= LAST_SKIN; skin++)
        EXPECT_GT(endings["skin_" + std::to_string(skin)], 0) << "skin " << skin << " never chosen";
    EXPECT_GT(endings["menu"], 0) << "never backed out";
    EXPECT_GT(endings["quit"], 0) << "never quit";
}

class MatchFuzz : public Fuzz, public ::testing::WithParamInterface<int> {};

TEST_P(MatchFuzz, RecordsStayWithinBounds)
{
    const int mode = GetParam();
    Records &r = started_game();
    if (mode == MODE_CLOCK)
        seam_set_local_time(23, 30, 0); // the hour runs through midnight
    int skin = SKIN_BASIC;
    bool reached_end = false;
    int last_hour = -1;
    long hour_turns = 0;
    check_every_frame(MATCH_STALLS, [&](SDL_Surface *screen) {
        if (at_end_score(mode, r.left, r.right))
            reached_end = true;
        if (mode == MODE_CLOCK) {
            if (last_hour == 23 && r.left.score == 0)
                hour_turns++;
            last_hour = r.left.score;
        }
        return match_bounds(r, mode, skin, screen);
    });
    long surfaces = 0, fonts = 0;
    Tally endings;
    while (hour_left()) {
        skin = SKIN_BASIC + static_cast<int>(runs_ % LAST_SKIN); // every skin in turn
        r.game.mode = mode;
        r.game.skin = skin;
        reached_end = false;
        last_hour = -1;
        launch_game(&r.game, &r.ball, &r.left, &r.right);
        runs_++;
        if (r.game.mode != mode && r.game.mode != MODE_MENU && r.game.mode != MODE_QUIT)
            broken("the match returned mode " + std::to_string(r.game.mode));
        if (r.game.background != nullptr)
            broken("the background outlived its match");
        endings[std::string(reached_end ? "ended_" : "stopped_") + mode_name(r.game.mode)]++;
        // The ball, the racket and the match font stay until the next match.
        if (runs_ == 1) {
            surfaces = seam_surfaces_alive();
            fonts = fonts_alive_with_the_kept_font();
        }
        expect_released(surfaces, fonts);
    }
    if (mode == MODE_CLOCK)
        endings["hour_turns"] = hour_turns;
    summary(endings);
    EXPECT_GT(endings["stopped_quit"] + endings["ended_quit"], 0) << "no quit request ended a match";
    // Special ends at the first missed ball, so its game-over screen is met
    // all the time; random input seldom keeps the other matches going until
    // a side has 10 points, and Clock never ends.
    if (mode_rules(mode).ends_at == SPECIAL_POINTS_TO_END) {
        EXPECT_GT(endings["ended_menu"] + endings["ended_quit"], 0) << "no match reached its end";
    }
}

// Every mode of the game's table.
std::vector<int> game_modes()
{
    std::vector<int> modes;
    for (const ModeRules &row : mode_table)
        modes.push_back(row.mode);
    return modes;
}

INSTANTIATE_TEST_SUITE_P(Modes, MatchFuzz, ::testing::ValuesIn(game_modes()), mode_param_name);

// The pause screen on its own, on a match set up in this mode: before every
// run the ball, the rackets, the hits and the button table are put somewhere
// new within their bounds; the pause may change nothing of them but, in
// Clock mode, the hour and the minute.
class PauseFuzz : public Fuzz, public ::testing::WithParamInterface<int> {};

TEST_P(PauseFuzz, LeavesTheMatchAsItStood)
{
    const int mode = GetParam();
    const int skin = mode == MODE_CLOCK ? SKIN_KITSCH : SKIN_EXTENDED;
    if (mode == MODE_CLOCK)
        seam_set_local_time(23, 30, 0);
    Records &r = match_in(mode, skin);
    check_every_frame(PAUSE_STALLS, [&](SDL_Surface *screen) {
        std::string why = match_bounds(r, mode, skin, screen);
        if (why.empty() && (mode == MODE_CLOCK) != (pause_time != nullptr))
            why = "the clock-setting picture is " +
                  std::string(pause_time != nullptr ? "shown" : "missing");
        return why;
    });
    const long surfaces = seam_surfaces_alive();
    const long fonts = fonts_alive_with_the_kept_font();
    std::mt19937 &rng = records_rng();
    Tally endings;
    while (hour_left()) {
        r.game.mode = mode;
        r.game.hits = draw(rng, 0, 60);
        r.ball.x = draw(rng, 20, 290);
        r.ball.y = draw(rng, 0, SCREEN_H - r.ball.image->h);
        r.ball.dir_x = draw(rng, 0, 1) * 2 - 1;
        r.ball.dir_y = draw(rng, 0, 1) * 2 - 1;
        r.ball.speed = draw(rng, mode == MODE_CLOCK ? 5 : 4, mode == MODE_CLOCK ? 9 : 8);
        Racket *rackets[] = {&r.left, &r.right};
        for (Racket *racket : rackets) {
            racket->y = draw(rng, 0, SCREEN_H - RACKET_H);
            racket->target = draw(rng, 0, 1) == 0 ? -1 : draw(rng, 0, SCREEN_H - RACKET_H);
            racket->must_miss = mode == MODE_CLOCK ? draw(rng, 0, 1) : 0;
        }
        if (mode == MODE_CLOCK) {
            r.left.score = draw(rng, 0, 23);
            r.right.score = draw(rng, 0, 59);
        } else {
            r.left.score = draw(rng, 0, SCORE_TO_WIN - 1);
            r.right.score = draw(rng, 0, SCORE_TO_WIN - 1);
        }
        for (int &entry : bt)
            entry = draw(rng, 0, 1);
        const Records before = r;
        int held[BUTTON_COUNT];
        memcpy(held, bt, sizeof held);

        int result = pause_game(&r.game, &r.ball, &r.left, &r.right);
        runs_++;

        const int expected_mode =
            result == 1 ? mode : result == -1 ? MODE_MENU : result == -2 ? MODE_QUIT : -100;
        if (expected_mode == -100 || r.game.mode != expected_mode)
            broken("the pause returned " + std::to_string(result) + " with mode " +
                   std::to_string(r.game.mode));
        endings[result == 1 ? "resumed" : result == -1 ? "to_menu" : "quit"]++;
        const Ball &b0 = before.ball;
        const Ball &b1 = r.ball;
        bool same = b0.x == b1.x && b0.y == b1.y && b0.dir_x == b1.dir_x &&
                    b0.dir_y == b1.dir_y && b0.speed == b1.speed && b0.image == b1.image &&
                    before.game.hits == r.game.hits && before.game.skin == r.game.skin &&
                    memcmp(held, bt, sizeof held) == 0;
        for (int side = 0; side < 2; side++) {
            const Racket &k0 = side == 0 ? before.left : before.right;
            const Racket &k1 = side == 0 ? r.left : r.right;
            same = same && k0.x == k1.x && k0.y == k1.y && k0.speed == k1.speed &&
                   k0.target == k1.target && k0.must_miss == k1.must_miss &&
                   k0.image == k1.image && (mode == MODE_CLOCK || k0.score == k1.score);
        }
        if (!same)
            broken("the pause changed the match it stood over");
        if (pause_time != nullptr)
            broken("the clock-setting picture outlived the pause");
        expect_released(surfaces, fonts);
    }
    release_match_pictures(r);
    summary(endings);
    EXPECT_GT(endings["resumed"], 0);
    EXPECT_GT(endings["to_menu"], 0);
    EXPECT_GT(endings["quit"], 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PauseFuzz, ::testing::Values(MODE_CLOCK, MODE_TWO_PLAYERS),
                         mode_param_name);

// The game-over screens on their own, on a match set up once: before every
// run an outcome is drawn (either side winning, the end of a Special match
// with some count of hits, now and then the Clock-mode flash), with the mode
// it belongs to.
TEST_F(Fuzz, GameOverScreenWaitsForStartOrQuit)
{
    Records &r = match_in(MODE_ONE_PLAYER, SKIN_PINK);
    check_every_frame(GAME_OVER_STALLS, [&r](SDL_Surface *) { return common_bounds(r.game); });
    const long surfaces = seam_surfaces_alive();
    const long fonts = fonts_alive_with_the_kept_font();
    std::mt19937 &rng = records_rng();
    Tally endings;
    while (hour_left()) {
        int pick = draw(rng, 0, 9);
        int outcome = pick < 3 ? 1 : pick < 6 ? 2 : pick < 9 ? -1 : 0;
        int mode = outcome == -1 ? MODE_SPECIAL
                   : outcome == 0 ? MODE_CLOCK
                                  : draw(rng, 0, 1) == 0 ? MODE_ONE_PLAYER : MODE_TWO_PLAYERS;
        r.game.mode = mode;
        r.game.hits = draw(rng, 0, 3) == 0 ? 0 : draw(rng, 1, 100000);
        show_gameover(outcome, &r.game);
        runs_++;
        bool fine = outcome == 0 ? r.game.mode == mode
                                 : r.game.mode == mode || r.game.mode == MODE_MENU ||
                                       r.game.mode == MODE_QUIT;
        if (!fine)
            broken("outcome " + std::to_string(outcome) + " left mode " +
                   std::to_string(r.game.mode));
        endings[outcome == 0 ? "flash" : mode_name(r.game.mode)]++;
        expect_released(surfaces, fonts);
    }
    release_match_pictures(r);
    summary(endings);
    EXPECT_GT(endings["menu"], 0) << "Start never ended an end screen";
    EXPECT_GT(endings["quit"], 0) << "a quit request never ended an end screen";
}
