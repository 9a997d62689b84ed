// Rising rows and the step machine: timing, score, chains, and the move
// slipped in as a flash or a fall begins.
#include <gtest/gtest.h>

#include <cstring>

#include "rules_fixture.h"

namespace {

// Checks the game frame by frame: when a row rises, how one step hands over to the next, and what
// score, Combo, Animation and sounds come with it. One call of TPuzzleBase_GameExec is one frame.
// A swap ends in a flash, a fall or a drop check; a flash leads to a drop check, a fall to a line
// check, and a line check back to STEP_NORMAL unless it finds a run. Many tests set steps, flags
// and timers by hand to begin in the middle, and clear g_effects before a call to see the sounds
// of that call alone.
void Exec(TPuzzleBase *b, int frames)
{
    for (int i = 0; i < frames; i++) {
        TPuzzleBase_GameExec(b);
    }
}

TEST(PuzRise, RowRisesOnTimeWithItsWarningAndAnimation)
{
    BasePtr b = MakeField({"1.......", "12312312"});
    constexpr int N = 20;
    // NextTimer is the countdown and NextInterval the value it is reloaded with after the rise, so
    // both are needed for a known second round.
    b->NextInterval = N;
    b->NextTimer = N;
    Block *old0 = b->Field[0];
    for (int frame = 1; frame <= N; frame++) {
        g_effects.clear();
        TPuzzleBase_GameExec(b.get());
        // Effect 8 comes when the countdown reaches 10, which from 20 is frame 10.
        EXPECT_EQ(g_effects, frame == N - 10 ? std::vector<int>{8} : std::vector<int>{}) << frame;
        if (frame < N) {
            ASSERT_EQ(b->Field[0], old0) << frame;
        }
    }
    // Risen at frame N: everything one row up, a new incoming row.
    EXPECT_EQ(b->Field[8], old0);
    // Picture lists ten rows from the top, so index 7 is row 2, where the 1 from row 1 has gone.
    EXPECT_EQ(Picture(b.get())[7], "1.......");
    EXPECT_EQ(b->NextTimer, N);
    // The first 24 cells are rows 0 to 2: the new row, the risen row and the old 1. They start one
    // cell of 24 off and come back by 6 a frame, which takes the four frames of PopupTimer.
    for (int i = 0; i < 24; i++) {
        const Block *blk = b->Field[i];
        if (!blk) {
            continue;
        }
        EXPECT_EQ(blk->PopupTimer, 4);
        EXPECT_EQ(blk->PopupOffset, 24);
        if (i < 8) {
            // New blocks carry the flag while they are still in the row that the search leaves
            // out; it takes effect once they have risen.
            EXPECT_EQ(blk->LineCheck, 1);
            EXPECT_TRUE(blk->Color == 1 || blk->Color == 6 || blk->Color == 2);
        }
    }
    EXPECT_EQ(b->Field[8]->LineCheck, 0); // moved blocks keep their flag
    for (int off : {18, 12, 6}) {
        TPuzzleBase_GameExec(b.get());
        EXPECT_EQ(old0->PopupOffset, off);
        EXPECT_EQ(b->GameStep, STEP_NORMAL);
    }
    TPuzzleBase_GameExec(b.get());
    EXPECT_EQ(old0->PopupOffset, 0);
    EXPECT_EQ(b->GameStep, STEP_LINECHECK);
    TPuzzleBase_GameExec(b.get()); // the line check stops the rise timer for a frame
    EXPECT_EQ(b->GameStep, STEP_NORMAL);
    // The frames with offsets 18, 12, 6 and 0 each take one off the timer and the line check frame
    // takes none, so 20 has become 16.
    EXPECT_EQ(b->NextTimer, N - 4);
}

TEST(PuzRise, DueRiseWaitsForRest)
{
    for (int step : {2, 4, 7}) {
        SCOPED_TRACE(step);
        BasePtr b = MakeField({"1.......", "22222222"});
        Block *blk = At(b.get(), 0, 1);
        b->GameStep = step;
        b->Animation = 1;
        // The block gets work that fits the step, so that the step lasts some frames and the due
        // row really has to wait.
        blk->SwapTimer = step == STEP_SWAP ? 3 : 0;
        blk->SwapSide = step == STEP_SWAP ? SWAP_MASTER : SWAP_NONE;
        blk->LineBlock = step == STEP_LINEFLASH ? 1 : 0;
        blk->LineTimer = step == STEP_LINEFLASH ? 15 : 0;
        blk->DropTimer = step == STEP_DROPWORK ? 2 : 0;
        blk->DropOffset = step == STEP_DROPWORK ? 24 : 0;
        b->NextTimer = 1;
        Block *row0 = b->Field[0];
        while (b->GameStep != STEP_NORMAL) {
            TPuzzleBase_GameExec(b.get());
            // The timer runs out in the first call and then stays at 0. The row rises in the first
            // call made from STEP_NORMAL, and only that one reloads the timer.
            EXPECT_EQ(b->NextTimer, 0);
            ASSERT_EQ(b->Field[0], row0);
        }
        TPuzzleBase_GameExec(b.get());
        EXPECT_EQ(b->Field[8], row0);
        EXPECT_EQ(b->NextTimer, b->NextInterval);
    }
}

TEST(PuzRise, TopRowOccupiedLosesTheGame)
{
    struct Case {
        const char *name;
        int topRow; // row of the highest block
        int over;
    } cases[] = {{"row 9", 9, 1}, {"row 8", 8, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasePtr b = MakeField({"22222222"});
        for (int y = 1; y <= c.topRow; y++) {
            Block *blk = GetBlock(b.get());
            // The colours alternate between 2 and 1 going up, so the column holds no run that
            // could be erased.
            blk->Color = 1 + y % 2;
            b->Field[y * FieldWidth + 3] = blk;
        }
        EXPECT_EQ(FieldHeight(b.get()), 9 - c.topRow);
        b->NextTimer = 1;
        Block *row0 = b->Field[0];
        TPuzzleBase_GameExec(b.get());
        EXPECT_EQ(b->GameOver, c.over);
        // The timer is reloaded in both cases, but a lost game does not move the incoming row up.
        EXPECT_EQ(b->NextTimer, b->NextInterval);
        EXPECT_EQ(b->Field[8] == row0, c.over == 0);
        EXPECT_EQ(CheckInvariants(b.get()), "");
    }
}

TEST(PuzRise, FieldHeightCountsEmptyRowsFromTheTop)
{
    BasePtr b = MakeField({"22222222"});
    EXPECT_EQ(FieldHeight(b.get()), 9);
    b->Field[5 * 8 + 2] = GetBlock(b.get());
    b->Field[5 * 8 + 2]->Color = 1;
    // The highest block is in row 5, so rows 6 to 9 are the four empty ones.
    EXPECT_EQ(FieldHeight(b.get()), 4);
    for (Block *&cell : b->Field) {
        cell = nullptr;
    }
    // A field without a single block gives 0 and not 10, the same answer as for a block in row 9.
    EXPECT_EQ(FieldHeight(b.get()), 0);
}

TEST(PuzRise, HeldBlockCarriesTheCursorUp)
{
    struct Case {
        const char *name;
        // A held block rises with its row, so the cursor must go along from row 4 to 5, with the
        // same offset of 24 running out. Row 9 has no row above it, so there the cursor stays.
        int have, y, wantY;
    } cases[] = {{"held", 1, 4, 5}, {"not held", 0, 4, 4}, {"held in row 9 stays", 1, 9, 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasePtr b = MakeField({"1.......", "22222222"});
        b->UA.HaveBlock = c.have;
        b->UA.Y = c.y;
        b->NextTimer = 1;
        TPuzzleBase_GameExec(b.get());
        EXPECT_EQ(b->UA.Y, c.wantY);
        const bool carried = c.wantY != c.y;
        EXPECT_EQ(b->UA.PopupOffset, carried ? 24 : 0);
        if (carried) {
            for (int off : {18, 12, 6, 0}) {
                TPuzzleBase_GameExec(b.get());
                EXPECT_EQ(b->UA.PopupOffset, off);
            }
        }
    }
}

TEST(PuzStep, PauseHoldsEverything)
{
    BasePtr b = MakeField({"1111....", "1.......", "22222222"}, LevelEasy, true);
    b->GameStep = STEP_PAUSE;
    b->NextTimer = 3;
    // The first paused frame reloads NextTimer from 3 to NextInterval, so the copy is taken after
    // it. The 500 frames that follow must not change a byte.
    Exec(b.get(), 1);
    TPuzzleBase before;
    std::memcpy(&before, b.get(), sizeof before);
    Exec(b.get(), 500);
    EXPECT_EQ(std::memcmp(&before, b.get(), sizeof before), 0);
    EXPECT_EQ(b->NextTimer, b->NextInterval);
    EXPECT_TRUE(g_effects.empty());
}

TEST(PuzStep, StepsWithoutWorkChangeNothing)
{
    // The flagged 1s would be found by a line search and the rise timer would count down in a
    // normal frame, so unchanged bytes show that neither ran.
    for (int step : {5, 8, 9, -1, 1000}) {
        SCOPED_TRACE(step);
        BasePtr b = MakeField({"1111....", "22222222"}, LevelEasy, true);
        b->GameStep = step;
        TPuzzleBase before;
        std::memcpy(&before, b.get(), sizeof before);
        Exec(b.get(), 30);
        EXPECT_EQ(std::memcmp(&before, b.get(), sizeof before), 0);
    }
}

TEST(PuzStep, PlainErasureTakesTwentyTwoCalls)
{
    BasePtr b = MakeField({"11121333", "44444444"});
    // The 2 at x 3 trades places with the 1 at x 4, which gives 11112333: one run of four, with
    // the three 3s too few to count.
    ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), 3, 1, MOVE_RIGHT), 1);
    // from and to are call numbers, and the other values hold after each of those calls. Calls 1
    // to 3 are the swap and 4 to 18 the fifteen flash frames. Call 19 sees no flash left and
    // raises Combo, 20 and 21 pass through the drop and line checks, and 22, made from rest, puts
    // Combo and Animation back.
    struct Call {
        int from, to, step, combo, anim;
    } calls[] = {
        {1, 2, STEP_SWAP, 1, 0},        {3, 3, STEP_LINEFLASH, 1, 0},   {4, 18, STEP_LINEFLASH, 1, 1},
        {19, 19, STEP_DROPCHECK, 2, 1}, {20, 20, STEP_LINECHECK, 2, 1}, {21, 21, STEP_NORMAL, 2, 1},
        {22, 22, STEP_NORMAL, 1, 0},
    };
    for (const Call &c : calls) {
        for (int n = c.from; n <= c.to; n++) {
            SCOPED_TRACE(n);
            g_effects.clear();
            TPuzzleBase_GameExec(b.get());
            EXPECT_EQ(b->GameStep, c.step);
            EXPECT_EQ(b->Combo, c.combo);
            EXPECT_EQ(b->Animation, c.anim);
            std::vector<int> want;
            if (n == 3) {
                want = {5};
            } else if (n == 9) {
                // Call 4 is the first flash frame, so the sixth, with its sound, is call 9.
                want = {6};
            }
            EXPECT_EQ(g_effects, want);
            if (n == 3) {
                EXPECT_EQ(b->EraseScore, 40);
                EXPECT_EQ(b->Score, 40);
                EXPECT_EQ(b->EraseBlock, 4);
            }
            if (n == 17) {
                EXPECT_NE(At(b.get(), 0, 1), nullptr);
            }
            if (n == 18) {
                EXPECT_EQ(Picture(b.get()), Rows({"....2333", "44444444"}));
            }
        }
    }
    EXPECT_EQ(CheckInvariants(b.get()), "");
}

TEST(PuzStep, TwoStepChainDoublesTheSecondScore)
{
    BasePtr b = MakeField({"2.......", "1.......", "1.......", "1.......", "1222....", "33333333"});
    // Only the lowest 1 is flagged, and the search follows its column up through four rows. The
    // three 2s in row 1 still lack a fourth.
    At(b.get(), 0, 1)->LineCheck = 1;
    b->GameStep = STEP_LINECHECK;
    TPuzzleBase_GameExec(b.get());
    EXPECT_EQ(b->GameStep, STEP_LINEFLASH);
    EXPECT_EQ(b->EraseScore, 40);
    EXPECT_EQ(b->Combo, 1);
    Exec(b.get(), 16); // flash, then nothing left flashing
    EXPECT_EQ(b->GameStep, STEP_DROPCHECK);
    EXPECT_EQ(b->Combo, 2);
    TPuzzleBase_GameExec(b.get());
    ASSERT_EQ(b->GameStep, STEP_DROPWORK);
    Block *fallen = At(b.get(), 0, 1);
    ASSERT_NE(fallen, nullptr);
    // The 2 falls from row 5 to row 1, four rows at 2 frames and 24 each. Falling also sets its
    // flag, and from there the next search finds the row of 2s.
    EXPECT_EQ(fallen->DropTimer, 8);
    EXPECT_EQ(fallen->DropOffset, 96);
    Exec(b.get(), 9); // eight frames of fall, one to see it has ended
    EXPECT_EQ(b->GameStep, STEP_LINECHECK);
    g_effects.clear();
    TPuzzleBase_GameExec(b.get());
    EXPECT_EQ(b->GameStep, STEP_LINEFLASH);
    // Four blocks gave 40 with Combo at 1 and now give 80 with Combo at 2, so the score is 120.
    EXPECT_EQ(b->EraseScore, 80);
    EXPECT_EQ(b->Score, 120);
    EXPECT_EQ(b->EraseBlock, 8);
    EXPECT_EQ(g_effects, std::vector<int>{5});
    Exec(b.get(), 16);
    EXPECT_EQ(b->Combo, 3);
    Exec(b.get(), 2); // drop check, line check
    EXPECT_EQ(b->GameStep, STEP_NORMAL);
    // Combo went up after the second flash as well, though no third run follows. It is the first
    // frame from rest that returns it to 1.
    TPuzzleBase_GameExec(b.get());
    EXPECT_EQ(b->Combo, 1);
    EXPECT_EQ(b->Animation, 0);
    EXPECT_EQ(Picture(b.get()), Rows({"33333333"}));
}

TEST(PuzStep, PlayStartsWithALineCheck)
{
    struct Case {
        const char *name;
        const char *row1;
        int step, score;
    } cases[] = {{"no run", "12121212", STEP_NORMAL, 0}, {"a run of five", "22222121", STEP_LINEFLASH, 80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The incoming row is eight flagged 3s, yet the case without a run scores 0, since that
        // row is not searched.
        BasePtr b = MakeField({c.row1, "33333333"}, LevelEasy, true);
        TPuzzleBase_GamePause(b.get(), STEP_LINECHECK);
        TPuzzleBase_GameExec(b.get());
        EXPECT_EQ(b->GameStep, c.step);
        EXPECT_EQ(b->Score, c.score);
    }
}

TEST(PuzStep, SwapThatLeavesABlockUnsupportedFallsFirst)
{
    BasePtr b = MakeField({"1.......", "1.......", "33333333"});
    ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), 0, 1, MOVE_RIGHT), 1);
    Exec(b.get(), 3);
    // The fall is set up in the same call that ends the swap, so the cells are already final while
    // the offset still has its full 24.
    EXPECT_EQ(b->GameStep, STEP_DROPWORK);
    EXPECT_EQ(Picture(b.get()), Rows({"11......", "33333333"}));
    EXPECT_EQ(At(b.get(), 0, 1)->DropOffset, 24);
    // These two frames use up the offset; a third call is needed to see that the fall is over.
    Exec(b.get(), 2);
    EXPECT_EQ(b->GameStep, STEP_DROPWORK);
    Exec(b.get(), 1);
    EXPECT_EQ(b->GameStep, STEP_LINECHECK);
    Exec(b.get(), 1);
    EXPECT_EQ(b->GameStep, STEP_NORMAL);
}

TEST(PuzStep, SwapWithNothingToDoCostsTwoFrames)
{
    BasePtr b = MakeField({"12......", "33333333"});
    ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), 0, 1, MOVE_RIGHT), 1);
    // The third call ends the swap with neither a run nor a fall. The drop check and the line
    // check that follow are the two frames it costs.
    const int steps[] = {STEP_SWAP, STEP_SWAP, STEP_DROPCHECK, STEP_LINECHECK, STEP_NORMAL};
    for (int s : steps) {
        TPuzzleBase_GameExec(b.get());
        EXPECT_EQ(b->GameStep, s);
    }
}

// The frame after a flash or a fall has begun from rest still has Animation
// 0, so the player control can ask for a move then.
struct SlipCase {
    const char *name;
    std::vector<const char *> rows;
    int moveX, moveY, moveDir;
};
// Each move takes the 1 at (0, 2) to (1, 2), right above a block at (1, 1) that has just begun to
// flash or fall.
const SlipCase slipCases[] = {
    {"as a flash begins", {"1.......", "3111123.", "44444444"}, 0, 2, MOVE_RIGHT},
    {"as a fall begins", {"..5.....", "..5.....", "1.2.....", "1.6.....", "44444444"}, 0, 2, MOVE_RIGHT},
};

BasePtr StartSlip(const SlipCase &c, int *stepAfter)
{
    // The number of rows picks the scenario: three for the flash, more for the fall. This five-row
    // field is filled up with empty rows in the flash case only to be replaced below.
    BasePtr b = MakeField({c.rows[0], c.rows[1], c.rows[2], c.rows.size() > 3 ? c.rows[3] : "........",
                           c.rows.size() > 4 ? c.rows[4] : "........"});
    if (c.rows.size() == 3) {
        b = MakeField({c.rows[0], c.rows[1], c.rows[2]});
        At(b.get(), 1, 1)->LineCheck = 1;
        b->GameStep = STEP_LINECHECK;
        *stepAfter = STEP_LINEFLASH;
    } else {
        // Lift the middle of the right-hand column away so its top falls.
        TPuzzleBase_MoveRequest(b.get(), 2, 2, MOVE_LEFT);
        // These are two of the three swap frames. The call shared by both cases then ends the swap
        // and begins the fall, just as it turns the line check into a flash in the other case.
        Exec(b.get(), 2);
        *stepAfter = STEP_DROPWORK;
    }
    TPuzzleBase_GameExec(b.get());
    return b;
}

TEST(PuzStep, MoveSlippedInAsAFlashOrFallBeginsWouldBreakTheField)
{
    for (const SlipCase &c : slipCases) {
        SCOPED_TRACE(c.name);
        int step = 0;
        BasePtr b = StartSlip(c, &step);
        ASSERT_EQ(b->GameStep, step);
        ASSERT_EQ(b->Animation, 0);
        // Let the move through as if the step were not looked at: the same
        // request made from the state the rules would then be in.
        b->GameStep = STEP_NORMAL;
        // The accepted move puts STEP_SWAP in place of the flash or fall, which is then not
        // carried through to its end. This is the reason why a request has to look at the step
        // first.
        ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), c.moveX, c.moveY, c.moveDir), 1);
        for (int i = 0; i < 40 && b->GameStep != STEP_NORMAL; i++) {
            TPuzzleBase_GameExec(b.get());
        }
        ASSERT_EQ(b->GameStep, STEP_NORMAL);
        // At rest, yet blocks are left marked or drawn off their cells.
        EXPECT_NE(CheckInvariants(b.get()), "");
    }
}

TEST(PuzStep, MoveInTheFrameAFlashOrFallBeginsIsRefused)
{
    for (const SlipCase &c : slipCases) {
        SCOPED_TRACE(c.name);
        int step = 0;
        BasePtr b = StartSlip(c, &step);
        ASSERT_EQ(b->GameStep, step);
        TPuzzleBase before;
        std::memcpy(&before, b.get(), sizeof before);
        EXPECT_EQ(TPuzzleBase_MoveRequest(b.get(), c.moveX, c.moveY, c.moveDir), 0);
        EXPECT_EQ(std::memcmp(&before, b.get(), sizeof before), 0);
        // After the refusal the flash or fall must run to its end with a whole field in each
        // frame. The limit of 80 keeps a step that never ends from hanging the test; the check
        // after the loop catches it.
        for (int i = 0; i < 80 && b->GameStep != STEP_NORMAL; i++) {
            TPuzzleBase_GameExec(b.get());
            ASSERT_EQ(CheckInvariants(b.get()), "") << i;
        }
        EXPECT_EQ(b->GameStep, STEP_NORMAL);
    }
}

TEST(PuzStep, MovesAreStillAcceptedInTheOtherSteps)
{
    // The flash and fall steps are not in this list, as requests are refused there. In the others
    // an accepted move replaces whatever step was set with STEP_SWAP.
    for (int step : {0, 1, 2, 3, 6, 8}) {
        SCOPED_TRACE(step);
        BasePtr b = MakeField({"12......", "33333333"});
        b->GameStep = step;
        EXPECT_EQ(TPuzzleBase_MoveRequest(b.get(), 0, 1, MOVE_RIGHT), 1);
        EXPECT_EQ(b->GameStep, STEP_SWAP);
    }
}

// The former incoming row is searched only once its rise animation is over.
TEST(PuzRise, RisenRowIsSearchedWhenItsAnimationEnds)
{
    BasePtr b = MakeField({"3.......", "11112626"});
    for (int x = 0; x < FieldWidth; x++) {
        b->Field[x]->LineCheck = 1; // as every new incoming block carries
    }
    b->NextTimer = 1;
    TPuzzleBase_GameExec(b.get());
    ASSERT_EQ(Picture(b.get())[7], "3.......");
    ASSERT_EQ(Picture(b.get())[8], "11112626");
    // In these frames the risen row is still off its cells, by 18, 12 and 6, and its run of 1s
    // must stay unmarked. The fifth frame brings the offset to 0 and asks for the line check.
    for (int frame = 2; frame <= 4; frame++) {
        SCOPED_TRACE(frame);
        TPuzzleBase_GameExec(b.get());
        EXPECT_EQ(b->GameStep, STEP_NORMAL);
        EXPECT_EQ(At(b.get(), 0, 1)->LineBlock, 0);
    }
    TPuzzleBase_GameExec(b.get());
    EXPECT_EQ(b->GameStep, STEP_LINECHECK);
    g_effects.clear();
    TPuzzleBase_GameExec(b.get());
    EXPECT_EQ(b->GameStep, STEP_LINEFLASH);
    EXPECT_EQ(b->EraseBlock, 4);
    EXPECT_EQ(b->Score, 40);
    EXPECT_EQ(g_effects, std::vector<int>{5});
    EXPECT_EQ(Picture(b.get(), true)[8], "****2626");
}

// Blocks that stood on a block dragged sideways come down after the swap.
TEST(PuzStep, BlocksAboveAMovedBlockFallWhenTheSwapEnds)
{
    // In the first case the 3 and the 2 above the moved 1 come down. In the second the moved 3 has
    // nothing beneath it at (1, 2) and falls beside the 1, while the 2 drops into its old cell, so
    // both cases count two.
    struct Case {
        const char *name;
        int x, y;
        std::vector<std::string> after;
        int falls; // blocks with a fall of one row
    } cases[] = {
        {"the bottom of a stack", 0, 1, Rows({"2.......", "31......", "44444444"}), 2},
        {"the middle of a stack", 0, 2, Rows({"2.......", "13......", "44444444"}), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasePtr b = MakeField({"2.......", "3.......", "1.......", "44444444"});
        ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), c.x, c.y, MOVE_RIGHT), 1);
        Exec(b.get(), 3);
        EXPECT_EQ(b->GameStep, STEP_DROPWORK);
        EXPECT_EQ(Picture(b.get()), c.after);
        int falls = 0;
        for (const Block *blk : b->Field) {
            // Two frames and an offset of 24 make a fall of one row, and the flag has the block
            // searched after it lands.
            if (blk && blk->DropTimer == 2 && blk->DropOffset == 24 && blk->LineCheck == 1) {
                falls++;
            }
        }
        EXPECT_EQ(falls, c.falls);
        Exec(b.get(), 4); // two frames of fall, one to see it end, the line check
        EXPECT_EQ(b->GameStep, STEP_NORMAL);
        EXPECT_EQ(CheckInvariants(b.get()), "");
    }
}

// Within one frame the rise warning comes first: the rise timer runs before
// the swap, the line search and the flash do their work.
TEST(PuzStep, EffectsOfOneFrameComeInTheirOrder)
{
    // The rise timer also runs during the swap and the flash: from 13 it is at 10 in call 3, from
    // 19 in call 9. A call of 0 matches no n, so the last case is judged by its full list alone.
    struct Case {
        const char *name;
        int nextTimer;
        int call; // the call in which NextTimer reaches 10
        std::vector<int> atCall;
        std::vector<int> all;
    } cases[] = {
        {"warning as the swap ends", 13, 3, {8, 5}, {8, 5, 6}},
        {"warning in the sixth flash frame", 19, 9, {8, 6}, {5, 8, 6}},
        {"no warning until rest", 40, 0, {}, {5, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasePtr b = MakeField({"11121333", "44444444"});
        b->NextInterval = 480;
        b->NextTimer = c.nextTimer;
        ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), 3, 1, MOVE_RIGHT), 1);
        std::vector<int> all;
        // Call 21 brings the game to rest. A row that fell due during the flash would rise in the
        // call after it, so the loop stops before that.
        for (int n = 1; n <= 21; n++) {
            g_effects.clear();
            TPuzzleBase_GameExec(b.get());
            if (n == c.call) {
                EXPECT_EQ(g_effects, c.atCall);
            }
            all.insert(all.end(), g_effects.begin(), g_effects.end());
        }
        EXPECT_EQ(all, c.all);
        EXPECT_EQ(b->GameStep, STEP_NORMAL);
    }
}

} // namespace
