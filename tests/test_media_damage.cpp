// Every media file missing or damaged, one at a time, under the whole
// program: the scripted game runs as a child process in a scratch directory
// whose medias/ holds the real files but one, through a session that reaches
// every screen (start-up with the music and beeps, the title and main menu,
// the skin chooser, a Clock match in the file's skin with racket hits and a
// pause, a Special match to its game-over screen, then Quit). Each damage has
// one allowed ending: the session plays on to its end with status 0, or the
// game names the file and the library's reason in one line and ends with
// status 1, or (a background or overlay that the match can't draw) it ends
// with status 1 through a failed blit, silently. Never a signal, never a
// hang, never status 0 after a failure the game has seen.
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

// The media files, with the skin whose match shows them (Basic for the files
// that every session uses). Pictures are read by the image library, whatever
// their format; BMP pictures by the BMP loader alone.
struct MediaFile {
    const char *name;
    Kind kind;
    int skin;
};

constexpr MediaFile MEDIA_FILES[] = {
    {"music.mp3",        Kind::Music,   SKIN_BASIC},
    {"beep1.wav",        Kind::Sound,   SKIN_BASIC},
    {"beep2.wav",        Kind::Sound,   SKIN_BASIC},
    {"digifaw.ttf",      Kind::Font,    SKIN_BASIC},
    {"intro.jpg",        Kind::Picture, SKIN_BASIC},
    {"skin_1.jpg",       Kind::Picture, SKIN_BASIC},
    {"skin_2.jpg",       Kind::Picture, SKIN_BASIC},
    {"skin_3.jpg",       Kind::Picture, SKIN_BASIC},
    {"skin_4.jpg",       Kind::Picture, SKIN_BASIC},
    {"skin_5.jpg",       Kind::Picture, SKIN_BASIC},
    {"skin_6.jpg",       Kind::Picture, SKIN_BASIC},
    {"base.jpg",         Kind::Picture, SKIN_BASIC},
    {"logo.jpg",         Kind::Picture, SKIN_EXTENDED},
    {"glam.jpg",         Kind::Picture, SKIN_KITSCH},
    {"pink.jpg",         Kind::Picture, SKIN_PINK},
    {"future.jpg",       Kind::Picture, SKIN_FUTURE},
    {"logo_i.jpg",       Kind::Picture, SKIN_EXTENDED},
    {"glam_tezz.jpg",    Kind::Picture, SKIN_KITSCH},
    {"ball.bmp",         Kind::Bmp,     SKIN_BASIC},
    {"glam_ball.bmp",    Kind::Bmp,     SKIN_KITSCH},
    {"pink_ball.bmp",    Kind::Bmp,     SKIN_PINK},
    {"future_ball.bmp",  Kind::Bmp,     SKIN_FUTURE},
    {"pause.bmp",        Kind::Bmp,     SKIN_BASIC},
    {"pause_time.bmp",   Kind::Bmp,     SKIN_BASIC},
    {"death.jpg",        Kind::Picture, SKIN_BASIC},
};

enum class Damage {
    Missing,   // not there at all
    Half,      // cut to the first half of its bytes
    Foreign,   // bytes of another kind: a valid JPEG where a BMP is expected, text otherwise
    Oversized, // pictures only: a valid picture wider and taller than the screen
};

enum class Outcome {
    PlaysOn,  // the session runs to its Quit, status 0
    Reported, // one line naming the file and the reason, then status 1
    Silent,   // status 1 through the exit handler, no line of the game's own
};

struct Row {
    const char *file;
    Damage damage;
    Outcome outcome;
    const char *why;
};

constexpr Row TABLE[] = {
    {"music.mp3", Damage::Missing, Outcome::PlaysOn, "no music"},
    {"music.mp3", Damage::Half, Outcome::PlaysOn, "the music stops early or is left out"},
    {"music.mp3", Damage::Foreign, Outcome::PlaysOn, "no music"},
    {"beep1.wav", Damage::Missing, Outcome::PlaysOn, "no hit sound"},
    {"beep1.wav", Damage::Half, Outcome::PlaysOn, "a shorter hit sound, or none"},
    {"beep1.wav", Damage::Foreign, Outcome::PlaysOn, "no hit sound"},
    {"beep2.wav", Damage::Missing, Outcome::PlaysOn, "no bounce or menu sound"},
    {"beep2.wav", Damage::Half, Outcome::PlaysOn, "a shorter bounce sound, or none"},
    {"beep2.wav", Damage::Foreign, Outcome::PlaysOn, "no bounce or menu sound"},
    {"digifaw.ttf", Damage::Missing, Outcome::Reported, "the menu can't open its font"},
    {"digifaw.ttf", Damage::Half, Outcome::PlaysOn,
     "the font library opens it and renders blank texts without an error"},
    {"digifaw.ttf", Damage::Foreign, Outcome::Reported, "the menu can't open its font"},
    {"intro.jpg", Damage::Missing, Outcome::Reported, "the title can't be shown"},
    {"intro.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"intro.jpg", Damage::Foreign, Outcome::Reported, "the title can't be shown"},
    {"intro.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"skin_1.jpg", Damage::Missing, Outcome::Reported, "the chooser can't show it"},
    {"skin_1.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"skin_1.jpg", Damage::Foreign, Outcome::Reported, "the chooser can't show it"},
    {"skin_1.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"skin_2.jpg", Damage::Missing, Outcome::Reported, "the chooser can't show it"},
    {"skin_2.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"skin_2.jpg", Damage::Foreign, Outcome::Reported, "the chooser can't show it"},
    {"skin_2.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"skin_3.jpg", Damage::Missing, Outcome::Reported, "the chooser can't show it"},
    {"skin_3.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"skin_3.jpg", Damage::Foreign, Outcome::Reported, "the chooser can't show it"},
    {"skin_3.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"skin_4.jpg", Damage::Missing, Outcome::Reported, "the chooser can't show it"},
    {"skin_4.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"skin_4.jpg", Damage::Foreign, Outcome::Reported, "the chooser can't show it"},
    {"skin_4.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"skin_5.jpg", Damage::Missing, Outcome::Reported, "the chooser can't show it"},
    {"skin_5.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"skin_5.jpg", Damage::Foreign, Outcome::Reported, "the chooser can't show it"},
    {"skin_5.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"skin_6.jpg", Damage::Missing, Outcome::Reported, "the chooser can't show it"},
    {"skin_6.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"skin_6.jpg", Damage::Foreign, Outcome::Reported, "the chooser can't show it"},
    {"skin_6.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"base.jpg", Damage::Missing, Outcome::Silent, "the first match blit fails"},
    {"base.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"base.jpg", Damage::Foreign, Outcome::Silent, "the first match blit fails"},
    {"base.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"logo.jpg", Damage::Missing, Outcome::Silent, "the first match blit fails"},
    {"logo.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"logo.jpg", Damage::Foreign, Outcome::Silent, "the first match blit fails"},
    {"logo.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"glam.jpg", Damage::Missing, Outcome::Silent, "the first match blit fails"},
    {"glam.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"glam.jpg", Damage::Foreign, Outcome::Silent, "the first match blit fails"},
    {"glam.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"pink.jpg", Damage::Missing, Outcome::Silent, "the first match blit fails"},
    {"pink.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"pink.jpg", Damage::Foreign, Outcome::Silent, "the first match blit fails"},
    {"pink.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"future.jpg", Damage::Missing, Outcome::Silent, "the first match blit fails"},
    {"future.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"future.jpg", Damage::Foreign, Outcome::Silent, "the first match blit fails"},
    {"future.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"logo_i.jpg", Damage::Missing, Outcome::Silent, "the blit after the first hit fails"},
    {"logo_i.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"logo_i.jpg", Damage::Foreign, Outcome::Silent, "the blit after the first hit fails"},
    {"logo_i.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"glam_tezz.jpg", Damage::Missing, Outcome::Silent, "the blit after the first hit fails"},
    {"glam_tezz.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"glam_tezz.jpg", Damage::Foreign, Outcome::Silent, "the blit after the first hit fails"},
    {"glam_tezz.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"ball.bmp", Damage::Missing, Outcome::Reported, "the serve needs the ball"},
    {"ball.bmp", Damage::Half, Outcome::Reported, "the BMP loader wants every row"},
    {"ball.bmp", Damage::Foreign, Outcome::Reported, "not a BMP"},
    {"ball.bmp", Damage::Oversized, Outcome::Reported, "the serve has no row to draw from"},
    {"glam_ball.bmp", Damage::Missing, Outcome::Reported, "the serve needs the ball"},
    {"glam_ball.bmp", Damage::Half, Outcome::Reported, "the BMP loader wants every row"},
    {"glam_ball.bmp", Damage::Foreign, Outcome::Reported, "not a BMP"},
    {"glam_ball.bmp", Damage::Oversized, Outcome::Reported, "the serve has no row to draw from"},
    {"pink_ball.bmp", Damage::Missing, Outcome::Reported, "the serve needs the ball"},
    {"pink_ball.bmp", Damage::Half, Outcome::Reported, "the BMP loader wants every row"},
    {"pink_ball.bmp", Damage::Foreign, Outcome::Reported, "not a BMP"},
    {"pink_ball.bmp", Damage::Oversized, Outcome::Reported, "the serve has no row to draw from"},
    {"future_ball.bmp", Damage::Missing, Outcome::Reported, "the serve needs the ball"},
    {"future_ball.bmp", Damage::Half, Outcome::Reported, "the BMP loader wants every row"},
    {"future_ball.bmp", Damage::Foreign, Outcome::Reported, "not a BMP"},
    {"future_ball.bmp", Damage::Oversized, Outcome::Reported, "the serve has no row to draw from"},
    {"pause.bmp", Damage::Missing, Outcome::Reported, "the pause screen needs it"},
    {"pause.bmp", Damage::Half, Outcome::Reported, "the BMP loader wants every row"},
    {"pause.bmp", Damage::Foreign, Outcome::Reported, "not a BMP"},
    {"pause.bmp", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"pause_time.bmp", Damage::Missing, Outcome::Reported, "the Clock pause needs it"},
    {"pause_time.bmp", Damage::Half, Outcome::Reported, "the BMP loader wants every row"},
    {"pause_time.bmp", Damage::Foreign, Outcome::Reported, "not a BMP"},
    {"pause_time.bmp", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
    {"death.jpg", Damage::Missing, Outcome::Reported, "the game-over screen needs it"},
    {"death.jpg", Damage::Half, Outcome::PlaysOn, "the image library fills the lost half with grey"},
    {"death.jpg", Damage::Foreign, Outcome::Reported, "the game-over screen needs it"},
    {"death.jpg", Damage::Oversized, Outcome::PlaysOn, "clipped to the screen"},
};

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
    case Outcome::Silent:
        return "silent, status 1";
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

bool is_picture(Kind kind)
{
    return kind == Kind::Picture || kind == Kind::Bmp;
}

std::string real_bytes(const std::string &name)
{
    std::ifstream in("./medias/" + name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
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
    std::string real = real_bytes(file.name);
    switch (damage) {
    case Damage::Missing:
        return "";
    case Damage::Half:
        return real.substr(0, real.size() / 2);
    case Damage::Foreign:
        if (file.kind == Kind::Bmp)
            return real_bytes("skin_1.jpg");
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
    return file.kind == Kind::Font ? path + "@" + std::to_string(SMALL_FONT_PT) : path;
}

// The game's own standard error for this outcome, exit trace included.
std::string expected_errors(const MediaFile &file, Outcome outcome)
{
    std::string line;
    if (outcome == Outcome::Reported) {
        const char *verb = file.kind == Kind::Font ? "open" : "load";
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

INSTANTIATE_TEST_SUITE_P(EveryFile, Damaged, ::testing::ValuesIn(TABLE),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             return row_name(info.param);
                         });

// The table holds every file of the game's media, each with every damage
// that applies to it, once; and the media directory holds nothing else the
// game could read. Prints the table.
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
    std::set<std::string> listed;
    for (const MediaFile &file : MEDIA_FILES)
        listed.insert(file.name);
    EXPECT_EQ(on_disk, listed);

    printf("%-16s %-10s %-20s %s\n", "file", "damage", "expected", "why");
    for (const Row &row : TABLE)
        printf("%-16s %-10s %-20s %s\n", row.file, damage_name(row.damage),
               outcome_name(row.outcome), row.why);

    for (const MediaFile &file : MEDIA_FILES) {
        SCOPED_TRACE(file.name);
        for (Damage damage : {Damage::Missing, Damage::Half, Damage::Foreign, Damage::Oversized}) {
            SCOPED_TRACE(damage_name(damage));
            int rows = 0;
            for (const Row &row : TABLE)
                if (row.damage == damage && file.name == std::string(row.file))
                    rows++;
            const bool applies = damage != Damage::Oversized || is_picture(file.kind);
            EXPECT_EQ(rows, applies ? 1 : 0);
        }
    }
    for (const Row &row : TABLE)
        EXPECT_NE(media_file(row.file), nullptr) << row.file;
}

} // namespace
