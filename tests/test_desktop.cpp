// The desktop stand-in for the handheld's buttons: which keys become which
// button events, which key codes pass through untouched, the keys that
// switch to the full screen and back, and a gamepad's buttons by position.
// On the handheld build every event must arrive as it came.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "fixture.h"

namespace {

SDL_Event key_event(int type, int sym, int mod = 0)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = static_cast<Uint8>(type);
    event.key.keysym.sym = static_cast<SDLKey>(sym);
    event.key.keysym.mod = static_cast<SDLMod>(mod);
    return event;
}

SDL_Event axis_event(int number, int value)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.axis = static_cast<Uint8>(number);
    event.jaxis.value = static_cast<Sint16>(value);
    return event;
}

SDL_Event hat_event(int value)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_JOYHATMOTION;
    event.jhat.value = static_cast<Uint8>(value);
    return event;
}

// Everything poll_event hands on for the events queued so far.
std::vector<SDL_Event> read_all()
{
    std::vector<SDL_Event> seen;
    SDL_Event event;
    while (poll_event(&event))
        seen.push_back(event);
    return seen;
}

// Joystick 0 as the stand-in takes it at start-up: one that says it has
// these buttons and hats.
void attach_joystick(int buttons, int hats)
{
    seam.joysticks_reported = 1;
    seam.joystick_buttons = buttons;
    seam.joystick_hats = hats;
    desktop_note_joystick(SDL_JoystickOpen(0));
}

// Each test starts without a joystick, as the test process itself did, and
// leaves none behind for the next.
class DesktopTest : public SeamTest {
protected:
    void SetUp() override
    {
        SeamTest::SetUp();
        desktop_note_joystick(nullptr);
    }
    void TearDown() override { desktop_note_joystick(nullptr); }
};

} // namespace

#ifndef QUOVIX_HANDHELD

namespace {

// A key as the README's controls table names it: "Up arrow", "W",
// "keypad 8", "F11", with "Ctrl+", "Alt+" or "Shift+" before it.
struct KeyPress {
    int sym;
    int mod;
    bool operator<(const KeyPress &o) const
    {
        return sym != o.sym ? sym < o.sym : mod < o.mod;
    }
};

std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

bool key_named(const std::string &written, KeyPress *key)
{
    static const std::map<std::string, int> names = {
        {"up arrow", SDLK_UP},     {"down arrow", SDLK_DOWN},     {"left arrow", SDLK_LEFT},
        {"right arrow", SDLK_RIGHT}, {"page up", SDLK_PAGEUP},    {"page down", SDLK_PAGEDOWN},
        {"space", SDLK_SPACE},     {"enter", SDLK_RETURN},        {"return", SDLK_RETURN},
        {"keypad enter", SDLK_KP_ENTER}, {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE},
        {"tab", SDLK_TAB},         {"home", SDLK_HOME},           {"end", SDLK_END},
    };
    static const std::map<std::string, int> modifiers = {
        {"ctrl", KMOD_LCTRL}, {"alt", KMOD_LALT}, {"shift", KMOD_LSHIFT}};
    std::string name = lower(written);
    key->mod = 0;
    for (size_t plus; (plus = name.find('+')) != std::string::npos && plus + 1 < name.size();) {
        auto modifier = modifiers.find(name.substr(0, plus));
        if (modifier == modifiers.end())
            return false;
        key->mod |= modifier->second;
        name = name.substr(plus + 1);
    }
    auto named = names.find(name);
    if (named != names.end()) {
        key->sym = named->second;
        return true;
    }
    if (name.size() == 1 && isalnum(static_cast<unsigned char>(name[0]))) {
        key->sym = name[0];
        return true;
    }
    if (name.size() == 8 && name.compare(0, 7, "keypad ") == 0 &&
        isdigit(static_cast<unsigned char>(name[7]))) {
        key->sym = SDLK_KP0 + (name[7] - '0');
        return true;
    }
    if (name.size() >= 2 && name[0] == 'f' && isdigit(static_cast<unsigned char>(name[1]))) {
        int n = atoi(name.c_str() + 1);
        if (n >= 1 && n <= 15) {
            key->sym = SDLK_F1 + n - 1;
            return true;
        }
    }
    return false;
}

// What the README's controls table says each key it names presses: the
// buttons of every row it stands in (none for the rows without a button).
std::map<KeyPress, std::set<int>> readme_keys()
{
    std::map<KeyPress, std::set<int>> keys;
    for (const ControlsRow &row : readme_controls())
        for (const std::string &name : row.keys) {
            KeyPress key;
            if (!key_named(name, &key)) {
                ADD_FAILURE() << "a key name of the README's controls table this test does not know: "
                              << name;
                continue;
            }
            std::set<int> &buttons = keys[key];
            if (row.button >= 0)
                buttons.insert(row.button);
        }
    return keys;
}

// The handheld buttons the stand-in presses and then releases for one
// press and release of the key; {-1} when what reaches the game is not
// presses and releases of the same buttons.
std::set<int> buttons_of(const KeyPress &key)
{
    std::set<int> pressed, released;
    seam_push_event(0, key_event(SDL_KEYDOWN, key.sym, key.mod));
    for (const SDL_Event &event : read_all())
        if (event.type == SDL_JOYBUTTONDOWN)
            pressed.insert(event.jbutton.button);
    seam_push_event(0, key_event(SDL_KEYUP, key.sym, key.mod));
    for (const SDL_Event &event : read_all())
        if (event.type == SDL_JOYBUTTONUP)
            released.insert(event.jbutton.button);
    return pressed == released ? pressed : std::set<int>{-1};
}

// The keys that switch the screen, each with the modifiers held.
constexpr std::pair<int, int> fullscreen_keys[] = {
    {SDLK_F11, 0},
    {SDLK_F11, KMOD_LSHIFT},
    {SDLK_RETURN, KMOD_LALT},
    {SDLK_RETURN, KMOD_RALT},
    {SDLK_RETURN, KMOD_LALT | KMOD_LCTRL},
    {SDLK_KP_ENTER, KMOD_LALT},
    {SDLK_KP_ENTER, KMOD_RALT},
};

// A desktop gamepad's buttons 0 to 7, by position, and what they stand for.
constexpr int pad_to_handheld[] = {
    BUTTON_X,      // south: accept, right racket down
    BUTTON_B,      // east: back
    BUTTON_A,      // west
    BUTTON_Y,      // north: right racket up
    BUTTON_L,      // left shoulder
    BUTTON_R,      // right shoulder
    BUTTON_SELECT, // select
    BUTTON_START,  // start
};

struct Press {
    int type;
    int button;
};

void expect_presses(const std::vector<SDL_Event> &seen, const std::vector<Press> &expected)
{
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].type, expected[i].type) << "event " << i;
        EXPECT_EQ(seen[i].jbutton.button, expected[i].button) << "event " << i;
    }
}

} // namespace

// The README's controls table is the one place the desk keys are written
// down: each key it names presses what its rows say, with Shift or Ctrl
// held too (only Alt+Enter is another key), and each key that presses a
// button is in it.
TEST_F(DesktopTest, DesktopKeysPressTheButtonsOfTheReadmesControlsTable)
{
    const std::map<KeyPress, std::set<int>> written = readme_keys();
    ASSERT_GE(written.size(), 7u) << "the README's controls table was not read";
    for (const auto &entry : written) {
        SCOPED_TRACE(::testing::Message() << "README key " << SDL_GetKeyName(SDLKey(entry.first.sym))
                                          << ", modifiers " << entry.first.mod);
        EXPECT_EQ(buttons_of(entry.first), entry.second);
        if (entry.first.mod == 0 && !entry.second.empty()) {
            for (int mod : {KMOD_LSHIFT, KMOD_RCTRL})
                EXPECT_EQ(buttons_of({entry.first.sym, mod}), entry.second) << "with " << mod;
        }
    }
    for (int sym = SDLK_FIRST; sym < SDLK_LAST; sym++) {
        std::set<int> pressed = buttons_of({sym, 0});
        if (pressed.empty())
            continue;
        auto entry = written.find({sym, 0});
        EXPECT_TRUE(entry != written.end() && entry->second == pressed)
            << "key " << sym << " (" << SDL_GetKeyName(SDLKey(sym))
            << ") presses buttons that the README's controls table does not give it";
    }
    EXPECT_EQ(seam_pending_events(), 0u);
}

TEST_F(DesktopTest, KeyCodesTheGameUsesPassThroughUnchanged)
{
    for (int sym : {0, 4, 10, 14, 15, 99, int('a')}) {
        SCOPED_TRACE(sym);
        for (int type : {SDL_KEYDOWN, SDL_KEYUP}) {
            seam_push_event(0, key_event(type, sym, KMOD_LCTRL));
            std::vector<SDL_Event> seen = read_all();
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].type, type);
            EXPECT_EQ(seen[0].key.keysym.sym, sym);
            EXPECT_EQ(seen[0].key.keysym.mod, KMOD_LCTRL);
        }
    }
}

// F11 and Alt+Enter ask the library to switch once per press; neither the
// press nor its release reaches the game, whether the switch is made or
// refused. A switch made shows the last frame again, whole and without a
// flip; a refused one shows nothing.
TEST_F(DesktopTest, FullscreenKeysSwitchTheScreenAndReachNoScreen)
{
    SDL_Surface *screen = started_game().game.screen;
    for (int answer : {1, 0}) {
        for (const auto &c : fullscreen_keys) {
            SCOPED_TRACE(::testing::Message() << "key " << c.first << ", modifiers " << c.second
                                              << (answer ? ", switched" : ", refused"));
            seam.fullscreen_toggles.clear();
            seam.whole_updates.clear();
            seam.fullscreen_answer = answer;
            long flips = seam.flips;
            seam_push_event(0, key_event(SDL_KEYDOWN, c.first, c.second));
            seam_push_event(0, key_event(SDL_KEYUP, c.first, c.second));
            EXPECT_TRUE(read_all().empty());
            ASSERT_EQ(seam.fullscreen_toggles.size(), 1u);
            EXPECT_EQ(seam.fullscreen_toggles[0], screen);
            EXPECT_EQ(seam.whole_updates, std::vector<const SDL_Surface *>(answer, screen));
            EXPECT_EQ(seam.flips, flips);
            EXPECT_EQ(started_game().game.screen, screen);
        }
    }

    // Alt let go before Enter: the release still belongs to the switch, and
    // the next Enter is Start again.
    seam.fullscreen_toggles.clear();
    seam_push_event(0, key_event(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    seam_push_event(0, key_event(SDL_KEYUP, SDLK_RETURN, 0));
    seam_push_event(0, key_event(SDL_KEYDOWN, SDLK_RETURN, 0));
    seam_push_event(0, key_event(SDL_KEYUP, SDLK_RETURN, 0));
    expect_presses(read_all(), {{SDL_JOYBUTTONDOWN, BUTTON_START}, {SDL_JOYBUTTONUP, BUTTON_START}});
    EXPECT_EQ(seam.fullscreen_toggles.size(), 1u);
}

// Where the library cannot switch, the menu goes on as if the keys had not
// been pressed: it draws, it reads the next keys, and no press beeps.
TEST_F(DesktopTest, ARefusedSwitchChangesNothingInTheMenu)
{
    Records &r = started_game();
    SDL_Surface *screen = r.game.screen;
    const Uint32 flags = screen->flags;
    fresh_seam();
    seam.fullscreen_answer = 0;
    seam_push_key(1500, SDL_KEYDOWN, SDLK_F11);
    seam_push_key(1550, SDL_KEYUP, SDLK_F11);
    seam_push_key(1600, SDL_KEYDOWN, SDLK_DOWN);
    seam_push_key(1700, SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    seam_push_key(1750, SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
    seam_push_key(1800, SDL_KEYDOWN, SDLK_RETURN);
    long flips_before_keys = 0;
    seam.before_event_read = [&] {
        if (seam.now_ms < 1500)
            flips_before_keys = seam.flips;
    };
    menu(&r.game);
    EXPECT_EQ(r.game.mode, MODE_CLOCK);
    EXPECT_EQ(seam.fullscreen_toggles.size(), 2u);
    EXPECT_TRUE(seam.whole_updates.empty());
    EXPECT_EQ(seam.sounds_played[r.game.beep2], 2); // Down and Enter only
    EXPECT_EQ(r.game.screen, screen);
    EXPECT_EQ(screen->flags, flags);
    // The menu went on while the keys came, and showed the one change they
    // made: the cursor on Clock.
    EXPECT_EQ(seam.flips - flips_before_keys, 1);
}

// The end screen draws once and waits: after a switch its frame is shown
// again as it was, and Enter still leaves it for the menu.
TEST_F(DesktopTest, AfterASwitchTheWaitingEndScreenIsShownAgain)
{
    Records &r = match_in(MODE_TWO_PLAYERS, SKIN_BASIC);
    r.left.score = SCORE_TO_WIN;
    Frame drawn, shown_again;
    keep_last_frame(&drawn);
    seam.fullscreen_answer = 1;
    Uint32 at = seam.now_ms + 100;
    seam_push_key(at, SDL_KEYDOWN, SDLK_F11);
    seam_push_key(at + 50, SDL_KEYUP, SDLK_F11);
    seam_push_key(at + 100, SDL_KEYDOWN, SDLK_RETURN);
    long flips = 0;
    seam.before_event_read = [&] {
        if (seam.whole_updates.empty()) {
            flips = seam.flips;
            return;
        }
        if (shown_again.w == 0)
            shown_again = capture(r.game.screen);
    };
    EXPECT_EQ(check_gameover(&r.game, &r.left, &r.right), -1);
    EXPECT_EQ(r.game.mode, MODE_MENU);
    EXPECT_EQ(seam.fullscreen_toggles.size(), 1u);
    EXPECT_EQ(seam.whole_updates, std::vector<const SDL_Surface *>{r.game.screen});
    EXPECT_EQ(seam.flips, flips);
    EXPECT_TRUE(same_frame(shown_again, drawn));
}

TEST_F(DesktopTest, GamepadStickAndHatStandInForTheHandheldsStick)
{
    struct Step {
        SDL_Event event;
        std::vector<Press> expected;
    };
    const Step steps[] = {
        {axis_event(1, -30000), {{SDL_JOYBUTTONDOWN, BUTTON_UP}}},
        {axis_event(1, -31000), {}}, // still up: nothing new
        {axis_event(1, 30000), {{SDL_JOYBUTTONUP, BUTTON_UP}, {SDL_JOYBUTTONDOWN, BUTTON_DOWN}}},
        {axis_event(1, 100), {{SDL_JOYBUTTONUP, BUTTON_DOWN}}},
        {hat_event(SDL_HAT_DOWN), {{SDL_JOYBUTTONDOWN, BUTTON_DOWN}}},
        {hat_event(SDL_HAT_CENTERED), {{SDL_JOYBUTTONUP, BUTTON_DOWN}}},
    };
    // The same on the handheld's own joystick, on a gamepad, and on none.
    for (int buttons : {19, 11, -1}) {
        SCOPED_TRACE(buttons);
        if (buttons > 0)
            attach_joystick(buttons, buttons == 19 ? 0 : 1);
        for (const Step &s : steps) {
            seam_push_event(0, s.event);
            expect_presses(read_all(), s.expected);
        }
    }

    // Other axes reach the game as they are.
    seam_push_event(0, axis_event(0, 30000));
    std::vector<SDL_Event> seen = read_all();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, SDL_JOYAXISMOTION);
}

// An 11-button pad with a hat, as Linux shows common pads: its first eight
// buttons stand for the handheld's by position, and the rest (the guide
// button, the sticks' clicks) for none.
TEST_F(DesktopTest, GamepadButtonsStandForTheHandheldsByPosition)
{
    attach_joystick(11, 1);
    for (int pad = 0; pad < 11; pad++) {
        SCOPED_TRACE(pad);
        for (int type : {SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP}) {
            seam_push_button(0, type, pad);
            if (pad < 8)
                expect_presses(read_all(), {{type, pad_to_handheld[pad]}});
            else
                EXPECT_TRUE(read_all().empty());
        }
    }
}

// Only a joystick with the handheld's 19 buttons and no hat keeps its raw
// numbers; any other is a gamepad. With none, button events pass as they
// come.
TEST_F(DesktopTest, OnlyTheHandheldsOwnJoystickKeepsItsNumbers)
{
    struct Case {
        int buttons, hats; // buttons -1: no joystick
        bool pad;
    };
    const Case cases[] = {
        {19, 0, false}, {-1, 0, false}, {19, 1, true}, {11, 1, true},
        {12, 0, true},  {18, 0, true},  {20, 0, true}, {10, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.buttons << " buttons, " << c.hats << " hats");
        if (c.buttons < 0)
            desktop_note_joystick(nullptr);
        else
            attach_joystick(c.buttons, c.hats);
        for (int button : {0, 1, 3, 7, 8, 10, 18}) {
            seam_push_button(0, SDL_JOYBUTTONDOWN, button);
            std::vector<SDL_Event> seen = read_all();
            if (c.pad && button >= 8) {
                EXPECT_TRUE(seen.empty()) << "button " << button;
                continue;
            }
            expect_presses(seen, {{SDL_JOYBUTTONDOWN, c.pad ? pad_to_handheld[button] : button}});
        }
    }
}

namespace {

// One press of a key, a button or the hat, let go 10 ms later.
enum { PRESS_KEY, PRESS_BUTTON, HAT };
struct Step {
    int kind;
    int code; // a key, a button, or a hat position
    int mod;
};
void push_tap(Uint32 at, const Step &step)
{
    if (step.kind == HAT) {
        seam_push_event(at, hat_event(step.code));
        seam_push_event(at + 10, hat_event(SDL_HAT_CENTERED));
    } else if (step.kind == PRESS_BUTTON) {
        seam_push_button(at, SDL_JOYBUTTONDOWN, step.code);
        seam_push_button(at + 10, SDL_JOYBUTTONUP, step.code);
    } else {
        seam_push_key(at, SDL_KEYDOWN, step.code, step.mod);
        seam_push_key(at + 10, SDL_KEYUP, step.code, step.mod);
    }
}

// No joystick (0 buttons), the handheld's own (19 buttons, no hat), or a
// pad with that many buttons and a hat.
void use_joystick(int buttons)
{
    if (buttons > 0)
        attach_joystick(buttons, buttons == 19 ? 0 : 1);
    else
        desktop_note_joystick(nullptr);
}

} // namespace

TEST_F(DesktopTest, DeskKeysAndPadButtonsAcceptAndBackOutOfTheChooser)
{
    struct Case {
        const char *what;
        int pad_buttons; // 0: no joystick
        std::vector<Step> steps;
        int result, mode, skin;
    };
    const Case cases[] = {
        {"Escape backs out", 0, {{PRESS_KEY, SDLK_ESCAPE, 0}}, 0, MODE_MENU, SKIN_BASIC},
        {"Backspace backs out", 0, {{PRESS_KEY, SDLK_BACKSPACE, 0}}, 0, MODE_MENU, SKIN_BASIC},
        {"Down, Space", 0, {{PRESS_KEY, SDLK_DOWN, 0}, {PRESS_KEY, SDLK_SPACE, 0}}, 1,
         MODE_TWO_PLAYERS, SKIN_EXTENDED},
        {"Down, Return", 0, {{PRESS_KEY, SDLK_DOWN, 0}, {PRESS_KEY, SDLK_RETURN, 0}}, 1,
         MODE_TWO_PLAYERS, SKIN_EXTENDED},
        {"Down, keypad Enter", 0, {{PRESS_KEY, SDLK_DOWN, 0}, {PRESS_KEY, SDLK_KP_ENTER, 0}}, 1,
         MODE_TWO_PLAYERS, SKIN_EXTENDED},
        {"Alt+Enter accepts nothing", 0,
         {{PRESS_KEY, SDLK_DOWN, 0}, {PRESS_KEY, SDLK_RETURN, KMOD_LALT},
          {PRESS_KEY, SDLK_KP_ENTER, KMOD_RALT}, {PRESS_KEY, SDLK_BACKSPACE, 0}},
         0, MODE_MENU, SKIN_EXTENDED},
        {"pad: east backs out", 11, {{PRESS_BUTTON, 1, 0}}, 0, MODE_MENU, SKIN_BASIC},
        {"pad: hat down, south accepts", 11, {{HAT, SDL_HAT_DOWN, 0}, {PRESS_BUTTON, 0, 0}}, 1,
         MODE_TWO_PLAYERS, SKIN_EXTENDED},
        {"pad: start accepts", 11, {{PRESS_BUTTON, 7, 0}}, 1, MODE_TWO_PLAYERS, SKIN_BASIC},
        {"pad: north, west, the shoulders and select do nothing, then start", 11,
         {{PRESS_BUTTON, 3, 0}, {PRESS_BUTTON, 2, 0}, {PRESS_BUTTON, 4, 0}, {PRESS_BUTTON, 5, 0},
          {PRESS_BUTTON, 6, 0}, {PRESS_BUTTON, 7, 0}},
         1, MODE_TWO_PLAYERS, SKIN_BASIC},
        {"the handheld's own: 1 does not back out, 13 does", 19,
         {{PRESS_BUTTON, 1, 0}, {PRESS_BUTTON, 13, 0}}, 0, MODE_MENU, SKIN_BASIC},
    };
    Records &r = started_game();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh_seam();
        seam.fullscreen_answer = 0;
        use_joystick(c.pad_buttons);
        Uint32 at = 100;
        for (const Step &step : c.steps) {
            push_tap(at, step);
            at += 100;
        }
        r.game.mode = MODE_TWO_PLAYERS;
        EXPECT_EQ(select_skin(&r.game), c.result);
        EXPECT_EQ(r.game.mode, c.mode);
        EXPECT_EQ(r.game.skin, c.skin);
    }
}

// In the main menu Escape moves the cursor to "Quit", and from there leaves
// the game; Enter there quits as well. Backspace, the handheld's own B and
// L buttons and a pad's B and left shoulder keep the menu as it was: they
// do nothing there.
TEST_F(DesktopTest, EscapeInTheMainMenuGoesToQuitAndThenQuits)
{
    struct Case {
        const char *what;
        int joystick_buttons; // 0: none
        std::vector<Step> presses;
        int mode; // when the menu ended
    };
    const Step escape{PRESS_KEY, SDLK_ESCAPE, 0}, backspace{PRESS_KEY, SDLK_BACKSPACE, 0},
        enter{PRESS_KEY, SDLK_RETURN, 0}, up{PRESS_KEY, SDLK_UP, 0}, down{PRESS_KEY, SDLK_DOWN, 0},
        space{PRESS_KEY, SDLK_SPACE, 0};
    const Case cases[] = {
        {"Escape, Escape", 0, {escape, escape}, MODE_QUIT},
        {"Escape, Enter", 0, {escape, enter}, MODE_QUIT},
        {"Backspace, Space: 1 player", 0, {backspace, space}, MODE_ONE_PLAYER},
        {"Down, Escape, Escape", 0, {down, escape, escape}, MODE_QUIT},
        {"Escape, Up, Space: Special", 0, {escape, up, space}, MODE_SPECIAL},
        {"the handheld's B and L, then Space: 1 player", 19,
         {{PRESS_BUTTON, BUTTON_B, 0}, {PRESS_BUTTON, BUTTON_L, 0}, space}, MODE_ONE_PLAYER},
        {"a pad's B (east) and left shoulder, then Space: 1 player", 11,
         {{PRESS_BUTTON, 1, 0}, {PRESS_BUTTON, 4, 0}, space}, MODE_ONE_PLAYER},
    };
    Records &r = started_game();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh_seam();
        use_joystick(c.joystick_buttons);
        // Well after the title's slide, one press a turn.
        Uint32 at = 3000;
        for (const Step &press : c.presses) {
            push_tap(at, press);
            at += 100;
        }
        r.game.mode = MODE_MENU;
        menu(&r.game);
        EXPECT_EQ(r.game.mode, c.mode);
        // Ended by the presses, not by the seam's quit at its deadline.
        EXPECT_LT(seam.now_ms, at + 1000);
    }
    desktop_note_joystick(nullptr);
}

// In a match, a pad's north and south buttons hold the right racket's
// entries (2 players), and its hat the left racket's.
TEST_F(DesktopTest, PadButtonsHoldTheRacketEntriesInAMatch)
{
    struct Case {
        int pad;    // a button, or -1 for the hat down
        int entry;
    };
    const Case cases[] = {{3, BUTTON_Y}, {0, BUTTON_X}, {-1, BUTTON_DOWN}};
    Records &r = match_in(MODE_TWO_PLAYERS, SKIN_BASIC);
    attach_joystick(11, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pad);
        for (int held : {1, 0}) {
            if (c.pad >= 0)
                seam_push_button(0, held ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP, c.pad);
            else
                seam_push_event(0, hat_event(held ? SDL_HAT_DOWN : SDL_HAT_CENTERED));
            int go_on = 1;
            SDL_Event event;
            while (poll_event(&event))
                handle_match_event(&event, &r.game, &r.ball, &r.left, &r.right, &go_on);
            EXPECT_EQ(go_on, 1);
            for (int entry = 0; entry < BUTTON_COUNT; entry++)
                EXPECT_EQ(bt[entry], entry == c.entry ? held : 0) << "entry " << entry;
        }
    }
}

#else

// On the handheld build the stand-in is not there: keys, the raw codes 8
// and 13 among them, the desktop's fullscreen keys, joystick buttons of any
// joystick, hats and axes all reach the game as they came.
TEST_F(DesktopTest, OnTheHandheldEveryEventArrivesAsItCame)
{
    attach_joystick(11, 1);
    std::vector<SDL_Event> events;
    for (int sym : {0, 4, 8, 10, 13, 14, 15, 99, int(SDLK_KP_ENTER), int(SDLK_F11),
                    int(SDLK_ESCAPE), int(SDLK_SPACE), int(SDLK_UP)})
        for (int mod : {0, int(KMOD_LALT)})
            for (int type : {SDL_KEYDOWN, SDL_KEYUP})
                events.push_back(key_event(type, sym, mod));
    for (int button = 0; button < BUTTON_COUNT; button++)
        for (int type : {SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP}) {
            SDL_Event event;
            memset(&event, 0, sizeof event);
            event.type = static_cast<Uint8>(type);
            event.jbutton.button = static_cast<Uint8>(button);
            events.push_back(event);
        }
    events.push_back(hat_event(SDL_HAT_DOWN));
    events.push_back(axis_event(1, -30000));
    for (const SDL_Event &event : events)
        seam_push_event(0, event);
    std::vector<SDL_Event> seen = read_all();
    ASSERT_EQ(seen.size(), events.size());
    for (size_t i = 0; i < seen.size(); i++)
        EXPECT_EQ(memcmp(&seen[i], &events[i], sizeof(SDL_Event)), 0) << "event " << i;
    EXPECT_TRUE(seam.fullscreen_toggles.empty());
}

#endif
