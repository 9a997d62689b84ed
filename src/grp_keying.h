// What the platform's SDL tells about a picture's colour key and its
// per-surface alpha. The browser's SDL keeps neither: it ignores colour keys
// and blends every picture by its own alpha channel. Our pictures hold their
// key pixels at alpha 0 (a data test keeps it so), so there a picture drawn
// unkeyed, by its alpha, looks the same as the keyed one here.
#pragma once

#include <SDL.h>

#ifdef __EMSCRIPTEN__
inline bool TGameTexture_Keyed(const SDL_Surface *)
{
    return false;
}
inline Uint32 TGameTexture_Key(const SDL_Surface *)
{
    return 0;
}
inline Uint8 TGameTexture_Alpha(const SDL_Surface *)
{
    return SDL_ALPHA_OPAQUE;
}
#else
inline bool TGameTexture_Keyed(const SDL_Surface *s)
{
    return (s->flags & SDL_SRCCOLORKEY) != 0;
}
inline Uint32 TGameTexture_Key(const SDL_Surface *s)
{
    return s->format->colorkey;
}
inline Uint8 TGameTexture_Alpha(const SDL_Surface *s)
{
    return s->format->alpha;
}
#endif
