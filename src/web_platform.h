// Where the page's build differs from the build at home, in one place: the
// browser's SDL is an emulation with ways of its own, and the browser owns
// the frame loop. Other files test WebPage (a constant, so the branch not
// taken costs nothing) and call what is declared here, instead of looking
// for the browser themselves.
#pragma once

#include <SDL.h>

#include <cstddef>

#ifdef __EMSCRIPTEN__
constexpr bool WebPage = true;
#else
constexpr bool WebPage = false;
#endif

// What the platform's SDL tells about a picture's colour key and its
// per-surface alpha. The browser's SDL keeps neither: it ignores colour keys
// and blends every picture by its own alpha channel. Our pictures hold their
// key pixels at alpha 0 (a data test keeps it so), so there a picture drawn
// unkeyed, by its alpha, looks the same as the keyed one here.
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

struct DataFile;
struct DataRefusal;
struct FrameLoop;
struct TGameMain;
struct TGameScreen;
struct _Mix_Music;

// A line of the log, also shown on the page's console: its log file lives
// in the page's memory, out of sight. Nothing at home.
void WebLog(const char *line);

// The frame loop's wait: none on a page, whose own schedule waits (a wait
// may not block there). Never called at home, where SDL_Delay waits.
void WebDelay(Uint32 ms);

// After start-up, a page hands the loop to the browser, which calls it once
// per display refresh; a quit closes the game (Boot_Suspend), and the page
// may start it again (Boot_Resume). *screen and *game are main's, and stay
// so. Nothing at home, where main runs the loop itself.
void WebLoopStart(FrameLoop *loop, TGameScreen **screen, TGameMain **game, int argc, char **argv);

// The checked bytes of a file that passed the gate, handed to the page's
// decoders as the decoders at home get them. Its SDL reads memory only
// through a reader of its own (numbered, not a record: it is freed, never
// closed), knows no decoder by form and no typed music load, and copies the
// bytes at once. nullptr when the decoder refuses them (the reason in *why,
// which may be null). A page only.
SDL_Surface *WebDecodePicture(const DataFile &file, DataRefusal *why);
// A track by name through the gate: the page ships its tracks rendered to
// OGG under the same numbers, and only an OGG file passes there.
_Mix_Music *WebLoadMusic(const char *name, DataRefusal *why);
