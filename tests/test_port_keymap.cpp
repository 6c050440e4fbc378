// The port folder's key map (port/quovix.gptk) against the mapper's own
// button table: every button the mapper knows is named, since one left out
// sends the mapper's default key; a button that stands for one of the
// handheld's sends a desktop key that the stand-in turns into that button;
// the others send nothing. Every handheld button of the README's controls
// table is reached. The stand-in's own table is read through its events, so
// the key map and the stand-in cannot drift apart.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "fixture.h"

// The port's games are desktop builds: a handheld build has no stand-in to
// read the mapper's keys, so there is nothing to check against.
#ifndef QUOVIX_HANDHELD

namespace {

constexpr int NO_BUTTON = -1;
// What a key map writes for a button that sends nothing.
const std::string unassigned = "\\\"";

// The mapper's buttons, the key each sends when a key map leaves it out,
// and the handheld button it stands for here.
struct MapperButton {
    const char *name;
    const char *default_key;
    int button;
};
constexpr MapperButton mapper_buttons[] = {
    {"back", "esc", NO_BUTTON},
    {"start", "enter", BUTTON_START},
    {"guide", "enter", NO_BUTTON},
    {"a", "x", NO_BUTTON},
    {"b", "z", BUTTON_B},
    {"x", "c", BUTTON_X},
    {"y", "a", BUTTON_Y},
    {"l1", "rightshift", BUTTON_L},
    {"l2", "home", NO_BUTTON},
    {"l3", "mouse_right", NO_BUTTON},
    {"r1", "leftshift", NO_BUTTON},
    {"r2", "end", NO_BUTTON},
    {"r3", "mouse_left", NO_BUTTON},
    {"up", "up", BUTTON_UP},
    {"down", "down", BUTTON_DOWN},
    {"left", "left", NO_BUTTON},
    {"right", "right", NO_BUTTON},
    {"left_analog_up", "w", BUTTON_UP},
    {"left_analog_down", "s", BUTTON_DOWN},
    {"left_analog_left", "a", NO_BUTTON},
    {"left_analog_right", "d", NO_BUTTON},
    {"right_analog_up", "end", NO_BUTTON},
    {"right_analog_down", "home", NO_BUTTON},
    {"right_analog_left", "left", NO_BUTTON},
    {"right_analog_right", "right", NO_BUTTON},
    // The hotkey (Select) held with another button.
    {"a_hk", "enter", NO_BUTTON},
    {"b_hk", "esc", NO_BUTTON},
    {"x_hk", "c", NO_BUTTON},
    {"y_hk", "a", NO_BUTTON},
    {"l1_hk", "esc", NO_BUTTON},
    {"l2_hk", "home", NO_BUTTON},
    {"r1_hk", "enter", NO_BUTTON},
    {"r2_hk", "end", NO_BUTTON},
};

// The mapper's names of the keys a key map may send.
struct KeyName {
    const char *name;
    int sym;
};
constexpr KeyName key_names[] = {
    {"up", SDLK_UP},          {"down", SDLK_DOWN},         {"left", SDLK_LEFT},
    {"right", SDLK_RIGHT},    {"pageup", SDLK_PAGEUP},     {"pagedown", SDLK_PAGEDOWN},
    {"space", SDLK_SPACE},    {"esc", SDLK_ESCAPE},        {"enter", SDLK_RETURN},
    {"backspace", SDLK_BACKSPACE}, {"w", SDLK_w},          {"s", SDLK_s},
};

// "pad button = key" lines, without comments and blank lines.
std::map<std::string, std::string> read_key_map(const std::string &text)
{
    std::map<std::string, std::string> sends;
    std::istringstream lines(text);
    std::string line;
    const std::regex entry(R"(^\s*([a-z0-9_]+)\s*=\s*(\\"|[a-z0-9_]+)\s*$)");
    while (std::getline(lines, line)) {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::smatch m;
        if (!std::regex_match(line, m, entry))
            ADD_FAILURE() << "not a key map line: " << line;
        else if (!sends.emplace(m[1], m[2]).second)
            ADD_FAILURE() << "named twice: " << m[1];
    }
    return sends;
}

// The handheld buttons of the README's controls table.
std::set<int> controls_table_buttons()
{
    std::set<int> buttons;
    for (const ControlsRow &row : readme_controls())
        if (row.button >= 0)
            buttons.insert(row.button);
    return buttons;
}

// The buttons the stand-in presses for one press of this key.
std::set<int> buttons_of_key(int sym)
{
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = static_cast<SDLKey>(sym);
    seam_push_event(0, event);
    std::set<int> pressed;
    while (poll_event(&event))
        if (event.type == SDL_JOYBUTTONDOWN)
            pressed.insert(event.jbutton.button);
    return pressed;
}

} // namespace

TEST_F(SeamTest, PortKeyMapNamesOnlyTheMappersButtons)
{
    std::map<std::string, std::string> sends = read_key_map(source_file("port/quovix.gptk"));
    ASSERT_FALSE(sends.empty());
    for (const auto &mapping : sends) {
        bool known = false;
        for (const MapperButton &b : mapper_buttons)
            known = known || mapping.first == b.name;
        EXPECT_TRUE(known) << "the mapper has no button called " << mapping.first;
    }
}

TEST_F(SeamTest, PortKeyMapSendsTheKeysOfTheHandheldButtonsAndNothingElse)
{
    std::map<std::string, std::string> sends = read_key_map(source_file("port/quovix.gptk"));
    std::set<int> reached;
    for (const MapperButton &pad : mapper_buttons) {
        SCOPED_TRACE(pad.name);
        auto named = sends.find(pad.name);
        if (named == sends.end()) {
            ADD_FAILURE() << "left out: the mapper sends its default key " << pad.default_key;
            continue;
        }
        const std::string &key_name = named->second;
        if (pad.button == NO_BUTTON) {
            EXPECT_EQ(key_name, unassigned) << "a button the game does not use sends " << key_name;
            continue;
        }
        const KeyName *key = nullptr;
        for (const KeyName &k : key_names)
            if (key_name == k.name)
                key = &k;
        ASSERT_NE(key, nullptr) << "a key name this test does not know: " << key_name;
        std::set<int> pressed = buttons_of_key(key->sym);
        EXPECT_EQ(pressed.count(pad.button), 1u)
            << key_name << " does not press handheld button " << pad.button;
        reached.insert(pad.button);
    }
    std::set<int> wanted = controls_table_buttons();
    // Stick up and down, Y, X, Start, B and L at least.
    EXPECT_GE(wanted.size(), 7u) << "the README's controls table was not read";
    for (int button : wanted)
        EXPECT_EQ(reached.count(button), 1u) << "no pad button sends handheld button " << button;
}

#endif
