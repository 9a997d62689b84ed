// A picture file read into one known 32-bit layout for reading its pixels:
// 0x00RRGGBB, with the alpha byte on top when asked for. The picture is
// copied, never blended with its own alpha.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <string>

struct LoadedPicture {
    SDL_Surface *surface; // nullptr when the file could not be read
    int bpp;              // bits per pixel of the file as decoded
    Uint32 amask;         // its alpha mask as decoded (0: no alpha channel)
};

inline LoadedPicture LoadPicture32(const std::string &path, bool with_alpha)
{
    LoadedPicture out{nullptr, 0, 0};
    SDL_Surface *raw = IMG_Load(path.c_str());
    if (!raw) {
        return out;
    }
    out.bpp = raw->format->BitsPerPixel;
    out.amask = raw->format->Amask;
    out.surface = SDL_CreateRGBSurface(SDL_SWSURFACE, raw->w, raw->h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff,
                                       with_alpha ? 0xff000000 : 0);
    if (out.surface) {
        SDL_SetAlpha(raw, 0, 255);
        if (SDL_BlitSurface(raw, nullptr, out.surface, nullptr) != 0) {
            SDL_FreeSurface(out.surface);
            out.surface = nullptr;
        }
    }
    SDL_FreeSurface(raw);
    return out;
}
