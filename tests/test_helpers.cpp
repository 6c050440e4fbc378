// The small shared routines: digit count, fixed-width number text, string
// copy, random draws, local time, blitting and BMP loading.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <unistd.h>

#include "fixture.h"

namespace {

// Each routine is held against an answer reached another way: printf's own length, guard bytes
// around a buffer, a pixel value worked out from its place, or the raw bytes of a BMP file. The
// tests that use the fake clock, the surface counters or the started game derive from SeamTest
// through this class, while the number, string and random tests need no fixture. The drawing tests
// take the screen from started_game(), blit a picture whose pixels are known beforehand and read
// the result back.
class HelperTest : public SeamTest {};

// The digit count as printf sees it: positive numbers only.
int printed_digits(int n)
{
    char text[16];
    // snprintf returns the length without the terminating zero, so 120000 gives 6. Zero is sent to
    // the 0 branch because printing it would give 1.
    return n > 0 ? snprintf(text, sizeof text, "%d", n) : 0;
}

} // namespace

TEST(DigitCount, PowersOfTenAndTheEnds)
{
    struct Case {
        int number;
        int digits;
    };
    // Zero and negative numbers count as 0 digits, not 1. INT_MIN is listed because it has no
    // positive counterpart in an int.
    constexpr Case cases[] = {
        {0, 0},           {-1, 0},          {-9, 0},          {-10, 0},
        {INT_MIN, 0},     {1, 1},           {9, 1},           {10, 2},
        {99, 2},          {100, 3},         {999999999, 9},   {1000000000, 10},
        {INT_MAX - 1, 10}, {INT_MAX, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(get_sizeof_int(c.number), c.digits);
    }
    // Checks both sides of each step in length: at p = 1, 9 has one digit and 10 has two. The loop
    // stops at 9 because 1000000000 is the last power of ten that fits an int.
    int power = 1;
    for (int p = 1; p <= 9; p++) {
        power *= 10;
        SCOPED_TRACE(power);
        EXPECT_EQ(get_sizeof_int(power - 1), p);
        EXPECT_EQ(get_sizeof_int(power), p + 1);
    }
}

TEST(DigitCount, AgreesWithPrintedLengthOverARange)
{
    // ASSERT ends the test at the first mismatch, which keeps one wrong rule from printing many
    // thousands of failures.
    for (int n = -2000; n <= 120000; n++)
        ASSERT_EQ(get_sizeof_int(n), printed_digits(n)) << n;
}

// The text is written into the middle of a larger buffer whose other bytes
// are a guard pattern: nothing outside the width + 1 bytes may change.
struct Guarded {
    static constexpr size_t SIZE = 64;
    // Leaves 16 guard bytes before the text. The widest case, 11, takes 12 bytes with its zero, so
    // 36 guard bytes remain after it.
    static constexpr size_t AT = 16;
    // Neither a digit nor a zero byte, so a stray write of either one shows up.
    static constexpr char GUARD = '#';
    char bytes[SIZE];
    Guarded() { memset(bytes, GUARD, sizeof bytes); }
    char *text() { return bytes + AT; }
    ::testing::AssertionResult only_written(int width) const
    {
        for (size_t i = 0; i < SIZE; i++) {
            // The upper bound takes in the terminating zero: width 2 allows bytes 16, 17 and 18 of
            // the buffer.
            bool inside = i >= AT && i <= AT + static_cast<size_t>(width);
            if (!inside && bytes[i] != GUARD)
                return ::testing::AssertionFailure()
                       << "byte " << static_cast<long>(i) - static_cast<long>(AT)
                       << " of the text was written";
        }
        // The zero must stand exactly at the width, which for width 0 is the first byte. The width
        // must be below 48 for this index to stay inside the buffer.
        if (bytes[AT + static_cast<size_t>(width)] != '\0')
            return ::testing::AssertionFailure() << "no terminating zero at place " << width;
        return ::testing::AssertionSuccess();
    }
};

TEST(NumberText, FixedWidthZeroPadded)
{
    struct Case {
        int number;
        int width;
        const char *text;
    };
    // Negative numbers come out as zeros with no minus sign, and width 0 gives an empty text.
    // Width 11 is one more than the longest int has digits, so even a large number would need
    // padding there.
    constexpr Case cases[] = {
        {7, 2, "07"},     {42, 2, "42"},   {9, 2, "09"},    {10, 2, "10"},
        {0, 2, "00"},     {-1, 2, "00"},   {-57, 2, "00"},  {INT_MIN, 2, "00"},
        {123, 3, "123"},  {5, 3, "005"},   {0, 0, ""},      {1, 1, "1"},
        {60, 2, "60"},    {0, 1, "0"},     {7, 5, "00007"}, {INT_MAX, 10, "2147483647"},
        {2024, 11, "00000002024"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.number << " in " << c.width);
        Guarded buffer;
        score_int_to_str(c.number, buffer.text(), c.width);
        EXPECT_TRUE(buffer.only_written(c.width));
        EXPECT_STREQ(buffer.text(), c.text);
        // Also checks the table itself: an expected text whose length differs from its width fails
        // here.
        EXPECT_EQ(strlen(buffer.text()), static_cast<size_t>(c.width));
    }
}

// A number with more digits than its width stays within the width + 1 bytes
// and still gives a text of exactly the width, all digits.
TEST(NumberText, ATooLongNumberStaysInsideItsWidth)
{
    struct Case {
        int number;
        int width;
    };
    // Every width is smaller than the digit count. {99, 0} leaves room for the terminating zero
    // alone, and {1000000, 6} and {INT_MAX, 9} are over by a single digit.
    constexpr Case cases[] = {
        {100, 2}, {123, 2}, {10, 1}, {99, 0}, {INT_MAX, 3}, {1000000, 6}, {INT_MAX, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.number << " in " << c.width);
        Guarded buffer;
        score_int_to_str(c.number, buffer.text(), c.width);
        EXPECT_TRUE(buffer.only_written(c.width));
        EXPECT_EQ(strlen(buffer.text()), static_cast<size_t>(c.width));
        // Which digits are kept is left open: 123 in width 2 may give any two digits, but no other
        // character.
        for (int i = 0; i < c.width; i++)
            EXPECT_TRUE(buffer.text()[i] >= '0' && buffer.text()[i] <= '9') << "place " << i;
    }
}

TEST(NumberText, WidthFromTheDigitCountShowsTheWholeNumber)
{
    // Zero is left out because its digit count is 0, which as a width would give an empty text and
    // not "0".
    for (int n : {1, 9, 10, 47, 100, 999, 12345, INT_MAX}) {
        SCOPED_TRACE(n);
        // INT_MAX needs 10 digits and a zero byte, so 12 bytes hold every number in the list.
        char text[12];
        score_int_to_str(n, text, get_sizeof_int(n));
        EXPECT_EQ(std::string(text), std::to_string(n));
    }
}

TEST(StringCopy, CopiesUpToAndIncludingTheZeroByteOnly)
{
    const std::string long_text(200, 'q');
    for (const char *source : {"", "a", "Game over", "1 player", long_text.c_str()}) {
        SCOPED_TRACE(source);
        char destination[256];
        memset(destination, 'X', sizeof destination);
        replace_str(destination, source);
        size_t length = strlen(source);
        // The extra byte brings the terminating zero into the comparison.
        EXPECT_EQ(memcmp(destination, source, length + 1), 0);
        // The byte after the zero must keep its fill, so a copy that pads the rest of the buffer
        // fails. The longest source puts this byte at index 201, still inside the 256.
        EXPECT_EQ(destination[length + 1], 'X');
    }
}

TEST(RandomDraw, StaysInRangeAndReachesEveryValue)
{
    struct Case {
        int min, max;
    };
    // The ranges the game draws from, and a few more.
    constexpr Case cases[] = {
        {1, 1}, {0, 0}, {1, 4}, {1, 5}, {0, 40}, {0, 200}, {0, 230}, {-3, 3}, {7, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << " to " << c.max);
        // A fixed seed gives the same draws on each run, and seeding per case keeps one case's
        // draws from shifting when another is added.
        seed_random(20241022);
        std::set<int> seen;
        // About 200 draws for each possible value: 0 to 230 has 231 values and gets 46200 draws.
        // With even draws, missing a given value has a chance of roughly e to the power -200.
        const int draws = 200 * (c.max - c.min + 1);
        for (int i = 0; i < draws; i++) {
            int n = get_random_nb(c.min, c.max);
            ASSERT_GE(n, c.min);
            ASSERT_LE(n, c.max);
            seen.insert(n);
        }
        // Together with the bounds checked in the loop, a full count means that no value was
        // skipped, both ends included.
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min + 1);
        EXPECT_EQ(*seen.begin(), c.min);
        EXPECT_EQ(*seen.rbegin(), c.max);
    }
}

TEST(RandomDraw, FollowsTheSeed)
{
    seed_random(77);
    int first[32];
    for (int &n : first)
        n = get_random_nb(0, 200);
    // Seeding again must restart the sequence from its first draw, whatever was drawn in between.
    seed_random(77);
    for (int n : first)
        EXPECT_EQ(get_random_nb(0, 200), n);
}

TEST_F(HelperTest, LocalTimeFollowsTheClock)
{
    struct Case {
        int hour, minute, second;
    };
    constexpr Case cases[] = {
        {0, 0, 0}, {23, 59, 59}, {12, 34, 56}, {9, 5, 0}, {0, 59, 30}, {13, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute << ":" << c.second);
        // The previous case left the clock 61000 ms on, so each case puts it back to zero before
        // setting its time.
        seam.now_ms = 0;
        seam_set_local_time(c.hour, c.minute, c.second);
        struct tm *now = get_time();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->tm_hour, c.hour);
        EXPECT_EQ(now->tm_min, c.minute);
        EXPECT_EQ(now->tm_sec, c.second);

        // A minute and a second later by the fake clock.
        seam.now_ms += 61000;
        // The remainder wraps past midnight: 23:59:59 is 86399, plus 61 is 86460, which leaves 60,
        // so the expected time is 00:01:00.
        int total = (c.hour * 3600 + c.minute * 60 + c.second + 61) % 86400;
        now = get_time();
        EXPECT_EQ(now->tm_hour, total / 3600);
        EXPECT_EQ(now->tm_min, total / 60 % 60);
        EXPECT_EQ(now->tm_sec, total % 60);
    }
}

// The time is the local one, not the universal one: three hours east of it.
TEST_F(HelperTest, LocalTimeFollowsTheTimeZone)
{
    const char *zone = getenv("TZ");
    // Copied because setenv may change or invalidate the text that getenv points to. Afterwards
    // the pointer serves just to tell an unset TZ from an empty one.
    const std::string saved = zone != nullptr ? zone : "";
    // In a POSIX TZ string the sign is reversed: -3 means three hours ahead of universal time, so
    // 22:15 becomes 01:15 the next day.
    setenv("TZ", "QVX-3", 1);
    tzset();
    seam_set_local_time(22, 15, 0); // in universal time, as the seam counts
    struct tm *now = get_time();
    // The fields are copied out while the test zone is in force, and they are checked after the
    // old zone is back.
    int hour = now->tm_hour, minute = now->tm_min;
    if (zone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(hour, 1);
    EXPECT_EQ(minute, 15);
}

TEST_F(HelperTest, LocalTimeIsTheLibrarysOwnStorage)
{
    seam_set_local_time(10, 20, 30);
    struct tm *first = get_time();
    seam_set_local_time(11, 21, 31);
    struct tm *second = get_time();
    // Both calls return the same struct, so the second overwrites what the first pointer shows. A
    // caller that needs an earlier time must copy the fields before calling again.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->tm_hour, 11);
}

namespace {

// A picture in the screen's format whose every pixel has its own value, so
// that where each one lands can be told apart.
SDL_Surface *numbered_picture(int w, int h)
{
    // With the screen's own masks the blit has no colours to convert, so the 16-bit values arrive
    // unchanged and can be compared directly.
    SDL_PixelFormat *f = started_game().game.screen->format;
    SDL_Surface *picture =
        SDL_CreateRGBSurface(0, w, h, 16, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (picture == nullptr)
        return nullptr;
    SDL_LockSurface(picture);
    for (int y = 0; y < h; y++) {
        // The pitch is in bytes and may be larger than the row's pixels need, so the row is found
        // in bytes first and cast afterwards.
        Uint16 *row =
            reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(picture->pixels) + y * picture->pitch);
        // Numbering starts at 1 because 0 is the cleared screen: a 12 by 7 picture holds 1 to 84.
        // The product of w and h must stay below 65536 for the values to remain distinct.
        for (int x = 0; x < w; x++)
            row[x] = static_cast<Uint16>(1 + x + y * w);
    }
    SDL_UnlockSurface(picture);
    return picture;
}

} // namespace

TEST_F(HelperTest, BlitPlacesThePictureAndClipsItToTheScreen)
{
    struct Case {
        int x, y;
        int at_x, at_y; // where its top-left corner lands, after narrowing
    };
    constexpr int W = 12, H = 7;
    // SDL_Rect holds positions in signed 16-bit fields: 65636 turns into 100 and is visible, while
    // 40000 turns into -25536 and lies far off to the left.
    constexpr Case cases[] = {
        {0, 0, 0, 0},
        {100, 50, 100, 50},
        {154, 116, 154, 116},
        {314, 236, 314, 236},     // cut at the right and bottom edges
        {-5, -3, -5, -3},         // cut at the left and top edges
        {-12, 10, -12, 10},       // wholly off to the left
        {320, 0, 320, 0},         // wholly off to the right
        {10, 240, 10, 240},       // wholly below
        {-30000, -30000, -30000, -30000},
        {65536 + 100, 20, 100, 20}, // each position is narrowed to 16 bits
        {40000, 5, 40000 - 65536, 5},
    };
    Records &r = started_game();
    SDL_Surface *picture = numbered_picture(W, H);
    ASSERT_NE(picture, nullptr);
    Frame shown;
    keep_last_frame(&shown);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.x << ", " << c.y);
        // Clears the previous case's picture, whose leftover pixels would count as wrong.
        SDL_FillRect(r.game.screen, nullptr, 0);
        apply_surface(c.x, c.y, picture, r.game.screen);
        flip_screen(r.game.screen);
        ASSERT_EQ(shown.w, SCREEN_W);
        long drawn = 0, wrong = 0;
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) {
                // Maps the screen pixel back into the picture. At (314, 236) the screen's last
                // pixel, (319, 239), shows picture pixel (5, 3), whose value is 1 + 5 + 3 * 12 =
                // 42.
                int px = x - c.at_x, py = y - c.at_y;
                bool inside = px >= 0 && px < W && py >= 0 && py < H;
                Uint16 expected = inside ? static_cast<Uint16>(1 + px + py * W) : 0;
                // The counter moves on each mismatch, but just the first one is reported in
                // detail.
                if (shown.raw(x, y) != expected && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at (" << x << ", " << y << "): "
                                  << shown.raw(x, y) << " instead of " << expected;
                drawn += inside;
            }
        EXPECT_EQ(wrong, 0);
        // The visible part worked out from the edges: at (-5, -3) it is 7 by 4, or 28 pixels. The
        // max with 0 matters for (-30000, -30000), where two negative sides would multiply to a
        // large positive area.
        int seen_w = std::max(0, std::min(c.at_x + W, SCREEN_W) - std::max(c.at_x, 0));
        int seen_h = std::max(0, std::min(c.at_y + H, SCREEN_H) - std::max(c.at_y, 0));
        EXPECT_EQ(drawn, static_cast<long>(seen_w) * seen_h);
    }
    SDL_FreeSurface(picture);
}

TEST_F(HelperTest, AFailedBlitEndsTheProgramNamingTheCall)
{
    Records &r = started_game();
    SDL_Surface *picture = numbered_picture(4, 4);
    ASSERT_NE(picture, nullptr);
    // The pattern is anchored at both ends, so any output beyond this line and the exit trace
    // fails the test.
    auto line = [](const char *reason) {
        return std::string("^SDL_BlitSurface failed: ") + reason + "\n" + EXIT_TRACE_PATTERN + "$";
    };
    EXPECT_EXITS(apply_surface(10, 10, nullptr, r.game.screen), 1, line("no picture to draw"));
    EXPECT_EXITS(apply_surface(10, 10, picture, nullptr), 1, line("no surface to draw on"));
    // With both pointers null, the message about the picture must win, which fixes the order of
    // the two checks.
    EXPECT_EXITS(apply_surface(0, 0, nullptr, nullptr), 1, line("no picture to draw"));
    SDL_FreeSurface(picture);
}

namespace {

// The zeros stay in place when the file can't be opened or is too short, so the caller's check for
// 24 bits fails before any pixel is read.
struct BmpHeader {
    int width = 0, height = 0, bits = 0;
    long data_at = 0;
    std::string bytes;
};

BmpHeader read_bmp(const char *file)
{
    BmpHeader header;
    FILE *in = fopen(file, "rb");
    if (in == nullptr)
        return header;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0)
        header.bytes.append(chunk, got);
    fclose(in);
    // Builds the number from single bytes, low byte first as BMP stores it, so neither alignment
    // nor the machine's byte order matters. The bytes 54, 0, 0, 0 give 54. The top byte is made
    // unsigned before its shift, which could otherwise reach the sign bit.
    auto u32 = [&](size_t at) {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(header.bytes.data()) + at;
        return static_cast<long>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned>(b[3]) << 24);
    };
    // A BMP's 14-byte file header and 40-byte information header make 54 bytes, and all the fields
    // read below lie within them.
    if (header.bytes.size() < 54)
        return header;
    header.data_at = u32(10);
    header.width = static_cast<int>(u32(18));
    header.height = static_cast<int>(u32(22));
    header.bits = static_cast<unsigned char>(header.bytes[28]) |
                  static_cast<unsigned char>(header.bytes[29]) << 8;
    return header;
}

} // namespace

// Each BMP the game loads comes back exactly as the file holds it: its own
// size and depth, every pixel's colour as written, and no colour key yet.
TEST_F(HelperTest, BmpLoadKeepsTheFilesOwnFormat)
{
    for (const char *file : {"./medias/ball.bmp", "./medias/glam_ball.bmp",
                             "./medias/pink_ball.bmp", "./medias/future_ball.bmp",
                             "./medias/pause.bmp", "./medias/pause_time.bmp",
                             "./medias/pause_desk.bmp", "./medias/pause_time_desk.bmp"}) {
        SCOPED_TRACE(file);
        BmpHeader header = read_bmp(file);
        ASSERT_EQ(header.bits, 24) << "the check below reads 24-bit files only";
        // Taken just before the load, so the difference counts the surfaces of this one call.
        long made = seam.surfaces_made;
        SDL_Surface *picture = load_image(file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(seam.surfaces_made, made + 1) << "one picture, no converted copy";
        EXPECT_EQ(picture->w, header.width);
        EXPECT_EQ(picture->h, header.height);
        EXPECT_EQ(picture->format->BitsPerPixel, 24);
        EXPECT_EQ(picture->flags & SDL_SRCCOLORKEY, 0u);
        EXPECT_EQ(picture->format->colorkey, 0u);

        const unsigned char *data =
            reinterpret_cast<const unsigned char *>(header.bytes.data()) + header.data_at;
        // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in
        // 16, while 4 pixels take 12 and need no padding.
        const long row_bytes = (header.width * 3 + 3) / 4 * 4;
        long wrong = 0;
        SDL_LockSurface(picture);
        for (int y = 0; y < picture->h; y++)
            for (int x = 0; x < picture->w; x++) {
                const Uint8 *p = static_cast<const Uint8 *>(picture->pixels) + y * picture->pitch +
                                 x * 3;
                // The bytes are joined into one value and split again through the surface's own
                // format, so the check does not rely on where the loaded picture keeps each
                // channel.
                Uint32 value = static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
                Uint8 red, green, blue;
                SDL_GetRGB(value, picture->format, &red, &green, &blue);
                // The file stores its bottom row first, so row 0 of the picture is compared with
                // the last stored row.
                const unsigned char *in = data + (header.height - 1 - y) * row_bytes + x * 3;
                // BMP keeps the bytes of a pixel as blue, green, red, hence the reversed indexes.
                if (red != in[2] || green != in[1] || blue != in[0])
                    wrong++;
            }
        SDL_UnlockSurface(picture);
        EXPECT_EQ(wrong, 0) << "pixels that differ from the file";
        SDL_FreeSurface(picture);
    }
}

TEST_F(HelperTest, BmpLoadGivesNullForWhatIsNoBmp)
{
    for (const char *file : {"./medias/no_such_picture.bmp", "./medias/intro.jpg",
                             "./medias/beep1.wav", "./medias", ""}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(load_image(file), nullptr);
    }
    // A load that made a surface and then gave up would still be counted here.
    EXPECT_EQ(seam_surfaces_alive(), 0);
}

TEST_F(HelperTest, BmpLoadReportsNothingForAMissingFile)
{
    auto load_missing = [] {
        SDL_Surface *picture = load_image("./medias/no_such_picture.bmp");
        // This line must be the first thing on stderr to match the anchored pattern, so any
        // message from load_image itself would fail the test.
        fprintf(stderr, "loaded: %s\n", picture == nullptr ? "null" : "a picture");
        exit(0);
    };
    EXPECT_EXITS(load_missing(), 0, std::string("^loaded: null\n") + EXIT_TRACE_PATTERN + "$");
}

// A keyed picture is converted to the screen's format only where that shows
// the same pixels: a shade next to the key grey that 16 bits would round
// onto the key must keep the picture in its own format.
TEST_F(HelperTest, KeyedPictureIsConvertedOnlyWhereItShowsTheSamePixels)
{
    struct Case {
        const char *name;
        Rgb second_pixel;
        bool converted;
    };
    // With 5, 6 and 5 bits for the channels, the key 128, 128, 128 becomes 16, 32, 16, and so does
    // 129, 129, 130. After conversion that pixel would equal the key and vanish. 20, 28, 48
    // becomes 2, 7, 6 and stays apart.
    const Case cases[] = {
        {"far from the key", {20, 28, 48}, true},
        {"rounds onto the key", {129, 129, 130}, false},
    };
    // mkstemps writes the unique name into this array, so it can't be a constant. The 4 passed
    // below is the length of ".bmp", which must stay at the end.
    char path[] = "/tmp/quovix-keyed-XXXXXX.bmp";
    int fd = mkstemps(path, 4);
    ASSERT_NE(fd, -1);
    // The file is wanted for its name alone, since SDL_SaveBMP opens the path itself.
    close(fd);
    SDL_Surface *screen = started_game().game.screen;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface *source =
            SDL_CreateRGBSurface(0, 3, 1, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
        Uint8 *p = static_cast<Uint8 *>(source->pixels);
        const Rgb row[] = {{128, 128, 128}, c.second_pixel, {128, 128, 128}};
        for (int x = 0; x < 3; x++) {
            p[3 * x] = static_cast<Uint8>(row[x].r);
            p[3 * x + 1] = static_cast<Uint8>(row[x].g);
            p[3 * x + 2] = static_cast<Uint8>(row[x].b);
        }
        ASSERT_EQ(SDL_SaveBMP(source, path), 0);
        SDL_FreeSurface(source);

        SDL_Surface *keyed = load_keyed_bmp(path, 128, 128, 128);
        ASSERT_NE(keyed, nullptr);
        // The depth tells whether a conversion took place: a picture left in its own format keeps
        // 24 bits.
        EXPECT_EQ(keyed->format->BitsPerPixel == screen->format->BitsPerPixel, c.converted);
        EXPECT_TRUE(keyed->flags & SDL_SRCCOLORKEY);
        // On a black screen a keyed pixel shows as black, which sets it apart from the grey it
        // would have if the key were ignored.
        SDL_FillRect(screen, nullptr, 0);
        apply_surface(0, 0, keyed, screen);
        Frame shown = capture(screen);
        EXPECT_EQ(shown.at(0, 0), screen_rgb(0, 0, 0));
        // The middle pixel must be drawn in both cases, which is the reason the second picture has
        // to stay unconverted.
        EXPECT_EQ(shown.at(1, 0),
                  screen_rgb(c.second_pixel.r, c.second_pixel.g, c.second_pixel.b));
        EXPECT_EQ(shown.at(2, 0), screen_rgb(0, 0, 0));
        SDL_FreeSurface(keyed);
    }
    // Both cases write to the same path, so the file is removed after the loop.
    unlink(path);
}
