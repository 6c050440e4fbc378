// One match. Start reading at launch_game: set-up, then the loop that turns
// events into the button table bt and runs the frame step: clock rules,
// computer player, mirroring, movement, end-of-match check, drawing.
#include "quovix.h"

int bt[BUTTON_COUNT];

// Clock mode gives at most one order to miss per minute of local time; this
// remembers the minute (hour * 60 + minute) of the last one, -1 for none,
// and the minute the clock rules last saw, so that a minute whose last
// second passed without a frame step (a serve's pause spanning it, say at
// a set-up in second 59) still gets its order once it has turned.
static int last_order_minute = -1;
static int last_seen_minute = -1;

constexpr int SIDE_LEFT = 0;
constexpr int SIDE_RIGHT = 1;

// Each racket's two entries of bt, by side.
constexpr int up_button[] = {BUTTON_UP, BUTTON_Y};
constexpr int down_button[] = {BUTTON_DOWN, BUTTON_X};

static int played_by(const ModeRules &rules, int side)
{
    return side == SIDE_RIGHT ? rules.right : rules.left;
}

static void set_button(int button, int held)
{
    if (button >= 0 && button < BUTTON_COUNT)
        bt[button] = held;
}

// Key codes steer the rackets crosswise to the buttons of the same number.
struct KeyToButton {
    int key;
    int button;
};
static constexpr KeyToButton match_keys[] = {
    {KEY_Y, BUTTON_UP},    // left racket up
    {KEY_X, BUTTON_DOWN},  // left racket down
    {KEY_UP, BUTTON_Y},    // right racket up
    {KEY_DOWN, BUTTON_X},  // right racket down
};

static void set_key_button(int key, int held)
{
    for (const KeyToButton &entry : match_keys)
        if (entry.key == key)
            bt[entry.button] = held;
}

// Start opens the pause screen only while the match is still to go on: a
// quit request or Ctrl and c earlier in the batch must not be overwritten
// by the pause screen's result.
void handle_match_event(const SDL_Event *event, Game *game, Ball *ball, Racket *left,
                        Racket *right, int *go_on)
{
    switch (event->type) {
    case SDL_KEYDOWN: {
        int key = event->key.keysym.sym;
        if (key == KEY_C && (event->key.keysym.mod & KEY_MOD_CTRL))
            *go_on = 0;
        set_key_button(key, 1);
        if (key == KEY_START && *go_on == 1)
            *go_on = pause_game(game, ball, left, right);
        break;
    }
    case SDL_KEYUP:
        set_key_button(event->key.keysym.sym, 0);
        break;
    case SDL_JOYBUTTONDOWN:
        if (event->jbutton.button == BUTTON_START && *go_on == 1)
            *go_on = pause_game(game, ball, left, right);
        set_button(event->jbutton.button, 1);
        break;
    case SDL_JOYBUTTONUP:
        set_button(event->jbutton.button, 0);
        break;
    case SDL_QUIT:
        game->mode = MODE_QUIT;
        *go_on = 0;
        break;
    default:
        break;
    }
}

// The computer player's buttons for a racket with an aim: towards it.
static void press_towards_aim(const Racket *racket, int side)
{
    if (racket->target == -1)
        return;
    if (racket->target < racket->y)
        bt[up_button[side]] = 1;
    if (racket->target > racket->y)
        bt[down_button[side]] = 1;
}

// The computer plays the racket of this side: its two entries of bt follow
// the aim alone, whatever the player pressed.
static void computer_plays(const Game &game, const Ball &ball, Racket *racket, int side)
{
    bt[up_button[side]] = 0;
    bt[down_button[side]] = 0;
    check_one_player(game, ball, racket, side);
    press_towards_aim(racket, side);
}

// What a frame step changes in the play, in its order; the end-of-match
// check and the drawing follow it in the match loop. The left racket's
// computer player goes first, inside the clock's rules.
void run_frame_rules(Game *game, Ball *ball, Racket *left, Racket *right)
{
    check_clock(*game, *ball, left, right);
    if (mode_rules(game->mode).right == COMPUTER)
        computer_plays(*game, *ball, right, SIDE_RIGHT);
    check_special(*game);
    move_ball_and_rackets(game, ball, left, right);
}

static void run_frame_step(Game *game, Ball *ball, Racket *left, Racket *right, int *go_on)
{
    run_frame_rules(game, ball, left, right);
    *go_on = check_gameover(game, left, right);
    game_apply_surface(game, *ball, *left, *right, nullptr);
}

void launch_game(Game *game, Ball *ball, Racket *left, Racket *right)
{
    init_game(game, ball, left, right);
    for (int &entry : bt)
        entry = 0;

    Uint32 last_frame = 0;
    Uint32 now;
    int go_on = 1;
    while (go_on == 1) {
        SDL_Event event;
        while (poll_event(&event))
            handle_match_event(&event, game, ball, left, right, &go_on);
        if (frame_due(last_frame, &now, go_on == 1)) {
            if (go_on == 1)
                run_frame_step(game, ball, left, right, &go_on);
            last_frame = now;
        }
    }

    forget_texts();
    SDL_FreeSurface(game->background);
    game->background = nullptr;
    if (skin_row(game->skin).overlay != nullptr) {
        SDL_FreeSurface(game->overlay);
        game->overlay = nullptr;
    }
}

// A racket that mirrors the other moves down while the other moves up, and
// up while it moves down.
void check_special(Game game)
{
    const ModeRules &rules = mode_rules(game.mode);
    for (int side = SIDE_LEFT; side <= SIDE_RIGHT; side++) {
        if (played_by(rules, side) != MIRRORS_OTHER)
            continue;
        const int other = 1 - side;
        bt[up_button[side]] = bt[down_button[other]];
        bt[down_button[side]] = bt[up_button[other]];
    }
}

void move_ball_and_rackets(Game *game, Ball *ball, Racket *left, Racket *right)
{
    ball->x += ball->speed * ball->dir_x;
    ball->y += ball->speed * ball->dir_y;
    if (ball->y <= 0 || ball->y + ball->image->h >= SCREEN_H) {
        play_sound(game->beep2);
        ball->dir_y = -ball->dir_y;
    }

    if (bt[BUTTON_UP])
        left->y -= left->speed;
    if (bt[BUTTON_DOWN])
        left->y += left->speed;
    check_racket_overflow(left);

    if (bt[BUTTON_Y])
        right->y -= right->speed;
    if (bt[BUTTON_X])
        right->y += right->speed;
    check_racket_overflow(right);

    check_win_or_rebound(game, ball, left, right);
}

void check_racket_overflow(Racket *racket)
{
    if (racket->y < 0)
        racket->y = 0;
    if (racket->y + racket->image->h > SCREEN_H)
        racket->y = SCREEN_H - racket->image->h;
}

static int ball_passes(const Ball *ball, const Racket *racket)
{
    return ball->y + ball->image->h < racket->y || ball->y > racket->y + racket->image->h;
}

// In Clock mode only a racket under an order lets the ball through, so that
// every point is one the clock asked for.
static int racket_misses(const Game *game, const Ball *ball, const Racket *racket)
{
    if (mode_rules(game->mode).scores == SCORES_CLOCK && racket->must_miss == 0)
        return 0;
    return ball_passes(ball, racket);
}

static void return_ball(Game *game, Ball *ball, int dir_x)
{
    play_sound(game->beep1);
    game->hits++;
    ball->dir_x = dir_x;
    if (game->hits <= 40 && game->hits % 10 == 0)
        ball->speed++;
}

// The hour turns: 23 wraps to 0 and the minutes start again.
static void clock_next_hour(Racket *left, Racket *right)
{
    if (left->score >= 24)
        left->score = 0;
    right->score = 0;
}

void check_win_or_rebound(Game *game, Ball *ball, Racket *left, Racket *right)
{
    if (ball->x + ball->speed * ball->dir_x < left->x + left->image->w) {
        if (racket_misses(game, ball, left)) {
            right->score++;
            if (mode_rules(game->mode).scores == SCORES_CLOCK && right->score >= 60) {
                left->score++;
                clock_next_hour(left, right);
            }
            get_ready(game, ball, left, right);
        } else {
            return_ball(game, ball, 1);
        }
    }

    if (ball->x + ball->image->w + ball->speed * ball->dir_x > right->x) {
        if (racket_misses(game, ball, right)) {
            left->score++;
            if (mode_rules(game->mode).scores == SCORES_CLOCK)
                clock_next_hour(left, right);
            get_ready(game, ball, left, right);
        } else {
            return_ball(game, ball, -1);
        }
    }
}

// Where the ball's centre row will be when it reaches this racket's screen
// edge, folded once at each wall.
static int predict_row(const Ball &ball, int side)
{
    int wb = ball.image->w;
    int hb = ball.image->h;
    int distance = (side == SIDE_RIGHT) ? SCREEN_W - ball.x - wb : ball.x;
    int t = ball.y + hb / 2 + distance * ball.dir_y;
    if (t > SCREEN_H)
        t = 2 * SCREEN_H - t;
    if (t < 0)
        t = -t;
    return t;
}

static int aim_for(const Game &game, const Ball &ball, const Racket *racket, int side)
{
    int hr = racket->image->h;
    int t = predict_row(ball, side);
    if (racket->must_miss == 1)
        t = (t > 150) ? t - 150 : t + 150;
    if (mode_rules(game.mode).computer_aim == AIM_ANYWHERE)
        t -= get_random_nb(0, hr);
    else
        t -= hr / 2;
    if (t < 0)
        t = 0;
    if (t > SCREEN_H - hr)
        t = SCREEN_H - hr;
    return t;
}

// The computer player's aim for the racket of either side, in a mode where
// it plays a racket; it presses the buttons of a right racket it plays, the
// caller those of a left one.
void check_one_player(Game game, Ball ball, Racket *racket, int side)
{
    const ModeRules &rules = mode_rules(game.mode);
    if (rules.left != COMPUTER && rules.right != COMPUTER)
        return;
    if (rules.right == COMPUTER) {
        bt[BUTTON_Y] = 0;
        bt[BUTTON_X] = 0;
    }

    if (racket->target == -1 || racket->must_miss == 1) {
        int approaching_past_centre =
            (side == SIDE_RIGHT) ? (ball.dir_x == 1 && ball.x + ball.image->w / 2 > 159)
                                 : (ball.dir_x == -1 && ball.x <= 160);
        int moving_away = (side == SIDE_RIGHT) ? ball.dir_x == -1 : ball.dir_x == 1;
        if (approaching_past_centre)
            racket->target = aim_for(game, ball, racket, side);
        else if (moving_away)
            racket->target = SCREEN_H / 2 - racket->image->h / 2;
    }

    if (racket->target - 5 <= racket->y && racket->y <= racket->target + 5)
        racket->target = -1;

    if (side == SIDE_RIGHT && rules.right == COMPUTER)
        press_towards_aim(racket, SIDE_RIGHT);
}

// A match starts with no order given; set_up_minute is the local minute the
// set-up read (-1 outside Clock mode).
void forget_clock_orders(int set_up_minute)
{
    last_order_minute = -1;
    last_seen_minute = set_up_minute;
}

static void order_miss(Racket *left, Racket *right)
{
    if (right->score == 59)
        right->must_miss = 1;
    else
        left->must_miss = 1;
}

// In the last second of a local minute one racket is ordered to let the
// ball through, once a minute; a minute whose last second had no frame step
// gets its order once it has turned.
static void give_clock_orders(Racket *left, Racket *right)
{
    struct tm *now = get_time();
    int minute_of_day = now->tm_hour * 60 + now->tm_min;
    if (now->tm_sec >= 59 && minute_of_day != last_order_minute) {
        order_miss(left, right);
        last_order_minute = minute_of_day;
    } else if (last_seen_minute != -1 && minute_of_day == (last_seen_minute + 1) % (24 * 60) &&
               last_order_minute != last_seen_minute) {
        order_miss(left, right);
        last_order_minute = last_seen_minute;
    }
    last_seen_minute = minute_of_day;
}

// The clock's orders to miss, then the computer player of a left racket the
// mode gives it (Clock's, and any mode's that has the computer on the left).
void check_clock(Game game, Ball ball, Racket *left, Racket *right)
{
    const ModeRules &rules = mode_rules(game.mode);
    if (rules.scores == SCORES_CLOCK)
        give_clock_orders(left, right);
    if (rules.left == COMPUTER)
        computer_plays(game, ball, left, SIDE_LEFT);
}

static void draw_score_line(Game *game, Racket *left, Racket *right)
{
    char text[12]; // room for any int's digits and the terminator
    if (mode_rules(game->mode).scores == SCORES_HITS) {
        apply_surface(80, 0, kept_text(game->font, "score", game->textcolor), game->screen);
        if (game->hits == 0)
            replace_str(text, "0");
        else
            score_int_to_str(game->hits, text, get_sizeof_int(game->hits));
        apply_surface(200, 0, kept_text(game->font, text, game->textcolor), game->screen);
        return;
    }
    score_int_to_str(left->score, text, 2);
    SDL_Surface *left_text = kept_text(game->font, text, game->textcolor);
    apply_surface(140 - left_text->w, 0, left_text, game->screen);
    score_int_to_str(right->score, text, 2);
    apply_surface(180, 0, kept_text(game->font, text, game->textcolor), game->screen);
}

void game_apply_surface(Game *game, Ball ball, Racket left, Racket right, SDL_Surface *pause)
{
    // Where the overlay shows, the background under it is not drawn.
    const Skin &look = skin_row(game->skin);
    const int overlay_shows = game->hits % 2 == 1 && look.overlay != nullptr;
    if (overlay_shows && game->overlay != nullptr)
        apply_surface_around(game->background, game->screen, look.overlay_x, look.overlay_y,
                             game->overlay);
    else
        apply_surface(0, 0, game->background, game->screen);
    if (overlay_shows)
        apply_surface(look.overlay_x, look.overlay_y, game->overlay, game->screen);
    draw_score_line(game, &left, &right);
    apply_surface(ball.x, ball.y, kept_copy(ball.image, game->screen), game->screen);
    apply_surface(left.x, left.y, left.image, game->screen);
    apply_surface(right.x, right.y, right.image, game->screen);
    pause_apply_surface(game, pause);
    flip_screen(game->screen);
}
