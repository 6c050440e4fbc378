// The handheld: the game's own 320x240 16-bit screen, flipped as it is;
// its keys and buttons reach the game as they come (there is no desk
// stand-in for them), and its program reads no arguments. Nothing sleeps
// between a still screen's frames.
#include "quovix.h"

void desktop_note_joystick(SDL_Joystick *joystick)
{
    (void)joystick;
}

int desktop_translate_event(SDL_Event *event)
{
    (void)event;
    return 1;
}

int take_held_back(SDL_Event *event)
{
    (void)event;
    return 0;
}

int desk_escape_pressed(const SDL_Event *event)
{
    (void)event;
    return 0;
}

void prepare_display()
{
}

// The handheld's program reads no arguments.
void read_desk_arguments(int argc, char **argv)
{
    (void)argc;
    (void)argv;
}

SDL_Surface *open_screen()
{
    return SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, 0);
}

int show_screen(SDL_Surface *screen)
{
    return SDL_Flip(screen);
}

SDL_Surface *to_screen_format(SDL_Surface *picture)
{
    return SDL_DisplayFormat(picture);
}

void rest_until_input(Uint32 *last_frame)
{
    (void)last_frame;
}

void wake_from_rest()
{
}
