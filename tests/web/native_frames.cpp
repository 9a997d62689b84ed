// The native side of the browser comparison: plays a replay file's masks from
// program start (as the browser test build's step hook does) and writes the
// frame after each chosen tick as a binary PPM. Linked with the shared
// random number generator, so both sides deal the same blocks.
//
//   web_native_frames REPLAY OUTDIR TICK [TICK ...]     (run in the data folder)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/replay_runner.h"

namespace {

bool WritePpm(SDL_Surface *s, const std::string &path)
{
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp || SDL_LockSurface(s) != 0) {
        if (fp) {
            std::fclose(fp);
        }
        return false;
    }
    std::fprintf(fp, "P6\n%d %d\n255\n", s->w, s->h);
    for (int y = 0; y < s->h; y++) {
        for (int x = 0; x < s->w; x++) {
            Uint32 p = 0;
            std::memcpy(&p, static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * 4, 4);
            Uint8 rgb[3];
            SDL_GetRGB(p, s->format, &rgb[0], &rgb[1], &rgb[2]);
            std::fwrite(rgb, 1, 3, fp);
        }
    }
    SDL_UnlockSurface(s);
    return std::fclose(fp) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s REPLAY OUTDIR TICK [TICK ...]\n", argv[0]);
        return 2;
    }
    std::vector<uint32_t> masks;
    if (!replay::Load(argv[1], masks)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::set<int> wanted;
    for (int i = 3; i < argc; i++) {
        wanted.insert(std::atoi(argv[i]));
    }
    replay::Run run;
    if (!run.Ok() || !run.Screen()->Screen || run.Screen()->Screen->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "no 32-bit screen\n");
        return 1;
    }
    SDL_Surface *screen = run.Screen()->Screen;
    for (uint32_t mask : masks) {
        run.Tick(mask);
        if (wanted.count(run.Ticks()) != 0) {
            // The browser clears and then draws each frame; so does this.
            SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0x40));
            TGameScreen_DispScreen(run.Screen());
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%06d.ppm", run.Ticks());
            if (!WritePpm(screen, argv[2] + std::string(name))) {
                std::fprintf(stderr, "cannot write %s%s\n", argv[2], name);
                return 1;
            }
        }
    }
    return 0;
}
