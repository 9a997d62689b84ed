// Plays one music file through the mixer, as the game does, for a given
// number of seconds of audio and reports what was mixed. Run it with the
// disk audio driver and no delay so it mixes flat out; callgrind on two
// lengths gives the cost per audio second (bench/music_cost.sh).
//   music_cost FILE SECONDS [levels]
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<long> mixed_frames{0};
std::atomic<int> peak{0};
bool want_levels = false;  // the level scan costs as much as a voice: off under callgrind
double sum_sq = 0.0;  // touched only by the audio thread until it stops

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
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE SECONDS\n", argv[0]);
        return 2;
    }
    constexpr int Rate = 22050;
    const double seconds = std::atof(argv[2]);
    want_levels = argc > 3;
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
    Mix_Music *mus = Mix_LoadMUS(argv[1]);
    if (!mus) {
        std::fprintf(stderr, "Mix_LoadMUS: %s\n", Mix_GetError());
        Mix_CloseAudio();
        SDL_Quit();
        return 1;
    }
    Mix_SetPostMix(CountMix, nullptr);
    Mix_PlayMusic(mus, -1);
    const long target = static_cast<long>(seconds * freq);
    while (mixed_frames.load() < target) {
        SDL_Delay(1);
    }
    Mix_HaltMusic();
    SDL_LockAudio();
    Mix_SetPostMix(nullptr, nullptr);
    const long frames = mixed_frames.load();
    const double rms = frames > 0 ? std::sqrt(sum_sq / (2.0 * frames)) : 0.0;
    SDL_UnlockAudio();
    std::printf("file=%s rate=%d frames=%ld seconds=%.2f peak=%d rms=%.1f\n", argv[1], freq, frames,
                static_cast<double>(frames) / freq, peak.load(), rms);
    Mix_FreeMusic(mus);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
