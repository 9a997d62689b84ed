// Decoding pictures ahead of their tick. The decoding thread touches only
// its own TGamePreload, and that only under its lock: the name to decode,
// the bytes it read, the picture it made and a copy of the display's
// format. Everything that reaches the bank, the log or a colour key
// happens on the caller's thread in TGamePreload_Put.
#include "grp_preload.h"

#include <SDL.h>
#include <SDL_mutex.h>
#include <SDL_thread.h>

#include <cstring>
#include <new>
#include <string>

#include "datafile.h"
#include "grp_screen.h"
#include "grp_texture.h"
#include "web_platform.h"

struct TGamePreload {
    SDL_Thread *thread = nullptr;
    SDL_mutex *lock = nullptr;
    SDL_cond *changed = nullptr; // a job came, a job is done, or quit
    SDL_PixelFormat format{};
    bool converted = false; // false: no display, pictures stay as decoded
    // Under `lock`:
    bool quit = false;
    bool busy = false; // `filename` is being decoded
    bool done = false; // `filename` was decoded into `file`, `picture`, `opened`
    std::string filename;
    DataFile file{}; // the bytes decoded; empty when the gate refused the file
    SDL_Surface *picture = nullptr;
    int opened = 0;
    DataRefusal why{}; // when not opened: the reason, for standard error
};

// Asked at every read of a decode: a quit ends it early, so that shutting
// down never waits for a long picture.
static int Quitting(void *arg)
{
    auto *self = static_cast<TGamePreload *>(arg);
    SDL_mutexP(self->lock);
    const bool quit = self->quit;
    SDL_mutexV(self->lock);
    return quit ? 1 : 0;
}

static int DecodeAhead(void *arg)
{
    auto *self = static_cast<TGamePreload *>(arg);
    SDL_mutexP(self->lock);
    for (;;) {
        while (!self->quit && !self->busy) {
            SDL_CondWait(self->changed, self->lock);
        }
        if (self->quit) {
            break;
        }
        // The name is read without the lock: the caller changes it only
        // while nothing is under way. Nothing here allocates through new,
        // so nothing here throws.
        const char *name = self->filename.c_str();
        SDL_mutexV(self->lock);
        DataFile file{};
        SDL_Surface *picture = nullptr;
        int opened = 0;
        DataRefusal why{};
        if (DataFile_Load(name, DataKind::Picture, &file, &why)) {
            picture = TGameTexture_Decode(&file, self->converted ? &self->format : nullptr, 1, &opened, &why,
                                          Quitting, self);
        }
        SDL_mutexP(self->lock);
        self->file = file;
        self->picture = picture;
        self->opened = opened;
        self->why = why;
        self->busy = false;
        self->done = true;
        SDL_CondBroadcast(self->changed);
    }
    SDL_mutexV(self->lock);
    return 0;
}

static void FreeParts(TGamePreload *self)
{
    SDL_DestroyCond(self->changed); // both accept nullptr
    SDL_DestroyMutex(self->lock);
    delete self;
}

TGamePreload *TGamePreload_Create(TGameScreen *screen)
{
    // A page has no thread to decode on.
    if (WebPage || !screen || !screen->Texture) {
        return nullptr;
    }
    auto *self = new (std::nothrow) TGamePreload;
    if (!self) {
        return nullptr;
    }
    if (screen->Screen) {
        self->format = *screen->Screen->format;
        self->converted = true;
    }
    self->lock = SDL_CreateMutex();
    self->changed = SDL_CreateCond();
    if (self->lock && self->changed) {
        self->thread = SDL_CreateThread(DecodeAhead, self);
    }
    if (!self->thread) {
        FreeParts(self);
        return nullptr;
    }
    return self;
}

// Under the lock: waits for the decode under way.
static void WaitIdle(TGamePreload *self)
{
    while (self->busy) {
        SDL_CondWait(self->changed, self->lock);
    }
}

// With nothing under way (the thread then touches none of it): forgets
// the last decode.
static void Drop(TGamePreload *self)
{
    SDL_FreeSurface(self->picture); // accepts nullptr
    self->picture = nullptr;
    DataFile_Free(&self->file);
    self->opened = 0;
    self->why = DataRefusal{};
    self->done = false;
}

void TGamePreload_Destroy(TGamePreload *self)
{
    if (!self) {
        return;
    }
    SDL_mutexP(self->lock);
    self->quit = true;
    SDL_CondBroadcast(self->changed);
    SDL_mutexV(self->lock);
    SDL_WaitThread(self->thread, nullptr);
    Drop(self);
    FreeParts(self);
}

void TGamePreload_Start(TGamePreload *self, const char *filename)
{
    if (!self || !filename) {
        return;
    }
    SDL_mutexP(self->lock);
    WaitIdle(self);
    Drop(self);
    try {
        self->filename = filename;
        self->busy = true;
        SDL_CondBroadcast(self->changed);
    } catch (const std::bad_alloc &) {
        self->busy = false; // nothing decoded: the ask loads
    }
    SDL_mutexV(self->lock);
}

void TGamePreload_Wait(TGamePreload *self)
{
    if (!self) {
        return;
    }
    SDL_mutexP(self->lock);
    WaitIdle(self);
    SDL_mutexV(self->lock);
}

// Whether the file still holds the bytes the thread decoded: then the
// decode is what a load now would give, byte for byte.
static bool StillTheSame(const char *filename, const DataFile &decoded)
{
    if (!decoded.data) {
        return false;
    }
    DataFile now{};
    const bool same = DataFile_Load(filename, DataKind::Picture, &now, nullptr) == 1 &&
                      now.size == decoded.size && std::memcmp(now.data, decoded.data, now.size) == 0;
    DataFile_Free(&now);
    return same;
}

void TGamePreload_Put(TGamePreload *self, TGameScreen *screen, int num, const char *filename)
{
    if (self) {
        SDL_mutexP(self->lock);
        WaitIdle(self);
        const bool ours = self->done && screen && filename && self->filename == filename;
        // Only this thread touches the results while nothing is under way.
        SDL_mutexV(self->lock);
        if (ours && StillTheSame(filename, self->file)) {
            TGameTexture_Put(screen->Texture, num, filename, self->picture, self->opened, self->why.text);
            self->picture = nullptr;
            Drop(self);
            return;
        }
        Drop(self);
    }
    TGameScreen_LoadTexture(screen, num, filename);
}
