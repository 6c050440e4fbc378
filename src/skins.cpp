// The skin catalogue, its loading for a match, and the skin chooser that
// runs before every match. The catalogue table comes first.
#include <cstdio>
#include <cstdlib>

#include "quovix.h"

struct SkinRow {
    const char *background;
    const char *overlay;   // nullptr: this skin has none
    Uint8 text[3];
    const char *ball;
    Uint8 racket[3];
};

// Row 0 is Basic, and stands for every code that is not 2 to 5.
static constexpr SkinRow skin_catalogue[] = {
    /* Basic    */ {MEDIA_DIR "base.jpg",   nullptr,                   {255, 255, 255}, MEDIA_DIR "ball.bmp",        {255, 255, 255}},
    /* Extended */ {MEDIA_DIR "logo.jpg",   MEDIA_DIR "logo_i.jpg",    {255, 255, 255}, MEDIA_DIR "ball.bmp",        {255, 255, 255}},
    /* Kitsch   */ {MEDIA_DIR "glam.jpg",   MEDIA_DIR "glam_tezz.jpg", { 57, 109, 156}, MEDIA_DIR "glam_ball.bmp",   {  3,  15, 100}},
    /* Pink     */ {MEDIA_DIR "pink.jpg",   nullptr,                   {255,   0, 255}, MEDIA_DIR "pink_ball.bmp",   {255,   0, 255}},
    /* Future   */ {MEDIA_DIR "future.jpg", nullptr,                   {255, 255, 255}, MEDIA_DIR "future_ball.bmp", {  3,  15, 100}},
};

static constexpr const char *skin_labels[] = {
    "Basic", "Extended", "Kitsch", "Pink", "Future", "Random",
};

static constexpr const char *preview_files[] = {
    MEDIA_DIR "skin_1.jpg", MEDIA_DIR "skin_2.jpg", MEDIA_DIR "skin_3.jpg",
    MEDIA_DIR "skin_4.jpg", MEDIA_DIR "skin_5.jpg", MEDIA_DIR "skin_6.jpg",
};

constexpr int PREVIEW_COUNT = 6;
constexpr int TITLE_LINE = 9;
constexpr int CHOOSER_FIRST_Y = 110;
constexpr int LINE_STEP = 22;
constexpr int PREVIEW_Y = 30;

static const SkinRow &skin_row(int skin)
{
    if (skin >= SKIN_EXTENDED && skin <= SKIN_FUTURE)
        return skin_catalogue[skin - 1];
    return skin_catalogue[0];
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

    const SkinRow &row = skin_row(game->skin);
    game->background = load_picture(row.background);
    if (row.overlay != nullptr)
        game->overlay = load_picture(row.overlay);

    game->textcolor.r = row.text[0];
    game->textcolor.g = row.text[1];
    game->textcolor.b = row.text[2];

    // The serve needs the ball's size and the set-up its pixel format.
    ball->image = load_image(row.ball);
    if (ball->image == nullptr)
        die_unreadable(row.ball, SDL_GetError());
    // The serve draws the ball's row from 0 to the screen height less the
    // ball's: a taller ball leaves no row to draw from.
    if (ball->image->h > SCREEN_H)
        die_unreadable(row.ball, "the picture is taller than the screen");

    left->image = SDL_CreateRGBSurface(0, RACKET_W, RACKET_H, SCREEN_BPP, 0, 0, 0, 0);
    if (left->image == nullptr) {
        fprintf(stderr, "CreateRGBSurface failed: %s\n", SDL_GetError());
        exit(1);
    }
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
    TTF_Font *font = TTF_OpenFont(FONT_FILE, SMALL_FONT_PT);
    if (font == nullptr) {
        fprintf(stderr, "Couldn't open %s: %s\n", FONT_FILE, TTF_GetError());
        game->mode = MODE_QUIT;
        exit_status = 1;
        return 0;
    }

    SDL_Surface **previews =
        static_cast<SDL_Surface **>(malloc(PREVIEW_COUNT * sizeof(SDL_Surface *)));
    for (int n = 0; n < PREVIEW_COUNT; n++) {
        previews[n] = load_picture(preview_files[n]);
        if (previews[n] == nullptr)
            die_unreadable(preview_files[n], IMG_GetError());
    }

    Uint32 last_frame = 0;
    Uint32 now;
    int state = 1;
    game->skin = SKIN_BASIC;
    while (state == 1) {
        SDL_Event event;
        while (poll_event(&event))
            handle_chooser_event(&event, game, &state);
        if (game->skin > SKIN_RANDOM)
            game->skin = SKIN_BASIC;
        if (game->skin < SKIN_BASIC)
            game->skin = SKIN_RANDOM;
        if (frame_due(last_frame, &now)) {
            skin_apply_surface(game, font, previews);
            last_frame = now;
        }
    }

    if (game->skin == SKIN_RANDOM)
        game->skin = get_random_nb(SKIN_BASIC, SKIN_FUTURE);

    for (int n = 0; n < PREVIEW_COUNT; n++)
        SDL_FreeSurface(previews[n]);
    free(previews);
    TTF_CloseFont(font);

    if (state == -1) {
        if (game->mode != MODE_QUIT)
            game->mode = MODE_MENU;
        return 0;
    }
    return 1;
}

static void draw_centred_line(Game *game, TTF_Font *font, const char *text, int y)
{
    SDL_Surface *rendered = render_text_reported(font, text, game->textcolor);
    apply_surface(SCREEN_W / 2 - rendered->w / 2, y, rendered, game->screen);
    SDL_FreeSurface(rendered);
}

void skin_apply_surface(Game *game, TTF_Font *font, SDL_Surface **previews)
{
    SDL_FillRect(game->screen, nullptr, 0);
    skin_set_thumbpreview(game, TITLE_LINE, previews);
    draw_centred_line(game, font, "Select a skin", 5);
    for (int n = 1; n <= PREVIEW_COUNT; n++) {
        skin_set_thumbpreview(game, n, previews);
        draw_centred_line(game, font, skin_labels[n - 1], CHOOSER_FIRST_Y + LINE_STEP * (n - 1));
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
