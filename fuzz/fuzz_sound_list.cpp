// Arbitrary bytes as the sound list: every line through the line parser, then
// the whole text through the list reader that fills the music and effect pools.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound.h"
#include "sound_pool.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_AUDIO);
    // Effects named by the input load against an open device, as in the game.
    Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Lines as the list reader sees them: at most 254 characters each.
    char line[256];
    size_t at = 0;
    while (at < size) {
        size_t n = 0;
        while (at < size && n < 254) {
            line[n++] = static_cast<char>(data[at++]);
            if (line[n - 1] == '\n') {
                break;
            }
        }
        line[n] = '\0';
        char kind = 0;
        int num = -1;
        char name[BGMNameSize];
        if (SoundParseLine(line, &kind, &num, name, sizeof name) == 1) {
            const int max = kind == 'M' ? BGMMax : SEMax;
            if ((kind != 'M' && kind != 'S') || num < 0 || num >= max || std::strlen(name) >= sizeof name) {
                std::abort(); // an entry the pools cannot hold
            }
        }
    }

    FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (!fp) {
        return 0;
    }
    SoundReadList(fp);
    std::fclose(fp);
    for (int i = 0; i < BGMMax; i++) {
        if (std::memchr(BGMPool[i], '\0', BGMNameSize) == nullptr) {
            std::abort(); // a name without its end
        }
        BGMPool[i][0] = '\0';
    }
    // Lines naming one file share its chunk: each is freed once.
    for (int i = 0; i < SEMax; i++) {
        Mix_Chunk *chunk = SEPool[i];
        for (int j = i; j < SEMax; j++) {
            SEPool[j] = SEPool[j] == chunk ? nullptr : SEPool[j];
        }
        Mix_FreeChunk(chunk); // accepts nullptr
    }
    return 0;
}
