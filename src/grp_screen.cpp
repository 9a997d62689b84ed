// The display surface, the texture bank and the 1024 sprite slots: every
// frame draws the switched-on sprites in slot order, presents and clears.
#include "grp_screen.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "debug.h"
#include "grp_zoomrot.h"
#include "web_platform.h"

// Written as a raw pixel, not mapped: with the usual 32-bit layout it is a
// dark blue of red 0, green 0, blue 64.
constexpr Uint32 ClearPixel = 0xFF000040u;

// What the screen keeps between frames to draw the next one cheaper. None
// of it changes a pixel: each frame looks exactly as clearing the surface
// and blitting every sprite in slot order would make it.
// - The owed clear. A frame whose first sprite covers the whole screen
//   overwrites every pixel of the clear but those under its keyed holes,
//   so the refresh leaves the clear owed (`owed`) and the next frame
//   settles it: by the kept clear picture below when it starts with the
//   same sprite, by a fill (SettleClear) before anything else is drawn.
// - The kept clear picture (`picture`): that first sprite blitted over the
//   clear colour onto a cleared surface of the screen's own format, so a
//   copy of it holds exactly what clearing and drawing would. It is known
//   by what it was made from (texture, bank loads, colour key, alpha,
//   rectangles), not by the piece, so the piece may be freed meanwhile.
// - Piece hints, one per sprite slot (`hint`): where the texture bank last
//   found the slot's keyed piece, cut into a run-length encoded surface of
//   its own (TGameTexture_GetPiece), so that the same sprite next frame
//   needs no search. The bank owns the pieces and knows when a hint went
//   stale (a reload, an idle sweep in TGameTexture_FrameDone).
struct TGameScreenCover {
    SDL_Surface *picture = nullptr; // the kept clear picture; screen-sized, made on first use
    bool valid = false;             // picture holds the sprite below over the clear colour
    // What the picture was made from.
    const SDL_Surface *texture = nullptr;
    unsigned long loads = 0;
    Uint32 colorkey = 0;
    Uint8 alpha = 0;
    SDL_Rect src{};
    SDL_Rect dst{};
    bool owed = false;    // the last refresh left the screen uncleared
    bool covered = false; // this frame's first sprite covered the whole screen
};

struct TGameScreenCache {
    TGameScreenCover cover;
    TGamePieceHint hint[SpriteMax] = {}; // by sprite slot
};

static void SettleClear(TGameScreen *self)
{
    if (self->cache && self->cache->cover.owed) {
        self->cache->cover.owed = false;
        SDL_FillRect(self->Screen, nullptr, ClearPixel);
    }
}

TGameScreen *TGameScreen_Create(int width, int height, int depth)
{
    TGameScreen *self = new (std::nothrow) TGameScreen;
    if (!self) {
        return nullptr;
    }
    self->Screen = SDL_SetVideoMode(width, height, depth, 0);
    if (!self->Screen) {
        Debugger("SDL_SetVideoMode failed: %s\n", SDL_GetError());
    }
    self->Texture = TGameTexture_Create();
    self->Width = width;
    self->Height = height;
    self->Depth = depth;
    self->current_buffer_ptr = nullptr;
    self->packet = nullptr;
    for (TGameSprite *&spr : self->Sprites) {
        spr = TGameSprite_Create();
    }
    self->cache = new (std::nothrow) TGameScreenCache;
    SDL_ShowCursor(0);
    return self;
}

void TGameScreen_Destroy(TGameScreen *self)
{
    if (!self) {
        return;
    }
    TGameTexture_Destroy(self->Texture);
    self->Texture = nullptr;
    if (self->cache) {
        SDL_FreeSurface(self->cache->cover.picture); // accepts nullptr
        delete self->cache;
        self->cache = nullptr;
    }
    if (self->Screen) {
        SDL_FreeSurface(self->Screen);
        self->Screen = nullptr;
    }
    for (TGameSprite *&spr : self->Sprites) {
        TGameSprite_Destroy(spr);
        spr = nullptr;
    }
    delete self;
}

void TGameScreen_SetWMName(TGameScreen *self, const char *name)
{
    // The game shows no caption; the name is accepted and dropped.
    (void)self;
    (void)name;
}

void TGameScreen_LoadTexture(TGameScreen *self, int num, const char *filename)
{
    if (!self) {
        return;
    }
    TGameTexture_Load(self->Texture, num, filename, self->Screen, 1);
}

void TGameScreen_LoadTexturePure(TGameScreen *self, int num, const char *filename)
{
    if (!self) {
        return;
    }
    TGameTexture_Load(self->Texture, num, filename, self->Screen, 0);
}

TGameSprite *TGameScreen_GetSprite(TGameScreen *self, int id)
{
    if (!self || id < 0 || id >= SpriteMax) {
        return nullptr;
    }
    return self->Sprites[id];
}

SDL_Surface *TGameScreen_GetTexture(TGameScreen *self, int id)
{
    if (!self) {
        return nullptr;
    }
    return TGameTexture_GetTexture(self->Texture, id);
}

void TGameScreen_KeyTexture(TGameScreen *self, int id, int r, int g, int b)
{
    SDL_Surface *pic = TGameScreen_GetTexture(self, id);
    if (!pic) {
        return;
    }
    SDL_SetColorKey(
        pic, SDL_SRCCOLORKEY,
        SDL_MapRGB(pic->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
}

// The sprite's source and destination rectangles, as the blitter takes them.
static void SpriteRects(const TGameSprite *spr, SDL_Rect *src, SDL_Rect *dst)
{
    src->x = static_cast<Sint16>(spr->tx);
    src->y = static_cast<Sint16>(spr->ty);
    src->w = static_cast<Uint16>(spr->w);
    src->h = static_cast<Uint16>(spr->h);
    dst->x = static_cast<Sint16>(spr->x);
    dst->y = static_cast<Sint16>(spr->y);
    dst->w = src->w;
    dst->h = src->h;
}

// The per-surface alpha the plain blit of the sprite uses (255: opaque).
static Uint8 BlitAlpha(const TGameSprite *spr)
{
    const SDL_Surface *texture = spr->Texture;
    const Uint8 org_alpha = TGameTexture_Alpha(texture);
    if (spr->alpha != org_alpha) {
        return spr->alpha;
    }
    return (texture->flags & SDL_SRCALPHA) ? org_alpha : 255;
}

// The keyed piece a plain sprite shows, cut out of its texture (see
// TGameTexture_GetPiece), with `alpha` the per-surface alpha the plain blit
// would use; nullptr when the sprite is drawn from the texture itself.
static inline SDL_Surface *PieceOf(TGameScreen *self, const TGameSprite *spr, const SDL_Rect &src,
                                   Uint8 *alpha, SDL_Rect *cut_src, TGamePieceHint *hint)
{
    SDL_Surface *texture = spr->Texture;
    if (!TGameTexture_Keyed(texture)) {
        return nullptr;
    }
    *alpha = BlitAlpha(spr);
    return TGameTexture_GetPiece(self->Texture, texture, self->Screen, src, *alpha, cut_src, hint);
}

// After a sprite drawn from a piece, leave the sheet's flags as the plain
// path leaves them.
static void LeaveSheetAsPlain(const TGameSprite *spr, Uint8 org_alpha)
{
    if (spr->alpha != org_alpha) {
        SDL_SetAlpha(spr->Texture, SDL_SRCALPHA, org_alpha);
    }
}

static bool WholeScreen(const SDL_Surface *screen, const SDL_Rect &r)
{
    return r.x == 0 && r.y == 0 && r.w == screen->w && r.h == screen->h;
}

// The same size and format: row by row, as the run copies of a blit are
// made (SDL's own plain-copy blitter moves 8 bytes a step on x86-64).
static void CopyPicture(const SDL_Surface *from, SDL_Surface *to)
{
    if (SDL_MUSTLOCK(to) && SDL_LockSurface(to) != 0) {
        return;
    }
    const std::size_t row = static_cast<std::size_t>(to->w) * to->format->BytesPerPixel;
    const auto *src = static_cast<const Uint8 *>(from->pixels);
    auto *dst = static_cast<Uint8 *>(to->pixels);
    for (int y = 0; y < to->h; y++) {
        std::memcpy(dst + static_cast<std::size_t>(y) * to->pitch,
                    src + static_cast<std::size_t>(y) * from->pitch, row);
    }
    if (SDL_MUSTLOCK(to)) {
        SDL_UnlockSurface(to);
    }
}

static void DrawPlain(TGameScreen *self, TGameSprite *spr, TGamePieceHint *hint);

// SDL_UpperBlit clips both rectangles and then calls SDL_LowerBlit. Most
// pieces are blitted whole from their cut (a piece wholly on its texture is
// cut to its own size) onto a spot wholly on the screen, with nothing to
// clip, and go to SDL_LowerBlit straight; the others take the clipping blit.
static void BlitPiece(SDL_Surface *cut, SDL_Rect *src, SDL_Surface *screen, SDL_Rect *dst)
{
    const SDL_Rect &clip = screen->clip_rect;
    const int dx = dst->x - clip.x;
    const int dy = dst->y - clip.y;
    if (src->x == 0 && src->y == 0 && src->w == cut->w && src->h == cut->h && dx >= 0 && dy >= 0 &&
        dx <= clip.w - cut->w && dy <= clip.h - cut->h && !cut->locked && !screen->locked) {
        dst->w = src->w;
        dst->h = src->h;
        SDL_LowerBlit(cut, src, screen, dst);
    } else {
        SDL_UpperBlit(cut, src, screen, dst);
    }
}

// Narrows a blit's rectangles to the part that lands on the screen; the
// blit draws the same pixels either way. The first sprite is often larger
// than the screen (the play background is 480x360), and only this part of
// it need be cut and encoded. False when nothing lands on the screen.
static bool OnScreenPart(const SDL_Surface *screen, SDL_Rect *src, SDL_Rect *dst)
{
    int x = dst->x;
    int y = dst->y;
    int sx = src->x;
    int sy = src->y;
    int w = src->w;
    int h = src->h;
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    w = std::min(w, screen->w - x);
    h = std::min(h, screen->h - y);
    if (w <= 0 || h <= 0 || sx > INT16_MAX || sy > INT16_MAX) {
        return false;
    }
    src->x = static_cast<Sint16>(sx);
    src->y = static_cast<Sint16>(sy);
    src->w = static_cast<Uint16>(w);
    src->h = static_cast<Uint16>(h);
    dst->x = static_cast<Sint16>(x);
    dst->y = static_cast<Sint16>(y);
    dst->w = src->w;
    dst->h = src->h;
    return true;
}

// The first sprite of a frame, when it is a plain one drawn from a piece:
// drawn over an owed clear through the kept picture. Returns false when it is
// left to Render.
static bool RenderFirst(TGameScreen *self, TGameSprite *spr, TGamePieceHint *hint)
{
    if (!self->cache || !WholeScreen(self->Screen, self->Screen->clip_rect)) {
        return false;
    }
    TGameScreenCover *c = &self->cache->cover;
    SDL_Surface *screen = self->Screen;
    SDL_Surface *texture = spr->Texture;
    const Uint8 org_alpha = TGameTexture_Alpha(texture);
    SDL_Rect src;
    SDL_Rect dst;
    SpriteRects(spr, &src, &dst);
    if (!OnScreenPart(screen, &src, &dst) || !TGameTexture_Keyed(texture)) {
        return false;
    }
    const Uint8 alpha = BlitAlpha(spr);
    // The picture is known by what it was drawn from, not by the piece, so
    // the piece itself may go idle and be freed while the picture serves.
    const unsigned long loads = TGameTexture_Loads(self->Texture);
    const bool same = c->valid && c->texture == texture && c->loads == loads &&
                      c->colorkey == TGameTexture_Key(texture) && c->alpha == alpha && c->src.x == src.x &&
                      c->src.y == src.y && c->src.w == src.w && c->src.h == src.h && c->dst.x == dst.x &&
                      c->dst.y == dst.y;
    if (c->owed && same) {
        c->owed = false;
        c->covered = true;
        CopyPicture(c->picture, screen);
        LeaveSheetAsPlain(spr, org_alpha);
        return true;
    }
    SDL_Rect cut_src;
    SDL_Surface *cut = TGameTexture_GetPiece(self->Texture, texture, screen, src, alpha, &cut_src, hint);
    if (!cut) {
        return false;
    }
    if (!c->owed) {
        SDL_UpperBlit(cut, &cut_src, screen, &dst); // leaves in dst what it drew
        LeaveSheetAsPlain(spr, org_alpha);
        c->covered = WholeScreen(screen, dst);
        return true;
    }
    c->valid = false;
    if (!c->picture) {
        const SDL_PixelFormat *f = screen->format;
        c->picture = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, f->BitsPerPixel, f->Rmask,
                                          f->Gmask, f->Bmask, f->Amask);
    }
    if (!c->picture) {
        return false; // Render pays the clear
    }
    SDL_FillRect(c->picture, nullptr, ClearPixel);
    SDL_Rect drawn = dst;
    SDL_UpperBlit(cut, &cut_src, c->picture, &drawn);
    c->covered = WholeScreen(screen, drawn);
    c->valid = c->covered;
    c->texture = texture;
    c->loads = loads;
    c->colorkey = TGameTexture_Key(texture);
    c->alpha = alpha;
    c->src = src;
    c->dst = dst;
    c->owed = false;
    // The picture is the cleared screen with the sprite drawn, whole or not.
    CopyPicture(c->picture, screen);
    LeaveSheetAsPlain(spr, org_alpha);
    return true;
}

static bool DrawsPlain(const TGameSprite *spr)
{
    return spr->zoomx == 1.0f && spr->zoomy == 1.0f && spr->rotation_z == 0.0f;
}

void TGameScreen_DispScreen(TGameScreen *self)
{
    if (!self || !self->Screen) {
        return;
    }
    TGamePieceHint *hints = nullptr;
    if (self->cache) {
        self->cache->cover.covered = false;
        hints = self->cache->hint;
    }
    auto on = [](const TGameSprite *spr) { return spr && spr->DispSw == 1 && spr->Texture; };
    int i = 0;
    while (i < SpriteMax && !on(self->Sprites[i])) {
        i++;
    }
    if (i < SpriteMax && DrawsPlain(self->Sprites[i]) &&
        RenderFirst(self, self->Sprites[i], hints ? &hints[i] : nullptr)) {
        i++;
    }
    SettleClear(self);
    for (; i < SpriteMax; i++) {
        TGameSprite *spr = self->Sprites[i];
        if (!on(spr)) {
            continue;
        }
        if (DrawsPlain(spr)) {
            DrawPlain(self, spr, hints ? &hints[i] : nullptr);
        } else {
            ZoomRot_Draw(self->Screen, spr); // RenderZoomRot, its checks made above
        }
    }
}

void TGameScreen_RefreshScreen(TGameScreen *self)
{
    if (!self || !self->Screen) {
        return;
    }
    if (WebPage) {
        // In the browser the screen is the page's canvas itself, shown as it
        // stands when the frame returns, so the clearing comes before the
        // drawing; and its pixels are laid out another way, so the colour of
        // the raw pixel is mapped. The first frame is drawn over black, as
        // here. Nothing is keyed there, so no clear is ever left owed.
        static bool drawn = false;
        if (drawn) {
            SDL_FillRect(self->Screen, nullptr,
                         SDL_MapRGB(self->Screen->format, (ClearPixel >> 16) & 0xFF, (ClearPixel >> 8) & 0xFF,
                                    ClearPixel & 0xFF));
        }
        drawn = true;
        TGameScreen_DispScreen(self);
    } else {
        TGameScreen_DispScreen(self);
        SDL_UpdateRect(self->Screen, 0, 0, static_cast<Uint32>(self->Width),
                       static_cast<Uint32>(self->Height));
        if (self->cache && self->cache->cover.covered) {
            self->cache->cover.owed = true; // the next frame settles it
        } else {
            SDL_FillRect(self->Screen, nullptr, ClearPixel);
        }
    }
    TGameTexture_FrameDone(self->Texture);
}

void Render(TGameScreen *self, TGameSprite *spr)
{
    if (!self || !spr || spr->DispSw == 0 || !spr->Texture || !self->Screen) {
        return;
    }
    SettleClear(self);
    DrawPlain(self, spr, nullptr);
}

// Render for a sprite that is on, with a texture, on a screen that is there
// and owes no clear.
static void DrawPlain(TGameScreen *self, TGameSprite *spr, TGamePieceHint *hint)
{
    SDL_Surface *texture = spr->Texture;
    const Uint8 org_alpha = TGameTexture_Alpha(texture);
    const bool differs = spr->alpha != org_alpha;
    SDL_Rect src;
    SDL_Rect dst;
    SpriteRects(spr, &src, &dst);

    Uint8 alpha = 255;
    SDL_Rect cut_src;
    SDL_Surface *cut = PieceOf(self, spr, src, &alpha, &cut_src, hint);
    if (cut) {
        BlitPiece(cut, &cut_src, self->Screen, &dst);
        LeaveSheetAsPlain(spr, org_alpha);
        return;
    }

    if (differs) {
        if (spr->alpha == 255) {
            SDL_SetAlpha(texture, 0, 0);
        } else {
            SDL_SetAlpha(texture, SDL_SRCALPHA, spr->alpha);
        }
    }
    SDL_UpperBlit(texture, &src, self->Screen, &dst);
    if (differs) {
        SDL_SetAlpha(texture, SDL_SRCALPHA, org_alpha);
    }
}

void RenderZoomRot(TGameScreen *self, TGameSprite *spr)
{
    if (!self || !spr || spr->DispSw == 0 || !spr->Texture || !self->Screen) {
        return;
    }
    SettleClear(self);
    ZoomRot_Draw(self->Screen, spr);
}
