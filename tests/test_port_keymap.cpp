// The port folder's key map (port/quovix.gptk): every pad button it names
// sends a desktop key that the stand-in turns into the handheld button that
// pad button stands for, and every handheld button of the README's controls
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

// The device's pad, by the mapper's names, as the handheld's buttons.
struct PadButton {
    const char *name;
    int button;
};
constexpr PadButton pad_buttons[] = {
    {"up", BUTTON_UP},     {"left_analog_up", BUTTON_UP},
    {"down", BUTTON_DOWN}, {"left_analog_down", BUTTON_DOWN},
    {"y", BUTTON_Y},       {"x", BUTTON_X},
    {"start", BUTTON_START},
    {"b", BUTTON_B},       {"l1", BUTTON_L},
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
    const std::regex entry(R"(^\s*([a-z0-9_]+)\s*=\s*([a-z0-9_]+)\s*$)");
    while (std::getline(lines, line)) {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::smatch m;
        if (std::regex_match(line, m, entry))
            sends[m[1]] = m[2];
        else
            ADD_FAILURE() << "not a key map line: " << line;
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

TEST_F(SeamTest, PortKeyMapSendsTheKeysOfTheHandheldButtons)
{
    std::map<std::string, std::string> sends = read_key_map(source_file("port/quovix.gptk"));
    ASSERT_FALSE(sends.empty());
    std::set<int> reached;
    for (const auto &mapping : sends) {
        SCOPED_TRACE(mapping.first + " = " + mapping.second);
        const PadButton *pad = nullptr;
        for (const PadButton &p : pad_buttons)
            if (mapping.first == p.name)
                pad = &p;
        const KeyName *key = nullptr;
        for (const KeyName &k : key_names)
            if (mapping.second == k.name)
                key = &k;
        ASSERT_NE(pad, nullptr) << "a pad button the handheld has no counterpart for";
        ASSERT_NE(key, nullptr) << "a key name this test does not know";
        std::set<int> pressed = buttons_of_key(key->sym);
        EXPECT_EQ(pressed.count(pad->button), 1u)
            << "the key does not press handheld button " << pad->button;
        reached.insert(pad->button);
    }
    std::set<int> wanted = controls_table_buttons();
    // Stick up and down, Y, X, Start, B and L at least.
    EXPECT_GE(wanted.size(), 7u) << "the README's controls table was not read";
    for (int button : wanted)
        EXPECT_EQ(reached.count(button), 1u) << "no pad button sends handheld button " << button;
}

#endif
