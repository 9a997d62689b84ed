// Decoding a picture ahead of its tick. The decoding thread touches only
// its own TGamePreload: the bytes it read, the picture it made and a copy of
// the display's format, all handed back through SDL_WaitThread. Everything
// that reaches the bank, the log or a colour key happens on the caller's
// thread in TGamePreload_Put.
#include "grp_preload.h"

#include <SDL.h>
#include <SDL_thread.h>

#include <cstring>
#include <new>
#include <string>

#include "datafile.h"
#include "grp_screen.h"
#include "grp_texture.h"

struct TGamePreload {
    SDL_Thread *thread = nullptr;
    std::string filename;
    SDL_PixelFormat format{};
    bool converted = false; // false: no display, the picture stays as decoded
    // Filled by the thread, read only after it was waited for.
    DataFile file{}; // the bytes decoded; empty when the gate refused the file
    SDL_Surface *picture = nullptr;
    int opened = 0;
};

#ifndef __EMSCRIPTEN__
static int DecodeAhead(void *arg)
{
    auto *self = static_cast<TGamePreload *>(arg);
    if (DataFile_Load(self->filename.c_str(), DataPicture, &self->file)) {
        self->picture = TGameTexture_Decode(self->file.data, self->file.size,
                                            self->converted ? &self->format : nullptr, 1, &self->opened);
    }
    return 0;
}
#endif

TGamePreload *TGamePreload_Start(TGameScreen *screen, const char *filename)
{
#ifdef __EMSCRIPTEN__
    (void)screen;
    (void)filename;
    return nullptr;
#else
    if (!screen || !screen->Texture || !filename) {
        return nullptr;
    }
    auto *self = new (std::nothrow) TGamePreload;
    if (!self) {
        return nullptr;
    }
    try {
        self->filename = filename;
    } catch (const std::bad_alloc &) {
        delete self;
        return nullptr;
    }
    if (screen->Screen) {
        self->format = *screen->Screen->format;
        self->converted = true;
    }
    self->thread = SDL_CreateThread(DecodeAhead, self);
    if (!self->thread) {
        delete self;
        return nullptr;
    }
    return self;
#endif
}

static void Wait(TGamePreload *self)
{
    if (self->thread) {
        SDL_WaitThread(self->thread, nullptr);
        self->thread = nullptr;
    }
}

void TGamePreload_Destroy(TGamePreload *self)
{
    if (!self) {
        return;
    }
    Wait(self);
    SDL_FreeSurface(self->picture); // accepts nullptr
    DataFile_Free(&self->file);
    delete self;
}

// Whether the file still holds the bytes the thread decoded: then the
// decode is what a load now would give, byte for byte.
static bool StillTheSame(const TGamePreload *self)
{
    if (!self->file.data) {
        return false;
    }
    DataFile now{};
    const bool same = DataFile_Load(self->filename.c_str(), DataPicture, &now) == 1 &&
                      now.size == self->file.size && std::memcmp(now.data, self->file.data, now.size) == 0;
    DataFile_Free(&now);
    return same;
}

void TGamePreload_Put(TGamePreload *self, TGameScreen *screen, int num, const char *filename)
{
    if (self && screen && filename && self->filename == filename) {
        Wait(self);
        if (StillTheSame(self)) {
            TGameTexture_Put(screen->Texture, num, filename, self->picture, self->opened);
            self->picture = nullptr;
            TGamePreload_Destroy(self);
            return;
        }
    }
    TGamePreload_Destroy(self);
    TGameScreen_LoadTexture(screen, num, filename);
}
