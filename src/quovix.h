// Quovix: the one header. The run's records, the shared codes and every
// function the source units offer each other. Start reading at main.cpp.
#ifndef QUOVIX_H
#define QUOVIX_H

#include <atomic>
#include <csignal>
#include <ctime>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <SDL/SDL_mixer.h>
#include <SDL/SDL_ttf.h>

// Mode codes: the main loop's state, and the main menu's cursor.
constexpr int MODE_MENU = -1;
constexpr int MODE_ONE_PLAYER = 0;
constexpr int MODE_CLOCK = 1;
constexpr int MODE_TWO_PLAYERS = 2;
constexpr int MODE_SPECIAL = 3;
constexpr int MODE_QUIT = 4;
constexpr int MODE_QUIT_PENDING = 9; // inside the main menu's event batch only

// Skin codes: the chooser's cursor, and the look of a match. A skin's code
// is its row in skin_catalogue (below) plus one; SKIN_RANDOM follows the
// catalogue's last skin.
constexpr int SKIN_BASIC = 1;
constexpr int SKIN_EXTENDED = 2;
constexpr int SKIN_KITSCH = 3;
constexpr int SKIN_PINK = 4;
constexpr int SKIN_FUTURE = 5;

// The handheld's joystick buttons (it has 0 to 18): those the game acts on,
// and Select, R and A, which a desktop gamepad's buttons also stand for.
constexpr int BUTTON_UP = 0;
constexpr int BUTTON_DOWN = 4;
constexpr int BUTTON_START = 8;
constexpr int BUTTON_SELECT = 9;
constexpr int BUTTON_L = 10;
constexpr int BUTTON_R = 11;
constexpr int BUTTON_A = 12;
constexpr int BUTTON_B = 13;
constexpr int BUTTON_X = 14;
constexpr int BUTTON_Y = 15;
constexpr int BUTTON_COUNT = 19;

// Key codes compared against key.keysym.sym.
constexpr int KEY_UP = 0;
constexpr int KEY_DOWN = 4;
constexpr int KEY_START = 8;
constexpr int KEY_L = 10;
constexpr int KEY_B = 13;
constexpr int KEY_X = 14;
constexpr int KEY_Y = 15;
constexpr int KEY_C = 99;
constexpr int KEY_MOD_CTRL = 0xC0; // left or right Ctrl

// Screen and timing.
constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
constexpr int SCREEN_BPP = 16;
constexpr int FRAME_MS = 20; // a frame only after more than this
// How many times bigger a desktop window shows the screen, where the display
// has room (fewer where it has not); the full screen shows it as many times
// as fit, and --scale asks for up to that.
constexpr int WINDOW_SCALE = 3;
constexpr int SCALE_MOST = 16;

constexpr int RACKET_W = 4;
constexpr int RACKET_H = 40;
constexpr int LEFT_RACKET_X = 10;
constexpr int RIGHT_RACKET_X = 310;

constexpr int SCORE_TO_WIN = 10;
constexpr int SPECIAL_POINTS_TO_END = 1; // Special ends at the first missed ball

// What a mode is, one row a game mode: its code, who plays each racket, how
// the computer aims, what the scores read and when they end the match. Read
// by the match, the end-of-match check and the pause screen; a code without
// a row (the menu, quitting) drives nothing and never ends a match.
constexpr int PLAYER = 0;          // a racket the player's buttons move
constexpr int COMPUTER = 1;        // a racket the computer player moves
constexpr int MIRRORS_OTHER = 2;   // moves against the other racket's buttons
constexpr int AIM_CENTRE = 0;      // the computer meets the ball with its racket's middle
constexpr int AIM_ANYWHERE = 1;    // with a point of its racket drawn at random
constexpr int SCORES_POINTS = 0;   // each side's points
constexpr int SCORES_HITS = 1;     // the racket hits of the whole match
constexpr int SCORES_CLOCK = 2;    // the local hour and minute, set on the pause screen
constexpr int NEVER_ENDS = 0;
struct ModeRules {
    int mode;
    int left;          // who plays the left racket: PLAYER, COMPUTER or MIRRORS_OTHER
    int right;         // the same for the right racket
    int computer_aim;  // for the rackets the computer plays
    int scores;        // what the scores read
    int ends_at;       // a side with this many points ends the match, or NEVER_ENDS
    int racket_speed;
    int ball_speed;    // at every serve
};
inline constexpr ModeRules mode_table[] = {
    // mode          left       right          aim           scores         ends at          racket, ball
    {MODE_ONE_PLAYER,  PLAYER,   COMPUTER,      AIM_ANYWHERE, SCORES_POINTS, SCORE_TO_WIN,          3, 4},
    {MODE_CLOCK,       COMPUTER, COMPUTER,      AIM_CENTRE,   SCORES_CLOCK,  NEVER_ENDS,            8, 5},
    {MODE_TWO_PLAYERS, PLAYER,   PLAYER,        AIM_CENTRE,   SCORES_POINTS, SCORE_TO_WIN,          3, 4},
    {MODE_SPECIAL,     PLAYER,   MIRRORS_OTHER, AIM_CENTRE,   SCORES_HITS,   SPECIAL_POINTS_TO_END, 3, 4},
};
constexpr int MODE_ROWS = static_cast<int>(sizeof mode_table / sizeof mode_table[0]);
// A row's code is a game mode's: none of the menu's own codes, none twice.
constexpr bool mode_codes_sound()
{
    for (int i = 0; i < MODE_ROWS; i++) {
        const ModeRules &row = mode_table[i];
        if (row.mode == MODE_MENU || row.mode == MODE_QUIT || row.mode == MODE_QUIT_PENDING)
            return false;
        if (row.left == MIRRORS_OTHER && row.right == MIRRORS_OTHER)
            return false;
        for (int j = 0; j < i; j++)
            if (mode_table[j].mode == row.mode)
                return false;
    }
    return true;
}
static_assert(mode_codes_sound(), "each mode row has a code of its own that is a game mode's, "
                                  "and at most one racket mirrors the other");

// The lines of a list screen (the main menu, the skin chooser) stand 22
// pixels apart from the first one's top, closer when that would take the
// last one's top below `last_y`.
constexpr int list_line_step(int first_y, int last_y, int lines)
{
    constexpr int wide_step = 22;
    return lines < 2 || first_y + wide_step * (lines - 1) <= last_y ? wide_step
                                                                    : (last_y - first_y) / (lines - 1);
}

// The main menu, one row an entry from the top: its label and the mode it
// starts (MODE_QUIT leaves the program). While the menu runs, its cursor,
// Game.mode, holds the entry's number.
struct MenuEntry {
    const char *label;
    int mode;
};
inline constexpr MenuEntry menu_entries[] = {
    {"1 player", MODE_ONE_PLAYER},
    {"Clock", MODE_CLOCK},
    {"2 players", MODE_TWO_PLAYERS},
    {"Special", MODE_SPECIAL},
    {"Quit", MODE_QUIT},
};
constexpr int MENU_ENTRIES = static_cast<int>(sizeof menu_entries / sizeof menu_entries[0]);
// Every entry starts a mode of the table or quits, and every mode has its entry.
constexpr bool menu_entry_starts(int mode)
{
    for (const MenuEntry &entry : menu_entries)
        if (entry.mode == mode)
            return true;
    return false;
}
constexpr bool menu_entries_sound()
{
    for (const MenuEntry &entry : menu_entries) {
        bool known = entry.mode == MODE_QUIT;
        for (const ModeRules &row : mode_table)
            known = known || row.mode == entry.mode;
        if (!known)
            return false;
    }
    for (const ModeRules &row : mode_table)
        if (!menu_entry_starts(row.mode))
            return false;
    return menu_entry_starts(MODE_QUIT);
}
static_assert(menu_entries_sound(), "each menu entry starts a mode of mode_table or quits, "
                                    "each mode and Quit has its entry");

struct Game {
    SDL_Surface *screen;
    SDL_Joystick *joystick;
    int mode;
    int skin;
    int hits;
    TTF_Font *font;        // the 28-point match font
    SDL_Color textcolor;
    SDL_Surface *background;
    SDL_Surface *overlay;
    struct tm *now;        // not owned: the C library's static storage
    Mix_Music *music;
    Mix_Chunk *beep2;      // wall bounce, menu presses
    Mix_Chunk *beep1;      // racket hit
};

struct Ball {
    SDL_Surface *image;
    int x;
    int y;
    int dir_x;
    int dir_y;
    int speed;
};

struct Racket {
    SDL_Surface *image;    // the left racket owns it; the right one shares it
    int x;
    int y;
    int score;
    int speed;
    int target;            // the computer player's aim, -1 for none
    int must_miss;         // Clock mode: ordered to let the next ball through
};

// Media files, relative to the working directory.
#define MEDIA_DIR "./medias/"
constexpr const char *FONT_FILE = MEDIA_DIR "digifaw.ttf";
constexpr const char *MUSIC_FILE = MEDIA_DIR "music.mp3";
constexpr const char *BEEP1_FILE = MEDIA_DIR "beep1.wav";
constexpr const char *BEEP2_FILE = MEDIA_DIR "beep2.wav";
constexpr const char *INTRO_FILE = MEDIA_DIR "intro.jpg";
// The pause panels name the buttons of the machine they are played on: the
// handheld's own, and the desk keys on a desktop build.
#ifdef QUOVIX_HANDHELD
constexpr const char *PAUSE_FILE = MEDIA_DIR "pause.bmp";
constexpr const char *PAUSE_TIME_FILE = MEDIA_DIR "pause_time.bmp";
#else
constexpr const char *PAUSE_FILE = MEDIA_DIR "pause_desk.bmp";
constexpr const char *PAUSE_TIME_FILE = MEDIA_DIR "pause_time_desk.bmp";
#endif
constexpr const char *DEATH_FILE = MEDIA_DIR "death.jpg";
constexpr const char *ICON_FILE = MEDIA_DIR "icon.bmp"; // on cyan ground, like the balls
constexpr int MATCH_FONT_PT = 28;
constexpr int SMALL_FONT_PT = 15;

// Everything a skin is: its line and picture on the chooser, and the look
// of a match played in it. The last row is the chooser's "Random", which is
// no skin of its own: the chooser replaces it with a drawn skin, and any code
// without a row of its own plays as Basic.
struct Skin {
    const char *label;
    const char *preview;
    const char *background; // nullptr for "Random" alone
    const char *overlay;    // blinks over the background while hits is odd; nullptr: none
    int overlay_x;
    int overlay_y;
    Uint8 text[3];          // the match's text colour
    const char *ball;       // a BMP, cyan see-through
    Uint8 racket[3];
};

inline constexpr Skin skin_catalogue[] = {
    {"Basic",    MEDIA_DIR "skin_1.jpg", MEDIA_DIR "base.jpg",   nullptr,                   0,   0,
     {255, 255, 255}, MEDIA_DIR "ball.bmp",        {255, 255, 255}},
    {"Extended", MEDIA_DIR "skin_2.jpg", MEDIA_DIR "logo.jpg",   MEDIA_DIR "logo_i.jpg",    124, 140,
     {255, 255, 255}, MEDIA_DIR "ball.bmp",        {255, 255, 255}},
    {"Kitsch",   MEDIA_DIR "skin_3.jpg", MEDIA_DIR "glam.jpg",   MEDIA_DIR "glam_tezz.jpg", 194, 79,
     { 57, 109, 156}, MEDIA_DIR "glam_ball.bmp",   {  3,  15, 100}},
    {"Pink",     MEDIA_DIR "skin_4.jpg", MEDIA_DIR "pink.jpg",   nullptr,                   0,   0,
     {255,   0, 255}, MEDIA_DIR "pink_ball.bmp",   {255,   0, 255}},
    {"Future",   MEDIA_DIR "skin_5.jpg", MEDIA_DIR "future.jpg", nullptr,                   0,   0,
     {255, 255, 255}, MEDIA_DIR "future_ball.bmp", {  3,  15, 100}},
    {"Random",   MEDIA_DIR "skin_6.jpg", nullptr,                nullptr,                   0,   0,
     {  0,   0,   0}, nullptr,                     {  0,   0,   0}},
};

// The chooser's lines, one a row; the last is "Random".
constexpr int SKIN_RANDOM = static_cast<int>(sizeof skin_catalogue / sizeof skin_catalogue[0]);
static_assert(SKIN_FUTURE < SKIN_RANDOM, "every named skin has its row");

// The match's button table: 1 while a button counts as held.
extern int bt[BUTTON_COUNT];

// The clock-setting picture, non-null only while a Clock-mode pause is open.
extern SDL_Surface *pause_time;

// The status the process ends with after an orderly shutdown: 0, or 1 when
// the shutdown was caused by a failure (a menu font that can't be opened).
extern int exit_status;

// A failure the game can't go on from: one line on standard error, what
// failed (what_failed, a printf format naming the file, the text or the
// call) and the library's reason, then the exit handler with status 1.
[[noreturn]] void fatal_error(const char *reason, const char *what_failed, ...)
    __attribute__((format(printf, 2, 3)));

// init
void init_sdl(Game *game, Ball *ball, Racket *left, Racket *right);
void init_sounds(Game *game);
void init_game(Game *game, Ball *ball, Racket *left, Racket *right);
void get_ready(Game *game, Ball *ball, Racket *left, Racket *right);

// misc
// The row of a mode code; a code without one gets a row that drives nothing
// and never ends. Every unit asks here, never the table itself.
const ModeRules &mode_rules(int mode);
void Terminate();
void Terminate_and_free(Game *game);
int get_sizeof_int(int number);
void score_int_to_str(int number, char *text, int width);
SDL_Surface *load_image(const char *file);
void apply_surface(int x, int y, SDL_Surface *source, SDL_Surface *destination);
void fill_black_around(SDL_Surface *screen, int x, int y, const SDL_Surface *cover);
void apply_surface_around(SDL_Surface *source, SDL_Surface *screen, int x, int y,
                          const SDL_Surface *cover);
void seed_random(unsigned seed);
int get_random_nb(int min, int max);
struct tm *get_time();
void replace_str(char *destination, const char *source);
// 1 when a frame is due; screen_goes_on: 0 once the loop's screen has ended.
int frame_due(Uint32 last_frame, Uint32 *now, int screen_goes_on);
void resume_frame_steps(Uint32 *last_frame);
void flip_screen(SDL_Surface *screen);
void play_sound(Mix_Chunk *sound);
void set_grey(SDL_Color *color, Uint8 level);
SDL_Surface *load_picture_or_exit(const char *file);
SDL_Surface *load_picture(const char *file);
Uint32 pixel_at(const SDL_Surface *surface, int x, int y); // the surface locked
constexpr int NO_PRESS = -1;
int press_code(const SDL_Event *event);
SDL_Surface *load_keyed_bmp(const char *file, Uint8 r, Uint8 g, Uint8 b);
SDL_Surface *render_text(TTF_Font *font, const char *text, SDL_Color color);
// The longest text a screen draws, with its terminator: "Press start to
// continue" has 23 characters.
constexpr size_t TEXT_CHARS = 25;
// The end screen's last line names the key that leaves it: the handheld's
// Start button, or on a desk the Enter key that stands for it (Space does
// too), as the pause panels name the desk's keys.
#ifdef QUOVIX_HANDHELD
constexpr const char *CONTINUE_TEXT = "Press start to continue";
#else
constexpr const char *CONTINUE_TEXT = "Press Enter to continue";
#endif
SDL_Surface *kept_text(TTF_Font *font, const char *text, SDL_Color color); // not to be freed
SDL_Surface *kept_copy(SDL_Surface *picture, const SDL_Surface *screen); // not to be freed
void forget_texts();
unsigned long texts_mark();
void forget_texts_since(unsigned long mark);
TTF_Font *open_font_or_exit(int points);
TTF_Font *open_menu_font(Game *game); // kept open until shutdown: never closed by its user
TTF_Font *small_font_or_exit();        // the same font
constexpr int NOTHING_SHOWN = -1000; // a still screen's state before its first frame

// game
void launch_game(Game *game, Ball *ball, Racket *left, Racket *right);
void run_frame_rules(Game *game, Ball *ball, Racket *left, Racket *right);
void handle_match_event(const SDL_Event *event, Game *game, Ball *ball, Racket *left,
                        Racket *right, int *go_on);
void check_special(Game game);
void move_ball_and_rackets(Game *game, Ball *ball, Racket *left, Racket *right);
void check_racket_overflow(Racket *racket);
void check_win_or_rebound(Game *game, Ball *ball, Racket *left, Racket *right);
void check_one_player(Game game, Ball ball, Racket *racket, int side);
void check_clock(Game game, Ball ball, Racket *left, Racket *right);
void forget_clock_orders(int set_up_minute);
void game_apply_surface(Game *game, Ball ball, Racket left, Racket right, SDL_Surface *pause);

// pause
void pause_apply_surface(Game *game, SDL_Surface *pause);
int pause_game(Game *game, Ball *ball, Racket *left, Racket *right);
void end_pause(Game *game, SDL_Surface *pause, int *pause_result);
void check_clock_time(Game *game, Racket *left, Racket *right);

// menu
void menu(Game *game);
int menu_move_logo(Game *game, SDL_Surface **title);
void menu_apply_surface(Game *game, SDL_Surface *title, TTF_Font *font, int y);
void menu_set_textcolor(Game *game, int entry);

// skins
int select_skin(Game *game);
void skin_apply_surface(Game *game, TTF_Font *font, SDL_Surface **previews);
void skin_set_thumbpreview(Game *game, int line, SDL_Surface **previews);
void set_skin(Game *game, Ball *ball, Racket *left, Racket *right);
const Skin &skin_row(int skin);

// gameover
int check_gameover(Game *game, Racket *left, Racket *right);
// Makes the end screen ready when the scores end the match: the ms it took,
// 0 when the match goes on or the screen is ready already.
Uint32 ready_gameover(Game *game, const Racket *left, const Racket *right);
void show_gameover(int outcome, Game *game);

// The platform: the few functions every screen calls, each build's own
// (see docs/HACKING.md for which file holds which build's).
// The keys and gamepad of a desk (desk_keys.cpp; handheld.cpp: as they come)
void desktop_note_joystick(SDL_Joystick *joystick);
int desktop_translate_event(SDL_Event *event);
// The press the desk's Escape key makes, never a joystick's button.
int desk_escape_pressed(const SDL_Event *event);
// One key can stand for two buttons: the second is held back for the next
// read, and taken here.
int take_held_back(SDL_Event *event);
int event_held_back(); // 1 while one is held back
// The handheld's button each of a gamepad's buttons stands for, by its
// number as the platform counts them: NO_HANDHELD_BUTTON for none.
constexpr int NO_HANDHELD_BUTTON = -1;
struct PadLayout {
    const int *buttons;
    int count;
};
extern const PadLayout pad_layout;
// The events (events.cpp), and their waits (native_events.cpp; web.cpp)
int poll_event(SDL_Event *event);
int wait_event(SDL_Event *event);
// The quit request a signal or the end of the game's window stands for,
// handed out once; then whether an event read is handed to the loop,
// translated.
int take_quit_signal(SDL_Event *event);
int hand_out(SDL_Event *event);
// A gamepad that appears after start-up is opened (only a browser shows
// one late); a touch control's press (only the browser's page has them).
void look_for_gamepad();
int take_touch_press(SDL_Event *event);
// The frame pacing's sleep from the reading `now` to the millisecond `due`.
void sleep_until(Uint32 now, Uint32 due);
void before_main_returns(); // the browser's run ends from a timer
// Where the screen is still, sleeps until an event may have come (at once
// where it cannot tell); *last_frame moves on by whole frames meanwhile, and
// it returns when the loop would have handled what came. Only for a screen
// that goes on, with nothing left to do until its next frame.
void rest_until_input(Uint32 *last_frame);
void wake_from_rest(); // from a signal handler: ends that sleep
// The screen (desktop.cpp; handheld.cpp; web.cpp)
SDL_Surface *open_screen();                 // null when the library refuses
int show_screen(SDL_Surface *screen);       // SDL_Flip's result
SDL_Surface *to_screen_format(SDL_Surface *picture);
void toggle_fullscreen(); // between the window and the full screen
// The part of the display a window may take, within w x h (x11.cpp: the
// window manager's work area; elsewhere all of it).
void usable_size(int *w, int *h);
// The largest whole multiple of the screen that a display holds (1 where
// none does), up to SCALE_MOST; for a window at most WINDOW_SCALE of it.
int largest_scale_for(int display_w, int display_h);
int window_scale_for(int display_w, int display_h);
int full_screen_scale_for(int display_w, int display_h);
// Before SDL_Init: what the library is to be told of the display.
void prepare_display();
// --scale N and --fullscreen on a desktop build; any other argument ends
// the program with status 2. The handheld's reads none.
void read_desk_arguments(int argc, char **argv);
// The 5-6-5 screen into a window of 2, 3 or 4 bytes a pixel (locked, at
// least scale times the screen's size), each pixel a scale x scale block.
void present_scaled(const SDL_Surface *screen, SDL_Surface *target, int scale);
// The same for only what changed since the last call (all of it on the
// first, and after forget_presented), the picture's corner at the origin
// in the target: the areas it scaled, in the target's pixels, at most
// PRESENT_AREAS_MAX of them, whole tiles of the screen.
constexpr int PRESENT_TILE = 16;
constexpr int PRESENT_AREAS_MAX = (SCREEN_W / PRESENT_TILE) * (SCREEN_H / PRESENT_TILE) / 2 + 1;
int present_changes(const SDL_Surface *screen, SDL_Surface *target, int scale, int origin_x,
                    int origin_y, SDL_Rect *areas);
void forget_presented();
// SDL 1.2 on SDL2 under X11: the frames scaled straight into SDL2's own
// surface of the window and only the changed areas sent (present_sdl2.cpp).
// Attached at each window opened; the target is null where the frames go
// through the library's flip.
void direct_present_attach(SDL_Surface *window);
SDL_Surface *direct_present_target(const SDL_Surface *window);
int direct_present_send(const SDL_Rect *areas, int count);
void direct_present_exposed(); // the window uncovered: shown again whole
void direct_present_close();   // before the library closes

// A fixed wait (the title's hold, the serve's, the Clock holds, the
// midnight flash): a sleep of ms in steps of at most QUIT_CHECK_MS, ended
// at the first step that finds a quit pending, which the loop after it then
// takes as usual.
constexpr Uint32 QUIT_CHECK_MS = 100;
void fixed_wait(Uint32 ms);
int quit_pending();
// Over the library's handlers of X errors, once the screen is open: a lost
// connection ends the game with one line and status 1, the game's window
// destroyed by another program is a quit request (x11_display.cpp; on the
// builds with a screen of their own, own_screen.cpp: nothing to watch).
void catch_a_lost_display();
int window_is_gone();
// A window-system event: 1 when it stands for a quit request, made one.
int translate_window_event(SDL_Event *event);
int runs_on_sdl2(); // SDL 1.2 on SDL2 rather than classic SDL 1.2

// posix: the process's side that only POSIX systems have
// Before any library starts: descriptors 0, 1 and 2 open (on /dev/null
// where they were closed), SIGPIPE ignored.
void open_standard_streams();
// After SDL_Init: SIGTERM, SIGINT and SIGHUP become a quit request, which
// poll_event and wait_event hand out once; quit_signal is the first that
// came, 0 for none.
void catch_quit_signals();
extern std::atomic<int> quit_signal;
// The code of the event that wakes a wait for a signal, dropped unread.
constexpr int WAKE_EVENT_CODE = 0x5175; // "Qu"
// Once the game ends (a signal, or the exit handler's start) the process is
// gone within QUIT_SIGNAL_GRACE_S, with one line and status 128 + the
// signal, or 1, when it has not ended by itself.
constexpr int QUIT_SIGNAL_GRACE_S = 2;
void start_end_deadline();
void clear_end_deadline();       // once the libraries are shut down
void restore_signals_for_exec(); // before the handheld's menu program replaces the game
void stop_watching_signals();   // before SDL_Quit
// Why the desktop game cannot open a window here (no display and no video
// driver chosen), or null; then the display chosen, or null where the
// library chooses.
const char *missing_display();
const char *choose_video_driver();

#ifdef _WIN32
// windows: posix's functions for Windows, and: the session's end as a quit
// request, once the screen is open; a failure's line shown where there is
// no standard error.
void follow_the_session();
void show_failure(const char *line);
int setenv(const char *name, const char *value, int overwrite); // POSIX's, which Windows lacks
#endif

#endif
