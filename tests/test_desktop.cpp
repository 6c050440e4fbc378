// The desktop stand-in for the handheld's buttons: which keys become which
// button events, and which key codes must pass through untouched.
#include <cstring>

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

// Everything poll_event hands on for the events queued so far.
std::vector<SDL_Event> read_all()
{
    std::vector<SDL_Event> seen;
    SDL_Event event;
    while (poll_event(&event))
        seen.push_back(event);
    return seen;
}

struct KeyCase {
    int sym;
    int buttons[2]; // -1: none
};

constexpr KeyCase mapped_keys[] = {
    {SDLK_UP, {BUTTON_UP, -1}},          {SDLK_w, {BUTTON_UP, -1}},
    {SDLK_DOWN, {BUTTON_DOWN, -1}},      {SDLK_s, {BUTTON_DOWN, -1}},
    {SDLK_PAGEUP, {BUTTON_Y, -1}},       {SDLK_PAGEDOWN, {BUTTON_X, -1}},
    {SDLK_SPACE, {BUTTON_START, -1}},    {SDLK_ESCAPE, {BUTTON_B, BUTTON_L}},
};

} // namespace

TEST_F(SeamTest, DesktopKeysBecomeTheHandheldsButtonPressesAndReleases)
{
    for (const KeyCase &c : mapped_keys) {
        SCOPED_TRACE(c.sym);
        for (int type : {SDL_KEYDOWN, SDL_KEYUP}) {
            seam_push_event(0, key_event(type, c.sym));
            std::vector<SDL_Event> seen = read_all();
            size_t expected = c.buttons[1] == -1 ? 1 : 2;
            ASSERT_EQ(seen.size(), expected);
            for (size_t i = 0; i < expected; i++) {
                EXPECT_EQ(seen[i].type, type == SDL_KEYDOWN ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP);
                EXPECT_EQ(seen[i].jbutton.button, c.buttons[i]);
            }
        }
    }
}

TEST_F(SeamTest, KeyCodesTheGameUsesPassThroughUnchanged)
{
    for (int sym : {0, 4, 8, 10, 13, 14, 15, 99, int('a'), int(SDLK_RETURN)}) {
        SCOPED_TRACE(sym);
        seam_push_event(0, key_event(SDL_KEYDOWN, sym, KMOD_LCTRL));
        std::vector<SDL_Event> seen = read_all();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, SDL_KEYDOWN);
        EXPECT_EQ(seen[0].key.keysym.sym, sym);
        EXPECT_EQ(seen[0].key.keysym.mod, KMOD_LCTRL);
    }
}

TEST_F(SeamTest, GamepadStickAndHatStandInForTheHandheldsStick)
{
    auto axis = [](int number, int value) {
        SDL_Event event;
        memset(&event, 0, sizeof event);
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.axis = static_cast<Uint8>(number);
        event.jaxis.value = static_cast<Sint16>(value);
        return event;
    };
    auto hat = [](int value) {
        SDL_Event event;
        memset(&event, 0, sizeof event);
        event.type = SDL_JOYHATMOTION;
        event.jhat.value = static_cast<Uint8>(value);
        return event;
    };
    struct Step {
        SDL_Event event;
        std::vector<std::pair<int, int>> expected; // (type, button)
    };
    const Step steps[] = {
        {axis(1, -30000), {{SDL_JOYBUTTONDOWN, BUTTON_UP}}},
        {axis(1, -31000), {}},                               // still up: nothing new
        {axis(1, 30000), {{SDL_JOYBUTTONUP, BUTTON_UP}, {SDL_JOYBUTTONDOWN, BUTTON_DOWN}}},
        {axis(1, 100), {{SDL_JOYBUTTONUP, BUTTON_DOWN}}},
        {hat(SDL_HAT_DOWN), {{SDL_JOYBUTTONDOWN, BUTTON_DOWN}}},
        {hat(SDL_HAT_CENTERED), {{SDL_JOYBUTTONUP, BUTTON_DOWN}}},
    };
    for (const Step &s : steps) {
        seam_push_event(0, s.event);
        std::vector<SDL_Event> seen = read_all();
        ASSERT_EQ(seen.size(), s.expected.size());
        for (size_t i = 0; i < seen.size(); i++) {
            EXPECT_EQ(seen[i].type, s.expected[i].first);
            EXPECT_EQ(seen[i].jbutton.button, s.expected[i].second);
        }
    }

    // Other axes, and a gamepad's own buttons, reach the game as they are.
    seam_push_event(0, axis(0, 30000));
    seam_push_button(0, SDL_JOYBUTTONDOWN, 7);
    std::vector<SDL_Event> seen = read_all();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, SDL_JOYAXISMOTION);
    EXPECT_EQ(seen[1].type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(seen[1].jbutton.button, 7);
}

TEST_F(SeamTest, EscapeBacksOutOfTheChooserAndSpaceAcceptsIt)
{
    Records &r = started_game();
    seam_push_event(0, key_event(SDL_KEYDOWN, SDLK_ESCAPE));
    r.game.mode = MODE_TWO_PLAYERS;
    EXPECT_EQ(select_skin(&r.game), 0);
    EXPECT_EQ(r.game.mode, MODE_MENU);

    seam_push_event(0, key_event(SDL_KEYDOWN, SDLK_DOWN));
    seam_push_event(0, key_event(SDL_KEYDOWN, SDLK_SPACE));
    r.game.mode = MODE_TWO_PLAYERS;
    EXPECT_EQ(select_skin(&r.game), 1);
    EXPECT_EQ(r.game.skin, SKIN_EXTENDED);
    EXPECT_EQ(r.game.mode, MODE_TWO_PLAYERS);
}
