// Arbitrary bytes as a sound file named in the sound list: the first byte
// picks an effect (even) or a music track (odd), the rest is the file. The
// whole sound start-up runs as in the game (list, gate, mixer), the sound is
// requested, the mixer plays it for a moment on the disk driver (which mixes
// flat out into /dev/null) and everything is shut down again.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "sound.h"

namespace {
bool Write(const char *path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path, "wb");
    if (!f) {
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    SDL_Init(SDL_INIT_AUDIO);
    char dir[] = "/tmp/fuzz_sound_file.XXXXXX";
    if (mkdtemp(dir) && chdir(dir) != 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const bool music = (data[0] & 1) != 0;
    const char *list = music ? "M001 f.mod\n" : "S001 f.wav\n";
    if (!Write(music ? "f.mod" : "f.wav", data + 1, size - 1) ||
        !Write("snd.lst", reinterpret_cast<const uint8_t *>(list), 11)) {
        return 0;
    }
    SoundInit();
    if (music) {
        SoundMusicOneshot(1);
        SoundMusic(1); // a second request: a failed track stays failed
    } else {
        SoundSE(1);
    }
    SDL_Delay(2);
    SoundFree();
    return 0;
}
