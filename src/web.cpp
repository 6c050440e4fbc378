// What the browser build needs of its own (built with QUOVIX_WEB): a frame
// pacing that keeps the native pace although a browser wakes sleepers late,
// and a gamepad opened when the browser shows it.
#include "quovix.h"

#ifdef QUOVIX_WEB
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

// A browser's timer wakes a sleeper a millisecond or more late, and at
// least 4 ms late from a short sleep (it clamps timers set from timers), so
// sleeping the rest of each period as natively loses a tenth of the frames.
// The sleep ends this much before the frame is due, and the rest is spent
// handing the browser its turn through a message, which it answers at once.
constexpr Sint32 WAKE_EARLY_MS = 3;

EM_ASYNC_JS(void, give_browser_its_turn, (), {
    await new Promise((resume) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resume();
        channel.port2.postMessage(0);
    });
});

void web_sleep_until(Uint32 due)
{
    Sint32 left = static_cast<Sint32>(due - SDL_GetTicks());
    if (left > WAKE_EARLY_MS)
        SDL_Delay(static_cast<Uint32>(left - WAKE_EARLY_MS));
    while (static_cast<Sint32>(due - SDL_GetTicks()) > 0)
        give_browser_its_turn();
}

// The browser ends the run (the exit handler, then the page's word) only
// when main returns inside a callback that looks for that end, as a timer's
// does; resumed by give_browser_its_turn's message, nothing would look. So
// the last wait before main returns is a timer's.
void web_end_from_a_timer()
{
    emscripten_sleep(0);
}

// How often the browser is asked, while no joystick is open.
constexpr Uint32 GAMEPAD_LOOK_MS = 250;

// Only a filled slot is a gamepad: a browser keeps empty ones as well.
static int browser_shows_gamepad()
{
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS)
        return 0;
    EmscriptenGamepadEvent state;
    for (int slot = 0; slot < emscripten_get_num_gamepads(); slot++)
        if (emscripten_get_gamepad_status(slot, &state) == EMSCRIPTEN_RESULT_SUCCESS &&
            state.connected)
            return 1;
    return 0;
}

// A browser shows a gamepad to the page only once a button of it has been
// pressed there, long after start-up has looked for a joystick.
void web_open_gamepad_when_it_appears()
{
    static Uint32 last_look = 0;
    static int looked = 0;
    if (SDL_NumJoysticks() > 0)
        return;
    Uint32 now = SDL_GetTicks();
    if (looked && now - last_look < GAMEPAD_LOOK_MS)
        return;
    looked = 1;
    last_look = now;
    if (!browser_shows_gamepad())
        return;
    // SDL 1.2 counts its joysticks when the subsystem starts: started again,
    // it finds the new one.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0 || SDL_NumJoysticks() == 0)
        return;
    desktop_note_joystick(SDL_JoystickOpen(0));
}
#endif
