// The pause screen, opened by Start from inside the match loop. In Clock
// mode it is also where the hour and the minute are set.
#include "quovix.h"

// Runs a nested event loop that holds the match until a press or a quit request changes the
// result, then frees the images and turns the result into the game's next mode. In Clock mode the
// rackets' scores are the time, left for hours and right for minutes, so setting the clock edits
// them in place. This image is shared: pause_game loads it, pause_apply_surface draws it and
// end_pause frees it.
SDL_Surface *pause_time = nullptr;

// The loop runs while the result has this value. It is also what pause_game returns after a
// resume, since end_pause turns PAUSE_RESUME into it.
constexpr int PAUSE_GOES_ON = 1;
constexpr int PAUSE_RESUME = 0;
constexpr int PAUSE_TO_MENU = -1;
constexpr int PAUSE_QUIT = -2;

// What a press does on the pause screen. Key codes act on the other side's
// score from the buttons of the same number.
struct PauseInput {
    int code;
    int hour_change;
    int minute_change;
};
static constexpr PauseInput pause_keys[] = {
    {KEY_Y, +1, 0},
    {KEY_X, -1, 0},
    {KEY_UP, 0, +1},
    {KEY_DOWN, 0, -1},
};
static constexpr PauseInput pause_buttons[] = {
    {BUTTON_UP, +1, 0},
    {BUTTON_DOWN, -1, 0},
    {BUTTON_Y, 0, +1},
    {BUTTON_X, 0, -1},
};

template <size_t N>
static void set_clock(const PauseInput (&table)[N], int code, Game *game, Racket *left,
                      Racket *right)
{
    if (mode_rules(game->mode).scores != SCORES_CLOCK)
        return;
    for (const PauseInput &input : table) {
        if (input.code == code) {
            left->score += input.hour_change;
            right->score += input.minute_change;
        }
    }
    // Wrapped after each press, not once a frame: several presses may come in one round of events,
    // and a score already past -1, 24 or 60 would no longer match the exact tests.
    check_clock_time(game, left, right);
}

static void handle_pause_event(const SDL_Event *event, Game *game, Racket *left, Racket *right,
                               int *result)
{
    int code;
    if (event->type == SDL_KEYDOWN) {
        code = event->key.keysym.sym;
        set_clock(pause_keys, code, game, left, right);
    } else if (event->type == SDL_JOYBUTTONDOWN) {
        code = event->jbutton.button;
        set_clock(pause_buttons, code, game, left, right);
    } else {
        if (event->type == SDL_QUIT)
            *result = PAUSE_QUIT;
        // Leaves before code is read, as only the two kinds of press set it.
        return;
    }
    if (code == BUTTON_START)
        *result = PAUSE_RESUME;
    if (code == BUTTON_L)
        *result = PAUSE_TO_MENU;
}

int pause_game(Game *game, Ball *ball, Racket *left, Racket *right)
{
    SDL_Surface *pause = load_keyed_bmp(PAUSE_FILE, 128, 128, 128);
    if (mode_rules(game->mode).scores == SCORES_CLOCK)
        pause_time = load_keyed_bmp(PAUSE_TIME_FILE, 128, 128, 128);

    unsigned long match_texts = texts_mark();
    int result = PAUSE_GOES_ON;
    Uint32 last_frame = 0;
    Uint32 now;
    // The match stands still behind the pause: only the clock's setting
    // changes what the screen shows.
    int shown_hour = NOTHING_SHOWN;
    // Forces the first draw; an expose event sets the hour back to the same value to force
    // another.
    int shown_minute = NOTHING_SHOWN;
    while (result == PAUSE_GOES_ON) {
        SDL_Event event;
        while (poll_event(&event)) {
            if (event.type == SDL_VIDEOEXPOSE)
                shown_hour = NOTHING_SHOWN;
            handle_pause_event(&event, game, left, right, &result);
        }
        check_clock_time(game, left, right);
        if (frame_due(last_frame, &now, result == PAUSE_GOES_ON)) {
            if (result == PAUSE_GOES_ON &&
                (left->score != shown_hour || right->score != shown_minute)) {
                game_apply_surface(game, *ball, *left, *right, pause);
                shown_hour = left->score;
                shown_minute = right->score;
            }
            last_frame = now;
            if (result == PAUSE_GOES_ON)
                rest_until_input(&last_frame);
        }
    }
    forget_texts_since(match_texts);
    end_pause(game, pause, &result);
    return result;
}

// The image is freed before the mode changes, because the test for Clock mode would fail once the
// mode is the menu or quit.
void end_pause(Game *game, SDL_Surface *pause, int *pause_result)
{
    SDL_FreeSurface(pause);
    if (mode_rules(game->mode).scores == SCORES_CLOCK) {
        SDL_FreeSurface(pause_time);
        pause_time = nullptr;
    }
    if (*pause_result == PAUSE_RESUME)
        *pause_result = PAUSE_GOES_ON;
    if (*pause_result == PAUSE_TO_MENU)
        game->mode = MODE_MENU;
    if (*pause_result == PAUSE_QUIT)
        game->mode = MODE_QUIT;
}

// Hour and minute wrap separately, with no carry: a minute raised from 59 becomes 60, then 0, and
// the hour stays; an hour lowered from 0 becomes -1, then 23.
void check_clock_time(Game *game, Racket *left, Racket *right)
{
    if (mode_rules(game->mode).scores != SCORES_CLOCK)
        return;
    if (left->score == -1)
        left->score = 23;
    if (left->score == 24)
        left->score = 0;
    if (right->score == -1)
        right->score = 59;
    if (right->score == 60)
        right->score = 0;
}

void pause_apply_surface(Game *game, SDL_Surface *pause)
{
    if (pause == nullptr)
        return;
    apply_surface(SCREEN_W / 2 - pause->w / 2, 100 - pause->h / 2, pause, game->screen);
    // Set only during a pause in Clock mode, so other modes draw the pause image alone.
    if (pause_time != nullptr)
        apply_surface(SCREEN_W / 2 - pause_time->w / 2, 170 - pause->h / 2, pause_time,
                      game->screen);
}
