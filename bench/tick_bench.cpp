// Instructions per tick of the whole program, as main runs it, with the
// scripted player of headless_run (title, config screen, a game through
// every level's picture, game over, title again). Each tick is input, the
// game flow and the drawn frame; the audio mixer runs in its own thread and
// is measured apart (bench/music_cost). Run under callgrind with
// --collect-atstart=no (one dump per tick) or under qemu-arm with the
// counting plugin (one mark per tick); bench/run.sh does both.
//
//   tick_bench [ticks] [heap]   at least this many ticks (default 3000);
//                               "heap": sample the heap at the 1000th tick
//                               of play (it costs that tick a file read)
//
// Prints one line per tick after the run: "tick N PHASE LEVEL", PHASE one of
// title, config, ready, play, gameover, other; the marks come at the start
// of each tick, so the count between marks N and N+1 is tick N.
#include "bench_mark.h"
#include "proc_kib.h"
#include "story.h"

#include <malloc.h>

#include <cstring>
#include <vector>

namespace {

struct TickNote {
    char phase;
    signed char level;
};
std::vector<TickNote> Notes;

constexpr int HeapTick = 1000; // ticks of play before the heap is sampled
bool WantHeap;
int PlayTicks;
struct mallinfo2 HeapInfo;
long HeapDirtyKiB = -1;
int HeapAt;

uint32_t MarkedScript(int tick, bool *quit)
{
    bench::Mark();
    return story::Script(tick, quit);
}

char Phase()
{
    if (!gamemain) {
        return 'o';
    }
    if (gamemain->step == PuzzleMain && gamemain->puzzle) {
        switch (gamemain->puzzle->step) {
        case TGame:
            return 'p';
        case TGameover:
            return 'g';
        default:
            return 'r';
        }
    }
    if (gamemain->step >= ConfigInit && gamemain->step <= ConfigFree) {
        return 'c';
    }
    if (gamemain->step <= TitleFree) {
        return 't';
    }
    return 'o';
}

void NotedAfter(int tick)
{
    story::After(tick);
    TPuzzleBase *base = harness::Base();
    if (static_cast<int>(Notes.size()) < tick) {
        Notes.resize(static_cast<size_t>(tick), TickNote{'o', 0});
    }
    if (WantHeap && Phase() == 'p' && ++PlayTicks == HeapTick) {
        HeapInfo = mallinfo2();
        // what the process holds that no other shares and that cannot be dropped
        HeapDirtyKiB = bench::ProcFieldKiB("/proc/self/smaps_rollup", "Private_Dirty:");
        HeapAt = tick;
    }
    Notes[static_cast<size_t>(tick - 1)] =
        TickNote{Phase(), static_cast<signed char>(base ? base->Level : 0)};
}

const char *PhaseName(char c)
{
    switch (c) {
    case 't':
        return "title";
    case 'c':
        return "config";
    case 'r':
        return "ready";
    case 'p':
        return "play";
    case 'g':
        return "gameover";
    default:
        return "other";
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        story::MinTicks = std::atoi(argv[1]);
    }
    WantHeap = argc > 2 && std::strcmp(argv[2], "heap") == 0;
    Notes.reserve(static_cast<size_t>(story::MinTicks) + 8192);
    SimBot_Init(&story::Bot, 7);
    story::Bot.Randomness = 10;
    const int rc = harness::Run(MarkedScript, NotedAfter);
    for (size_t i = 0; i < Notes.size(); i++) {
        std::printf("tick %d %s %d\n", static_cast<int>(i + 1), PhaseName(Notes[i].phase), Notes[i].level);
    }
    if (HeapAt > 0) {
        // Under qemu-user the process is the emulator, so only the
        // allocator's own figures are the game's there.
        std::printf("heap at tick %d: malloc held %zu KiB, in use %zu KiB; Private_Dirty %ld KiB\n", HeapAt,
                    (HeapInfo.arena + HeapInfo.hblkhd) / 1024, (HeapInfo.uordblks + HeapInfo.hblkhd) / 1024,
                    HeapDirtyKiB);
    }
    std::printf("tick_bench: ticks=%d frames=%d level=%d gameover=%d rc=%d\n", harness::g_tick,
                harness::g_frames, story::MaxLevel, story::SawGameover, rc);
    return rc;
}
