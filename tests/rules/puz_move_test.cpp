// Moves and the three-frame swap.
#include <gtest/gtest.h>

#include <cstring>

#include "rules_fixture.h"

namespace {

// Checks single moves of a block: which requests are taken, what they write at once, and how the
// swap then plays out. TPuzzleBase_MoveRequest exchanges the two cells of the field immediately,
// sets the step to STEP_SWAP and gives the blocks and the cursor a timer of 3 with a start offset.
// MoveWork is then called once a frame to run the timers and offsets down. A refused request
// returns 0 and leaves the whole state as it was.
TEST(PuzMove, RequestsAtEdgesAndIntoGaps)
{
    // A return of 1 means accepted, not that something moved: up beneath an empty cell and
    // direction 7 both give 1 with the field unchanged. The 5 in row 3 has nothing under it and is
    // refused, as are the cases that start on an empty cell, in row 0 or off the field.
    struct Case {
        const char *name;
        int x, y, dir;
        int ret;
        std::vector<std::string> after; // the field after the request
    } cases[] = {
        {"left into a gap", 1, 1, MOVE_LEFT, 1, Rows({"....5...", "..2.....", "1.3.....", "44444444"})},
        {"right into a gap", 2, 1, MOVE_RIGHT, 1, Rows({"....5...", "..2.....", ".1.3....", "44444444"})},
        {"right onto a block", 1, 1, MOVE_RIGHT, 1, Rows({"....5...", "..2.....", ".31.....", "44444444"})},
        {"up onto a block", 2, 1, MOVE_UP, 1, Rows({"....5...", "..3.....", ".12.....", "44444444"})},
        {"up under empty changes nothing", 1, 1, MOVE_UP, 1,
         Rows({"....5...", "..2.....", ".13.....", "44444444"})},
        {"down from row 2", 2, 2, MOVE_DOWN, 1, Rows({"....5...", "..3.....", ".12.....", "44444444"})},
        {"up with nothing beneath", 4, 3, MOVE_UP, 0, Rows({"....5...", "..2.....", ".13.....", "44444444"})},
        {"down from row 1", 1, 1, MOVE_DOWN, 0, Rows({"....5...", "..2.....", ".13.....", "44444444"})},
        {"an empty cell", 0, 1, MOVE_RIGHT, 0, Rows({"....5...", "..2.....", ".13.....", "44444444"})},
        {"a direction outside the four", 1, 1, 7, 1, Rows({"....5...", "..2.....", ".13.....", "44444444"})},
        {"column -1", -1, 1, MOVE_RIGHT, 0, Rows({"....5...", "..2.....", ".13.....", "44444444"})},
        {"column 8", 8, 1, MOVE_LEFT, 0, Rows({"....5...", "..2.....", ".13.....", "44444444"})},
        {"row 0", 1, 0, MOVE_UP, 0, Rows({"....5...", "..2.....", ".13.....", "44444444"})},
        {"row 10", 1, 10, MOVE_DOWN, 0, Rows({"....5...", "..2.....", ".13.....", "44444444"})},
        {"row -4", 1, -4, MOVE_UP, 0, Rows({"....5...", "..2.....", ".13.....", "44444444"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasePtr b = MakeField({"....5...", "..2.....", ".13.....", "44444444"});
        TPuzzleBase before;
        // The state is copied as raw bytes, so a refusal is held to the whole struct, with its
        // pool, cursor and timers, and not just to the picture.
        std::memcpy(&before, b.get(), sizeof before);
        EXPECT_EQ(TPuzzleBase_MoveRequest(b.get(), c.x, c.y, c.dir), c.ret);
        EXPECT_EQ(Picture(b.get()), c.after);
        if (c.ret == 0) {
            EXPECT_EQ(std::memcmp(&before, b.get(), sizeof before), 0) << "a refusal changed state";
        } else {
            EXPECT_EQ(b->GameStep, STEP_SWAP);
        }
    }
}

TEST(PuzMove, EdgesOfTheField)
{
    struct Case {
        const char *name;
        int x, y, dir, ret;
    } cases[] = {
        {"left from column 0", 0, 9, MOVE_LEFT, 0},   {"right from column 7", 7, 9, MOVE_RIGHT, 0},
        {"up from row 9", 3, 9, MOVE_UP, 0},          {"down from row 9", 3, 9, MOVE_DOWN, 1},
        {"right from column 0", 0, 9, MOVE_RIGHT, 1}, {"left from column 7", 7, 9, MOVE_LEFT, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The field is full, so a refusal here can only come from the edge and not from an empty
        // cell or missing support.
        BasePtr b = MakeField({"12121212", "21212121", "12121212", "21212121", "12121212", "21212121",
                               "12121212", "21212121", "12121212", "33333333"});
        EXPECT_EQ(TPuzzleBase_MoveRequest(b.get(), c.x, c.y, c.dir), c.ret);
        EXPECT_EQ(b->GameStep, c.ret ? STEP_SWAP : STEP_NORMAL);
    }
}

TEST(PuzMove, StartOffsetsAndFrames)
{
    struct Case {
        const char *name;
        int dir;
        int tx, ty; // where the master lands
        int ox, oy; // master and cursor start offset
    } cases[] = {
        {"up", MOVE_UP, 3, 3, 0, 24},
        {"down", MOVE_DOWN, 3, 1, 0, -24},
        {"left", MOVE_LEFT, 2, 2, 24, 0},
        {"right", MOVE_RIGHT, 4, 2, -24, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasePtr b = MakeField({"...5....", "..151...", "...1....", "22222222"});
        // Both pointers are taken before the request. Comparing them afterwards shows that the
        // blocks themselves trade cells; in the upward case both are 5s, and comparing colours
        // would show nothing.
        Block *master = At(b.get(), 3, 2);
        Block *slave = At(b.get(), c.tx, c.ty);
        ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), 3, 2, c.dir), 1);
        EXPECT_EQ(At(b.get(), c.tx, c.ty), master);
        EXPECT_EQ(At(b.get(), 3, 2), slave);
        EXPECT_EQ(master->SwapSide, SWAP_MASTER);
        EXPECT_EQ(master->SwapTimer, 3);
        // The block already sits in its new cell, so its offset starts one cell of 24 against the
        // move: left gives +24 in X and right -24. In Y, up gives +24 and down -24. The displaced
        // block gets the same values with the sign turned round.
        EXPECT_EQ(master->SwapOffsetX, c.ox);
        EXPECT_EQ(master->SwapOffsetY, c.oy);
        EXPECT_EQ(master->LineCheck, 1);
        EXPECT_EQ(slave->SwapSide, SWAP_SLAVE);
        EXPECT_EQ(slave->SwapOffsetX, -c.ox);
        EXPECT_EQ(slave->SwapOffsetY, -c.oy);
        EXPECT_EQ(slave->LineCheck, 1);
        EXPECT_EQ(b->UA.SwapTimer, 3);
        EXPECT_EQ(b->UA.SwapOffsetX, c.ox);
        EXPECT_EQ(b->UA.SwapOffsetY, c.oy);
        EXPECT_EQ(b->UA.X, 4); // the request never moves the cursor
        EXPECT_EQ(b->UA.Y, 4);
        // The start offset is gone after the first frame; from then on only the slave is drawn off
        // its cell, by 4 and then 6 in Y. MoveWork returns 0 in the very call that brings the
        // timer to 0, unlike LineWork and DropWork, which need one call more.
        struct Frame {
            int timer, slaveDip, ret;
        } frames[] = {{2, 4, 1}, {1, 6, 1}, {0, 0, 0}};
        for (const Frame &f : frames) {
            SCOPED_TRACE(f.timer);
            EXPECT_EQ(MoveWork(b.get()), f.ret);
            EXPECT_EQ(master->SwapTimer, f.timer);
            EXPECT_EQ(slave->SwapTimer, f.timer);
            EXPECT_EQ(master->SwapOffsetX, 0);
            EXPECT_EQ(master->SwapOffsetY, 0);
            EXPECT_EQ(slave->SwapOffsetX, 0);
            EXPECT_EQ(slave->SwapOffsetY, f.slaveDip);
            EXPECT_EQ(b->UA.SwapTimer, f.timer);
            EXPECT_EQ(b->UA.SwapOffsetX, 0);
            EXPECT_EQ(b->UA.SwapOffsetY, 0);
        }
        EXPECT_EQ(master->SwapSide, SWAP_NONE);
        EXPECT_EQ(slave->SwapSide, SWAP_NONE);
    }
}

TEST(PuzMove, MoveIntoAGapHasNoDisplacedBlock)
{
    BasePtr b = MakeField({".1......", "22222222"});
    ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), 1, 1, MOVE_LEFT), 1);
    // The pool is searched and not the field, so a slave mark left on an unused block would show
    // too.
    for (const Block &blk : b->Item) {
        EXPECT_NE(blk.SwapSide, SWAP_SLAVE);
    }
    EXPECT_EQ(At(b.get(), 0, 1)->SwapOffsetX, 24);
    EXPECT_EQ(At(b.get(), 0, 1)->LineCheck, 1); // searched when the swap ends
    EXPECT_EQ(At(b.get(), 1, 1), nullptr);
}

TEST(PuzMove, UpUnderEmptyTouchesNoTimer)
{
    BasePtr b = MakeField({"..1.....", "22222222"});
    ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), 2, 1, MOVE_UP), 1);
    EXPECT_EQ(b->GameStep, STEP_SWAP);
    EXPECT_EQ(At(b.get(), 2, 1)->SwapTimer, 0);
    EXPECT_EQ(b->UA.SwapTimer, 0);
    // The request was accepted without starting a timer, so the first MoveWork already reports
    // that the swap is over.
    EXPECT_EQ(MoveWork(b.get()), 0);
}

TEST(PuzMove, SecondRequestRestartsTheTimers)
{
    BasePtr b = MakeField({"..13....", "22222222"});
    ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), 2, 1, MOVE_LEFT), 1);
    // One frame is played first, so the running timers stand at 2. The second request has to set
    // the cursor back to 3 with a new offset of 24, or the cursor would finish before the second
    // block.
    MoveWork(b.get());
    ASSERT_EQ(TPuzzleBase_MoveRequest(b.get(), 3, 1, MOVE_LEFT), 1);
    EXPECT_EQ(At(b.get(), 2, 1)->SwapTimer, 3);
    EXPECT_EQ(b->UA.SwapTimer, 3);
    EXPECT_EQ(b->UA.SwapOffsetX, 24);
}

TEST(PuzMove, BrokenSwapTimerReadsNoTableOutside)
{
    BasePtr b = MakeField({"..13....", "22222222"});
    Block *blk = At(b.get(), 2, 1);
    blk->SwapSide = SWAP_SLAVE;
    // A request sets this timer to 3. The much higher value set by hand must still count down,
    // reach 0 after 40 calls and clear the side.
    blk->SwapTimer = 40;
    b->GameStep = STEP_SWAP;
    for (int i = 0; i < 40; i++) {
        MoveWork(b.get());
    }
    EXPECT_EQ(blk->SwapTimer, 0);
    EXPECT_EQ(blk->SwapSide, SWAP_NONE);
}

} // namespace
