// Every media file missing or damaged, one at a time, under the whole
// program: the scripted game runs as a child process in a scratch directory
// whose medias/ holds the real files but one, through a session that reaches
// every screen (start-up with the window's icon, the music and beeps, the
// title and main menu, the skin chooser, a Clock match in the file's skin
// with racket hits and a pause, a Special match to its game-over screen,
// then Quit). Each damage has one allowed ending, the same for every file
// of a role: the session plays on to its end with status 0, or the game
// names the file and the library's reason in one line and ends with status
// 1. Never a signal, never a hang, never status 0 after a failure the game
// has seen.
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

#include "fixture.h"

namespace {

enum class Kind { Picture, Bmp, Font, Music, Sound };

// What a file is to the game. Each damage does the same to every file of a
// role: the outcomes are a role by damage table (ROLES, below).
enum class Role { Music, Sound, Font, Title, Preview, Court, Overlay, Ball, PausePicture, GameOver, Icon };

// The media files, with their role and the skin whose match shows them
// (Basic for the files that every session uses).
struct MediaFile {
    const char *name;
    Role role;
    int skin;
};

constexpr MediaFile MEDIA_FILES[] = {
    {"music.mp3",        Role::Music,        SKIN_BASIC},
    {"beep1.wav",        Role::Sound,        SKIN_BASIC},
    {"beep2.wav",        Role::Sound,        SKIN_BASIC},
    {"digifaw.ttf",      Role::Font,         SKIN_BASIC},
    {"intro.jpg",        Role::Title,        SKIN_BASIC},
    {"skin_1.jpg",       Role::Preview,      SKIN_BASIC},
    {"skin_2.jpg",       Role::Preview,      SKIN_BASIC},
    {"skin_3.jpg",       Role::Preview,      SKIN_BASIC},
    {"skin_4.jpg",       Role::Preview,      SKIN_BASIC},
    {"skin_5.jpg",       Role::Preview,      SKIN_BASIC},
    {"skin_6.jpg",       Role::Preview,      SKIN_BASIC},
    {"base.jpg",         Role::Court,        SKIN_BASIC},
    {"logo.jpg",         Role::Court,        SKIN_EXTENDED},
    {"glam.jpg",         Role::Court,        SKIN_KITSCH},
    {"pink.jpg",         Role::Court,        SKIN_PINK},
    {"future.jpg",       Role::Court,        SKIN_FUTURE},
    {"logo_i.jpg",       Role::Overlay,      SKIN_EXTENDED},
    {"glam_tezz.jpg",    Role::Overlay,      SKIN_KITSCH},
    {"ball.bmp",         Role::Ball,         SKIN_BASIC},
    {"glam_ball.bmp",    Role::Ball,         SKIN_KITSCH},
    {"pink_ball.bmp",    Role::Ball,         SKIN_PINK},
    {"future_ball.bmp",  Role::Ball,         SKIN_FUTURE},
    // the pause panels this build reads
    {PAUSE_FILE + sizeof MEDIA_DIR - 1,      Role::PausePicture, SKIN_BASIC},
    {PAUSE_TIME_FILE + sizeof MEDIA_DIR - 1, Role::PausePicture, SKIN_BASIC},
    {"death.jpg",        Role::GameOver,     SKIN_BASIC},
    {"icon.bmp",         Role::Icon,         SKIN_BASIC},
};

enum class Damage {
    Missing,   // not there at all
    Half,      // cut to the first half of its bytes
    Foreign,   // bytes of another kind: a valid JPEG where a BMP is expected, text otherwise
    Oversized, // pictures only: a valid picture wider and taller than the screen
};
constexpr Damage DAMAGES[] = {Damage::Missing, Damage::Half, Damage::Foreign, Damage::Oversized};

enum class Outcome {
    PlaysOn,  // the session runs to its Quit, status 0
    Reported, // one line naming the file and the reason, then status 1
    NoRun,    // the damage does not apply to this kind of file
};

struct Ending {
    Outcome outcome;
    const char *why;
};

// Pictures are read by the image library, whatever their format; BMP
// pictures by the BMP loader alone.
struct Endings {
    Ending by_damage[4]; // missing, half, foreign, oversized
};
struct RoleRow {
    Role role;
    const char *name;
    Kind kind;
    Endings endings;
};

constexpr Ending NOT_A_PICTURE = {Outcome::NoRun, "not a picture"};
constexpr Ending GREY_HALF = {Outcome::PlaysOn, "the image library fills the lost half with grey"};
constexpr Ending CLIPPED = {Outcome::PlaysOn, "clipped to the screen"};
constexpr Ending ROW_SHORT = {Outcome::Reported, "the BMP loader wants every row"};
constexpr Ending NOT_A_BMP = {Outcome::Reported, "not a BMP"};

// A picture read by the image library that the game can't go on without:
// named when it can't be read, shown as the library gives it otherwise.
constexpr Endings needed_picture(const char *why)
{
    return Endings{{{Outcome::Reported, why}, GREY_HALF, {Outcome::Reported, why}, CLIPPED}};
}

constexpr RoleRow ROLES[] = {
    {Role::Music, "music", Kind::Music,
     {{{Outcome::PlaysOn, "no music"}, {Outcome::PlaysOn, "the music stops early or is left out"},
       {Outcome::PlaysOn, "no music"}, NOT_A_PICTURE}}},
    {Role::Sound, "sound", Kind::Sound,
     {{{Outcome::PlaysOn, "no sound"}, {Outcome::PlaysOn, "a shorter sound, or none"},
       {Outcome::PlaysOn, "no sound"}, NOT_A_PICTURE}}},
    {Role::Font, "font", Kind::Font,
     {{{Outcome::Reported, "the menu can't open its font"},
       {Outcome::PlaysOn, "the font library opens it and renders blank texts without an error"},
       {Outcome::Reported, "the menu can't open its font"}, NOT_A_PICTURE}}},
    {Role::Title, "title", Kind::Picture, needed_picture("the title can't be shown")},
    {Role::Preview, "preview", Kind::Picture, needed_picture("the chooser can't show it")},
    {Role::Court, "court", Kind::Picture, needed_picture("the match is drawn on it")},
    {Role::Overlay, "overlay", Kind::Picture,
     needed_picture("the match blinks it after every other hit")},
    {Role::Ball, "ball", Kind::Bmp,
     {{{Outcome::Reported, "the serve needs the ball"}, ROW_SHORT, NOT_A_BMP,
       {Outcome::Reported, "the serve has no row to draw from"}}}},
    {Role::PausePicture, "pause picture", Kind::Bmp,
     {{{Outcome::Reported, "the pause screen needs it"}, ROW_SHORT, NOT_A_BMP, CLIPPED}}},
    {Role::GameOver, "game-over picture", Kind::Picture,
     needed_picture("the game-over screen needs it")},
    {Role::Icon, "icon", Kind::Bmp,
     {{{Outcome::PlaysOn, "the window has no icon"},
       {Outcome::PlaysOn, "the BMP loader wants every row: no icon"},
       {Outcome::PlaysOn, "not a BMP: no icon"}, {Outcome::PlaysOn, "a large icon"}}}},
};

const RoleRow &role_row(Role role)
{
    for (const RoleRow &row : ROLES)
        if (row.role == role)
            return row;
    ADD_FAILURE() << "a role without its row in ROLES";
    return ROLES[0];
}

// One run of the session: a file, its damage and how the run must end.
struct Row {
    const char *file;
    Damage damage;
    Outcome outcome;
    const char *why;
};

// Every file with every damage that applies to its role, file by file.
std::vector<Row> damage_runs()
{
    std::vector<Row> runs;
    for (const MediaFile &file : MEDIA_FILES)
        for (Damage damage : DAMAGES) {
            const Ending &ending = role_row(file.role).endings.by_damage[static_cast<int>(damage)];
            if (ending.outcome != Outcome::NoRun)
                runs.push_back(Row{file.name, damage, ending.outcome, ending.why});
        }
    return runs;
}

const char *damage_name(Damage damage)
{
    switch (damage) {
    case Damage::Missing:
        return "missing";
    case Damage::Half:
        return "half";
    case Damage::Foreign:
        return "foreign";
    case Damage::Oversized:
        return "oversized";
    }
    return "?";
}

const char *outcome_name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::PlaysOn:
        return "plays on, status 0";
    case Outcome::Reported:
        return "one line, status 1";
    case Outcome::NoRun:
        return "no run";
    }
    return "?";
}

const MediaFile *media_file(const std::string &name)
{
    for (const MediaFile &file : MEDIA_FILES)
        if (name == file.name)
            return &file;
    return nullptr;
}

Kind kind_of(const MediaFile &file)
{
    return role_row(file.role).kind;
}

bool is_picture(Kind kind)
{
    return kind == Kind::Picture || kind == Kind::Bmp;
}

void put_le(std::string *out, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A valid 24-bit BMP one pixel wider and one taller than the screen, orange.
std::string oversized_bmp()
{
    const unsigned w = SCREEN_W + 1, h = SCREEN_H + 1;
    const unsigned row = (w * 3 + 3) / 4 * 4;
    std::string bmp = "BM";
    put_le(&bmp, 54 + row * h, 4);
    put_le(&bmp, 0, 4);
    put_le(&bmp, 54, 4);
    put_le(&bmp, 40, 4);
    put_le(&bmp, w, 4);
    put_le(&bmp, h, 4);
    put_le(&bmp, 1, 2);
    put_le(&bmp, 24, 2);
    put_le(&bmp, 0, 4);
    put_le(&bmp, row * h, 4);
    put_le(&bmp, 2835, 4);
    put_le(&bmp, 2835, 4);
    put_le(&bmp, 0, 4);
    put_le(&bmp, 0, 4);
    for (unsigned y = 0; y < h; y++) {
        for (unsigned x = 0; x < w; x++)
            bmp += std::string("\x10\x80\xF0", 3);
        bmp.append(row - w * 3, '\0');
    }
    return bmp;
}

// What the damaged file holds ("" leaves it out).
std::string damaged_bytes(const MediaFile &file, Damage damage)
{
    std::string real = read_whole_file(std::string("./medias/") + file.name);
    switch (damage) {
    case Damage::Missing:
        return "";
    case Damage::Half:
        return real.substr(0, real.size() / 2);
    case Damage::Foreign:
        if (kind_of(file) == Kind::Bmp)
            return read_whole_file("./medias/skin_1.jpg");
        return "This is a text file, not a media file.\n";
    case Damage::Oversized:
        // The image library reads a BMP under any name; the BMP loader reads
        // nothing else.
        return oversized_bmp();
    }
    return "";
}

constexpr long EPOCH = 1728000000 + 10 * 3600 + 20 * 60; // 10:20:00 UTC
constexpr long DEADLINE_MS = 600000;

// The session: Clock in the file's skin (racket hits, a pause with the clock
// set), Ctrl and c back to the chooser, back out to the menu, Special in
// Basic to its game-over screen, Start back to the menu, Quit.
std::string session(int skin)
{
    std::ostringstream s;
    s << "epoch " << EPOCH << "\n"
      << "deadline " << DEADLINE_MS << "\n"
      << "after intro.jpg\n"
      << "1200 button " << BUTTON_DOWN << "\n" // Clock
      << "1300 button " << BUTTON_START << "\n"
      << "after skin_1.jpg\n";
    int at = 100;
    for (int n = SKIN_BASIC; n < skin; n++, at += 100)
        s << at << " button " << BUTTON_DOWN << "\n";
    s << at << " button " << BUTTON_X << "\n" // accept
      << "after digifaw.ttf@28\n"
      << "2500 button " << BUTTON_START << "\n" // pause
      << "2600 button " << BUTTON_UP << "\n"    // hour + 1
      << "2700 button " << BUTTON_DOWN << "\n"  // hour - 1
      << "2800 button " << BUTTON_START << "\n" // resume
      << "4500 key " << KEY_C << " 64\n"        // Ctrl and c
      << "after skin_1.jpg\n"
      << "100 button " << BUTTON_B << "\n" // back to the menu
      << "after intro.jpg\n"
      << "1200 key " << KEY_DOWN << "\n"
      << "1250 key " << KEY_DOWN << "\n"
      << "1300 key " << KEY_DOWN << "\n" // Special
      << "1400 key " << START_KEY << "\n"
      << "after skin_1.jpg\n"
      << "100 button " << BUTTON_START << "\n" // Basic
      << "after death.jpg\n"
      << "500 button " << BUTTON_START << "\n" // back to the menu
      << "after intro.jpg\n"
      << "1200 button " << BUTTON_UP << "\n" // Quit
      << "1300 button " << BUTTON_START << "\n";
    return s.str();
}

std::string regex_quoted(const std::string &text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// The name under which the seam counts the game's asking for this file.
std::string load_name(const MediaFile &file)
{
    std::string path = std::string(MEDIA_DIR) + file.name;
    return kind_of(file) == Kind::Font ? path + "@" + std::to_string(SMALL_FONT_PT) : path;
}

// The game's own standard error for this outcome, exit trace included.
std::string expected_errors(const MediaFile &file, Outcome outcome)
{
    std::string line;
    if (outcome == Outcome::Reported) {
        const char *verb = kind_of(file) == Kind::Font ? "open" : "load";
        line = std::string("Couldn't ") + verb + " " + regex_quoted(MEDIA_DIR) +
               regex_quoted(file.name) + ": [^\n]*[^\n ][^\n]*\n";
    }
    return line + EXIT_TRACE_PATTERN;
}

std::string row_name(const Row &row)
{
    std::string name = std::string(row.file) + "_" + damage_name(row.damage);
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.file << " " << damage_name(row.damage) << ": " << outcome_name(row.outcome);
}

class Damaged : public ::testing::TestWithParam<Row> {};

TEST_P(Damaged, EndsOnlyInAnAllowedWay)
{
    const Row &row = GetParam();
    const MediaFile *file = media_file(row.file);
    ASSERT_NE(file, nullptr) << row.file << " is not a media file";
    ScratchMedia media({{row.file, damaged_bytes(*file, row.damage)}});
    ProgramRun run = run_scripted(media.dir(), session(file->skin), 20);
    printf("%-16s %-10s -> %s (%s)\n", row.file, damage_name(row.damage),
           describe_end(run).c_str(), outcome_name(row.outcome));
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timed_out) << "the session hung";
    ASSERT_EQ(run.signal, 0) << "ended by " << describe_end(run) << "\n" << run.err;

    EXPECT_GE(run.loads_of(load_name(*file)), 1) << "the session never asked for " << row.file;
    const int status = row.outcome == Outcome::PlaysOn ? 0 : 1;
    EXPECT_EQ(run.status, status) << row.why << "\n" << run.err;
    EXPECT_TRUE(std::regex_match(run.game_err, std::regex(expected_errors(*file, row.outcome))))
        << "expected " << outcome_name(row.outcome) << " (" << row.why << "), standard error:\n"
        << run.game_err;

    if (row.outcome == Outcome::PlaysOn) {
        // It went through the whole session, ended by its Quit, and left
        // nothing behind.
        EXPECT_EQ(run.counter("segments_left"), 0) << "a screen of the session was never reached";
        EXPECT_EQ(run.counter("events_left"), 0);
        EXPECT_LT(run.counter("now_ms"), DEADLINE_MS) << "ended by the deadline, not by Quit";
        EXPECT_EQ(run.counter("surfaces_alive"), 0);
        EXPECT_EQ(run.counter("surfaces_double_freed"), 0);
        EXPECT_EQ(run.counter("fonts_alive"), 0);
    } else {
        EXPECT_GT(run.counter("segments_left"), 0) << "the session ran to its end";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, Damaged, ::testing::ValuesIn(damage_runs()),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             return row_name(info.param);
                         });

// The files listed are every file of the game's media, and the media
// directory holds nothing else the game could read; every role has its row,
// with a run for each damage that applies to its kind of file and none for
// the others. Prints the runs.
TEST(DamageTable, CoversEveryMediaFileWithEveryDamage)
{
    std::set<std::string> on_disk;
    if (DIR *listing = opendir("./medias")) {
        while (dirent *entry = readdir(listing)) {
            std::string name = entry->d_name;
            static const std::regex media_name(R"(.*\.(jpg|bmp|wav|mp3|ttf))");
            if (std::regex_match(name, media_name))
                on_disk.insert(name);
        }
        closedir(listing);
    }
    // The other build's pause panels, which this build never reads.
#ifdef QUOVIX_HANDHELD
    for (const char *other : {"pause_desk.bmp", "pause_time_desk.bmp"})
#else
    for (const char *other : {"pause.bmp", "pause_time.bmp"})
#endif
        EXPECT_EQ(on_disk.erase(other), 1u) << other;
    std::set<std::string> listed;
    for (const MediaFile &file : MEDIA_FILES)
        listed.insert(file.name);
    EXPECT_EQ(on_disk, listed);

    for (const RoleRow &row : ROLES) {
        SCOPED_TRACE(row.name);
        int rows = 0;
        for (const RoleRow &other : ROLES)
            rows += other.role == row.role ? 1 : 0;
        EXPECT_EQ(rows, 1);
        for (Damage damage : DAMAGES) {
            SCOPED_TRACE(damage_name(damage));
            const bool applies = damage != Damage::Oversized || is_picture(row.kind);
            EXPECT_EQ(row.endings.by_damage[static_cast<int>(damage)].outcome != Outcome::NoRun, applies);
        }
    }
    for (const MediaFile &file : MEDIA_FILES) {
        int rows = 0;
        for (const RoleRow &row : ROLES)
            rows += row.role == file.role ? 1 : 0;
        EXPECT_EQ(rows, 1) << file.name << " has a role without its row";
    }

    printf("%-16s %-17s %-10s %-20s %s\n", "file", "role", "damage", "expected", "why");
    for (const Row &run : damage_runs())
        printf("%-16s %-17s %-10s %-20s %s\n", run.file, role_row(media_file(run.file)->role).name,
               damage_name(run.damage), outcome_name(run.outcome), run.why);
}

} // namespace
