// Every media file the game reads, opened with the loader the game uses for
// it, and the sizes and colours the screens rely on.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// Adds nothing to SeamTest but its own suite name, so these tests share the fixture's set-up.
class MediaTest : public SeamTest {};

// Chooses the loader: a Jpeg goes through IMG_Load, a Bmp through SDL_LoadBMP, which reads no
// other format.
enum class Kind { Jpeg, Bmp, Font, Music, Sound };

// What a picture has to be for the screen that shows it.
enum class Role {
    None,
    Background,   // fills the screen
    Title,        // slides up from the middle: shorter than the screen
    Preview,      // in the skin chooser, above its list at y = 110
    OverlayLogo,  // drawn at (124, 140)
    OverlayHeart, // drawn at (194, 79)
    GameOver,     // drawn at (320 - width, 0)
    Ball,         // cyan ground, made transparent
    Pause,        // mid-grey ground, made transparent
    Icon,         // the window's: 32x32, cyan ground, made transparent
};

struct MediaFile {
    const char *file;
    Kind kind;
    Role role;
};

constexpr MediaFile media[] = {
    {"./medias/music.mp3", Kind::Music, Role::None},
    {"./medias/beep1.wav", Kind::Sound, Role::None},
    {"./medias/beep2.wav", Kind::Sound, Role::None},
    {"./medias/digifaw.ttf", Kind::Font, Role::None},
    {"./medias/intro.jpg", Kind::Jpeg, Role::Title},
    {"./medias/skin_1.jpg", Kind::Jpeg, Role::Preview},
    {"./medias/skin_2.jpg", Kind::Jpeg, Role::Preview},
    {"./medias/skin_3.jpg", Kind::Jpeg, Role::Preview},
    {"./medias/skin_4.jpg", Kind::Jpeg, Role::Preview},
    {"./medias/skin_5.jpg", Kind::Jpeg, Role::Preview},
    {"./medias/skin_6.jpg", Kind::Jpeg, Role::Preview},
    {"./medias/base.jpg", Kind::Jpeg, Role::Background},
    {"./medias/logo.jpg", Kind::Jpeg, Role::Background},
    {"./medias/glam.jpg", Kind::Jpeg, Role::Background},
    {"./medias/pink.jpg", Kind::Jpeg, Role::Background},
    {"./medias/future.jpg", Kind::Jpeg, Role::Background},
    {"./medias/logo_i.jpg", Kind::Jpeg, Role::OverlayLogo},
    {"./medias/glam_tezz.jpg", Kind::Jpeg, Role::OverlayHeart},
    {"./medias/ball.bmp", Kind::Bmp, Role::Ball},
    {"./medias/glam_ball.bmp", Kind::Bmp, Role::Ball},
    {"./medias/pink_ball.bmp", Kind::Bmp, Role::Ball},
    {"./medias/future_ball.bmp", Kind::Bmp, Role::Ball},
    {"./medias/pause.bmp", Kind::Bmp, Role::Pause},
    {"./medias/pause_time.bmp", Kind::Bmp, Role::Pause},
    {"./medias/pause_desk.bmp", Kind::Bmp, Role::Pause},
    {"./medias/pause_time_desk.bmp", Kind::Bmp, Role::Pause},
    {"./medias/death.jpg", Kind::Jpeg, Role::GameOver},
    {"./medias/icon.bmp", Kind::Bmp, Role::Icon},
};

// The corners stand for the ground colour. It has to match exactly, because a colour key makes
// only that one value transparent and a near miss would be drawn.
void expect_corners(SDL_Surface *picture, Rgb colour)
{
    const int right = picture->w - 1, bottom = picture->h - 1;
    EXPECT_EQ(picture_rgb(picture, 0, 0), colour) << "top left";
    EXPECT_EQ(picture_rgb(picture, right, 0), colour) << "top right";
    EXPECT_EQ(picture_rgb(picture, 0, bottom), colour) << "bottom left";
    EXPECT_EQ(picture_rgb(picture, right, bottom), colour) << "bottom right";
}

// The sum may equal the screen size: at x = 124 a picture 196 wide ends at 320 and still fits.
void expect_inside_screen_at(SDL_Surface *picture, int x, int y)
{
    EXPECT_LE(x + picture->w, SCREEN_W);
    EXPECT_LE(y + picture->h, SCREEN_H);
}

// The picture must not be null; the callers assert that first. The checks here don't stop at a
// failure, so one run reports all that is wrong with a picture.
void check_picture(SDL_Surface *picture, Role role)
{
    EXPECT_GT(picture->w, 0);
    EXPECT_GT(picture->h, 0);
    switch (role) {
    case Role::Background:
        EXPECT_EQ(picture->w, SCREEN_W);
        EXPECT_EQ(picture->h, SCREEN_H);
        break;
    case Role::Title:
        // Strictly shorter, since a title as high as the screen would have no room to slide.
        EXPECT_LT(picture->h, SCREEN_H);
        EXPECT_LE(picture->w, SCREEN_W);
        break;
    case Role::Preview:
        // A preview 80 rows high leaves 30 of the 110 rows above the list.
        EXPECT_LE(picture->h, 80);
        EXPECT_LE(picture->w, SCREEN_W);
        break;
    case Role::OverlayLogo:
        expect_inside_screen_at(picture, 124, 140);
        break;
    case Role::OverlayHeart:
        expect_inside_screen_at(picture, 194, 79);
        break;
    case Role::GameOver:
        // Drawn at 320 - width, the picture ends at the right edge whatever its size. It is enough
        // that the width fits the screen, which is what checking at (0, 0) asks.
        expect_inside_screen_at(picture, 0, 0);
        break;
    case Role::Ball:
        expect_corners(picture, Rgb{0, 255, 255});
        // A ball higher than the screen would leave no row to serve it from.
        EXPECT_LE(picture->h, SCREEN_H);
        break;
    case Role::Pause:
        expect_corners(picture, Rgb{128, 128, 128});
        expect_inside_screen_at(picture, 0, 0);
        break;
    case Role::Icon:
        EXPECT_EQ(picture->w, 32);
        EXPECT_EQ(picture->h, 32);
        expect_corners(picture, Rgb{0, 255, 255});
        // Cyan is the transparent colour, so cyan in the middle as well would suggest an empty
        // icon.
        EXPECT_FALSE(picture_rgb(picture, 16, 16) == (Rgb{0, 255, 255})) << "nothing in the middle";
        break;
    case Role::None:
        break;
    }
}

// Fatal assertions leave only this function, so after a broken font the caller goes on to the next
// file.
void check_font(const char *file)
{
    for (int points : {SMALL_FONT_PT, MATCH_FONT_PT}) {
        SCOPED_TRACE(::testing::Message() << points << " points");
        TTF_Font *font = TTF_OpenFont(file, points);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        for (const char *text : {"Game over", "07", "1 player", "Select a skin"}) {
            SCOPED_TRACE(text);
            SDL_Surface *rendered = TTF_RenderText_Solid(font, text, SDL_Color{255, 255, 255, 0});
            ASSERT_NE(rendered, nullptr) << TTF_GetError();
            // A non-null surface isn't proof enough: a damaged font can open and render blank
            // texts without an error, so the drawn pixels are looked for.
            EXPECT_FALSE(ink_box(rendered).empty()) << "nothing drawn";
            EXPECT_LE(rendered->w, SCREEN_W);
            SDL_FreeSurface(rendered);
        }
        TTF_CloseFont(font);
    }
}

// ------------------------------------------------ the pause panels' labels

// One label of a pause panel, "KEYS: what", as tools/make_media.sh writes it:
// a comma or "or" between alternatives, a slash between the two directions
// of one setting ("Up/Down", "Stick up/down").
struct PanelLabel {
    std::vector<std::vector<std::string>> alternatives; // each one or two names
    std::string what;
};

PanelLabel parse_label(const std::string &label)
{
    PanelLabel parsed;
    const size_t colon = label.rfind(": ");
    if (colon == std::string::npos)
        return parsed;
    parsed.what = label.substr(colon + 2);
    std::string keys = std::regex_replace(label.substr(0, colon), std::regex(" or "), ", ");
    std::istringstream in(keys);
    std::string alternative;
    while (std::getline(in, alternative, ',')) {
        alternative = std::regex_replace(alternative, std::regex("^ +| +$"), "");
        std::vector<std::string> names;
        const size_t slash = alternative.find('/');
        if (slash == std::string::npos) {
            names.push_back(alternative);
        } else {
            std::string first = alternative.substr(0, slash);
            std::string second = alternative.substr(slash + 1);
            // "Stick up/down": the second direction shares the first's words.
            const size_t space = first.rfind(' ');
            if (second.find(' ') == std::string::npos && space != std::string::npos)
                second = first.substr(0, space + 1) + second;
            names = {first, second};
        }
        parsed.alternatives.push_back(names);
    }
    return parsed;
}

// The panels' labels, by the suffix of their files, from the lines that
// call pause_panels (SUFFIX RESUME MENU HOUR MINUTE).
std::map<std::string, std::vector<std::string>> pause_panel_labels()
{
    std::map<std::string, std::vector<std::string>> panels;
    std::istringstream lines(source_file("tools/make_media.sh"));
    std::string line;
    const std::regex word(R"re("([^"]*)"|'([^']*)'|([^ "']+))re");
    while (std::getline(lines, line)) {
        if (line.rfind("pause_panels ", 0) != 0)
            continue;
        std::vector<std::string> words;
        const std::string rest = line.substr(13);
        for (std::sregex_iterator it(rest.begin(), rest.end(), word), end; it != end; ++it)
            for (int group = 1; group <= 3; group++)
                if ((*it)[group].matched)
                    words.push_back((*it)[group].str());
        if (!words.empty())
            panels[words[0]] = std::vector<std::string>(words.begin() + 1, words.end());
    }
    return panels;
}

// The names the desk panels shorten to fit.
const std::map<std::string, std::string> short_key_names = {
    {"Esc", "Escape"}, {"PgUp", "Page Up"}, {"PgDn", "Page Down"},
    {"Up", "Up arrow"}, {"Down", "Down arrow"},
};

// Each pause panel names controls of the README's table, and only those that
// do there what the label says: the desk panels its desktop keys, the
// handheld's its buttons; and every control of the table that does it on the
// pause screen is named by at least one of them.
TEST(PausePanels, NameTheControlsOfTheReadmesTable)
{
    const std::vector<ControlsRow> controls = readme_controls();
    ASSERT_GE(controls.size(), 5u) << "no controls table in README.md";
    const auto panels = pause_panel_labels();
    ASSERT_EQ(panels.size(), 2u) << "a desk and a handheld set of panels in tools/make_media.sh";

    // The labels in pause_panels' order, and the pause column's words for the
    // first (and second) direction of each.
    struct Meaning {
        const char *what;
        std::vector<std::string> on_pause;
    };
    const Meaning meanings[] = {
        {"resume", {"resume"}},
        {"menu", {"back to the menu"}},
        {"hour", {"Clock: hour + 1", "Clock: hour − 1"}},
        {"minute", {"Clock: minute + 1", "Clock: minute − 1"}},
    };
    // This build reads the panels of its own machine, "pause" SUFFIX ".bmp";
    // the other set is the other machine's.
    const std::string this_build = media_name(PAUSE_FILE);
#ifdef QUOVIX_HANDHELD
    const bool built_for_handheld = true;
#else
    const bool built_for_handheld = false;
#endif
    ASSERT_EQ(panels.count(this_build.substr(5, this_build.size() - 5 - 4)), 1u)
        << "no panels make " << this_build;
    for (const auto &panel : panels) {
        const bool handheld =
            ("pause" + panel.first + ".bmp" == this_build) == built_for_handheld;
        SCOPED_TRACE("pause panels \"" + panel.first + "\"");
        ASSERT_EQ(panel.second.size(), std::size(meanings));
        for (size_t i = 0; i < std::size(meanings); i++) {
            const Meaning &meaning = meanings[i];
            SCOPED_TRACE(panel.second[i]);
            const PanelLabel label = parse_label(panel.second[i]);
            EXPECT_EQ(label.what, meaning.what);
            ASSERT_FALSE(label.alternatives.empty());
            std::vector<std::set<std::string>> named(meaning.on_pause.size());
            for (const auto &names : label.alternatives) {
                ASSERT_EQ(names.size(), meaning.on_pause.size()) << "directions of \"" << names[0] << "\"";
                for (size_t d = 0; d < names.size(); d++) {
                    std::string name = names[d];
                    if (!handheld && short_key_names.count(name) != 0)
                        name = short_key_names.at(name);
                    bool found = false;
                    for (const ControlsRow &row : controls) {
                        if (row.on_pause != meaning.on_pause[d])
                            continue;
                        const bool names_it =
                            handheld ? row.button_name == name
                                     : std::find(row.keys.begin(), row.keys.end(), name) != row.keys.end();
                        if (names_it) {
                            found = true;
                            named[d].insert(handheld ? row.button_name : row.keys[0]);
                        }
                    }
                    EXPECT_TRUE(found) << "\"" << names[d] << "\" is no control for \""
                                       << meaning.on_pause[d] << "\" in the README's table";
                }
            }
            for (size_t d = 0; d < meaning.on_pause.size(); d++) {
                for (const ControlsRow &row : controls) {
                    const bool has_name = handheld ? row.button >= 0 : !row.keys.empty();
                    if (row.on_pause != meaning.on_pause[d] || !has_name)
                        continue;
                    EXPECT_EQ(named[d].count(handheld ? row.button_name : row.keys[0]), 1u)
                        << "the panel leaves out the control for \"" << meaning.on_pause[d] << "\"";
                }
            }
        }
    }
}

} // namespace

// Start-up opened audio output as the handheld plays it: 22050 samples a
// second, signed 16-bit little-endian, stereo.
TEST_F(MediaTest, AudioIsOpenForTheSounds)
{
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Mix_QuerySpec returns how many times the device has been opened, 0 if it isn't open. The
    // values are filled in only when it is.
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1) << "audio output is not open";
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(channels, 2);
}

TEST_F(MediaTest, EveryFileLoadsWithTheGamesLoader)
{
    // Mix_LoadWAV converts samples to the output format, so without open audio each sound would
    // fail for a reason that has nothing to do with its file.
    ASSERT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1) << "audio output is not open";
    for (const MediaFile &m : media) {
        SCOPED_TRACE(m.file);
        switch (m.kind) {
        case Kind::Jpeg: {
            SDL_Surface *picture = IMG_Load(m.file);
            ASSERT_NE(picture, nullptr) << IMG_GetError();
            check_picture(picture, m.role);
            SDL_FreeSurface(picture);
            break;
        }
        case Kind::Bmp: {
            SDL_Surface *picture = SDL_LoadBMP(m.file);
            ASSERT_NE(picture, nullptr) << SDL_GetError();
            check_picture(picture, m.role);
            SDL_FreeSurface(picture);
            break;
        }
        case Kind::Font:
            check_font(m.file);
            break;
        case Kind::Music: {
            Mix_Music *music = Mix_LoadMUS(m.file);
            ASSERT_NE(music, nullptr) << Mix_GetError();
            Mix_FreeMusic(music);
            break;
        }
        case Kind::Sound: {
            Mix_Chunk *sound = Mix_LoadWAV(m.file);
            ASSERT_NE(sound, nullptr) << Mix_GetError();
            // A sound can load and still hold no samples; alen is its length in bytes.
            EXPECT_GT(sound->alen, 0u);
            Mix_FreeChunk(sound);
            break;
        }
        }
    }
    // The loop frees each picture and rendered text it makes, so a surface left over here is a
    // leak.
    EXPECT_EQ(seam_surfaces_alive(), 0);
}

// The music is one channel at the mixer's 22050 Hz: the mixer decodes it
// once and plays it on both sides without resampling, for about half the
// instructions a stereo file takes (bench/music_decode.sh).
TEST_F(MediaTest, MusicIsOneChannelAtTheMixersRate)
{
    std::ifstream in(MUSIC_FILE, std::ios::binary);
    ASSERT_TRUE(in) << MUSIC_FILE;
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    size_t at = 0;
    // Looks for the eleven set bits that open an MPEG frame header: 0xFF, then a byte whose top
    // three bits are set, such as 0xF3. Anything before them, a tag for example, is skipped. At
    // least four bytes must remain, because the header fields are read from them.
    while (at + 4 <= bytes.size() && !(bytes[at] == 0xFF && (bytes[at + 1] & 0xE0) == 0xE0))
        at++;
    ASSERT_LE(at + 4, bytes.size()) << "no MPEG audio frame";
    // With a second byte of 0xF3, 1111 0011 in binary, bits 4 and 3 give version 2 and bits 2 and
    // 1 give layer 1. Only this first frame is examined.
    const int version = (bytes[at + 1] >> 3) & 3;     // 2: MPEG-2, 22050 Hz among its rates
    const int layer = (bytes[at + 1] >> 1) & 3;       // 1: layer III
    const int rate_index = (bytes[at + 2] >> 2) & 3;  // 0 in MPEG-2: 22050 Hz
    const int channel_mode = (bytes[at + 3] >> 6) & 3; // 3: one channel
    EXPECT_EQ(version, 2);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(rate_index, 0);
    EXPECT_EQ(channel_mode, 3);
}

// The desktop's icons (data/icons, the hicolor theme's layout): one square
// picture at each size with a see-through shape round it, and the window's
// icon the 32-pixel one, cut where that one is less than half covered.
TEST_F(MediaTest, DesktopIconsAtEverySizeAndTheWindowsIconAmongThem)
{
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string file = "./data/icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/quovix.png";
        SCOPED_TRACE(file);
        SDL_Surface *icon = media_picture(file.c_str());
        ASSERT_NE(icon, nullptr) << IMG_GetError();
        EXPECT_EQ(icon->w, size);
        EXPECT_EQ(icon->h, size);
        // Without an alpha mask SDL reports each pixel as fully opaque, so the checks below would
        // say nothing about the shape.
        ASSERT_NE(icon->format->Amask, 0u) << "no transparency";
        auto alpha = [icon](int x, int y) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel_at(icon, x, y), icon->format, &r, &g, &b, &a);
            return static_cast<int>(a);
        };
        // Pixels are read straight from memory, which SDL allows only while a surface that needs
        // locking is locked. It stays locked until the comparison with the window's icon is done.
        SDL_LockSurface(icon);
        const int last = size - 1;
        for (int corner : {alpha(0, 0), alpha(last, 0), alpha(0, last), alpha(last, last)})
            EXPECT_LT(corner, 128) << "a corner shows";
        EXPECT_EQ(alpha(size / 2, size / 2), 255) << "the middle is see-through";
        if (size == 32) {
            SDL_Surface *window = media_picture(ICON_FILE);
            ASSERT_NE(window, nullptr);
            ASSERT_EQ(window->w, 32);
            ASSERT_EQ(window->h, 32);
            SDL_LockSurface(window);
            for (int y = 0; y < size; y++)
                for (int x = 0; x < size; x++) {
                    const Rgb shown = picture_rgb(window, x, y);
                    // 128 is the first value that counts as at least half covered: alpha 128 keeps
                    // the picture's colour, 127 becomes the cyan that is made transparent. A
                    // colour key has no partial cover, so each pixel goes one way or the other.
                    if (alpha(x, y) >= 128)
                        EXPECT_EQ(shown, picture_rgb(icon, x, y)) << "at " << x << ", " << y;
                    else
                        EXPECT_EQ(shown, (Rgb{0, 255, 255})) << "at " << x << ", " << y;
                }
            SDL_UnlockSurface(window);
        }
        SDL_UnlockSurface(icon);
    }
}
