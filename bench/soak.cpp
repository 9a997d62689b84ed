// Soak: the whole program headlessly for many ticks of random buttons
// (Escape never pressed until the end), checking the rules' invariants after
// every tick and that resident memory stops growing once a game has been
// played.
//
//   soak SEED [TICKS]     default one million ticks
// Exits 0 when everything held, 1 on the first broken invariant (printed).
#include "harness.h"
#include <malloc.h>

#include <cstring>

namespace {

int Ticks = 1000000;
unsigned Rng = 1;
int Failures;
int Games;
int MaxLevel;
long RssAfterFirstGame = -1;
long RssMax;
long RssStart = -1;
const TPuzzleBase *LastBase;
int LastScore;
int LastErase;
int SeenGameover;

unsigned Next()
{
    Rng ^= Rng << 13;
    Rng ^= Rng >> 17;
    Rng ^= Rng << 5;
    return Rng;
}

uint32_t Script(int tick, bool *quit)
{
    if (tick >= Ticks) {
        *quit = true;
        return 0;
    }
    // Each button changes with a chance of 1 in 6 per tick, so presses,
    // holds and releases of all twelve come in every mix.
    uint32_t m = harness::g_held;
    for (int b = 0; b < 12; b++) {
        if (Next() % 6 == 0) {
            m ^= 1u << b;
        }
    }
    return m;
}

void Fail(int tick, const char *what)
{
    if (Failures++ < 10) {
        std::printf("soak: tick %d: %s\n", tick, what);
    }
}

void Check(int tick, const TPuzzleBase *b, const TPuzzleTrial *t)
{
    if (b != LastBase) {
        LastBase = b;
        LastScore = 0;
        LastErase = 0;
    }
    int refs[FieldCells] = {};
    for (int i = 0; i < FieldCells; i++) {
        const Block *p = b->Field[i];
        if (!p) {
            continue;
        }
        const long k = p - b->Item;
        if (k < 0 || k >= FieldCells) {
            Fail(tick, "a field cell points outside the block pool");
            return;
        }
        refs[k]++;
        if (p->Color == 0) {
            Fail(tick, "a field cell holds a free block");
        }
    }
    for (int k = 0; k < FieldCells; k++) {
        if (b->Item[k].Color != 0 && refs[k] != 1) {
            Fail(tick, "a block in use is not in exactly one cell");
        }
        if (b->Item[k].Color == 0 && refs[k] != 0) {
            Fail(tick, "a free block is in a cell");
        }
    }
    if (t->step == TGame) {
        for (int x = 0; x < FieldWidth; x++) {
            if (!b->Field[x]) {
                Fail(tick, "row 0 is not full during play");
                break;
            }
        }
    }
    if (b->Score < LastScore) {
        Fail(tick, "the score went down within a game");
    }
    if (b->EraseBlock < LastErase) {
        Fail(tick, "the erased-block count went down within a game");
    }
    LastScore = b->Score;
    LastErase = b->EraseBlock;
    if (b->Level < 1 || b->Level > LevelMax) {
        Fail(tick, "the level left 1 to 30");
    }
    if (b->Level > MaxLevel) {
        MaxLevel = b->Level;
    }
    if (t->step == TGameover) {
        SeenGameover = 1;
    }
}

void After(int tick)
{
    if (tick == 2) {
        RssStart = harness::ResidentKiB();
    }
    TPuzzleTrial *t = harness::Trial();
    TPuzzleBase *b = harness::Base();
    // The trial's rules are laid out in its first step; a new trial may sit
    // where the last one was, so its counts start afresh here.
    if (t && t->step == TInit) {
        LastBase = nullptr;
    }
    if (t && b && t->step != TInit) {
        Check(tick, b, t);
    }
    if (gamemain && gamemain->step == PuzzleFree) {
        Games++;
        // Compare like with like: the same point of every game, with the
        // allocator's free pages handed back first, so that heap slack left
        // by the freed game is not taken for growth.
        malloc_trim(0);
        const long r = harness::ResidentKiB();
        if (Games == 1) {
            RssAfterFirstGame = r;
        } else if (r > RssMax) {
            RssMax = r;
        }
        if (Games <= 3 || Games % 20 == 0) {
            std::printf("soak: game %d ended at tick %d, resident %ld KiB\n", Games, tick, r);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const unsigned seed = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1;
    if (argc > 2) {
        Ticks = std::atoi(argv[2]);
    }
    Rng = seed * 2654435761u + 12345u;
    if (Rng == 0) {
        Rng = 1;
    }
    const int rc = harness::Run(Script, After);
    // Growth allowed after the first game: allocator slack only.
    constexpr long GrowthKiB = 512;
    const bool grew = RssAfterFirstGame >= 0 && RssMax > RssAfterFirstGame + GrowthKiB;
    std::printf("soak: seed=%u ticks=%d games=%d max_level=%d rss_start=%ldKiB "
                "rss_after_first_game=%ldKiB rss_max_later=%ldKiB failures=%d rc=%d%s\n",
                seed, harness::g_tick, Games, MaxLevel, RssStart, RssAfterFirstGame, RssMax, Failures, rc,
                grew ? " MEMORY GREW" : "");
    return rc == 0 && Failures == 0 && !grew && Games > 0 ? 0 : 1;
}
