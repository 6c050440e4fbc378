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
    const ModeRules &rules = mode_rules(game->mode);
    const int end = rules.ends_at;
    if (end == NEVER_ENDS || (left->score != end && right->score != end))
        return MATCH_GOES_ON;
    // A mode scored by its hits shows them, whichever side took the point.
    if (rules.scores == SCORES_HITS)
        return OUTCOME_SPECIAL_OVER;
    return left->score == end ? OUTCOME_LEFT_WINS : OUTCOME_RIGHT_WINS;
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
    if (mode_rules(game->mode).scores == SCORES_CLOCK && left->score == 0 && right->score == 0) {
        game->now = get_time();
        if (game->now->tm_sec <= 3 && left->must_miss == 0 && right->must_miss == 0)
            show_gameover(OUTCOME_MIDNIGHT, game);
    }
    return 1;
}

// How a text stands on its y: its top edge, its middle or its bottom edge.
constexpr int TOP_AT_Y = 0;
constexpr int MIDDLE_AT_Y = 1;
constexpr int BOTTOM_AT_Y = 2;

// One text of the end screen: its font and words, and where it goes, x being
// its centre or its left edge.
struct EndText {
    TTF_Font *font; // nullptr: no text
    char text[TEXT_CHARS];
    int x;
    int centre_x;
    int y;
    int stands;
};
constexpr int END_TEXTS = 4;

// The end screen's texts for an outcome, from the top: "Game over" in the
// match font, the result line and the way on (CONTINUE_TEXT) in the small one.
static void end_texts(int outcome, const Game *game, TTF_Font *small, EndText texts[END_TEXTS])
{
    texts[0] = {game->font, "", SCREEN_W / 2, 1, 55, TOP_AT_Y};
    replace_str(texts[0].text, "Game over");
    if (outcome == OUTCOME_SPECIAL_OVER) {
        texts[1] = {small, "", 140, 1, 130, MIDDLE_AT_Y};
        replace_str(texts[1].text, "Score : ");
        texts[2] = {small, "", 175, 0, 130, MIDDLE_AT_Y};
        if (game->hits == 0)
            replace_str(texts[2].text, "0");
        else
            score_int_to_str(game->hits, texts[2].text, get_sizeof_int(game->hits));
    } else {
        texts[1] = {small, "", SCREEN_W / 2, 1, 130, MIDDLE_AT_Y};
        replace_str(texts[1].text, "Player x wins");
        texts[1].text[7] = static_cast<char>('0' + outcome);
        texts[2] = {nullptr, "", 0, 0, 0, TOP_AT_Y};
    }
    texts[3] = {small, "", SCREEN_W / 2, 1, SCREEN_H, BOTTOM_AT_Y};
    replace_str(texts[3].text, CONTINUE_TEXT);
}

static void draw_text(Game *game, const EndText &end)
{
    SDL_Surface *rendered = kept_text(end.font, end.text, game->textcolor);
    int x = end.centre_x ? end.x - rendered->w / 2 : end.x;
    int y = end.y;
    if (end.stands == MIDDLE_AT_Y)
        y -= rendered->h / 2;
    if (end.stands == BOTTOM_AT_Y)
        y -= rendered->h;
    apply_surface(x, y, rendered, game->screen);
}

// The end screen's picture, read and converted to the screen's format, and
// its texts, made ready during the serve after the point that ends the
// match; the end screen then shows them in the same frame step.
static SDL_Surface *end_picture = nullptr;

static SDL_Surface *load_end_picture()
{
    SDL_Surface *picture = load_picture(DEATH_FILE);
    if (picture == nullptr)
        fatal_error(IMG_GetError(), "Couldn't load %s", DEATH_FILE);
    return picture;
}

Uint32 ready_gameover(Game *game, const Racket *left, const Racket *right)
{
    int outcome = match_outcome(game, left, right);
    if (end_picture != nullptr || outcome == MATCH_GOES_ON)
        return 0;
    Uint32 start = SDL_GetTicks();
    TTF_Font *small = small_font_or_exit();
    end_picture = load_end_picture();
    EndText texts[END_TEXTS];
    end_texts(outcome, game, small, texts);
    for (const EndText &end : texts)
        if (end.font != nullptr)
            kept_text(end.font, end.text, game->textcolor);
    return SDL_GetTicks() - start;
}

static void flash_midnight(Game *game)
{
    SDL_Surface *words = render_text(game->font, "Game over", game->textcolor);
    apply_surface(SCREEN_W / 2 - words->w / 2, SCREEN_H / 2 - words->h / 2, words, game->screen);
    flip_screen(game->screen);
    fixed_wait(MIDNIGHT_FLASH_MS);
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

    TTF_Font *small = small_font_or_exit();
    // Ready since the last serve, unless the end screen came another way.
    // The screen is black where the picture does not cover it.
    SDL_Surface *picture = end_picture != nullptr ? end_picture : load_end_picture();
    end_picture = nullptr;
    fill_black_around(game->screen, SCREEN_W - picture->w, 0, picture);
    apply_surface(SCREEN_W - picture->w, 0, picture, game->screen);
    SDL_FreeSurface(picture);

    EndText texts[END_TEXTS];
    end_texts(outcome, game, small, texts);
    for (const EndText &end : texts)
        if (end.font != nullptr)
            draw_text(game, end);
    flip_screen(game->screen);

    wait_for_start(game);
    forget_texts();
}
