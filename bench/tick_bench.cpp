// Instructions per tick of the whole program, as main runs it, with the
// scripted player of headless_run (title, config screen, a game through
// every level's picture, game over, title again). Each tick is input, the
// game flow and the drawn frame; the audio mixer runs in its own thread and
// is measured apart (bench/music_cost). Run under callgrind with
// --collect-atstart=no (one dump per tick) or under qemu-arm with the
// counting plugin (one mark per tick); bench/run.sh does both.
//
//   tick_bench [ticks] [heap|paced]   at least this many ticks (default
//                               3000); "heap": sample the heap at the 1000th
//                               tick of play (it costs that tick a file
//                               read); "paced": start a tick every 16 ms of
//                               real time, as the game does, and time each
//                               (a benchmark of this machine, not a count)
//
// Prints one line per tick after the run: "tick N PHASE LEVEL", PHASE one of
// title, config, ready, play, gameover, other; the marks come at the start
// of each tick, so the count between marks N and N+1 is tick N. Then one
// line per tick that loads pictures: "load N start" (the game is created:
// parts sheet and first character), "load N change LEVEL" (the level
// brings a new character picture), "load N end" (the title after a game).
// Paced, it adds "time N US" for each of those and the median tick of play.
#include "bench_mark.h"
#include "proc_kib.h"
#include "story.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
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

struct Load {
    int tick;
    const char *kind;
    int level;
};
std::vector<Load> Loads;
int LastLevel;

bool Paced;
using Clock = std::chrono::steady_clock;
Clock::time_point TickStart;
std::vector<long> TickMicros; // tick N's work: its own input, game and drawing, without the wait

uint32_t MarkedScript(int tick, bool *quit)
{
    if (Paced) {
        const Clock::time_point now = Clock::now();
        if (tick > 1) {
            TickMicros.resize(static_cast<size_t>(tick - 1));
            TickMicros[static_cast<size_t>(tick - 2)] = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(now - TickStart).count());
            std::this_thread::sleep_until(TickStart + std::chrono::milliseconds(16));
        }
        TickStart = Clock::now();
    }
    bench::Mark();
    return story::Script(tick, quit);
}

// The ticks that load pictures, told by the step each tick ran: the one
// the tick before left in gamemain->step.
int RanStep = -1;   // the step this tick ran
int RanBefore = -1; // the step the tick before ran
void NoteLoads(int tick)
{
    TPuzzleBase *base = harness::Base();
    if (RanStep == PuzzleInit) {
        Loads.push_back(Load{tick, "start", 0});
    } else if (RanStep == TitleInit && RanBefore == PuzzleFree) {
        Loads.push_back(Load{tick, "end", 0}); // the title picture, loaded again after a game
    } else if (base && base->Level != LastLevel && base->Level >= 6 && (base->Level - 1) % 5 == 0 &&
               base->Level <= 26) {
        Loads.push_back(Load{tick, "change", base->Level});
    }
    LastLevel = base ? base->Level : 0;
    RanBefore = RanStep;
    RanStep = gamemain ? gamemain->step : -1;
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
    NoteLoads(tick);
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
    Paced = argc > 2 && std::strcmp(argv[2], "paced") == 0;
    Notes.reserve(static_cast<size_t>(story::MinTicks) + 8192);
    SimBot_Init(&story::Bot, 7);
    story::Bot.Randomness = 10;
    const int rc = harness::Run(MarkedScript, NotedAfter);
    for (size_t i = 0; i < Notes.size(); i++) {
        std::printf("tick %d %s %d\n", static_cast<int>(i + 1), PhaseName(Notes[i].phase), Notes[i].level);
    }
    for (const Load &l : Loads) {
        if (l.level) {
            std::printf("load %d %s %d\n", l.tick, l.kind, l.level);
        } else {
            std::printf("load %d %s\n", l.tick, l.kind);
        }
    }
    if (Paced) {
        std::vector<bool> loads(TickMicros.size() + 1, false);
        for (const Load &l : Loads) {
            if (l.tick >= 1 && static_cast<size_t>(l.tick) <= TickMicros.size()) {
                loads[static_cast<size_t>(l.tick - 1)] = true;
                std::printf("time %d %ld us %s\n", l.tick, TickMicros[static_cast<size_t>(l.tick - 1)],
                            l.kind);
            }
        }
        std::vector<long> play;
        for (size_t i = 0; i < TickMicros.size() && i < Notes.size(); i++) {
            if (Notes[i].phase == 'p' && !loads[i]) {
                play.push_back(TickMicros[i]);
            }
        }
        if (!play.empty()) {
            std::nth_element(play.begin(), play.begin() + static_cast<long>(play.size() / 2), play.end());
            std::printf("time play median %ld us over %zu ticks\n", play[play.size() / 2], play.size());
        }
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
