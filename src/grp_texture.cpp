// The bank of 16 picture slots, and the keyed pieces cut from them so that
// a frame of a few hundred keyed sprites stays cheap at 32 bpp.
#include "grp_texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>

#include "datafile.h"
#include "debug.h"
#include "web_platform.h"

namespace {

// One piece of a slot, cut out once. The opaque and the translucent copies
// are kept apart because switching a run-length encoded surface between
// the two throws its encoding away, and one piece may be drawn both ways in
// the same frame.
struct CutPiece {
    SDL_Surface *opaque;
    SDL_Surface *translucent;
    SDL_Rect src;       // the piece's source rectangle, relative to the cut surface
    int sx, sy;         // where the cut starts in the texture
    int cw, ch;         // its size: the piece clipped to the texture; 0 or less when nothing is left
    unsigned long used; // the frame it was last asked for
};

// Keeps a misbehaving caller (a piece that wanders over a sheet every frame)
// from growing the cache without end; past it pieces are drawn the plain way.
constexpr int MaxPiecesPerSlot = 4096;
constexpr std::size_t MaxBytesPerSlot = std::size_t{16} * 1024 * 1024;
// Pieces not drawn for this many frames (about ten seconds) are freed, so the
// title's pieces do not stay through a game nor the game's on the title; a
// piece drawn again is simply cut again. Looked for every IdleSweep frames.
constexpr unsigned long IdleFrames = 600;
constexpr unsigned long IdleSweep = 256;

struct SlotCache {
    std::unordered_map<std::uint64_t, CutPiece> pieces;
    std::size_t bytes = 0;
};

} // namespace

struct TGameTextureCache {
    SlotCache slot[TextureMax];
    const SDL_Surface *last_surface = nullptr; // most sprites of a frame share a sheet
    int last_slot = -1;
    unsigned long drops = 0; // times pieces were freed: a new piece may then get an old one's address
    unsigned long frame = 0; // frames drawn
    unsigned long loads = 0; // loads into any slot: a surface seen before may since have been freed
};

static void DropSlotCache(TGameTexture *self, int num)
{
    if (!self->cache) {
        return;
    }
    SlotCache &sc = self->cache->slot[num];
    if (!sc.pieces.empty()) {
        self->cache->drops++;
    }
    for (auto &kv : sc.pieces) {
        SDL_FreeSurface(kv.second.opaque); // accepts nullptr
        SDL_FreeSurface(kv.second.translucent);
    }
    sc.pieces.clear();
    sc.bytes = 0;
    // A new surface may get the freed one's address, so forget it by slot.
    if (self->cache->last_slot == num) {
        self->cache->last_surface = nullptr;
        self->cache->last_slot = -1;
    }
}

// The checked bytes as the decoder reads them, with a question between reads
// that lets the caller abandon a long decode.
struct PictureReader {
    const unsigned char *data;
    std::size_t size;
    std::size_t pos;
    int (*stop)(void *);
    void *stop_arg;
    bool stopped;
};

static PictureReader *ReaderOf(SDL_RWops *rw)
{
    return static_cast<PictureReader *>(rw->hidden.unknown.data1);
}

// The reader's calls take the offsets and counts of the SDL they are built
// against, as its reader record has them: int at home (the page's SDL, which
// never gets this reader, has wider ones).
template <typename Offset> static Offset ReaderSeek(SDL_RWops *rw, Offset offset, int whence)
{
    PictureReader *r = ReaderOf(rw);
    const long long base = whence == RW_SEEK_SET ? 0
                                                 : (whence == RW_SEEK_CUR ? static_cast<long long>(r->pos)
                                                                          : static_cast<long long>(r->size));
    const long long to = base + offset;
    if (to < 0 || to > static_cast<long long>(r->size)) {
        SDL_SetError("seek outside the picture");
        return -1;
    }
    r->pos = static_cast<std::size_t>(to);
    return static_cast<Offset>(to);
}

template <typename Count> static Count ReaderRead(SDL_RWops *rw, void *ptr, Count size, Count maxnum)
{
    PictureReader *r = ReaderOf(rw);
    // Asked at every read: the gate cut the image data into pieces small
    // enough that reads come often.
    if (r->stop && !r->stopped && r->stop(r->stop_arg)) {
        r->stopped = true;
    }
    if (r->stopped) {
        SDL_SetError("load abandoned");
        return static_cast<Count>(-1);
    }
    if (size <= 0 || maxnum <= 0) {
        return 0;
    }
    const std::size_t each = static_cast<std::size_t>(size);
    const std::size_t n = std::min(static_cast<std::size_t>(maxnum), (r->size - r->pos) / each);
    std::memcpy(ptr, r->data + r->pos, n * each);
    r->pos += n * each;
    return static_cast<Count>(n);
}

template <typename Count> static Count ReaderWrite(SDL_RWops *, const void *, Count, Count)
{
    return static_cast<Count>(-1);
}

static int ReaderClose(SDL_RWops *rw)
{
    SDL_FreeRW(rw);
    return 0;
}

// The picture in a file that passed the gate; nullptr when the decoder
// refuses it all the same (the reason in *why), or when `stop` said so.
// Not called on a page (DecodeChecked).
[[maybe_unused]] static SDL_Surface *DecodeBytes(const DataFile &file, DataRefusal *why, int (*stop)(void *),
                                                 void *stop_arg)
{
    PictureReader reader{file.data, file.size, 0, stop, stop_arg, false};
    SDL_Surface *plane = nullptr;
    // Without a question to ask, SDL's own memory reader does.
    SDL_RWops *rw = stop ? SDL_AllocRW() : SDL_RWFromConstMem(file.data, static_cast<int>(file.size));
    if (rw && stop) {
        rw->seek = ReaderSeek;
        rw->read = ReaderRead;
        rw->write = ReaderWrite;
        rw->close = ReaderClose;
        rw->hidden.unknown.data1 = &reader;
    }
    if (rw) {
        // Each form to its own decoder, as the gate found it: nothing is
        // left to guessing.
        switch (file.picture) {
        case PictureForm::Png:
            plane = IMG_LoadPNG_RW(rw);
            break;
        case PictureForm::Bmp:
            plane = IMG_LoadBMP_RW(rw);
            break;
        }
        SDL_RWclose(rw);
    }
    if (reader.stopped) {
        DataRefusal_Say(why, "load abandoned: the game is quitting");
        SDL_FreeSurface(plane);
        return nullptr;
    }
    if (!plane) {
        DataRefusal_Say(why, "the decoder refused it: %s", SDL_GetError());
    }
    return plane;
}

// The checked bytes to the decoder: a page's SDL has decoders and readers
// of its own (web_platform), and a page is not quit, so nothing is asked.
static SDL_Surface *DecodeChecked(const DataFile &file, DataRefusal *why, int (*stop)(void *), void *stop_arg)
{
    if constexpr (WebPage) {
        (void)stop;
        (void)stop_arg;
        return WebDecodePicture(file, why);
    } else {
        return DecodeBytes(file, why, stop, stop_arg);
    }
}

SDL_Surface *TGameTexture_DecodePicture(const char *path, DataRefusal *why, int (*stop)(void *),
                                        void *stop_arg)
{
    DataFile file{};
    if (!DataFile_Load(path, DataKind::Picture, &file, why)) {
        return nullptr;
    }
    SDL_Surface *plane = DecodeChecked(file, why, stop, stop_arg);
    DataFile_Free(&file);
    return plane;
}

namespace {

// Asked between reads of a picture the main thread decodes: has a quit
// come? The event is left for the frame loop.
struct QuitWatch {
    int (*quit_pending)(uint32_t *pumped);
    uint32_t pumped; // ticks
    bool quitting;
};

int QuitAsked(void *arg)
{
    auto *w = static_cast<QuitWatch *>(arg);
    w->quitting = w->quit_pending(&w->pumped) != 0;
    return w->quitting ? 1 : 0;
}

} // namespace

// A decoded picture in the form its slot keeps: converted once to the
// display's format, so that drawing needs no conversion. Without a display
// (the video mode failed) there is no format to convert to; the picture
// stays as loaded so the game's logic still runs.
static SDL_Surface *Converted(SDL_Surface *plane, SDL_PixelFormat *format, int preconv)
{
    if (preconv != 1 || !format) {
        return plane;
    }
    SDL_Surface *conv = SDL_ConvertSurface(plane, format, 0);
    SDL_FreeSurface(plane);
    return conv;
}

TGameTexture *TGameTexture_Create()
{
    TGameTexture *self = new (std::nothrow) TGameTexture;
    if (!self) {
        return nullptr;
    }
    self->texture_id = 15;
    for (SDL_Surface *&b : self->bitmap) {
        b = nullptr;
    }
    self->cache = new (std::nothrow) TGameTextureCache;
    self->quit_pending = nullptr;
    return self;
}

void TGameTexture_SetQuitCheck(TGameTexture *self, int (*quit_pending)(uint32_t *pumped))
{
    if (self) {
        self->quit_pending = quit_pending;
    }
}

void TGameTexture_Destroy(TGameTexture *self)
{
    if (!self) {
        return;
    }
    for (int i = 0; i < TextureMax; i++) {
        DropSlotCache(self, i);
        if (self->bitmap[i]) {
            SDL_FreeSurface(self->bitmap[i]);
            self->bitmap[i] = nullptr;
        }
    }
    delete self->cache;
    delete self;
}

// The slot's old picture and its pieces go before anything new is read: a
// reload that fails leaves the slot empty.
static void EmptySlot(TGameTexture *self, int num)
{
    DropSlotCache(self, num);
    if (self->cache) {
        self->cache->loads++;
    }
    if (self->bitmap[num]) {
        SDL_FreeSurface(self->bitmap[num]);
        self->bitmap[num] = nullptr;
    }
}

// The load's one log line, and its reason on standard error: the same
// whether the picture was decoded now or ahead.
static void LogLoadFailure([[maybe_unused]] const char *filename, [[maybe_unused]] const char *why)
{
    Debugger("IMG_Load failed: Cannot open %s\n", filename ? filename : "(null)");
    DebugReason(filename ? filename : "(null)", why);
}

void TGameTexture_Load(TGameTexture *self, int num, const char *filename, SDL_Surface *GameScreen,
                       int preconv)
{
    if (!self || num < 0 || num >= TextureMax) {
        return;
    }
    EmptySlot(self, num);
    QuitWatch watch{self->quit_pending, SDL_GetTicks(), false};
    DataRefusal why{};
    // With no video there is no event queue to look at.
    int (*const stop)(void *) = self->quit_pending && SDL_WasInit(SDL_INIT_VIDEO) ? QuitAsked : nullptr;
    SDL_Surface *plane = filename ? TGameTexture_DecodePicture(filename, &why, stop, &watch) : nullptr;
    if (!plane) {
        // A load cut short for a quit is no fault of the file.
        if (!watch.quitting) {
            LogLoadFailure(filename, why.text);
        }
        return;
    }
    self->bitmap[num] = Converted(plane, GameScreen ? GameScreen->format : nullptr, preconv);
}

SDL_Surface *TGameTexture_Decode(const DataFile *file, SDL_PixelFormat *format, int preconv, int *opened,
                                 DataRefusal *why, int (*stop)(void *), void *stop_arg)
{
    SDL_Surface *plane = file && file->data ? DecodeChecked(*file, why, stop, stop_arg) : nullptr;
    if (opened) {
        *opened = plane ? 1 : 0;
    }
    return plane ? Converted(plane, format, preconv) : nullptr;
}

void TGameTexture_Put(TGameTexture *self, int num, const char *filename, SDL_Surface *picture, int opened,
                      const char *why)
{
    if (!self || num < 0 || num >= TextureMax) {
        SDL_FreeSurface(picture); // accepts nullptr
        return;
    }
    EmptySlot(self, num);
    if (!opened) {
        SDL_FreeSurface(picture);
        LogLoadFailure(filename, why);
        return;
    }
    self->bitmap[num] = picture;
}

SDL_Surface *TGameTexture_GetTexture(TGameTexture *self, int index)
{
    if (!self || index < 0 || index >= TextureMax) {
        return nullptr;
    }
    return self->bitmap[index];
}

int TGameTexture_CachedPieces(const TGameTexture *self, int num)
{
    if (!self || !self->cache || num < 0 || num >= TextureMax) {
        return 0;
    }
    return static_cast<int>(self->cache->slot[num].pieces.size());
}

void TGameTexture_FrameDone(TGameTexture *self)
{
    if (!self || !self->cache) {
        return;
    }
    TGameTextureCache *c = self->cache;
    c->frame++;
    if (c->frame % IdleSweep != 0) {
        return;
    }
    bool dropped = false;
    for (SlotCache &sc : c->slot) {
        for (auto it = sc.pieces.begin(); it != sc.pieces.end();) {
            CutPiece &cp = it->second;
            if (c->frame - cp.used <= IdleFrames) {
                ++it;
                continue;
            }
            const std::size_t each = cp.cw > 0 && cp.ch > 0 ? static_cast<std::size_t>(cp.cw) * cp.ch : 0;
            for (SDL_Surface *cut : {cp.opaque, cp.translucent}) {
                if (cut) {
                    sc.bytes -= each * cut->format->BytesPerPixel;
                    SDL_FreeSurface(cut);
                }
            }
            it = sc.pieces.erase(it);
            dropped = true;
        }
    }
    if (dropped) {
        c->drops++; // hints to the freed pieces must not be followed: GetPieceSearched trusts this count
    }
}

unsigned long TGameTexture_Loads(const TGameTexture *self)
{
    return self && self->cache ? self->cache->loads : 0;
}

static int FindSlot(TGameTexture *self, const SDL_Surface *texture)
{
    TGameTextureCache *c = self->cache;
    if (c->last_surface == texture && c->last_slot >= 0 && self->bitmap[c->last_slot] == texture) {
        return c->last_slot;
    }
    for (int i = 0; i < TextureMax; i++) {
        if (self->bitmap[i] == texture) {
            c->last_surface = texture;
            c->last_slot = i;
            return i;
        }
    }
    return -1;
}

// Run-length encoding applies only where the piece's format is the screen's
// (no per-blit conversion) and there is no alpha channel (which would make
// SDL ignore the key and the per-surface alpha).
static bool CacheableFormat(const SDL_Surface *texture, const SDL_Surface *screen)
{
    const SDL_PixelFormat *t = texture->format;
    const SDL_PixelFormat *s = screen->format;
    return t->BitsPerPixel >= 15 && t->BitsPerPixel == s->BitsPerPixel &&
           t->BytesPerPixel == s->BytesPerPixel && t->Amask == 0 && s->Amask == 0 && t->Rmask == s->Rmask &&
           t->Gmask == s->Gmask && t->Bmask == s->Bmask && !t->palette;
}

static SDL_Surface *CutOut(SDL_Surface *texture, int x0, int y0, int cw, int ch)
{
    const SDL_PixelFormat *f = texture->format;
    SDL_Surface *cut =
        SDL_CreateRGBSurface(SDL_SWSURFACE, cw, ch, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
    if (!cut) {
        return nullptr;
    }
    // Locking also brings back the pixels of a sheet the game encoded itself.
    if (SDL_LockSurface(texture) != 0) {
        SDL_FreeSurface(cut);
        return nullptr;
    }
    const int bpp = f->BytesPerPixel;
    const auto *src = static_cast<const Uint8 *>(texture->pixels);
    auto *dst = static_cast<Uint8 *>(cut->pixels);
    for (int row = 0; row < ch; row++) {
        std::memcpy(dst + static_cast<std::size_t>(row) * cut->pitch,
                    src + static_cast<std::size_t>(y0 + row) * texture->pitch +
                        static_cast<std::size_t>(x0) * bpp,
                    static_cast<std::size_t>(cw) * bpp);
    }
    SDL_UnlockSurface(texture);
    return cut;
}

// The piece of `texture` for `key`, found or newly placed; nullptr when it
// is drawn the plain way.
static CutPiece *FindPiece(TGameTexture *self, SDL_Surface *texture, const SDL_Surface *screen,
                           const SDL_Rect &piece, std::uint64_t key, SlotCache **slot)
{
    if (!CacheableFormat(texture, screen)) {
        return nullptr;
    }
    const int num = FindSlot(self, texture);
    if (num < 0) {
        return nullptr;
    }
    SlotCache &sc = self->cache->slot[num];
    *slot = &sc;
    auto it = sc.pieces.find(key);
    if (it == sc.pieces.end()) {
        if (static_cast<int>(sc.pieces.size()) >= MaxPiecesPerSlot) {
            return nullptr;
        }
        // The same clipping to the texture as SDL_UpperBlit does, so the cut
        // holds exactly the pixels a blit from the sheet would read.
        int sx = piece.x;
        int sy = piece.y;
        int cw = piece.w;
        int ch = piece.h;
        if (sx < 0) {
            cw += sx;
            sx = 0;
        }
        if (sy < 0) {
            ch += sy;
            sy = 0;
        }
        if (cw > texture->w - sx) {
            cw = texture->w - sx;
        }
        if (ch > texture->h - sy) {
            ch = texture->h - sy;
        }
        CutPiece cp{};
        cp.sx = sx;
        cp.sy = sy;
        cp.cw = cw;
        cp.ch = ch;
        cp.src.x = static_cast<Sint16>(piece.x - sx);
        cp.src.y = static_cast<Sint16>(piece.y - sy);
        cp.src.w = piece.w;
        cp.src.h = piece.h;
        try {
            it = sc.pieces.emplace(key, cp).first;
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }
    // it is the found or the newly placed piece here, never end().
    // cppcheck-suppress derefInvalidIteratorRedundantCheck
    return &it->second;
}

// Kept out of line: the call above stays short for the common case.
[[gnu::noinline]] static SDL_Surface *GetPieceSearched(TGameTexture *self, SDL_Surface *texture,
                                                       const SDL_Surface *screen, const SDL_Rect &piece,
                                                       std::uint64_t key, unsigned char alpha,
                                                       SDL_Rect *cut_src, TGamePieceHint *hint);

SDL_Surface *TGameTexture_GetPiece(TGameTexture *self, SDL_Surface *texture, const SDL_Surface *screen,
                                   const SDL_Rect &piece, unsigned char alpha, SDL_Rect *cut_src,
                                   TGamePieceHint *hint)
{
    if (!self || !self->cache || !texture || !screen || !cut_src) {
        return nullptr;
    }
    if (!TGameTexture_Keyed(texture)) {
        return nullptr;
    }
    const std::uint64_t key = static_cast<std::uint64_t>(static_cast<Uint16>(piece.x)) |
                              static_cast<std::uint64_t>(static_cast<Uint16>(piece.y)) << 16 |
                              static_cast<std::uint64_t>(piece.w) << 32 |
                              static_cast<std::uint64_t>(piece.h) << 48;
    // The same sprite as last frame, most often: its piece is ready when
    // nothing was dropped since and the key and alpha are still those set.
    if (hint && hint->cut && hint->texture == texture && hint->key == key && hint->alpha == alpha &&
        hint->drops == self->cache->drops && TGameTexture_Key(hint->cut) == TGameTexture_Key(texture) &&
        (alpha == 255 || TGameTexture_Alpha(hint->cut) == alpha)) {
        static_cast<CutPiece *>(hint->piece)->used = self->cache->frame;
        *cut_src = hint->cut_src;
        return hint->cut;
    }
    return GetPieceSearched(self, texture, screen, piece, key, alpha, cut_src, hint);
}

static SDL_Surface *GetPieceSearched(TGameTexture *self, SDL_Surface *texture, const SDL_Surface *screen,
                                     const SDL_Rect &piece, std::uint64_t key, unsigned char alpha,
                                     SDL_Rect *cut_src, TGamePieceHint *hint)
{
    CutPiece *found = nullptr;
    SlotCache *slot = nullptr;
    // Pieces are freed only by a slot's drop or by the idle sweep, and both
    // count in `drops`; so while nothing was dropped the piece the hint
    // names is alive and still this texture's.
    if (hint && hint->piece && hint->texture == texture && hint->key == key &&
        hint->drops == self->cache->drops) {
        found = static_cast<CutPiece *>(hint->piece);
        slot = static_cast<SlotCache *>(hint->slot);
    } else {
        found = FindPiece(self, texture, screen, piece, key, &slot);
        if (!found) {
            return nullptr;
        }
        if (hint) {
            *hint = TGamePieceHint{texture, key, self->cache->drops, found, slot, nullptr, {}, 0};
        }
    }
    CutPiece &cp = *found;
    SlotCache &sc = *slot;
    cp.used = self->cache->frame;
    if (cp.cw <= 0 || cp.ch <= 0) {
        return nullptr; // nothing of it lies on the texture; the plain blit draws nothing
    }
    const bool translucent = alpha != 255;
    SDL_Surface *&cut = translucent ? cp.translucent : cp.opaque;
    if (!cut) {
        const std::size_t bytes = static_cast<std::size_t>(cp.cw) * cp.ch * texture->format->BytesPerPixel;
        if (sc.bytes + bytes > MaxBytesPerSlot) {
            return nullptr;
        }
        cut = CutOut(texture, cp.sx, cp.sy, cp.cw, cp.ch);
        if (!cut) {
            return nullptr;
        }
        sc.bytes += bytes;
        if (translucent) {
            SDL_SetAlpha(cut, SDL_SRCALPHA | SDL_RLEACCEL, alpha);
        }
        SDL_SetColorKey(cut, SDL_SRCCOLORKEY | SDL_RLEACCEL, TGameTexture_Key(texture));
    }
    *cut_src = cp.src;
    // Game code may set another key on the sheet at any time; follow it.
    if (TGameTexture_Key(texture) != TGameTexture_Key(cut)) {
        SDL_SetColorKey(cut, SDL_SRCCOLORKEY | SDL_RLEACCEL, TGameTexture_Key(texture));
    }
    if (translucent && TGameTexture_Alpha(cut) != alpha) {
        // Between two values below 255 this keeps the encoding.
        SDL_SetAlpha(cut, SDL_SRCALPHA | SDL_RLEACCEL, alpha);
    }
    if (hint) {
        hint->cut = cut;
        hint->cut_src = cp.src;
        hint->alpha = alpha;
    }
    return cut;
}
