// Instructions per frame of the rules, for callgrind. Run it with
// --collect-atstart=no: only TPuzzleBase_GameExec is collected.
//   rules_frame_bench mean FRAMES  - bot games back to back, one total
//   rules_frame_bench worst        - one dump per hand-made heavy frame
//   rules_frame_bench each FRAMES  - bot games, one dump per frame, so the
//                                    heaviest frame met in play shows
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <valgrind/callgrind.h>

#include "../bench_mark.h"
#include "sim_bot.h"

static bool g_dump_each = false;

// On ARM each frame lies between two marks (see bench_mark.h); the first
// pair of a run has nothing between them and gives the marks' own cost.
static void TimedExec(TPuzzleBase *b)
{
    bench::ArmMark();
    CALLGRIND_TOGGLE_COLLECT;
    TPuzzleBase_GameExec(b);
    CALLGRIND_TOGGLE_COLLECT;
    bench::ArmMark();
    if (g_dump_each) {
        CALLGRIND_DUMP_STATS;
    }
}

static long RunMean(long frames)
{
    TPuzzleBase *b = TPuzzleBase_Create(LevelNormal);
    if (!b) {
        return 0;
    }
    long done = 0;
    unsigned seed = 1;
    while (done < frames) {
        std::srand(seed);
        SimBot bot;
        SimBot_Init(&bot, seed);
        SimGame_Start(b);
        SimGameResult res{};
        while (done < frames) {
            int held = 0;
            int pressed = 0;
            SimBot_Decide(&bot, b, &held, &pressed);
            SimBot_Control(b, held, pressed);
            TimedExec(b);
            done++;
            if (!SimGame_AfterFrame(b, &res) || res.Frames >= SimDefaultFrames) {
                break;
            }
        }
        seed++;
    }
    TPuzzleBase_Destroy(b);
    return done;
}

// Lays a field from 10 rows, top first, every block flagged for a search.
static void Lay(TPuzzleBase *b, const char *const rows[10])
{
    for (Block &blk : b->Item) {
        blk = Block{};
    }
    int next = 0;
    for (int y = 0; y < FieldRows; y++) {
        for (int x = 0; x < FieldWidth; x++) {
            const char ch = rows[FieldRows - 1 - y][x];
            Block *blk = nullptr;
            if (ch != '.') {
                blk = &b->Item[next++];
                blk->Color = ch - '0';
                blk->LineCheck = 1;
            }
            b->Field[y * FieldWidth + x] = blk;
        }
    }
}

static void Dump(TPuzzleBase *b, const char *name)
{
    CALLGRIND_ZERO_STATS;
    TimedExec(b);
    CALLGRIND_DUMP_STATS_AT(name);
}

static void RunWorst()
{
    TPuzzleBase *b = TPuzzleBase_Create(LevelHard);
    if (!b) {
        return;
    }
    TPuzzleBase_GameInit(b, 1);
    // 72 flagged blocks, no line anywhere: every search walks both axes.
    static const char *const check[10] = {"1122.112", "2211.221", "1122.112", "2211.221", "1122.112",
                                          "2211.221", "1122.112", "2211.221", "1122.112", "33333333"};
    Lay(b, check);
    b->GameStep = STEP_LINECHECK;
    Dump(b, "linecheck-full-no-line");
    // The whole play area in lines of one colour across and up.
    static const char *const lines[10] = {"11111111", "11111111", "11111111", "11111111", "11111111",
                                          "11111111", "11111111", "11111111", "11111111", "22222222"};
    Lay(b, lines);
    b->GameStep = STEP_LINECHECK;
    Dump(b, "linecheck-full-all-lines");
    // The flash frame that removes all 72 of them.
    for (int i = 8; i < FieldCells; i++) {
        b->Field[i]->LineTimer = 1;
        b->Field[i]->LineBlock = 1;
    }
    b->GameStep = STEP_LINEFLASH;
    Dump(b, "lineflash-remove-72");
    // Every column but the bottom row emptied under a full stack: the
    // biggest drop, 64 blocks at once.
    static const char *const drop[10] = {"12121212", "21212121", "12121212", "21212121", "12121212",
                                         "21212121", "12121212", "21212121", "........", "33333333"};
    Lay(b, drop);
    b->GameStep = STEP_DROPCHECK;
    Dump(b, "dropcheck-64-blocks");
    // A swap ending where nothing falls, followed by a full line search.
    Lay(b, check);
    for (int i = 8; i < FieldCells; i++) {
        if (b->Field[i]) {
            b->Field[i]->SwapTimer = 1;
            b->Field[i]->SwapSide = SWAP_MASTER;
        }
    }
    b->GameStep = STEP_SWAP;
    Dump(b, "swap-end-full-search");
    // A rise over a field eight rows high, with the rise animation of the
    // previous one still running.
    static const char *const rise[10] = {"........", "12121212", "21212121", "12121212", "21212121",
                                         "12121212", "21212121", "12121212", "21212121", "33333333"};
    Lay(b, rise);
    for (Block &blk : b->Item) {
        if (blk.Color) {
            blk.PopupTimer = 2;
            blk.PopupOffset = 12;
        }
    }
    b->GameStep = STEP_NORMAL;
    b->NextTimer = 1;
    Dump(b, "normal-rise");
    TPuzzleBase_Destroy(b);
}

int main(int argc, char **argv)
{
    bench::ArmMark();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_TOGGLE_COLLECT;
    bench::ArmMark();
    if (argc >= 2 && std::strcmp(argv[1], "mean") == 0) {
        const long frames = argc >= 3 ? std::atol(argv[2]) : 200000;
        std::printf("frames %ld\n", RunMean(frames));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "each") == 0) {
        g_dump_each = true;
        const long frames = argc >= 3 ? std::atol(argv[2]) : 20000;
        std::printf("frames %ld\n", RunMean(frames));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "worst") == 0) {
        RunWorst();
        return 0;
    }
    std::fprintf(stderr, "usage: rules_frame_bench mean [FRAMES] | each [FRAMES] | worst\n");
    return 2;
}
