// Which Ogg Vorbis rates the mixer's converter survives: each rate in a
// child process of its own, a stream of silence whose identification header
// says that rate and channel count, handed to SDL_mixer directly (past the
// gate, which is what is being measured for), played for up to 0.4 s on the
// disk driver at full speed. Prints each rate with "ok" or the signal that
// ended it. Run it on classic SDL 1.2 and again with sdl12-compat in
// LD_LIBRARY_PATH (ci/compat.sh shows where its library is unpacked):
//
//   ogg_rates CHANNELS RATE...
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/support/vorbis_fixture.h"

namespace {

int Play(const std::string &ogg)
{
    alarm(20); // a hang is a finding too
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) != 0) {
        return 3;
    }
    Mix_Music *music = Mix_LoadMUS_RW(SDL_RWFromConstMem(ogg.data(), static_cast<int>(ogg.size())));
    if (!music) {
        return 4;
    }
    Mix_PlayMusic(music, 0);
    for (int i = 0; i < 40 && Mix_PlayingMusic(); i++) {
        SDL_Delay(10);
    }
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: ogg_rates CHANNELS RATE...\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    badfile::VorbisShape shape;
    shape.channels = static_cast<unsigned>(std::atoi(argv[1]));
    for (int a = 2; a < argc; a++) {
        shape.rate = static_cast<std::uint32_t>(std::strtoul(argv[a], nullptr, 10));
        const std::string ogg = badfile::Vorbis(shape);
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            _exit(Play(ogg));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) {
            std::printf("%s Hz: signal %d\n", argv[a], WTERMSIG(status));
        } else if (WEXITSTATUS(status) != 0) {
            std::printf("%s Hz: not played (%d)\n", argv[a], WEXITSTATUS(status));
        } else {
            std::printf("%s Hz: ok\n", argv[a]);
        }
    }
    return 0;
}
