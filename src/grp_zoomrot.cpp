// The zoom-rotate renderer: turns and scales a sprite's piece of texture in
// 10-bit fixed point into a square picture, then blits that square centred
// on the sprite's unscaled rectangle.
#include "grp_zoomrot.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "grp_sprite.h"
#include "grp_table_int.h"

namespace {

// Positions and scales carry 10 fractional bits: FixedOne stands for 1.0,
// of a pixel or of a scale; the angle tables use the same unit.
constexpr int FixedShift = 10;
constexpr int FixedOne = 1 << FixedShift; // 1024
// 1.0 times 1.0 in these units: divided by a scale it gives the scale's
// reciprocal, again in 1/1024 (1048576 / 1536 = 682 for a scale of 1.5).
constexpr int FixedOneSquared = FixedOne * FixedOne; // 1048576
// FixedOne times the square root of two, truncated (1448.15): a turned
// piece's square is this much larger, so that any turn fits in it.
constexpr double FixedSqrt2 = 1448.0;
constexpr int WordBytes = 4; // one 32-bit pixel

// SDL 1.2 keeps a surface's row length in bytes in 16 bits, so a wider
// 32-bit square would get a wrong pitch.
constexpr int MaxSquareSide = 16383;
constexpr int64_t FixedLimit = INT32_MAX; // the steps are 32-bit quantities

// One call's walk over the texture, every position in 1/1024 source pixel.
struct ZoomRotWalk {
    int w, h;             // the piece
    int rot;              // degrees, 0 to 359
    int zx, zy;           // the scales in 1/1024 (ZX, ZY)
    int rzoomx, rzoomy;   // their reciprocals in 1/1024
    int pp_dw_x, pp_dh_x; // source column and row change for one step right
    int pp_dw_y, pp_dh_y; // the same for one step down
    int side;             // of the square, in pixels
    int64_t pp_x, pp_y;   // source position of the square's top-left pixel
};

int64_t FloorDiv(int64_t a, int64_t b) // b > 0
{
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) {
        q--;
    }
    return q;
}

int64_t CeilDiv(int64_t a, int64_t b) // b > 0
{
    return -FloorDiv(-a, b);
}

// The steps k in [lo, hi) of a row for which 0 <= p + k * d < limit: the
// positions move linearly along a row, so these form one run, and the
// pixels of the run need no bounds test of their own.
void InsideRun(int64_t p, int64_t d, int64_t limit, int64_t n, int64_t *lo, int64_t *hi)
{
    int64_t a = 0;
    int64_t b = n;
    if (d == 0) {
        if (p < 0 || p >= limit) {
            b = 0;
        }
    } else if (d > 0) {
        a = CeilDiv(-p, d);
        b = FloorDiv(limit - 1 - p, d) + 1;
    } else {
        a = CeilDiv(p - (limit - 1), -d);
        b = FloorDiv(p, -d) + 1;
    }
    if (a > *lo) {
        *lo = a;
    }
    if (b < *hi) {
        *hi = b;
    }
}

int64_t Abs(int64_t v)
{
    return v < 0 ? -v : v;
}

// A float in 32-bit range, truncated toward zero; false for NaN and
// anything a 32-bit integer cannot hold.
bool TruncToInt(double v, int *out)
{
    if (!(v > -2147483648.0 && v < 2147483648.0)) {
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}

// The angle, the scales and the steps of one screen pixel right and down.
bool TurnAndScale(const TGameSprite *spr, ZoomRotWalk *walk)
{
    int turn = 0;
    if (!TruncToInt(spr->rotation_z, &turn)) {
        return false;
    }
    int rot = turn % 360;
    if (rot < 0) {
        rot += 360;
    }
    int zx = 0;
    int zy = 0;
    // Below 1/1024 there is no reciprocal to take.
    if (!TruncToInt(static_cast<double>(spr->zoomx) * FixedOne, &zx) ||
        !TruncToInt(static_cast<double>(spr->zoomy) * FixedOne, &zy) || zx < 1 || zy < 1) {
        return false;
    }
    walk->rot = rot;
    walk->zx = zx;
    walk->zy = zy;
    walk->rzoomx = FixedOneSquared / zx;
    walk->rzoomy = FixedOneSquared / zy;
    const int c = sprite_cos[rot];
    const int s = sprite_sin[rot];
    walk->pp_dw_x = (c * walk->rzoomx) / FixedOne;
    walk->pp_dh_x = (s * walk->rzoomx) / FixedOne;
    walk->pp_dw_y = -((s * walk->rzoomy) / FixedOne);
    walk->pp_dh_y = (c * walk->rzoomy) / FixedOne;
    return true;
}

// The side of the square: the larger scaled dimension, enlarged for a turn.
bool SquareSide(const TGameSprite *spr, ZoomRotWalk *walk)
{
    int64_t max_w = 0;
    int64_t max_h = 0;
    if (walk->rot == 0) {
        max_w = static_cast<int64_t>(walk->zx) * walk->w;
        max_h = static_cast<int64_t>(walk->zy) * walk->h;
    } else {
        int ex = 0;
        int ey = 0;
        if (!TruncToInt(static_cast<double>(spr->zoomx) * FixedSqrt2, &ex) ||
            !TruncToInt(static_cast<double>(spr->zoomy) * FixedSqrt2, &ey)) {
            return false;
        }
        max_w = static_cast<int64_t>(ex) * walk->w;
        max_h = static_cast<int64_t>(ey) * walk->h;
    }
    if (max_w < max_h) {
        max_w = max_h;
    }
    const int64_t side = max_w >> FixedShift;
    if (side <= 0 || side > MaxSquareSide) {
        return false;
    }
    walk->side = static_cast<int>(side);
    return true;
}

// The source position of the square's top-left pixel: the centre of the
// piece plus the square's half-diagonal carried back through the scale and
// the turn. False when some position of the walk would leave 32 bits, as
// the fixed-point steps are: such a square is not drawn.
bool StartPosition(ZoomRotWalk *walk)
{
    const int64_t side = walk->side;
    const int64_t fw = (-side * walk->rzoomx) / 2;
    const int64_t fh = (-side * walk->rzoomy) / 2;
    if (FixedOne * (-fw - fh) > FixedLimit) {
        return false;
    }
    const int c = sprite_cos[walk->rot];
    const int s = sprite_sin[walk->rot];
    walk->pp_x = static_cast<int64_t>(walk->w >> 1) * FixedOne + (c * fw - s * fh) / FixedOne;
    walk->pp_y = static_cast<int64_t>(walk->h >> 1) * FixedOne + (s * fw + c * fh) / FixedOne;
    const int64_t reach_x = side * (Abs(walk->pp_dw_x) + Abs(walk->pp_dw_y));
    const int64_t reach_y = side * (Abs(walk->pp_dh_x) + Abs(walk->pp_dh_y));
    return Abs(walk->pp_x) + reach_x <= FixedLimit && Abs(walk->pp_y) + reach_y <= FixedLimit;
}

// The set-up of one call; false when the sprite is not drawn.
bool SetUp(const TGameSprite *spr, ZoomRotWalk *walk)
{
    const SDL_Surface *texture = spr->Texture;
    const SDL_PixelFormat *fmt = texture->format;
    // The copy reads whole 32-bit words from inside the piece; anything
    // else would read the wrong bytes or outside the picture.
    if (fmt->BitsPerPixel != 32 || fmt->BytesPerPixel != WordBytes) {
        return false;
    }
    walk->w = spr->w;
    walk->h = spr->h;
    if (walk->w <= 0 || walk->h <= 0 || spr->tx < 0 || spr->ty < 0 || spr->tx > texture->w - walk->w ||
        spr->ty > texture->h - walk->h) {
        return false;
    }
    return TurnAndScale(spr, walk) && SquareSide(spr, walk) && StartPosition(walk);
}

// The square, in the texture's own channel layout so that the blit reads
// every texture's colours right, over a buffer of ours: every pixel of it
// is written by the fill, so the clearing SDL_CreateRGBSurface would do is
// not needed. A texture without an alpha channel has its spare byte made
// the square's alpha, opaque inside the piece (*force_opaque).
SDL_Surface *MakeSquare(const SDL_PixelFormat *fmt, int side, void **pixels, Uint32 *force_opaque)
{
    Uint32 amask = fmt->Amask;
    *force_opaque = 0;
    if (amask == 0) {
        amask = ~(fmt->Rmask | fmt->Gmask | fmt->Bmask);
        *force_opaque = amask;
        if (amask == 0) {
            return nullptr;
        }
    }
    const std::size_t pitch = static_cast<std::size_t>(side) * WordBytes;
    *pixels = std::malloc(pitch * static_cast<std::size_t>(side));
    if (!*pixels) {
        return nullptr;
    }
    SDL_Surface *after = SDL_CreateRGBSurfaceFrom(*pixels, side, side, 32, static_cast<int>(pitch),
                                                  fmt->Rmask, fmt->Gmask, fmt->Bmask, amask);
    if (!after || static_cast<std::size_t>(after->pitch) != pitch) {
        SDL_FreeSurface(after); // accepts nullptr
        std::free(*pixels);
        *pixels = nullptr;
        return nullptr;
    }
    return after;
}

// Every pixel of the square: the texture pixel under its source position
// inside the piece (no filtering), transparent black outside it. `src` is
// the piece's top-left pixel in the locked texture. False, with nothing
// written, for an empty piece.
bool FillSquare(ZoomRotWalk walk, const Uint8 *src, std::size_t src_pitch, Uint32 force_opaque,
                SDL_Surface *after)
{
    const int side = walk.side;
    // SetUp keeps the piece non-empty; saying so here lets the compiler
    // treat the run search's limits as positive, which keeps it cheap.
    if (walk.w <= 0 || walk.h <= 0) {
        return false;
    }
    const int64_t wlim = static_cast<int64_t>(walk.w) * FixedOne;
    const int64_t hlim = static_cast<int64_t>(walk.h) * FixedOne;
    for (int loop_y = 0; loop_y < side; loop_y++) {
        auto *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(after->pixels) +
                                               static_cast<std::size_t>(loop_y) * after->pitch);
        int64_t lo = 0;
        int64_t hi = side;
        InsideRun(walk.pp_x, walk.pp_dw_x, wlim, side, &lo, &hi);
        InsideRun(walk.pp_y, walk.pp_dh_x, hlim, side, &lo, &hi);
        if (hi <= lo) {
            lo = hi = 0; // the row misses the piece: all transparent
        }
        // The run ends inside [0, side], and side fits an int. Compared
        // with a 64-bit end, the copy loop on 32-bit ARM keeps its counter
        // in a register pair and runs out of registers for its steps.
        const int last = static_cast<int>(hi);
        int k = 0;
        for (; k < lo; k++) {
            row[k] = 0;
        }
        // Inside the run both positions stay in 0 to the piece's size, so
        // unsigned 32-bit steps (wrapping for a negative step) give the same
        // pixels without widening a signed index for every one.
        auto step_x = static_cast<Uint32>(walk.pp_x + lo * walk.pp_dw_x);
        auto step_y = static_cast<Uint32>(walk.pp_y + lo * walk.pp_dh_x);
        const auto dx = static_cast<Uint32>(walk.pp_dw_x);
        const auto dy = static_cast<Uint32>(walk.pp_dh_x);
        for (; k < last; k++) {
            const auto *line = src + static_cast<std::size_t>(step_y >> FixedShift) * src_pitch;
            row[k] = reinterpret_cast<const Uint32 *>(line)[step_x >> FixedShift] | force_opaque;
            step_x += dx;
            step_y += dy;
        }
        for (; k < side; k++) {
            row[k] = 0;
        }
        walk.pp_x += walk.pp_dw_y;
        walk.pp_y += walk.pp_dh_y;
    }
    return true;
}

// The whole square onto the screen, its centre on the centre of the
// sprite's unscaled rectangle; the blit clips and blends by alpha. A corner
// beyond the blitter's 16-bit positions lies far off the screen, and cut to
// 16 bits it would land on it: such a square is not drawn.
void BlitSquare(SDL_Surface *after, const TGameSprite *spr, int side, SDL_Surface *screen)
{
    const int64_t x = int64_t{spr->x} + spr->w / 2 - side / 2;
    const int64_t y = int64_t{spr->y} + spr->h / 2 - side / 2;
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) {
        return;
    }
    SDL_Rect dst;
    dst.x = static_cast<Sint16>(x);
    dst.y = static_cast<Sint16>(y);
    dst.w = static_cast<Uint16>(side);
    dst.h = static_cast<Uint16>(side);
    SDL_Rect whole;
    whole.x = 0;
    whole.y = 0;
    whole.w = static_cast<Uint16>(side);
    whole.h = static_cast<Uint16>(side);
    SDL_UpperBlit(after, &whole, screen, &dst);
}

} // namespace

void ZoomRot_Draw(SDL_Surface *screen, const TGameSprite *spr)
{
    ZoomRotWalk walk{};
    if (!SetUp(spr, &walk)) {
        return;
    }
    SDL_Surface *texture = spr->Texture;
    void *pixels = nullptr;
    Uint32 force_opaque = 0;
    SDL_Surface *after = MakeSquare(texture->format, walk.side, &pixels, &force_opaque);
    if (!after) {
        return;
    }
    if (SDL_LockSurface(texture) == 0) {
        if (texture->pixels) {
            const auto *src = static_cast<const Uint8 *>(texture->pixels) +
                              static_cast<std::size_t>(spr->ty) * texture->pitch +
                              static_cast<std::size_t>(spr->tx) * WordBytes;
            const bool filled = FillSquare(walk, src, texture->pitch, force_opaque, after);
            SDL_UnlockSurface(texture);
            if (filled) {
                BlitSquare(after, spr, walk.side, screen);
            }
        } else {
            SDL_UnlockSurface(texture);
        }
    }
    SDL_FreeSurface(after); // leaves the pixels it was given alone
    std::free(pixels);
}
