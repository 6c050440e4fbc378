// SDL 1.2 on SDL2 shows its video surface through an SDL2 renderer, which
// at every flip clears the whole window, copies the whole surface onto it
// and sends all of it to the X server, whatever changed: at 3x that is most
// of what a match costs. Under X11 the game asks for SDL2's software
// renderer (prepare_display), whose drawing surface is SDL2's own memory of
// the window: the one SDL2 sends through the X server's shared memory
// (MIT-SHM) where it can, and through plain requests where it cannot (a
// remote display, a server without the extension, a refused attach). The
// game scales its changed tiles straight into that memory and has SDL2
// send only those, as classic SDL 1.2 does with the window it makes.
//
// Whenever any of that is not so (classic SDL 1.2, another renderer, another
// driver, a surface of another size than the game's window, or
// QUOVIX_DIRECT_PRESENT=0 in the environment), the frames go through SDL
// 1.2's flip as before. QUOVIX_DIRECT_PRESENT=report says on the standard
// error which of the two each window opened takes. The desk's build on
// Linux with X11 only; the others have own_screen.cpp instead.
#include "quovix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

namespace {
// The few records of SDL2's that are read here, as its ABI lays them out
// (stable across SDL 2.x).
struct Sdl2PixelFormat {
    Uint32 format;
    void *palette;
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
    Uint8 padding[2];
    Uint32 Rmask, Gmask, Bmask, Amask;
};
struct Sdl2Surface {
    Uint32 flags;
    Sdl2PixelFormat *format;
    int w, h;
    int pitch;
    void *pixels;
};
struct Sdl2Rect {
    int x, y, w, h;
};
struct Sdl2RendererInfo {
    const char *name;
    Uint32 flags;
    Uint32 num_texture_formats;
    Uint32 texture_formats[16];
    int max_texture_width;
    int max_texture_height;
};

struct Sdl2Calls {
    void *(*window_from_id)(Uint32);
    void *(*renderer_of)(void *);
    int (*renderer_info)(void *, Sdl2RendererInfo *);
    Sdl2Surface *(*window_surface)(void *);
    int (*update_rects)(void *, const Sdl2Rect *, int);
};
} // namespace

static Sdl2Calls sdl2;
static int sdl2_found = 0; // 1 found, -1 looked for in vain, 0 not yet

// The game's own window on SDL 1.2 on SDL2 (the video surface), whichever
// way its frames go; null on classic SDL 1.2 and on the dummy driver.
static SDL_Surface *game_window = nullptr;
// That window as SDL2 knows it, its surface as last seen (SDL2 makes it
// anew when the window's size changes), and an SDL 1.2 surface over that
// surface's pixels for the game to scale into; the last null while the
// frames go through the flip.
static void *sdl2_window = nullptr;
static Sdl2Surface *seen_surface = nullptr;
static void *seen_pixels = nullptr;
static SDL_Surface *direct_target = nullptr;
// The whole window is to be sent with the next frame (a surface new to the
// game, an exposed window).
static int send_whole = 0;

// SDL2 is the one sdl12-compat loaded: only looked up in, never loaded here.
static int find_sdl2()
{
    if (sdl2_found != 0)
        return sdl2_found > 0;
    sdl2_found = -1;
    void *library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return 0;
    sdl2.window_from_id = reinterpret_cast<void *(*)(Uint32)>(dlsym(library, "SDL_GetWindowFromID"));
    sdl2.renderer_of = reinterpret_cast<void *(*)(void *)>(dlsym(library, "SDL_GetRenderer"));
    sdl2.renderer_info =
        reinterpret_cast<int (*)(void *, Sdl2RendererInfo *)>(dlsym(library, "SDL_GetRendererInfo"));
    sdl2.window_surface =
        reinterpret_cast<Sdl2Surface *(*)(void *)>(dlsym(library, "SDL_GetWindowSurface"));
    sdl2.update_rects = reinterpret_cast<int (*)(void *, const Sdl2Rect *, int)>(
        dlsym(library, "SDL_UpdateWindowSurfaceRects"));
    // The handle stays open: the library stays loaded as long as
    // sdl12-compat's own does.
    if (sdl2.window_from_id != nullptr && sdl2.renderer_of != nullptr &&
        sdl2.renderer_info != nullptr && sdl2.window_surface != nullptr &&
        sdl2.update_rects != nullptr)
        sdl2_found = 1;
    return sdl2_found > 0;
}

// sdl12-compat has one window at a time; SDL2 numbers windows from 1 on,
// one number for each window made, so a few window switches stay far below
// the bound.
static void *the_sdl2_window()
{
    constexpr Uint32 WINDOW_IDS_LOOKED_AT = 4096;
    for (Uint32 id = 1; id < WINDOW_IDS_LOOKED_AT; id++) {
        void *window = sdl2.window_from_id(id);
        if (window != nullptr)
            return window;
    }
    return nullptr;
}

static int draws_on_window_surface(void *window)
{
    void *renderer = sdl2.renderer_of(window);
    Sdl2RendererInfo info;
    memset(&info, 0, sizeof info);
    return renderer != nullptr && sdl2.renderer_info(renderer, &info) == 0 && info.name != nullptr &&
           strcmp(info.name, "software") == 0;
}

static void drop_target()
{
    if (direct_target != nullptr)
        SDL_FreeSurface(direct_target);
    direct_target = nullptr;
    seen_surface = nullptr;
    seen_pixels = nullptr;
}

// An SDL 1.2 surface over SDL2's surface of the window, of the game's
// window's size and a format of 2 or 4 bytes a pixel; black, to be sent
// whole with the picture. Null otherwise.
static SDL_Surface *target_over(Sdl2Surface *surface, const SDL_Surface *window)
{
    if (surface == nullptr || surface->pixels == nullptr || surface->format == nullptr ||
        surface->w != window->w || surface->h != window->h)
        return nullptr;
    const Sdl2PixelFormat &format = *surface->format;
    if (format.BytesPerPixel != 2 && format.BytesPerPixel != 4)
        return nullptr;
    SDL_Surface *target =
        SDL_CreateRGBSurfaceFrom(surface->pixels, surface->w, surface->h, format.BitsPerPixel,
                                 surface->pitch, format.Rmask, format.Gmask, format.Bmask, 0);
    if (target == nullptr)
        return nullptr;
    SDL_FillRect(target, nullptr, 0);
    seen_surface = surface;
    seen_pixels = surface->pixels;
    send_whole = 1;
    forget_presented();
    return target;
}

// Whether QUOVIX_DIRECT_PRESENT is set to CHOICE.
static int asked_for(const char *choice)
{
    const char *asked = getenv("QUOVIX_DIRECT_PRESENT");
    return asked != nullptr && strcmp(asked, choice) == 0;
}

static void report(const char *how)
{
    if (asked_for("report"))
        fprintf(stderr, "quovix: frames %s\n", how);
}

void direct_present_attach(SDL_Surface *window)
{
    drop_target();
    sdl2_window = nullptr;
    game_window = window != nullptr && runs_on_sdl2() ? window : nullptr;
    if (game_window == nullptr || asked_for("0"))
        return;
    char driver[32];
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr || strcmp(driver, "x11") != 0 ||
        !find_sdl2())
        return;
    void *found = the_sdl2_window();
    if (found == nullptr || !draws_on_window_surface(found)) {
        report("go through the library's flip");
        return;
    }
    direct_target = target_over(sdl2.window_surface(found), window);
    if (direct_target != nullptr)
        sdl2_window = found;
    report(direct_target != nullptr ? "go straight to the window's surface"
                                    : "go through the library's flip");
}

SDL_Surface *direct_present_target(const SDL_Surface *window)
{
    if (direct_target == nullptr)
        return nullptr;
    Sdl2Surface *surface = sdl2.window_surface(sdl2_window);
    if (surface == seen_surface && surface != nullptr && surface->pixels == seen_pixels)
        return direct_target;
    // SDL2 made its surface anew: the game draws the whole picture on the
    // new one, or goes back to the flip if it no longer fits, drawing the
    // whole picture on the video surface it has not drawn on meanwhile.
    drop_target();
    direct_target = target_over(surface, window);
    if (direct_target == nullptr) {
        sdl2_window = nullptr;
        forget_presented();
        report("go through the library's flip");
    }
    return direct_target;
}

static int send_whole_window()
{
    const Sdl2Rect whole = {0, 0, direct_target->w, direct_target->h};
    return sdl2.update_rects(sdl2_window, &whole, 1);
}

int direct_present_send(const SDL_Rect *areas, int count)
{
    if (send_whole) {
        send_whole = 0;
        return send_whole_window();
    }
    if (count == 0)
        return 0;
    Sdl2Rect sent[PRESENT_AREAS_MAX];
    for (int n = 0; n < count; n++)
        sent[n] = Sdl2Rect{areas[n].x, areas[n].y, areas[n].w, areas[n].h};
    return sdl2.update_rects(sdl2_window, sent, count);
}

// Neither SDL2 nor sdl12-compat draws an uncovered window again: what it
// showed is sent whole, from SDL2's surface or SDL 1.2's. Classic SDL 1.2
// does it itself.
void direct_present_exposed()
{
    if (direct_target != nullptr) {
        send_whole_window();
        return;
    }
    if (game_window != nullptr)
        SDL_Flip(game_window);
}

void direct_present_close()
{
    drop_target();
    sdl2_window = nullptr;
    game_window = nullptr;
}

