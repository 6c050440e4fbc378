// The loading of a skin for a match, and the skin chooser that runs before
// every match. What each skin is lives in skin_catalogue (quovix.h).
#include <cstdlib>

#include "quovix.h"

constexpr int PREVIEW_COUNT = SKIN_RANDOM; // one a chooser line
constexpr int TITLE_LINE = 9;
static_assert(PREVIEW_COUNT < TITLE_LINE, "the title's line number is no entry's");
constexpr int PREVIEW_Y = 30;
// The entries start at y = 110; y = 220 is the last top that leaves a line
// whole on the screen.
constexpr int CHOOSER_FIRST_Y = 110;
constexpr int CHOOSER_LAST_Y = 220;
constexpr int LINE_STEP = list_line_step(CHOOSER_FIRST_Y, CHOOSER_LAST_Y, PREVIEW_COUNT);
// The 15-point letters take rows 3 to 16 of their line: closer than this,
// one entry's letters would touch the next one's.
constexpr int LEAST_LINE_STEP = 15;
static_assert(CHOOSER_FIRST_Y + LINE_STEP * (PREVIEW_COUNT - 1) <= CHOOSER_LAST_Y,
              "every chooser line on the screen");
static_assert(LINE_STEP >= LEAST_LINE_STEP, "too many skins for the chooser's lines");

// "Random" and every code without a skin of its own play as Basic.
const Skin &skin_row(int skin)
{
    if (skin > SKIN_BASIC && skin < SKIN_RANDOM)
        return skin_catalogue[skin - 1];
    return skin_catalogue[SKIN_BASIC - 1];
}

void set_skin(Game *game, Ball *ball, Racket *left, Racket *right)
{
    game->background = nullptr;
    game->overlay = nullptr;

    if (ball->image != nullptr)
        SDL_FreeSurface(ball->image);
    ball->image = nullptr;
    if (left->image != nullptr)
        SDL_FreeSurface(left->image);
    left->image = nullptr;
    right->image = nullptr;

    const Skin &row = skin_row(game->skin);
    game->background = load_picture_or_exit(row.background);
    if (row.overlay != nullptr)
        game->overlay = load_picture_or_exit(row.overlay);

    game->textcolor.r = row.text[0];
    game->textcolor.g = row.text[1];
    game->textcolor.b = row.text[2];

    // The serve needs the ball's size and the set-up its pixel format.
    ball->image = load_image(row.ball);
    if (ball->image == nullptr)
        fatal_error(SDL_GetError(), "Couldn't load %s", row.ball);
    // The serve draws the ball's row from 0 to the screen height less the
    // ball's: a taller ball leaves no row to draw from.
    if (ball->image->h > SCREEN_H)
        fatal_error("the picture is taller than the screen", "Couldn't load %s", row.ball);

    left->image = SDL_CreateRGBSurface(0, RACKET_W, RACKET_H, SCREEN_BPP, 0, 0, 0, 0);
    if (left->image == nullptr)
        fatal_error(SDL_GetError(), "CreateRGBSurface failed");
    SDL_FillRect(left->image, nullptr,
                 SDL_MapRGB(left->image->format, row.racket[0], row.racket[1], row.racket[2]));
    right->image = left->image;
}

// The chooser's events: a quit request wins over everything after it in
// the same batch, so a later accept cannot start a match in MODE_QUIT.
static void handle_chooser_event(const SDL_Event *event, Game *game, int *state)
{
    if (event->type == SDL_QUIT) {
        game->mode = MODE_QUIT;
        *state = -1;
        return;
    }
    int code = press_code(event);
    if (code == NO_PRESS)
        return;

    if (game->mode != MODE_QUIT) {
        if (code == BUTTON_UP)
            game->skin--;
        if (code == BUTTON_DOWN)
            game->skin++;
        if (code == BUTTON_X || code == BUTTON_START)
            *state = 0;
        if (code == BUTTON_B)
            *state = -1;
    }
    play_sound(game->beep2);
}

int select_skin(Game *game)
{
    TTF_Font *font = open_menu_font(game);
    if (font == nullptr)
        return 0;

    SDL_Surface **previews =
        static_cast<SDL_Surface **>(malloc(PREVIEW_COUNT * sizeof(SDL_Surface *)));
    for (int n = 0; n < PREVIEW_COUNT; n++)
        previews[n] = load_picture_or_exit(skin_catalogue[n].preview);

    Uint32 last_frame = 0;
    Uint32 now;
    int state = 1;
    int shown = NOTHING_SHOWN; // the cursor the screen shows
    game->skin = SKIN_BASIC;
    while (state == 1) {
        SDL_Event event;
        while (poll_event(&event)) {
            if (event.type == SDL_VIDEOEXPOSE)
                shown = NOTHING_SHOWN;
            handle_chooser_event(&event, game, &state);
        }
        if (game->skin > SKIN_RANDOM)
            game->skin = SKIN_BASIC;
        if (game->skin < SKIN_BASIC)
            game->skin = SKIN_RANDOM;
        // A frame that would show what the screen shows already is left out.
        if (frame_due(last_frame, &now, state == 1)) {
            if (game->skin != shown) {
                skin_apply_surface(game, font, previews);
                shown = game->skin;
            }
            last_frame = now;
            if (state == 1)
                rest_until_input(&last_frame);
        }
    }

    if (game->skin == SKIN_RANDOM)
        game->skin = get_random_nb(SKIN_BASIC, SKIN_RANDOM - 1);

    for (int n = 0; n < PREVIEW_COUNT; n++)
        SDL_FreeSurface(previews[n]);
    free(previews);
    forget_texts();

    if (state == -1) {
        if (game->mode != MODE_QUIT)
            game->mode = MODE_MENU;
        return 0;
    }
    return 1;
}

static void draw_centred_line(Game *game, TTF_Font *font, const char *text, int y)
{
    SDL_Surface *rendered = kept_text(font, text, game->textcolor);
    apply_surface(SCREEN_W / 2 - rendered->w / 2, y, rendered, game->screen);
}

// The preview, drawn before the last line, covers whatever lies under it:
// only the rest of the screen is filled black.
void skin_apply_surface(Game *game, TTF_Font *font, SDL_Surface **previews)
{
    SDL_Surface *preview = previews[game->skin - 1];
    fill_black_around(game->screen, SCREEN_W / 2 - preview->w / 2, PREVIEW_Y, preview);
    skin_set_thumbpreview(game, TITLE_LINE, previews);
    draw_centred_line(game, font, "Select a skin", 5);
    for (int n = 1; n <= PREVIEW_COUNT; n++) {
        skin_set_thumbpreview(game, n, previews);
        draw_centred_line(game, font, skin_catalogue[n - 1].label,
                          CHOOSER_FIRST_Y + LINE_STEP * (n - 1));
    }
    flip_screen(game->screen);
}

// The preview is drawn once, before the last line: each copy covers every
// line drawn before it, so the last copy alone decides the pixels whatever
// the preview's size, and only "Random" lies over it.
void skin_set_thumbpreview(Game *game, int line, SDL_Surface **previews)
{
    if (line == PREVIEW_COUNT) {
        SDL_Surface *preview = previews[game->skin - 1];
        apply_surface(SCREEN_W / 2 - preview->w / 2, PREVIEW_Y, preview, game->screen);
    }
    set_grey(&game->textcolor, (line == game->skin || line == TITLE_LINE) ? 220 : 128);
}
