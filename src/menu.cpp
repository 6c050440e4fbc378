// The title slide and the main menu. menu() is the screen; the cursor is
// Game.mode itself, the entry's number in menu_entries, until the chosen
// entry's mode takes its place.
#include "quovix.h"

// The entries start at y = 132; y = 220 is the last top where an entry's
// text still ends on the screen.
constexpr int MENU_FIRST_Y = 132;
constexpr int MENU_LAST_Y = 220;
constexpr int LINE_STEP = list_line_step(MENU_FIRST_Y, MENU_LAST_Y, MENU_ENTRIES);
// The 15-point letters take rows 3 to 19 of their line, descenders and all
// ("1 player"): closer than this, one entry's letters would run into the
// next one's.
constexpr int LEAST_LINE_STEP = 17;
static_assert(MENU_FIRST_Y + LINE_STEP * (MENU_ENTRIES - 1) <= MENU_LAST_Y,
              "the menu's last entry lies below the screen");
static_assert(LINE_STEP >= LEAST_LINE_STEP, "too many menu entries for the screen");
static_assert(MENU_ENTRIES < MODE_QUIT_PENDING, "an entry's number would read as a quit request");
// The entry whose mode is MODE_QUIT.
static constexpr int quit_entry()
{
    for (int entry = 0; entry < MENU_ENTRIES; entry++)
        if (menu_entries[entry].mode == MODE_QUIT)
            return entry;
    return -1;
}
constexpr int QUIT_ENTRY = quit_entry();
static_assert(QUIT_ENTRY >= 0, "the menu has no Quit entry");
constexpr int TITLE_HOLD_MS = 500;
constexpr int TITLE_RISE = 5;

static void draw_title_alone(Game *game, SDL_Surface *title, int x, int y)
{
    SDL_FillRect(game->screen, nullptr, 0);
    apply_surface(x, y, title, game->screen);
    flip_screen(game->screen);
}

int menu_move_logo(Game *game, SDL_Surface **title)
{
    *title = load_picture_or_exit(INTRO_FILE);

    int x = SCREEN_W / 2 - (*title)->w / 2;
    int y = SCREEN_H / 2 - (*title)->h / 2;
    draw_title_alone(game, *title, x, y);
    fixed_wait(TITLE_HOLD_MS);

    int frames = 0;
    Uint32 last_frame = 0;
    Uint32 now;
    while (y >= 0) {
        if (frame_due(last_frame, &now, 1)) {
            draw_title_alone(game, *title, x, y);
            last_frame = now;
            frames++;
            if (frames % 2 == 0)
                y -= TITLE_RISE;
        }
    }
    return y;
}

// Once a quit request has come in a batch, later presses in it still beep
// but no longer move the cursor: the quit is not to be lost to the wrap.
// The request itself is remembered apart from the cursor, so that moves
// alone never make a quit, even when a batch of them reaches the cursor
// value that stands for one.
static void handle_menu_event(const SDL_Event *event, Game *game, bool *choosing,
                              bool *quit_requested)
{
    if (event->type == SDL_QUIT) {
        game->mode = MODE_QUIT_PENDING;
        *quit_requested = true;
        return;
    }
    int code = press_code(event);
    if (code == NO_PRESS)
        return;

    if (!*quit_requested) {
        if (code == BUTTON_UP)
            game->mode--;
        if (code == BUTTON_DOWN)
            game->mode++;
        if (code == BUTTON_X || code == BUTTON_START)
            *choosing = false;
        // At a desk Escape is "back" in the menu too: to "Quit" first,
        // and from there out of the game.
        if (desk_escape_pressed(event)) {
            if (game->mode == QUIT_ENTRY)
                *choosing = false;
            game->mode = QUIT_ENTRY;
        }
    }
    play_sound(game->beep2);
}

void menu(Game *game)
{
    SDL_Surface *title = nullptr;
    int title_y = menu_move_logo(game, &title);

    TTF_Font *font = open_menu_font(game);
    if (font == nullptr) {
        SDL_FreeSurface(title);
        return;
    }

    Uint32 last_frame = 0;
    Uint32 now;
    bool choosing = true;
    bool quit_requested = false;
    int shown = NOTHING_SHOWN; // the cursor the screen shows
    game->mode = 0; // the first entry
    while (choosing) {
        SDL_Event event;
        while (poll_event(&event)) {
            if (event.type == SDL_VIDEOEXPOSE)
                shown = NOTHING_SHOWN;
            handle_menu_event(&event, game, &choosing, &quit_requested);
        }
        if (quit_requested) {
            game->mode = MODE_QUIT;
            break;
        }
        if (game->mode >= MENU_ENTRIES)
            game->mode = 0;
        if (game->mode < 0)
            game->mode = MENU_ENTRIES - 1;
        // A frame that would show what the screen shows already is left out.
        if (frame_due(last_frame, &now, choosing)) {
            if (game->mode != shown) {
                menu_apply_surface(game, title, font, title_y);
                shown = game->mode;
            }
            last_frame = now;
            if (choosing)
                rest_until_input(&last_frame);
        }
    }

    if (!quit_requested)
        game->mode = menu_entries[game->mode].mode;
    SDL_FreeSurface(title);
    forget_texts();
}

// The screen is black but for the title and the entries: only what the
// title does not cover is filled.
void menu_apply_surface(Game *game, SDL_Surface *title, TTF_Font *font, int y)
{
    fill_black_around(game->screen, SCREEN_W / 2 - title->w / 2, y, title);
    apply_surface(SCREEN_W / 2 - title->w / 2, y, title, game->screen);
    for (int entry = 0; entry < MENU_ENTRIES; entry++) {
        menu_set_textcolor(game, entry);
        SDL_Surface *text = kept_text(font, menu_entries[entry].label, game->textcolor);
        apply_surface(SCREEN_W / 2 - text->w / 2, MENU_FIRST_Y + LINE_STEP * entry, text,
                      game->screen);
    }
    flip_screen(game->screen);
}

void menu_set_textcolor(Game *game, int entry)
{
    set_grey(&game->textcolor, game->mode == entry ? 220 : 128);
}
