// The game's 320x240 5-6-5 screen scaled into a window: the whole numbers
// of times a display holds it, and the scaling of its pixels into the
// window's own format, the whole screen or only the tiles that changed.
// The desk's window (desktop.cpp) shows its frames this way; every build
// has it, for its tests and benchmarks.
#include <cstring>

#include "quovix.h"

int largest_scale_for(int display_w, int display_h)
{
    int scale = 1;
    while (scale < SCALE_MOST && SCREEN_W * (scale + 1) <= display_w &&
           SCREEN_H * (scale + 1) <= display_h)
        scale++;
    return scale;
}

int window_scale_for(int display_w, int display_h)
{
    const int largest = largest_scale_for(display_w, display_h);
    return largest < WINDOW_SCALE ? largest : WINDOW_SCALE;
}

int full_screen_scale_for(int display_w, int display_h)
{
    return largest_scale_for(display_w, display_h);
}

// Each game pixel becomes a scale x scale block of the window. The screen's
// 5-6-5 pixels are turned into the window's by two tables of 256, one for
// each byte of a pixel: red lies in the high byte and blue in the low one,
// and green's six bits, split between the two, widen to eight bits
// (the top bits repeated below, as white must stay white) in parts that
// never overlap, so the window's pixel is the two tables' entries or'ed.
// The tables are made again only when the window's format changes.
struct PixelTables {
    SDL_PixelFormat format;
    Uint32 high[256];
    Uint32 low[256];
};

static Uint32 window_pixel(const SDL_PixelFormat *to, unsigned red, unsigned green, unsigned blue)
{
    return ((red >> to->Rloss) << to->Rshift) | ((green >> to->Gloss) << to->Gshift) |
           ((blue >> to->Bloss) << to->Bshift) | to->Amask;
}

static void make_tables(PixelTables *tables, const SDL_PixelFormat *to)
{
    for (unsigned byte = 0; byte < 256; byte++) {
        unsigned red = byte >> 3, green_high = byte & 7;
        tables->high[byte] = window_pixel(to, red << 3 | red >> 2,
                                          green_high << 5 | green_high >> 1, 0);
        unsigned green_low = byte >> 5, blue = byte & 31;
        tables->low[byte] = window_pixel(to, 0, green_low << 2, blue << 3 | blue >> 2);
    }
    tables->format = *to;
}

static int same_format(const SDL_PixelFormat &a, const SDL_PixelFormat &b)
{
    return a.BytesPerPixel == b.BytesPerPixel && a.Rmask == b.Rmask && a.Gmask == b.Gmask &&
           a.Bmask == b.Bmask && a.Amask == b.Amask;
}

// The block's width fixed at compile time for the usual scales: a frame is
// 76800 pixels, and a loop over a width only known at run time costs as
// much again as the conversion.
template <typename Pixel, int Scale>
static void scale_row_by(const Uint16 *from, int count, Uint8 *to, int scale,
                         const PixelTables &tables)
{
    Pixel *out = reinterpret_cast<Pixel *>(to);
    const int width = Scale > 0 ? Scale : scale;
    for (int x = 0; x < count; x++) {
        Uint16 pixel = from[x];
        Pixel shown = static_cast<Pixel>(tables.high[pixel >> 8] | tables.low[pixel & 0xFF]);
        for (int i = 0; i < width; i++)
            out[i] = shown;
        out += width;
    }
}

template <typename Pixel>
static void scale_row(const Uint16 *from, int count, Uint8 *to, int scale,
                      const PixelTables &tables)
{
    switch (scale) {
    case 1:
        scale_row_by<Pixel, 1>(from, count, to, scale, tables);
        break;
    case 2:
        scale_row_by<Pixel, 2>(from, count, to, scale, tables);
        break;
    case 3:
        scale_row_by<Pixel, 3>(from, count, to, scale, tables);
        break;
    default:
        scale_row_by<Pixel, 0>(from, count, to, scale, tables);
        break;
    }
}

static void scale_row_3_bytes(const Uint16 *from, int count, Uint8 *to, int scale,
                              const PixelTables &tables)
{
    for (int x = 0; x < count; x++) {
        Uint16 pixel = from[x];
        Uint32 shown = tables.high[pixel >> 8] | tables.low[pixel & 0xFF];
        for (int i = 0; i < scale; i++) {
            // the bytes in memory order, as SDL keeps a 24-bit pixel
            if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
                to[0] = static_cast<Uint8>(shown);
                to[1] = static_cast<Uint8>(shown >> 8);
                to[2] = static_cast<Uint8>(shown >> 16);
            } else {
                to[0] = static_cast<Uint8>(shown >> 16);
                to[1] = static_cast<Uint8>(shown >> 8);
                to[2] = static_cast<Uint8>(shown);
            }
            to += 3;
        }
    }
}

// One area of the screen, in the screen's pixels.
static void present_area(const SDL_Surface *screen, SDL_Surface *target, int scale,
                         int origin_x, int origin_y, const SDL_Rect &area)
{
    static PixelTables tables;
    static int tables_made = 0;
    if (!tables_made || !same_format(tables.format, *target->format)) {
        make_tables(&tables, target->format);
        tables_made = 1;
    }
    const int bytes = target->format->BytesPerPixel;
    const size_t row_bytes = static_cast<size_t>(area.w) * scale * bytes;
    for (int y = area.y; y < area.y + area.h; y++) {
        const Uint16 *from = reinterpret_cast<const Uint16 *>(
                                 static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch) +
                             area.x;
        Uint8 *to = static_cast<Uint8 *>(target->pixels) +
                    static_cast<size_t>(origin_y + y * scale) * target->pitch +
                    static_cast<size_t>(origin_x + area.x * scale) * bytes;
        if (bytes == 4)
            scale_row<Uint32>(from, area.w, to, scale, tables);
        else if (bytes == 2)
            scale_row<Uint16>(from, area.w, to, scale, tables);
        else
            scale_row_3_bytes(from, area.w, to, scale, tables);
        for (int copy = 1; copy < scale; copy++)
            memcpy(to + copy * target->pitch, to, row_bytes);
    }
}

void present_scaled(const SDL_Surface *screen, SDL_Surface *target, int scale)
{
    present_area(screen, target, scale, 0, 0, SDL_Rect{0, 0, SCREEN_W, SCREEN_H});
}

// What was last presented through present_changes, tile by tile: a match
// changes a few tiles a frame (the ball, the rackets, a score), and only
// those are scaled and sent to the X server.
static Uint16 presented[SCREEN_H][SCREEN_W];
static int presented_known = 0;

void forget_presented()
{
    presented_known = 0;
}

static const Uint16 *screen_row(const SDL_Surface *screen, int y)
{
    return reinterpret_cast<const Uint16 *>(static_cast<const Uint8 *>(screen->pixels) +
                                            y * screen->pitch);
}

constexpr int TILES_ACROSS = SCREEN_W / PRESENT_TILE;

// The tiles of one row of them that differ from what was presented, a bit
// each: a row of pixels that has not changed is passed over in one compare.
static Uint32 changed_tiles(const SDL_Surface *screen, int tile_y)
{
    Uint32 tiles = 0;
    for (int y = tile_y * PRESENT_TILE; y < (tile_y + 1) * PRESENT_TILE; y++) {
        const Uint16 *row = screen_row(screen, y);
        if (memcmp(row, presented[y], sizeof presented[y]) == 0)
            continue;
        for (int tile_x = 0; tile_x < TILES_ACROSS; tile_x++)
            if (memcmp(row + tile_x * PRESENT_TILE, &presented[y][tile_x * PRESENT_TILE],
                       PRESENT_TILE * sizeof(Uint16)) != 0)
                tiles |= 1u << tile_x;
    }
    return tiles;
}

// The changed tiles of one row of tiles, each run of them one area.
static int changed_runs(const SDL_Surface *screen, int tile_y, SDL_Rect *areas)
{
    const Uint32 tiles = changed_tiles(screen, tile_y);
    int count = 0;
    for (int tile_x = 0; tile_x < TILES_ACROSS; tile_x++) {
        if (!(tiles & (1u << tile_x)))
            continue;
        SDL_Rect *last = count > 0 ? &areas[count - 1] : nullptr;
        if (last != nullptr && last->x + last->w == tile_x * PRESENT_TILE)
            last->w += PRESENT_TILE;
        else
            areas[count++] = SDL_Rect{static_cast<Sint16>(tile_x * PRESENT_TILE),
                                      static_cast<Sint16>(tile_y * PRESENT_TILE), PRESENT_TILE,
                                      PRESENT_TILE};
    }
    return count;
}

int present_changes(const SDL_Surface *screen, SDL_Surface *target, int scale, int origin_x,
                    int origin_y, SDL_Rect *areas)
{
    int count = 0;
    if (!presented_known) {
        areas[count++] = SDL_Rect{0, 0, SCREEN_W, SCREEN_H};
    } else {
        for (int tile_y = 0; tile_y < SCREEN_H / PRESENT_TILE; tile_y++)
            count += changed_runs(screen, tile_y, areas + count);
    }
    for (int n = 0; n < count; n++) {
        SDL_Rect &area = areas[n];
        present_area(screen, target, scale, origin_x, origin_y, area);
        for (int y = area.y; y < area.y + area.h; y++)
            memcpy(&presented[y][area.x], screen_row(screen, y) + area.x,
                   area.w * sizeof(Uint16));
        area = SDL_Rect{static_cast<Sint16>(origin_x + area.x * scale),
                        static_cast<Sint16>(origin_y + area.y * scale),
                        static_cast<Uint16>(area.w * scale), static_cast<Uint16>(area.h * scale)};
    }
    presented_known = 1;
    return count;
}
