// The end-of-match check, run after every frame step's movement, and the
// game-over screens: the end screen, and Clock mode's flash at midnight.
#include "quovix.h"

constexpr int OUTCOME_LEFT_WINS = 1;
constexpr int OUTCOME_RIGHT_WINS = 2;
constexpr int OUTCOME_SPECIAL_OVER = -1;
constexpr int OUTCOME_MIDNIGHT = 0;
constexpr int MIDNIGHT_FLASH_MS = 1700;

constexpr int MATCH_GOES_ON = 9;

// Whether the scores end the match, and how: the outcome of the end screen.
static int match_outcome(const Game *game, const Racket *left, const Racket *right)
{
    if ((game->mode == MODE_ONE_PLAYER || game->mode == MODE_TWO_PLAYERS) &&
        (left->score == SCORE_TO_WIN || right->score == SCORE_TO_WIN))
        return left->score == SCORE_TO_WIN ? OUTCOME_LEFT_WINS : OUTCOME_RIGHT_WINS;
    if (game->mode == MODE_SPECIAL && (left->score == 1 || right->score == 1))
        return OUTCOME_SPECIAL_OVER;
    return MATCH_GOES_ON;
}

// The end screen's picture, made ready (read and converted to the screen's
// format) during the serve after the point that ends the match, and drawn
// by the end screen in the same frame step.
static SDL_Surface *end_picture = nullptr;

static SDL_Surface *load_end_picture()
{
    SDL_Surface *picture = load_picture(DEATH_FILE);
    if (picture == nullptr)
        fatal_error(IMG_GetError(), "Couldn't load %s", DEATH_FILE);
    return picture;
}

Uint32 ready_gameover_picture(const Game *game, const Racket *left, const Racket *right)
{
    if (end_picture != nullptr || match_outcome(game, left, right) == MATCH_GOES_ON)
        return 0;
    Uint32 start = SDL_GetTicks();
    end_picture = load_end_picture();
    return SDL_GetTicks() - start;
}

int check_gameover(Game *game, Racket *left, Racket *right)
{
    int outcome = match_outcome(game, left, right);
    if (outcome != MATCH_GOES_ON) {
        show_gameover(outcome, game);
        return -1;
    }
    // While an order to miss stands the scores are about to advance: 00:00
    // still shown at 00:01 is not midnight, and the flash would hold the
    // ball up for seconds while the minute waits to be shown.
    if (game->mode == MODE_CLOCK && left->score == 0 && right->score == 0) {
        game->now = get_time();
        if (game->now->tm_sec <= 3 && left->must_miss == 0 && right->must_miss == 0)
            show_gameover(OUTCOME_MIDNIGHT, game);
    }
    return 1;
}

static void draw_text(Game *game, TTF_Font *font, const char *text, int x, int y, int centre_x,
                      int centre_y)
{
    SDL_Surface *rendered = kept_text(font, text, game->textcolor);
    if (centre_x)
        x -= rendered->w / 2;
    if (centre_y)
        y -= rendered->h / 2;
    apply_surface(x, y, rendered, game->screen);
}

static void flash_midnight(Game *game)
{
    SDL_Surface *words = render_text(game->font, "Game over", game->textcolor);
    apply_surface(SCREEN_W / 2 - words->w / 2, SCREEN_H / 2 - words->h / 2, words, game->screen);
    flip_screen(game->screen);
    SDL_Delay(MIDNIGHT_FLASH_MS);
    SDL_FreeSurface(words);
}

static void wait_for_start(Game *game)
{
    SDL_Event event;
    while (wait_event(&event)) {
        if ((event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP) &&
            event.jbutton.button == BUTTON_START) {
            game->mode = MODE_MENU;
            return;
        }
        if (event.type == SDL_QUIT) {
            game->mode = MODE_QUIT;
            return;
        }
    }
}

void show_gameover(int outcome, Game *game)
{
    if (outcome == OUTCOME_MIDNIGHT) {
        flash_midnight(game);
        return;
    }

    TTF_Font *small = open_font_or_exit(SMALL_FONT_PT);
    // Ready since the last serve, unless the end screen came another way.
    // The screen is black where the picture does not cover it.
    SDL_Surface *picture = end_picture != nullptr ? end_picture : load_end_picture();
    end_picture = nullptr;
    fill_black_around(game->screen, SCREEN_W - picture->w, 0, picture);
    apply_surface(SCREEN_W - picture->w, 0, picture, game->screen);
    SDL_FreeSurface(picture);

    char text[25];
    replace_str(text, "Game over");
    draw_text(game, game->font, text, SCREEN_W / 2, 55, 1, 0);

    if (outcome == OUTCOME_SPECIAL_OVER) {
        draw_text(game, small, "Score : ", 140, 130, 1, 1);
        if (game->hits == 0)
            replace_str(text, "0");
        else
            score_int_to_str(game->hits, text, get_sizeof_int(game->hits));
        draw_text(game, small, text, 175, 130, 0, 1);
    } else {
        replace_str(text, "Player x wins");
        text[7] = static_cast<char>('0' + outcome);
        draw_text(game, small, text, SCREEN_W / 2, 130, 1, 1);
    }

    SDL_Surface *press = kept_text(small, "Press start to continue", game->textcolor);
    apply_surface(SCREEN_W / 2 - press->w / 2, SCREEN_H - press->h, press, game->screen);
    flip_screen(game->screen);

    wait_for_start(game);
    forget_texts();
    TTF_CloseFont(small);
}
