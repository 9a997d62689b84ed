// Arbitrary bytes as a music track named in the sound list, played through
// the game's own music path: the gate, then the checked bytes to the mixer
// (Mix_LoadMUSType_RW, Mix_PlayMusic) as SoundMusic hands them over. Then at
// least a second of the mixer's output is mixed, so that the decoders and
// SDL's rate converter run on what the gate let through, a short track's
// loop back to its start included. Ogg pages get their checksums set right
// first, so that mutations reach the Vorbis decoder.
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_sound.h"
#include "sound.h"

namespace {
constexpr int PlayMs = 1000;

bool MusicPlaying()
{
    return Mix_PlayingMusic() != 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSoundInit("fuzz_music");
    const FuzzSoundHere here;
    if (!FuzzSoundWrite("snd.lst", "M001 track\n")) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSoundHere here;
    std::string file(reinterpret_cast<const char *>(data), size);
    FuzzMendOggCrcs(&file);
    if (!FuzzSoundWrite("track", file)) {
        return 0;
    }
    SoundInit();
    SoundMusic(1);
    FuzzMix(PlayMs, MusicPlaying);
    SoundFree();
    return 0;
}
