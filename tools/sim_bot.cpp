// A simple player for headless runs: it looks for a swap that makes a line,
// walks the cursor there and drags the block, with a share of random
// presses mixed in so that odd moves (into gaps, off stacks, at the edges)
// get played too.
#include "sim_bot.h"

#include <cstdlib>

#include "input.h"

namespace {
constexpr int TopRow = FieldRows - 1;
constexpr int IdlePercent = 30; // of the frames at rest without a line to make
} // namespace

// Moves the cursor once per newly pressed direction. A held button only decides whether a block
// goes along, so each move request must be sent from the old cell before the cursor leaves it.
void SimBot_Control(TPuzzleBase *base, int held, int pressed)
{
    if (!base || base->GameStep == STEP_SWAP) {
        return;
    }
    Cursor &ua = base->UA;
    // Worked out afresh on each call: a grab lasts only while a button is held, nothing is
    // animating and the cell under the cursor has a block.
    ua.HaveBlock = 0;
    const bool onField = ua.X >= 0 && ua.X < FieldWidth && ua.Y >= 1 && ua.Y <= TopRow;
    if ((held & HoldButtons) && base->Animation == 0 && onField && base->Field[ua.Y * FieldWidth + ua.X]) {
        ua.HaveBlock = 1;
    }
    // The four directions are tested one after another, not as alternatives. Up and right together
    // step the cursor diagonally, and the right step starts from the row already reached.
    if ((pressed & PadUp) && ua.Y < TopRow) {
        if (ua.HaveBlock == 1) {
            TPuzzleBase_MoveRequest(base, ua.X, ua.Y, MOVE_UP);
        }
        ua.Y += 1;
    }
    if ((pressed & PadDown) && ua.Y > 1) {
        if (ua.HaveBlock == 1) {
            TPuzzleBase_MoveRequest(base, ua.X, ua.Y, MOVE_DOWN);
        }
        ua.Y -= 1;
    }
    if ((pressed & PadLeft) && ua.X > 0) {
        if (ua.HaveBlock == 1) {
            TPuzzleBase_MoveRequest(base, ua.X, ua.Y, MOVE_LEFT);
        }
        ua.X -= 1;
    }
    if ((pressed & PadRight) && ua.X < FieldWidth - 1) {
        if (ua.HaveBlock == 1) {
            TPuzzleBase_MoveRequest(base, ua.X, ua.Y, MOVE_RIGHT);
        }
        ua.X += 1;
    }
}

static unsigned NextRandom(SimBot *bot)
{
    // xorshift32: the bot's choices must not disturb the colours the rules draw.
    unsigned x = bot->State;
    // Zero would map to itself through all three shifts, so State must never be 0; SimBot_Init
    // sees to that.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bot->State = x;
    return x;
}

static int Roll(SimBot *bot, int n)
{
    // The modulo is taken unsigned, which keeps the result within 0 to n - 1 even when the top bit
    // is set. n must be positive.
    return static_cast<int>(NextRandom(bot) % static_cast<unsigned>(n));
}

void SimBot_Init(SimBot *bot, unsigned seed)
{
    *bot = SimBot{};
    // The product wraps at 32 bits. As the multiplier is odd, exactly one seed ends at 0, and that
    // one is moved to 1 below.
    bot->State = seed * 2654435761U + 0x9E3779B9U;
    if (bot->State == 0) {
        bot->State = 1;
    }
    // Gives 5 to 44 percent, fixed for the whole game.
    bot->Randomness = 5 + Roll(bot, 40);
}

// Colours of the play area as a plain grid, 0 for an empty cell.
struct Grid {
    int C[FieldCells];
};

// Scores the cell by the runs of its colour through it, across and down, counting the cell in
// both. Runs under 4 count nothing: 3 across and 5 down give 5, while 4 across and 5 down give 9.
static int RunThrough(const Grid &g, int x, int y)
{
    const int color = g.C[y * FieldWidth + x];
    if (color == 0) {
        return 0;
    }
    int h = 1;
    for (int i = x - 1; i >= 0 && g.C[y * FieldWidth + i] == color; i--) {
        h++;
    }
    for (int i = x + 1; i < FieldWidth && g.C[y * FieldWidth + i] == color; i++) {
        h++;
    }
    int v = 1;
    // Stops at row 1, as row 0 takes no part in the bot's lines.
    for (int j = y - 1; j >= 1 && g.C[j * FieldWidth + x] == color; j--) {
        v++;
    }
    for (int j = y + 1; j <= TopRow && g.C[j * FieldWidth + x] == color; j++) {
        v++;
    }
    return (h >= 4 ? h : 0) + (v >= 4 ? v : 0);
}

// Value of exchanging cells a and b (either may be empty), counted as the
// lengths of the lines it would make; gravity is left out.
static int TrySwap(Grid &g, int ax, int ay, int bx, int by)
{
    int &a = g.C[ay * FieldWidth + ax];
    int &b = g.C[by * FieldWidth + bx];
    if (a == b) {
        return 0;
    }
    const int ta = a;
    a = b;
    b = ta;
    // The two colours differ here, so the cells can't share a run and no line is counted twice.
    const int v = RunThrough(g, ax, ay) + RunThrough(g, bx, by);
    // a and b refer into the grid, so the swap has to be undone before the caller tries the next
    // one.
    b = a;
    a = ta;
    return v;
}

static bool FindPlan(SimBot *bot, const TPuzzleBase *base)
{
    Grid g{};
    // Starts at row 1; row 0 keeps the zeros from the initialiser.
    for (int i = FieldWidth; i < FieldCells; i++) {
        const Block *b = base->Field[i];
        g.C[i] = b ? b->Color : 0;
    }
    int best = 0;
    for (int y = 1; y <= TopRow; y++) {
        for (int x = 0; x < FieldWidth; x++) {
            const int c = g.C[y * FieldWidth + x];
            if (c == 0) {
                continue;
            }
            // Down is not tried: exchanging two stacked blocks is found as an up move from the
            // lower one.
            struct Try {
                int dir, tx, ty;
            } tries[] = {{MOVE_RIGHT, x + 1, y}, {MOVE_LEFT, x - 1, y}, {MOVE_UP, x, y + 1}};
            for (const Try &t : tries) {
                if (t.tx < 0 || t.tx >= FieldWidth || t.ty > TopRow) {
                    continue;
                }
                const int target = g.C[t.ty * FieldWidth + t.tx];
                // Sideways into a gap only where the block would not fall on.
                if (target == 0 &&
                    (t.dir == MOVE_UP || (t.ty > 1 && g.C[(t.ty - 1) * FieldWidth + t.tx] == 0))) {
                    continue;
                }
                const int v = TrySwap(g, x, y, t.tx, t.ty);
                // Equal values replace the plan on a coin toss, so the first find in the scan
                // isn't always taken. The v > 0 test keeps worthless swaps from being planned.
                if (v > best || (v == best && v > 0 && Roll(bot, 2) == 0)) {
                    best = v;
                    bot->PlanX = x;
                    bot->PlanY = y;
                    bot->PlanDir = t.dir;
                }
            }
        }
    }
    bot->HasPlan = best > 0;
    return bot->HasPlan != 0;
}

static int DirPad(int dir)
{
    switch (dir) {
    case MOVE_UP:
        return PadUp;
    case MOVE_DOWN:
        return PadDown;
    case MOVE_LEFT:
        return PadLeft;
    case MOVE_RIGHT:
        return PadRight;
    default:
        return 0;
    }
}

// Carries a plan over several calls, one press each: first along the row, then up or down, then
// the drag. From (1,3) to a plan at (3,5) that is two rights, two ups and the drag on the fifth
// call, unless a random tick drops the plan.
void SimBot_Decide(SimBot *bot, const TPuzzleBase *base, int *held, int *pressed)
{
    *held = 0;
    *pressed = 0;
    if (!bot || !base || base->GameStep == STEP_SWAP) {
        return; // presses would be lost in a swap anyway
    }
    if (Roll(bot, 100) < bot->Randomness) {
        bot->HasPlan = 0;
        if (Roll(bot, 2) == 0) {
            *held = PadButton0 << Roll(bot, 6);
        }
        const int r = Roll(bot, 16);
        // Of 16 outcomes, 12 press one direction (three for each), 2 press two that may coincide,
        // and 2 press none.
        if (r < 12) {
            *pressed = 1 << (r % 4);
        } else if (r < 14) {
            *pressed = (1 << Roll(bot, 4)) | (1 << Roll(bot, 4));
        }
        return;
    }
    if (!bot->HasPlan) {
        // A new plan is made only with the field at rest, since FindPlan reads a still picture of
        // it.
        if (base->GameStep != STEP_NORMAL || base->Animation != 0) {
            return;
        }
        if (!FindPlan(bot, base)) {
            if (Roll(bot, 100) < IdlePercent) {
                return;
            }
            // Nothing to make: drag some block somewhere.
            bot->HasPlan = 1;
            bot->PlanX = Roll(bot, FieldWidth);
            bot->PlanY = 1 + Roll(bot, TopRow);
            bot->PlanDir = Roll(bot, 4);
        }
    }
    const Cursor &ua = base->UA;
    if (ua.X != bot->PlanX) {
        *pressed = ua.X < bot->PlanX ? PadRight : PadLeft;
        return;
    }
    if (ua.Y != bot->PlanY) {
        *pressed = ua.Y < bot->PlanY ? PadUp : PadDown;
        return;
    }
    // The plan is kept meanwhile, because SimBot_Control grabs nothing during an animation and the
    // drag would only move the cursor.
    if (base->Animation != 0) {
        return; // wait until the block can be taken
    }
    *held = PadButton0;
    *pressed = DirPad(bot->PlanDir);
    // Dropped whether or not the move takes effect; the next call looks at the field anew.
    bot->HasPlan = 0;
}

void SimGame_Start(TPuzzleBase *base)
{
    if (!base) {
        return;
    }
    TPuzzleBase_GameInit(base, 1);
    TPuzzleBase_GamePause(base, STEP_PAUSE);
    for (int i = 0; i < SimReadyFrames; i++) {
        TPuzzleBase_GameExec(base);
    }
    TPuzzleBase_GamePause(base, STEP_LINECHECK);
}

int SimGame_AfterFrame(TPuzzleBase *base, SimGameResult *res)
{
    if (!base) {
        return 0;
    }
    if (TPuzzleBase_LevelCheck(base)) {
        TPuzzleBase_GameLevel(base, base->Level);
    }
    if (res) {
        res->Frames += 1;
        // Must run before res takes the new EraseBlock: a total above last frame's is the sign
        // that this frame erased something. With 8 stored and 12 now, a Combo of 3 replaces a
        // longest chain of 2.
        if (base->EraseBlock > res->EraseBlock && base->Combo > res->LongestChain) {
            res->LongestChain = base->Combo;
        }
        res->Score = base->Score;
        res->EraseBlock = base->EraseBlock;
        res->Level = base->Level;
        res->GameOver = base->GameOver;
    }
    return base->GameOver ? 0 : 1;
}

SimGameResult SimGame_Play(int difficult, unsigned seed, int maxFrames, SimFrameHook hook, void *ctx)
{
    SimGameResult res{};
    TPuzzleBase *base = TPuzzleBase_Create(difficult);
    if (!base) {
        return res;
    }
    // Seeded before SimGame_Start, so that whatever the rules draw while laying out the field
    // repeats with the seed too.
    std::srand(seed);
    SimBot bot;
    SimBot_Init(&bot, seed);
    SimGame_Start(base);
    // Set here so that a run with maxFrames of 0 still reports the starting level.
    res.Level = base->Level;
    for (int frame = 1; frame <= maxFrames; frame++) {
        int held = 0;
        int pressed = 0;
        SimBot_Decide(&bot, base, &held, &pressed);
        SimBot_Control(base, held, pressed);
        TPuzzleBase_GameExec(base);
        const int goesOn = SimGame_AfterFrame(base, &res);
        // Called before the loop ends, so the hook sees the losing frame as well.
        if (hook) {
            hook(base, frame, ctx);
        }
        if (!goesOn) {
            break;
        }
    }
    TPuzzleBase_Destroy(base);
    return res;
}
