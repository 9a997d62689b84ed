// Plays one music file and/or looping effects through the mixer, as the
// game does, for a given number of seconds of audio and reports what was
// mixed. Run it with the disk audio driver and no delay so it mixes flat
// out; callgrind on two lengths gives the cost per audio second
// (bench/run.sh).
//   music_cost MUSIC|- SECONDS [EFFECT.wav ...] [levels]
// "-" plays no music. Each effect loops on its own channel (0, 1, ...), so
// no effect and no music measures the idle mixer. "levels" adds the peak
// and RMS scan.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
std::atomic<long> mixed_frames{0};
std::atomic<int> peak{0};
bool want_levels = false; // the level scan costs as much as a voice: off under callgrind
double sum_sq = 0.0;      // touched only by the audio thread until it stops

void CountMix(void *, Uint8 *stream, int len)
{
    const int n = len / 2;
    mixed_frames += n / 2;
    if (!want_levels) {
        return;
    }
    const Sint16 *s = reinterpret_cast<const Sint16 *>(stream);
    int p = peak.load();
    for (int i = 0; i < n; i++) {
        const int v = std::abs(static_cast<int>(s[i]));
        if (v > p) {
            p = v;
        }
        sum_sq += static_cast<double>(s[i]) * s[i];
    }
    peak.store(p);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MUSIC|- SECONDS [EFFECT.wav ...] [levels]\n", argv[0]);
        return 2;
    }
    constexpr int Rate = 22050;
    const double seconds = std::atof(argv[2]);
    const bool with_music = std::strcmp(argv[1], "-") != 0;
    std::vector<const char *> effect_files;
    for (int i = 3; i < argc; i++) {
        if (std::strcmp(argv[i], "levels") == 0) {
            want_levels = true;
        } else {
            effect_files.push_back(argv[i]);
        }
    }
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    if (Mix_OpenAudio(Rate, AUDIO_S16LSB, 2, 1024) != 0) {
        std::fprintf(stderr, "Mix_OpenAudio: %s\n", Mix_GetError());
        return 1;
    }
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // The game keeps the mixer's default channel count; more effects than
    // that would not all play, so say so rather than measure fewer.
    const int mix_channels = Mix_AllocateChannels(-1);
    Mix_Music *mus = nullptr;
    std::vector<Mix_Chunk *> chunks;
    int rc = 0;
    if (static_cast<int>(effect_files.size()) > mix_channels) {
        std::fprintf(stderr, "%d effects, but the mixer has %d channels\n",
                     static_cast<int>(effect_files.size()), mix_channels);
        rc = 1;
    }
    if (rc == 0 && with_music) {
        mus = Mix_LoadMUS(argv[1]);
        if (!mus) {
            std::fprintf(stderr, "Mix_LoadMUS: %s\n", Mix_GetError());
            rc = 1;
        }
    }
    for (size_t i = 0; rc == 0 && i < effect_files.size(); i++) {
        Mix_Chunk *c = Mix_LoadWAV(effect_files[i]);
        if (!c) {
            std::fprintf(stderr, "Mix_LoadWAV %s: %s\n", effect_files[i], Mix_GetError());
            rc = 1;
            break;
        }
        chunks.push_back(c);
    }
    if (rc == 0) {
        Mix_SetPostMix(CountMix, nullptr);
        // Start everything inside one lock so that every counted buffer
        // mixes the whole set.
        SDL_LockAudio();
        if (mus) {
            Mix_PlayMusic(mus, -1);
        }
        for (size_t i = 0; i < chunks.size(); i++) {
            if (Mix_PlayChannel(static_cast<int>(i), chunks[i], -1) < 0) {
                std::fprintf(stderr, "Mix_PlayChannel %d: %s\n", static_cast<int>(i), Mix_GetError());
                rc = 1;
            }
        }
        mixed_frames = 0;
        SDL_UnlockAudio();
    }
    if (rc == 0) {
        const long target = static_cast<long>(seconds * freq);
        while (mixed_frames.load() < target) {
            SDL_Delay(1);
        }
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    SDL_LockAudio();
    Mix_SetPostMix(nullptr, nullptr);
    const long frames = mixed_frames.load();
    const double rms = frames > 0 ? std::sqrt(sum_sq / (2.0 * frames)) : 0.0;
    SDL_UnlockAudio();
    if (rc == 0) {
        std::printf("music=%s effects=%d rate=%d frames=%ld seconds=%.2f peak=%d rms=%.1f\n", argv[1],
                    static_cast<int>(chunks.size()), freq, frames, static_cast<double>(frames) / freq,
                    peak.load(), rms);
    }
    for (Mix_Chunk *c : chunks) {
        Mix_FreeChunk(c);
    }
    if (mus) {
        Mix_FreeMusic(mus);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return rc;
}
