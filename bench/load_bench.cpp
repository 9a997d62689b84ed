// What one load costs at worst: a picture through the texture bank, or the
// whole sound list through the sound start-up, timed on the wall clock with
// the process's peak resident memory. The files are made by `make-*`, each
// the worst of its kind that still fits under the size caps.
//
//   load_bench make-picture OUT [zTXt-chunks]   title picture + that many 8 KB zTXt bombs
//   load_bench make-worst-picture OUT           largest image data the checks let through
//   load_bench make-list DIR [lines] [mode]     snd.lst of `lines` lines in DIR, a 4 MB 8 kHz effect;
//                                               mode "same": every line S001 a;
//                                               mode "slots": the effect in all 64 slots;
//                                               mode "distinct": 64 such files, the lines going round them
//   load_bench picture FILE [loads]             loads FILE into a slot `loads` times
//   load_bench list DIR                         SoundInit and SoundFree in DIR
#include <SDL.h>
#include <SDL_mixer.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "../tests/support/bad_files.h"
#include "grp_screen.h"
#include "grp_texture.h"
#include "proc_kib.h"
#include "sound.h"

namespace {

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

long PeakKiB()
{
    return bench::ProcFieldKiB("/proc/self/status", "VmHWM:");
}

int Picture(const char *file, int loads)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Surface *screen = SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, 0);
    TGameTexture *bank = TGameTexture_Create();
    std::vector<double> ms;
    int ok = 0;
    for (int i = 0; i < loads; i++) {
        const auto t0 = std::chrono::steady_clock::now();
        TGameTexture_Load(bank, 8, file, screen, 1);
        ms.push_back(Ms(std::chrono::steady_clock::now() - t0));
        ok += TGameTexture_GetTexture(bank, 8) != nullptr;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("picture %s: %d loads, %d decoded; median %.1f ms, slowest %.1f ms; peak resident %ld KiB\n",
                file, loads, ok, ms[ms.size() / 2], ms.back(), PeakKiB());
    TGameTexture_Destroy(bank);
    SDL_Quit();
    return 0;
}

int List(const char *dir)
{
    if (chdir(dir) != 0) {
        return 1;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        return 1;
    }
    const long before = PeakKiB();
    const auto t0 = std::chrono::steady_clock::now();
    SoundInit();
    const double ms = Ms(std::chrono::steady_clock::now() - t0);
    std::size_t bytes = 0;
    int loaded = 0;
    for (int i = 0; i < SEMax; i++) {
        if (!SEPool[i]) {
            continue;
        }
        loaded++;
        bool seen = false;
        for (int j = 0; j < i; j++) {
            seen = seen || SEPool[j] == SEPool[i];
        }
        bytes += seen ? 0 : SEPool[i]->alen;
    }
    std::printf("list %s: start-up %.1f ms; %d effects, %zu KiB of distinct samples; peak resident %ld KiB "
                "(%ld before)\n",
                dir, ms, loaded, bytes / 1024, PeakKiB(), before);
    SoundFree();
    SDL_Quit();
    return 0;
}

// A zTXt chunk whose text inflates to 8 MB of zeros.
std::string Ztxt()
{
    const std::string zeros(std::size_t{8} << 20, '\0');
    uLongf n = compressBound(static_cast<uLong>(zeros.size()));
    std::string z(n, '\0');
    compress2(reinterpret_cast<Bytef *>(&z[0]), &n, reinterpret_cast<const Bytef *>(zeros.data()),
              static_cast<uLong>(zeros.size()), 9);
    z.resize(n);
    return badfile::Chunk("zTXt", std::string("Comment\0\0", 9) + z);
}

int MakePicture(const char *out, int chunks)
{
    const std::string title = badfile::Read(std::string(BRUSHWAG_DATA_DIR) + "/gfx/title_320.png");
    if (title.size() < 33) {
        return 1;
    }
    const std::string bomb = Ztxt();
    std::string png = title.substr(0, 33); // signature and IHDR
    for (int i = 0; i < chunks; i++) {
        png += bomb;
    }
    png += title.substr(33);
    badfile::Write(out, png);
    std::printf("%s: %zu bytes, %d zTXt chunks of %zu bytes\n", out, png.size(), chunks, bomb.size());
    return 0;
}

// The most decoding work the checks let through: 1024 x 1024 RGBA at 16
// bits a channel, interlaced, every row Paeth-filtered, as a real deflate
// stream of noise (nothing for the inflater to skip) just under the size cap.
int MakeWorstPicture(const char *out)
{
    constexpr unsigned Side = 1024;
    // The seven passes: first column and row, then the steps between them.
    constexpr unsigned Pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string raw;
    unsigned seed = 1;
    for (const auto &p : Pass) {
        const unsigned cols = (Side - p[0] + p[2] - 1) / p[2];
        const unsigned rows = (Side - p[1] + p[3] - 1) / p[3];
        for (unsigned y = 0; y < rows; y++) {
            raw += '\4'; // Paeth
            for (std::size_t x = 0; x < std::size_t{cols} * 8; x++) {
                seed = seed * 1103515245u + 12345u;
                raw += static_cast<char>((seed >> 16) & 7); // three bits of noise: fits the cap compressed
            }
        }
    }
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::string z(n, '\0');
    compress2(reinterpret_cast<Bytef *>(&z[0]), &n, reinterpret_cast<const Bytef *>(raw.data()),
              static_cast<uLong>(raw.size()), 1);
    z.resize(n);
    std::string png = badfile::PngSignature + badfile::Ihdr(Side, Side, 16, 6, 1);
    for (std::size_t at = 0; at < z.size(); at += 65536) {
        png += badfile::Chunk("IDAT", z.substr(at, 65536));
    }
    png += badfile::Chunk("IEND", "");
    badfile::Write(out, png);
    std::printf("%s: %zu bytes of PNG\n", out, png.size());
    return 0;
}

int MakeList(const char *dir, int lines, const std::string &mode)
{
    if (chdir(dir) != 0) {
        return 1;
    }
    badfile::WavFormat f;
    f.rate = 8000;
    f.bits = 8;
    const unsigned frames = (std::size_t{4} << 20) - 64;
    const std::string effect = badfile::Wav(f, "", frames);
    const bool distinct = mode == "distinct";
    for (int i = 0; i < (distinct ? SEMax : 1); i++) {
        badfile::Write(distinct ? "e" + std::to_string(i) : "a", effect);
    }
    std::string list;
    for (int i = 0; i < lines; i++) {
        char line[32];
        if (distinct) {
            std::snprintf(line, sizeof line, "S%03d e%d\n", i % SEMax, i % SEMax);
        } else {
            std::snprintf(line, sizeof line, "S%03d a\n", mode == "slots" ? i % SEMax : 1);
        }
        list += line;
    }
    badfile::Write("snd.lst", list);
    std::printf("%s/snd.lst: %zu bytes, %d lines\n", dir, list.size(), lines);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "picture" && argc > 2) {
        return Picture(argv[2], argc > 3 ? std::atoi(argv[3]) : 5);
    }
    if (what == "list" && argc > 2) {
        return List(argv[2]);
    }
    if (what == "make-picture" && argc > 2) {
        return MakePicture(argv[2], argc > 3 ? std::atoi(argv[3]) : 990);
    }
    if (what == "make-worst-picture" && argc > 2) {
        return MakeWorstPicture(argv[2]);
    }
    if (what == "make-list" && argc > 2) {
        return MakeList(argv[2], argc > 3 ? std::atoi(argv[3]) : 9300, argc > 4 ? argv[4] : "same");
    }
    std::fprintf(stderr, "usage: see the head of bench/load_bench.cpp\n");
    return 2;
}
