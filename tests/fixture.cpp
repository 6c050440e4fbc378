/*
 * Support code shared by the tests: it starts the game once per process, puts its records into a
 * chosen match state, and turns what the game shows into data that can be compared. The seam's
 * flip hook copies the screen into frames, while Canvas draws the expected picture straight
 * through the libraries, past the seam's counts; frame_diff and same_frame then compare raw
 * pixels. ScratchMedia builds a throwaway media folder, and run_scripted runs the whole program in
 * a child process and sorts its error output into counters and the game's own text. The static
 * Records, the global seam and the caches of pictures and fonts live across tests, so a test needs
 * the start-up first, then a seam reset, then its own hooks and events.
 */
#include "fixture.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::ostream &operator<<(std::ostream &out, const Rgb &c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Hands out the one set of records the whole process shares, so changes a test makes to them stay
// until match_in or another test overwrites them. The threadsafe style makes a death test run the
// test program afresh instead of carrying on in a forked copy of a process with SDL already open.
Records &started_game()
{
    static Records records;
    static bool started = false;
    // Every test: the flags are put back as they were after each test.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // The mark is set before init_sdl runs, so a call back into this function during start-up
    // would not start the game a second time.
    if (!started) {
        started = true;
        init_sdl(&records.game, &records.ball, &records.left, &records.right);
    }
    return records;
}

// Sets up a new match on the shared records. Mode and skin are written first so that they are in
// place when init_game runs, and the old pictures are let go before it, since their pointers would
// otherwise be lost.
Records &match_in(int mode, int skin)
{
    Records &r = started_game();
    r.game.mode = mode;
    r.game.skin = skin;
    // The end of the previous match set up here, as the match loop would
    // end it, without touching this test's counts.
    seam_release_quietly(r.game.background);
    r.game.background = nullptr;
    seam_release_quietly(r.game.overlay);
    r.game.overlay = nullptr;
    init_game(&r.game, &r.ball, &r.left, &r.right);
    // bt is global and outlives a test, so entries left set by an earlier one would carry over
    // into this match.
    for (int &entry : bt)
        entry = 0;
    return r;
}

// Starts from a complete match_in and then overwrites only what the state describes; the rackets'
// x, for one, stays as init_game left it.
Records &match_in_state(const MatchState &state)
{
    Records &r = match_in(state.mode, state.skin);
    r.ball.x = state.ball_x;
    r.ball.y = state.ball_y;
    r.ball.dir_x = state.dir_x;
    r.ball.dir_y = state.dir_y;
    // A speed of 0 stands for the mode's own ball speed, so a state that leaves the field at zero
    // still gets a moving ball.
    r.ball.speed = state.ball_speed != 0 ? state.ball_speed : mode_rules(state.mode).ball_speed;
    r.left.y = state.left_y;
    r.right.y = state.right_y;
    r.left.score = state.left_score;
    r.right.score = state.right_score;
    // Targets and orders to miss are cleared last, so the rackets begin with no plan left from the
    // set-up.
    r.left.target = -1;
    r.right.target = -1;
    r.left.must_miss = 0;
    r.right.must_miss = 0;
    r.game.hits = state.hits;
    return r;
}

// Gives the colour as SDL expands it from the stored 16-bit pixel. Compare it with the result of
// screen_rgb rather than with the colour first asked for, which may have lost its low bits.
Rgb Frame::at(int x, int y) const
{
    Uint8 r, g, b;
    SDL_PixelFormat f = format;
    SDL_GetRGB(raw(x, y), &f, &r, &g, &b);
    return Rgb{r, g, b};
}

// Takes a copy that owns its pixels, so the frame stays valid when the surface is drawn over or
// freed. The surface must have 16 bits per pixel, because rows are read as Uint16.
Frame capture(SDL_Surface *surface)
{
    Frame frame;
    frame.w = surface->w;
    frame.h = surface->h;
    frame.format = *surface->format;
    // The format is copied by value, but its palette pointer would still lead into the surface, so
    // it is dropped.
    frame.format.palette = nullptr;
    frame.pixels.resize(static_cast<size_t>(frame.w * frame.h));
    SDL_LockSurface(surface);
    for (int y = 0; y < frame.h; y++) {
        // Rows are stepped by pitch, which counts bytes and may be larger than the width times the
        // pixel size.
        const Uint16 *row = reinterpret_cast<const Uint16 *>(
            static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < frame.w; x++)
            frame.pixels[static_cast<size_t>(y * frame.w + x)] = row[x];
    }
    SDL_UnlockSurface(surface);
    return frame;
}

// Takes over the seam's single flip hook, replacing whatever was set there. The hook keeps the
// bare pointer, so the vector must live as long as the hook does.
void keep_frames(std::vector<Frame> *frames)
{
    seam.on_flip = [frames](SDL_Surface *screen) { frames->push_back(capture(screen)); };
}

// Each flip overwrites the same frame, so after the run it holds the last screen shown; without a
// flip it is left untouched.
void keep_last_frame(Frame *frame)
{
    seam.on_flip = [frame](SDL_Surface *screen) { *frame = capture(screen); };
}

// Sends a colour through the screen's pixel format and back, giving the value a shown pixel can
// really have. With five bits for red, for example, 201 and 203 both become step 25 and come back
// equal.
Rgb screen_rgb(int r, int g, int b)
{
    SDL_Surface *screen = started_game().game.screen;
    Uint32 pixel = SDL_MapRGB(screen->format, static_cast<Uint8>(r), static_cast<Uint8>(g),
                              static_cast<Uint8>(b));
    Uint8 rr, gg, bb;
    SDL_GetRGB(pixel, screen->format, &rr, &gg, &bb);
    return Rgb{rr, gg, bb};
}

// The game's start-up, once per process, comes before the reset: what it
// loads and makes is no test's to count.
void SeamTest::SetUp()
{
    started_game();
    seam_reset();
}

std::ostream &operator<<(std::ostream &out, const Box &b)
{
    return out << "[" << b.x0 << ".." << b.x1 << ") x [" << b.y0 << ".." << b.y1 << ")";
}

// Counts the differing pixels and finds the box around them. The box is half open: a single
// difference at (5, 7) gives [5..6) x [7..8). Frames of different sizes give a count of -1, which
// callers must tell apart from 0.
FrameDiff frame_diff(const Frame &a, const Frame &b)
{
    FrameDiff diff;
    if (a.w != b.w || a.h != b.h) {
        diff.count = -1;
        return diff;
    }
    Box &box = diff.box;
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++) {
            if (a.raw(x, y) == b.raw(x, y))
                continue;
            // The first difference replaces the box outright, so its starting values never enter
            // the minimum and maximum below.
            if (diff.count == 0)
                box = Box{x, y, x + 1, y + 1};
            diff.count++;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    return diff;
}

::testing::AssertionResult same_frame(const Frame &actual, const Frame &expected)
{
    FrameDiff diff = frame_diff(actual, expected);
    if (diff.count == 0)
        return ::testing::AssertionSuccess();
    if (diff.count < 0)
        return ::testing::AssertionFailure() << "frames of different sizes: " << actual.w << "x"
                                             << actual.h << " and " << expected.w << "x"
                                             << expected.h;
    // Looks for the first difference in reading order, only inside the box. The count is above 0
    // here, so one is found, and the x < 0 test then ends the outer loop too.
    int x = -1, y = -1;
    for (int row = diff.box.y0; row < diff.box.y1 && x < 0; row++)
        for (int col = diff.box.x0; col < diff.box.x1; col++)
            if (actual.raw(col, row) != expected.raw(col, row)) {
                x = col;
                y = row;
                break;
            }
    return ::testing::AssertionFailure()
           << diff.count << " pixels differ, within " << diff.box << "; first at (" << x << ", "
           << y << "): shown " << actual.at(x, y) << ", expected " << expected.at(x, y);
}

// Writes raw pixel values without converting them, so the surface must have the 16-bit format the
// frame was captured in. Where the sizes differ, only the common top left part is written.
void restore_frame(SDL_Surface *surface, const Frame &frame)
{
    SDL_LockSurface(surface);
    for (int y = 0; y < frame.h && y < surface->h; y++) {
        Uint16 *row = reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(surface->pixels) +
                                                 y * surface->pitch);
        for (int x = 0; x < frame.w && x < surface->w; x++)
            row[x] = frame.raw(x, y);
    }
    SDL_UnlockSurface(surface);
}

// Finds the half-open box around the pixels that are not the colour key. A picture without a key
// counts as ink all over, so its box is the full picture; one with nothing but key pixels gives a
// default Box.
Box ink_box(SDL_Surface *picture)
{
    Box box;
    bool found = false;
    bool keyed = (picture->flags & SDL_SRCCOLORKEY) != 0;
    int bytes = picture->format->BytesPerPixel;
    SDL_LockSurface(picture);
    for (int y = 0; y < picture->h; y++) {
        const Uint8 *row = static_cast<const Uint8 *>(picture->pixels) + y * picture->pitch;
        for (int x = 0; x < picture->w; x++) {
            Uint32 value = 0;
            const Uint8 *p = row + x * bytes;
            // The key is compared as a raw pixel value, which is a palette index for one-byte
            // pictures. Three-byte pixels have no matching integer type and are put together
            // lowest byte first.
            if (bytes == 1)
                value = *p;
            else if (bytes == 2)
                value = *reinterpret_cast<const Uint16 *>(p);
            else if (bytes == 3)
                value = static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
            else
                value = *reinterpret_cast<const Uint32 *>(p);
            if (keyed && value == picture->format->colorkey)
                continue;
            if (!found)
                box = Box{x, y, x + 1, y + 1};
            found = true;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    }
    SDL_UnlockSurface(picture);
    return box;
}

// The library's own chdir: the seam writes the game's calls into the exit
// trace, and the tests' own moves have no place there.
extern "C" int __real_chdir(const char *path);

namespace {

// Names an environment variable from the running test and a count within it. A death test's child
// runs the same test again, makes its ScratchMedia objects in the same order, and so arrives at
// the same names as its parent.
std::string scratch_key()
{
    static std::string last_test;
    static int index = 0;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "";
    // The count starts over with each new test; otherwise a parent that had already run other
    // tests would be ahead of a child that runs just this one.
    if (name != last_test) {
        last_test = name;
        index = 0;
    }
    std::ostringstream key;
    key << "QUOVIX_SCRATCH_MEDIA_" << std::hex << std::hash<std::string>{}(name) << "_"
        << index++;
    return key.str();
}

void write_file(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

} // namespace

// Builds a directory whose medias folder links to the real files, apart from the names in changes.
// There an empty value leaves the file out, "@other.bmp" links the name to the real other.bmp, and
// anything else is written as the file's bytes.
ScratchMedia::ScratchMedia(const Changes &changes)
{
    key_ = scratch_key();
    char cwd[4096];
    // The directory current at construction is taken as the one holding medias, and it is where
    // leave goes back to, so build the object before moving anywhere.
    root_ = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
    const char *inherited = getenv(key_.c_str());
    // The variable is already set when the parent of a death test made the directory. The child
    // uses that one and stays a non-owner, so its destructor does not remove files the parent
    // still needs.
    if (inherited != nullptr) {
        dir_ = inherited;
        return;
    }
    char pattern[] = "/tmp/quovix-media-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory";
        return;
    }
    dir_ = pattern;
    owner_ = true;
    std::string real = root_ + "/medias";
    std::string copy = dir_ + "/medias";
    mkdir(copy.c_str(), 0755);
    if (DIR *listing = opendir(real.c_str())) {
        while (dirent *entry = readdir(listing)) {
            std::string name = entry->d_name;
            // Changed names must not be linked here: a later symlink would fail on the existing
            // name, and write_file would write through the link into the real media file.
            if (name == "." || name == ".." || changes.count(name) != 0)
                continue;
            if (symlink((real + "/" + name).c_str(), (copy + "/" + name).c_str()) != 0)
                ADD_FAILURE() << "cannot link " << name;
        }
        closedir(listing);
    }
    for (const auto &change : changes) {
        std::string target = copy + "/" + change.first;
        if (change.second.empty())
            continue;
        if (change.second[0] == '@') {
            if (symlink((real + "/" + change.second.substr(1)).c_str(), target.c_str()) != 0)
                ADD_FAILURE() << "cannot link " << change.first;
        } else {
            write_file(target, change.second);
        }
    }
    // Set once the folder is complete, and passed on through the environment to a child process,
    // which finds it by the same key.
    setenv(key_.c_str(), dir_.c_str(), 1);
}

ScratchMedia::~ScratchMedia()
{
    if (!owner_)
        return;
    // The process steps out first, so that it is not left standing in a removed directory. The
    // walk below goes depth first because remove takes only empty directories.
    leave();
    // Everything below it goes, whatever a test has added there (links are
    // removed, never followed).
    nftw(
        dir_.c_str(),
        [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
    // Without this, a later object that arrives at the same key would take the removed directory
    // for an inherited one.
    unsetenv(key_.c_str());
}

void ScratchMedia::enter() const
{
    if (__real_chdir(dir_.c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << dir_;
}

void ScratchMedia::leave() const
{
    if (__real_chdir(root_.c_str()) != 0)
        ADD_FAILURE() << "cannot go back to " << root_;
}

// The drawing of expected frames goes round the seam's counting wraps.
extern "C" {
// With the linker's --wrap option, a __real_ name reaches the library's function while the plain
// name goes to the wrapper. Surfaces made through these must be freed through
// __real_SDL_FreeSurface as well, or the seam would see a release without its creation.
SDL_Surface *__real_IMG_Load(const char *file);
SDL_Surface *__real_SDL_LoadBMP_RW(SDL_RWops *src, int freesrc);
SDL_Surface *__real_SDL_CreateRGBSurface(Uint32 flags, int w, int h, int depth, Uint32 r,
                                         Uint32 g, Uint32 b, Uint32 a);
SDL_Surface *__real_TTF_RenderText_Solid(TTF_Font *font, const char *text, SDL_Color fg);
void __real_SDL_FreeSurface(SDL_Surface *surface);
TTF_Font *__real_TTF_OpenFont(const char *file, int points);
}

const SkinLook &skin_look(int skin)
{
    // The table is built on first use and never changes, so the returned references stay valid and
    // may be kept, as ScoreLines does.
    static const std::vector<SkinLook> looks = [] {
        std::vector<SkinLook> rows;
        for (int code = SKIN_BASIC; code <= LAST_SKIN; code++) {
            const Skin &row = skin_catalogue[code - 1];
            rows.push_back(SkinLook{row.background, row.overlay, row.overlay_x, row.overlay_y,
                                    Rgb{row.text[0], row.text[1], row.text[2]}, row.ball,
                                    Rgb{row.racket[0], row.racket[1], row.racket[2]}});
        }
        return rows;
    }();
    // Skin codes start one above their row's index. A code outside the catalogue falls back to the
    // first row instead of reading past the table.
    return looks[skin >= SKIN_BASIC && skin <= LAST_SKIN ? skin - 1 : 0];
}

std::string source_file(const std::string &relative)
{
    const char *dir = getenv("QUOVIX_SOURCE_DIR");
    // Without the variable the path is taken from the current directory, so the result then
    // depends on where the process stands.
    return read_whole_file(std::string(dir != nullptr ? dir : ".") + "/" + relative);
}

namespace {

// Backticks are stripped along with blanks, so a key written as code in the README compares equal
// to its bare name.
std::string trimmed(const std::string &text)
{
    const char *space = " \t`";
    size_t first = text.find_first_not_of(space);
    // Text of nothing but blanks has to be answered here, because substr throws when given npos as
    // its start.
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The cells of a "| a | b |" line.
std::vector<std::string> table_cells(const std::string &line)
{
    std::vector<std::string> cells;
    // Reading starts after the first bar, so the line's opening bar does not produce an empty
    // cell.
    std::istringstream in(line.substr(line.find('|') + 1));
    std::string cell;
    while (std::getline(in, cell, '|'))
        cells.push_back(trimmed(cell));
    // Blanks after the closing bar come out as one more empty cell, which is dropped. An empty
    // last column is dropped the same way, so a row can have fewer cells than the header.
    if (!cells.empty() && cells.back().empty())
        cells.pop_back();
    return cells;
}

} // namespace

// Reads the first table under the "Controls" heading, line by line. It ends at the next
// second-level heading or at the first line after the table that does not begin with a bar.
std::vector<ControlsRow> readme_controls()
{
    std::vector<ControlsRow> rows;
    std::istringstream lines(source_file("README.md"));
    std::string line;
    bool in_section = false, in_table = false;
    int table_line = 0;
    std::vector<std::string> header;
    while (std::getline(lines, line)) {
        if (line.rfind("## ", 0) == 0) {
            if (in_section)
                break;
            in_section = trimmed(line.substr(3)) == "Controls";
            continue;
        }
        if (!in_section)
            continue;
        if (line.rfind("|", 0) != 0) {
            if (in_table)
                break;
            continue;
        }
        in_table = true;
        std::vector<std::string> cells = table_cells(line);
        if (++table_line == 1) {
            header = cells;
            continue;
        }
        if (table_line == 2) // the |---| line
            continue;
        if (cells.size() < 2)
            continue;
        ControlsRow row;
        // The button number is read from the last pair of brackets: a cell such as "Name (7)"
        // gives button 7 with the name "Name". A dash, or a cell without brackets, gives -1 and no
        // name.
        size_t open = cells[0].rfind('(');
        row.button = cells[0] == "—" || open == std::string::npos
                         ? -1
                         : atoi(cells[0].c_str() + open + 1);
        if (row.button >= 0)
            row.button_name = trimmed(cells[0].substr(0, open));
        // The pause column is found by its heading and may move, while the button and the keys are
        // expected in the first two columns.
        for (size_t column = 0; column < header.size() && column < cells.size(); column++)
            if (header[column] == "Pause screen")
                row.on_pause = cells[column];
        std::istringstream keys(cells[1]);
        std::string key;
        while (std::getline(keys, key, ','))
            if (!trimmed(key).empty())
                row.keys.push_back(trimmed(key));
        rows.push_back(row);
    }
    return rows;
}

// Entries count from 0 and stand 22 rows apart from row 132 down, closer together when the last
// would pass row 220. Five entries end exactly at 220; six would reach 242, so the step becomes 88
// / 5 = 17 and the last stands at 217.
int menu_entry_y(int entry)
{
    int step = 22;
    if (132 + step * (MENU_ENTRIES - 1) > 220)
        step = (220 - 132) / (MENU_ENTRIES - 1);
    return 132 + step * entry;
}

// Same squeeze as in menu_entry_y, but entries count from 1 and start at row 110; SKIN_RANDOM
// doubles as the number of lines. Six lines still fit at 22 rows; seven would get 110 / 6 = 18 and
// end at 218.
int chooser_entry_y(int entry)
{
    const int lines = SKIN_RANDOM;
    int step = 22;
    if (110 + step * (lines - 1) > 220)
        step = (220 - 110) / (lines - 1);
    return 110 + step * (entry - 1);
}

// Strips the media directory only where the path begins with it; other paths come back whole.
std::string media_name(const char *path)
{
    std::string name = path;
    const std::string dir = MEDIA_DIR;
    return name.compare(0, dir.size(), dir) == 0 ? name.substr(dir.size()) : name;
}

int previews_of(const std::string &file)
{
    int lines = 0;
    for (const Skin &row : skin_catalogue)
        lines += media_name(row.preview) == file ? 1 : 0;
    return lines;
}

// Loads a picture once per path and hands the same surface to later callers. The cache owns it:
// callers must not free it and must undo any change they make to it, as draw_keyed does.
SDL_Surface *media_picture(const char *file)
{
    // Never destroyed, so that what it holds stays reachable to the end.
    static auto &kept = *new std::map<std::string, SDL_Surface *>;
    auto it = kept.find(file);
    if (it != kept.end())
        return it->second;
    std::string name = file;
    SDL_Surface *picture = nullptr;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
        picture = __real_SDL_LoadBMP_RW(SDL_RWFromFile(file, "rb"), 1);
    else
        picture = __real_IMG_Load(file);
    // A failed load is kept as null too; Canvas::draw reports such a picture as a test failure.
    kept[name] = picture;
    return picture;
}

Rgb picture_rgb(SDL_Surface *picture, int x, int y)
{
    // The pixel is read under the lock because SDL only promises valid pixel memory for some
    // surfaces, run-length encoded ones among them, while they are locked.
    SDL_LockSurface(picture);
    const Uint32 value = pixel_at(picture, x, y);
    SDL_UnlockSurface(picture);
    Uint8 r, g, b;
    SDL_GetRGB(value, picture->format, &r, &g, &b);
    return Rgb{r, g, b};
}

// Renders text with a font opened once per size and kept open. The picture belongs to the returned
// pointer, so in a call like draw(text_picture(...).get(), ...) it lives just until the drawing is
// done.
std::shared_ptr<SDL_Surface> text_picture(int points, const char *text, Rgb colour)
{
    static auto &fonts = *new std::map<int, TTF_Font *>;
    TTF_Font *&font = fonts[points];
    if (font == nullptr)
        font = __real_TTF_OpenFont(FONT_FILE, points);
    if (font == nullptr)
        return nullptr;
    SDL_Color c;
    c.r = static_cast<Uint8>(colour.r);
    c.g = static_cast<Uint8>(colour.g);
    c.b = static_cast<Uint8>(colour.b);
    c.unused = 0;
    // A shared_ptr given its own deleter calls it even for a null pointer, so a failed rendering
    // reaches the deleter and is checked for there.
    return std::shared_ptr<SDL_Surface>(__real_TTF_RenderText_Solid(font, text, c),
                                        [](SDL_Surface *s) {
                                            if (s != nullptr)
                                                __real_SDL_FreeSurface(s);
                                        });
}

Canvas::Canvas()
{
    // The surface takes the screen's pixel format, so that its raw pixels can be compared directly
    // with captured screens. Asking through started_game makes sure there is a screen.
    SDL_PixelFormat *f = started_game().game.screen->format;
    surface_ = __real_SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H, f->BitsPerPixel,
                                           f->Rmask, f->Gmask, f->Bmask, f->Amask);
    SDL_FillRect(surface_, nullptr, 0);
}

Canvas::Canvas(const Frame &start) : Canvas()
{
    restore_frame(surface_, start);
}

Canvas::~Canvas()
{
    __real_SDL_FreeSurface(surface_);
}

void Canvas::draw(SDL_Surface *picture, int x, int y)
{
    // A missing picture fails the test but lets it go on, so the remaining drawing still happens
    // and the frame comparison can report too.
    if (picture == nullptr) {
        ADD_FAILURE() << "nothing to draw at (" << x << ", " << y << ")";
        return;
    }
    SDL_Rect at;
    at.x = static_cast<Sint16>(x);
    at.y = static_cast<Sint16>(y);
    at.w = 0;
    at.h = 0;
    SDL_BlitSurface(picture, nullptr, surface_, &at);
}

// Draws with the given colour left transparent. The picture is usually a shared one from the
// cache, so its former key and flags are noted first and put back afterwards; flags of 0 switch
// the key off again.
void Canvas::draw_keyed(SDL_Surface *picture, int x, int y, Rgb key)
{
    if (picture == nullptr) {
        ADD_FAILURE() << "nothing to draw at (" << x << ", " << y << ")";
        return;
    }
    Uint32 flags = picture->flags & (SDL_SRCCOLORKEY | SDL_RLEACCEL);
    Uint32 old_key = picture->format->colorkey;
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY,
                    SDL_MapRGB(picture->format, static_cast<Uint8>(key.r),
                               static_cast<Uint8>(key.g), static_cast<Uint8>(key.b)));
    draw(picture, x, y);
    SDL_SetColorKey(picture, flags, old_key);
}

void Canvas::fill(int x, int y, int w, int h, Rgb colour)
{
    SDL_Rect box;
    box.x = static_cast<Sint16>(x);
    box.y = static_cast<Sint16>(y);
    box.w = static_cast<Uint16>(w);
    box.h = static_cast<Uint16>(h);
    SDL_FillRect(surface_, &box,
                 SDL_MapRGB(surface_->format, static_cast<Uint8>(colour.r),
                            static_cast<Uint8>(colour.g), static_cast<Uint8>(colour.b)));
}

Frame Canvas::frame() const
{
    return capture(surface_);
}

// Rebuilds a match screen from the records alone. The order of drawing matters, since later pieces
// cover earlier ones: background, overlay, score line, ball, rackets.
Frame expected_match_frame(const Game &game, const Ball &ball, const Racket &left,
                           const Racket &right, bool score_line)
{
    const SkinLook &look = skin_look(game.skin);
    Canvas canvas;
    canvas.draw(media_picture(look.background), 0, 0);
    // The overlay shows on odd hit counts only: present at 3 hits, gone at 4.
    if (look.overlay != nullptr && game.hits % 2 == 1)
        canvas.draw(media_picture(look.overlay), look.overlay_x, look.overlay_y);
    if (score_line) {
        const int points = MATCH_FONT_PT;
        if (mode_rules(game.mode).scores == SCORES_HITS) {
            canvas.draw(text_picture(points, "score", look.text).get(), 80, 0);
            std::string count = std::to_string(game.hits);
            canvas.draw(text_picture(points, count.c_str(), look.text).get(), 200, 0);
        } else {
            char digits[16];
            // Two digits at all times: 7 shows as 07 and 123 as 23.
            snprintf(digits, sizeof digits, "%02d", left.score % 100);
            auto left_text = text_picture(points, digits, look.text);
            // The left number ends at column 140 whatever its width and the right one starts at
            // 180, so the gap between them stays 40 pixels.
            canvas.draw(left_text.get(), 140 - left_text->w, 0);
            snprintf(digits, sizeof digits, "%02d", right.score % 100);
            canvas.draw(text_picture(points, digits, look.text).get(), 180, 0);
        }
    }
    canvas.draw_keyed(media_picture(look.ball), ball.x, ball.y, Rgb{0, 255, 255});
    canvas.fill(left.x, left.y, RACKET_W, RACKET_H, look.racket);
    canvas.fill(right.x, right.y, RACKET_W, RACKET_H, look.racket);
    return canvas.frame();
}

// Only the handheld is handed back to its menu program.
#ifdef QUOVIX_HANDHELD
const char *const EXIT_TRACE_PATTERN =
    "exit trace: Mix_CloseAudio TTF_Quit SDL_Quit chdir\\(/usr/gp2x\\) "
    "execl\\(/usr/gp2x/gp2xmenu,/usr/gp2x/gp2xmenu\\)\n";
#else
const char *const EXIT_TRACE_PATTERN = "exit trace: Mix_CloseAudio TTF_Quit SDL_Quit\n";
#endif

// A counter the program did not report gives -1, which keeps it apart from one reported as 0.
long ProgramRun::counter(const std::string &name) const
{
    auto it = counters.find(name);
    return it == counters.end() ? -1 : it->second;
}

// A file missing from the report was not loaded, so here absence does mean 0.
long ProgramRun::loads_of(const std::string &file) const
{
    auto it = loads.find(file);
    return it == loads.end() ? 0 : it->second;
}

// Reads bytes unchanged. A file that cannot be opened gives an empty string, just as an empty file
// does.
std::string read_whole_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

namespace {

// "NAME=N NAME=N ..." after the line's prefix.
void read_counts(const std::string &line, size_t from, std::map<std::string, long> *into)
{
    std::istringstream words(line.substr(from));
    std::string word;
    while (words >> word) {
        // The last equals sign divides name from number, so a name may contain one itself: "a=b=3"
        // stores 3 under "a=b".
        size_t equals = word.rfind('=');
        if (equals == std::string::npos)
            continue;
        (*into)[word.substr(0, equals)] = std::strtol(word.c_str() + equals + 1, nullptr, 10);
    }
}

// Sorts the child's error output by line prefix. Report and details lines share one map, loads
// have their own, and whatever is left is the game's own output.
void split_report(ProgramRun *run)
{
    std::istringstream lines(run->err);
    std::string line;
    const std::string report = "seam report:", details = "seam details:", loads = "seam loads:";
    while (std::getline(lines, line)) {
        if (line.compare(0, report.size(), report) == 0)
            read_counts(line, report.size(), &run->counters);
        else if (line.compare(0, details.size(), details) == 0)
            read_counts(line, details.size(), &run->counters);
        else if (line.compare(0, loads.size(), loads) == 0)
            read_counts(line, loads.size(), &run->loads);
        else
            run->game_err += line + (lines.eof() ? "" : "\n");
    }
}

} // namespace

// Runs the scripted program in dir and collects its exit, output and counters. Its script, output
// and error files are written there as session.script, session.out and session.err, so a second
// run in the same directory overwrites the first.
ProgramRun run_scripted(const std::string &dir, const std::string &script, unsigned guard_s,
                        const std::vector<std::string> &prefix,
                        const std::vector<std::string> &extra_env)
{
    ProgramRun run;
    const char *program = getenv("QUOVIX_SCRIPTED");
    if (program == nullptr) {
        ADD_FAILURE() << "QUOVIX_SCRIPTED is not set";
        return run;
    }
    const std::string script_path = dir + "/session.script";
    const std::string out_path = dir + "/session.out";
    const std::string err_path = dir + "/session.err";
    {
        // The inner block closes the stream at its end, so the whole script is written out before
        // the child can read it.
        std::ofstream file(script_path);
        file << script;
        if (!file) {
            ADD_FAILURE() << "cannot write " << script_path;
            return run;
        }
    }

    // Everything the child needs is made before the fork.
    std::vector<std::string> words(prefix);
    words.push_back(program);
    std::vector<char *> argv;
    // argv points into the strings of words, as envp does into env_words, so neither vector may
    // change once its pointers are taken.
    for (std::string &word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    std::vector<std::string> env_words;
    for (char **entry = environ; *entry != nullptr; entry++)
        env_words.push_back(*entry);
    env_words.push_back("QUOVIX_SEAM_SCRIPT=" + script_path);
    env_words.push_back("QUOVIX_SEAM_REPORT=1");
    env_words.push_back("QUOVIX_SEAM_DETAILS=1");
    for (const std::string &entry : extra_env)
        env_words.push_back(entry);
    std::vector<char *> envp;
    for (std::string &entry : env_words)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);

    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "cannot fork";
        return run;
    }
    if (child == 0) {
        // The output files are opened before the change of directory, because their paths may be
        // relative to the parent's. Status 126 means this set-up failed, 127 that the program
        // could not be executed.
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            __real_chdir(dir.c_str()) != 0)
            _exit(126);
        close(out);
        close(err);
        // A pending alarm lasts through exec, and so would an ignored SIGALRM; with the default
        // action restored, the program is killed after guard_s seconds of real time.
        signal(SIGALRM, SIG_DFL);
        alarm(guard_s);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Says only that the fork worked; a program that could not be executed shows up as status 127.
    run.started = true;
    int wait_status = 0;
    // A signal arriving in the parent can interrupt the wait without the child having ended, so
    // the wait is taken up again.
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status)) {
        run.status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        run.signal = WTERMSIG(wait_status);
        run.timed_out = run.signal == SIGALRM;
    }
    run.out = read_whole_file(out_path);
    run.err = read_whole_file(err_path);
    split_report(&run);
    return run;
}

std::string describe_end(const ProgramRun &run)
{
    if (!run.started)
        return "not started";
    // Asked before the signal, because a run stopped by the guard has its signal set as well.
    if (run.timed_out)
        return "killed by the wall-clock guard";
    if (run.signal != 0)
        return "signal " + std::to_string(run.signal) + " (" + strsignal(run.signal) + ")";
    return "exit status " + std::to_string(run.status);
}

void push(Uint32 at, const Input &input)
{
    switch (input.kind) {
    case KEY:
        seam_push_key(at, SDL_KEYDOWN, input.code);
        break;
    case KEY_UP_EVENT:
        seam_push_key(at, SDL_KEYUP, input.code);
        break;
    case BUTTON:
        seam_push_button(at, SDL_JOYBUTTONDOWN, input.code);
        break;
    case BUTTON_UP_EVENT:
        seam_push_button(at, SDL_JOYBUTTONUP, input.code);
        break;
    case QUIT_REQUEST:
        seam_push_quit(at);
        break;
    case OTHER: {
        // An event that is neither key, button nor quit request, for checking how the game treats
        // input it has no use for.
        SDL_Event event{};
        event.type = SDL_ACTIVEEVENT;
        event.active.type = SDL_ACTIVEEVENT;
        event.active.gain = 1;
        seam_push_event(at, event);
        break;
    }
    }
}

// Releases, quit requests and other events are not counted.
int presses(const Batch &batch)
{
    int count = 0;
    for (const Input &input : batch)
        count += (input.kind == KEY || input.kind == BUTTON) ? 1 : 0;
    return count;
}

// Inputs of one batch share one moment and batches follow at a fixed step: the third arrives at
// first_ms + 2 * BATCH_STEP_MS. An empty batch simply leaves its step without input.
void push_batches(const std::vector<Batch> &batches, Uint32 first_ms)
{
    for (size_t i = 0; i < batches.size(); i++)
        for (const Input &input : batches[i])
            push(first_ms + BATCH_STEP_MS * static_cast<Uint32>(i), input);
}

void keep_shown(std::vector<Shown> *shown)
{
    seam.on_flip = [shown](SDL_Surface *screen) {
        // The number of delays so far is kept with each screen, so a test can tell which sleeps
        // came before it and which after.
        shown->push_back(Shown{seam.now_ms, seam_pending_events(), seam.delays.size(),
                               pause_time != nullptr, capture(screen)});
    };
}

// The deadline gives a loop that would not end by itself a stop in simulated time.
void fresh_seam()
{
    seam_reset();
    seam.deadline_ms = RUNAWAY_MS;
}

// Copies the screen's size and format, not its content. Unlike Canvas it uses the plain SDL name,
// and the caller owns the surface.
SDL_Surface *blank_screen_copy()
{
    const SDL_PixelFormat *f = started_game().game.screen->format;
    SDL_Surface *surface = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_W, SCREEN_H,
                                                f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                                f->Amask);
    SDL_FillRect(surface, nullptr, 0);
    return surface;
}

void blit_at(SDL_Surface *picture, int x, int y, SDL_Surface *onto)
{
    SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(picture, nullptr, onto, &at);
}

long fonts_alive_with_the_kept_font()
{
    Game &game = started_game().game;
    const int mode = game.mode;
    EXPECT_NE(open_menu_font(&game), nullptr);
    // The mode is put back around the opening of the font, so that asking for the count leaves the
    // match settings as they were.
    game.mode = mode;
    return seam_fonts_alive();
}

// Goes moves steps down and back up, twice, then presses start. Each press has its own batch, so 3
// moves give 13 batches: 12 moves and the start.
std::vector<Batch> down_and_up_twice(int moves)
{
    std::vector<Batch> batches;
    for (int round = 0; round < 2; round++) {
        for (int n = 0; n < moves; n++)
            batches.push_back({{BUTTON, BUTTON_DOWN}});
        for (int n = 0; n < moves; n++)
            batches.push_back({{BUTTON, BUTTON_UP}});
    }
    batches.push_back({{BUTTON, BUTTON_START}});
    return batches;
}

// Lists the sleeps a wait is made of when it is cut up to check for a quit. With a QUIT_CHECK_MS
// of 20, a wait of 50 gives 20, 20, 10; an exact multiple has no shorter last step.
std::vector<Uint32> fixed_wait_steps(Uint32 ms)
{
    std::vector<Uint32> steps(ms / QUIT_CHECK_MS, QUIT_CHECK_MS);
    if (ms % QUIT_CHECK_MS != 0)
        steps.push_back(ms % QUIT_CHECK_MS);
    return steps;
}

// Each wait is cut up by itself and remainders are not joined: with steps of 20, two waits of 30
// give 20, 10, 20, 10.
std::vector<Uint32> fixed_waits_steps(const std::vector<Uint32> &waits)
{
    std::vector<Uint32> steps;
    for (Uint32 ms : waits) {
        const std::vector<Uint32> one = fixed_wait_steps(ms);
        steps.insert(steps.end(), one.begin(), one.end());
    }
    return steps;
}

int fixed_waits_in(const std::vector<Uint32> &sleeps, Uint32 ms)
{
    const std::vector<Uint32> steps = fixed_wait_steps(ms);
    int found = 0;
    for (auto at = sleeps.begin(); at != sleeps.end();) {
        auto match = std::search(at, sleeps.end(), steps.begin(), steps.end());
        if (match == sleeps.end())
            break;
        found++;
        // Going on after the whole match keeps a sleep from counting in two waits: with steps of
        // 20, four sleeps of 20 hold two waits of 40, not three.
        at = match + static_cast<long>(steps.size());
    }
    return found;
}
