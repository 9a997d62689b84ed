// The bank of 16 picture slots. Every surface in a slot is owned here, and
// so are the pieces cut from it for fast keyed drawing.
#pragma once

#include <SDL_video.h> // SDL_Rect, kept by value below

#include <cstdint>

struct SDL_Surface;

constexpr int TextureMax = 16;

struct TGameTextureCache;

struct TGameTexture {
    int texture_id;
    SDL_Surface *bitmap[TextureMax];
    TGameTextureCache *cache; // pieces cut from the slots; nullptr: everything drawn the plain way
    int (*quit_pending)(uint32_t *pumped); // see TGameTexture_SetQuitCheck; nullptr: none
};

TGameTexture *TGameTexture_Create();           // nullptr when out of memory
void TGameTexture_Destroy(TGameTexture *self); // accepts nullptr
void TGameTexture_Load(TGameTexture *self, int num, const char *filename, SDL_Surface *GameScreen,
                       int preconv);
SDL_Surface *TGameTexture_GetTexture(TGameTexture *self, int index); // nullptr outside 0-15
// What a load asks between the decoder's reads: has a quit come? It is
// given the tick of its last look at the events, which it may update
// (InputQuitPending). A load abandoned so leaves its slot empty and logs
// nothing. A bank without one (the default) decodes every picture to its end.
void TGameTexture_SetQuitCheck(TGameTexture *self, int (*quit_pending)(uint32_t *pumped));

// A load in two halves, so that the slow half can run ahead of time on a
// thread of its own (grp_preload). Decode takes a file that passed the gate
// (DataFile_Load, DataKind::Picture) and converts the picture to `format`
// when it is given and `preconv` is 1; it touches no bank and no state
// shared with the game. *opened is 0 when the decoder refused the bytes, so
// the load's failure line is due (the reason, then, in *why, which may be
// null); the result is also nullptr, with *opened 1, when the conversion
// failed. `stop`, when given, is asked at every read of the decoder: once it
// answers nonzero the decode is abandoned (*opened 0, and "abandoned" in
// *why). Put then does the rest of TGameTexture_Load: the slot's old picture
// and pieces go, and `picture` (owned from here on) takes its place, or the
// slot stays empty with the failure line for `filename` (and `why`, when
// given, on standard error).
struct DataFile;
struct DataRefusal;
SDL_Surface *TGameTexture_Decode(const DataFile *file, SDL_PixelFormat *format, int preconv, int *opened,
                                 DataRefusal *why = nullptr, int (*stop)(void *) = nullptr,
                                 void *stop_arg = nullptr);
// The picture at `path` through the gate and the decoder, as SDL_image gives
// it (not converted); nullptr when the file is refused or the decoder fails,
// with the reason in *why (may be null). No state and no log, like Decode.
SDL_Surface *TGameTexture_DecodePicture(const char *path, DataRefusal *why, int (*stop)(void *) = nullptr,
                                        void *stop_arg = nullptr);
void TGameTexture_Put(TGameTexture *self, int num, const char *filename, SDL_Surface *picture, int opened,
                      const char *why = nullptr);

// At 32 bpp SDL has no fast keyed blitter, and its run-length encoding only
// pays on a surface of its own (its runs have no row index, so a piece low
// on a shared sheet first walks every row above it). So a keyed piece of a
// bank surface is copied once into its own surface, run-length encoded with
// the sheet's current colour key, and drawn from there; the picture is the
// same as a blit of `piece` from `texture` with per-surface alpha `alpha`
// (255: opaque) would give.
//
// Returns that surface and, in `cut_src`, the source rectangle to blit from
// it at the piece's own destination; nullptr when the piece must be drawn
// the plain way: `texture` is not in the bank, has no colour key, has an
// alpha channel or another format than `screen`, or the cache is full.
// Reloading a slot drops its pieces.
// `hint`, when given, remembers where the piece was found, so that the same
// piece asked for again (the same sprite next frame) needs no search; a
// hint left over from before a reload or an idle sweep is never followed.
struct TGamePieceHint {
    const SDL_Surface *texture;
    unsigned long long key;
    unsigned long drops;
    void *piece;
    void *slot;
    SDL_Surface *cut; // ready to draw with this alpha, while the keys agree
    SDL_Rect cut_src;
    unsigned char alpha;
};
SDL_Surface *TGameTexture_GetPiece(TGameTexture *self, SDL_Surface *texture, const SDL_Surface *screen,
                                   const SDL_Rect &piece, unsigned char alpha, SDL_Rect *cut_src,
                                   TGamePieceHint *hint = nullptr);
// Once per drawn frame: pieces not drawn for about ten seconds are freed
// now and then; they are cut again when next drawn.
void TGameTexture_FrameDone(TGameTexture *self);
// How many loads the bank has seen; while it stays the same, every surface
// seen in a slot before is still that same picture.
unsigned long TGameTexture_Loads(const TGameTexture *self);
// Number of pieces cut from slot `num` (0 for a bad slot); for tests and benchmarks.
int TGameTexture_CachedPieces(const TGameTexture *self, int num);
