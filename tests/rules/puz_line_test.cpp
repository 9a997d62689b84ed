// Line search, the erase flash and drops.
#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace {

// Checks how runs of one colour are found and marked, how marked blocks flash and vanish, and how
// blocks left without support come down. LineCheck starts from blocks whose flag is set and marks
// runs of four or more through LineBlock and LineTimer, LineCount handles one run along one axis,
// and LineWork counts the flash down and empties the cells. DropRequest moves blocks in the field
// at once and gives them an offset, which DropWork then brings to zero. The tests call these
// functions directly, so the order of the calls is set here and not by GameStep.
TEST(PuzLine, RunsOfFourOrMoreAcrossAndUp)
{
    // found counts blocks, not runs: the crossing lines share one corner, so four and four give 7.
    // Row 0, the last string, takes no part, so three 2s standing on a row of 2s remain a run of
    // three and give 0.
    struct Case {
        const char *name;
        std::vector<const char *> rows; // every block flagged
        int found;
        std::vector<std::string> marked;
    } cases[] = {
        {"three across", {"111.....", "22222222"}, 0, Rows({"111.....", "22222222"})},
        {"four across", {"1111....", "22222222"}, 4, Rows({"****....", "22222222"})},
        {"five across", {".11111..", "22222222"}, 5, Rows({".*****..", "22222222"})},
        {"eight across at the edges", {"33333333", "22222222"}, 8, Rows({"********", "22222222"})},
        {"four with a gap", {"11.11...", "22222222"}, 0, Rows({"11.11...", "22222222"})},
        {"four broken by a colour", {"11311...", "22222222"}, 0, Rows({"11311...", "22222222"})},
        {"three up",
         {"1.......", "1.......", "1.......", "22222222"},
         0,
         Rows({"1.......", "1.......", "1.......", "22222222"})},
        {"three up on the incoming row",
         {"2.......", "2.......", "2.......", "22222222"},
         0,
         Rows({"2.......", "2.......", "2.......", "22222222"})},
        {"four up",
         {".......4", ".......4", ".......4", ".......4", "22222222"},
         4,
         Rows({".......*", ".......*", ".......*", ".......*", "22222222"})},
        {"nine up to the top",
         {"5", "5", "5", "5", "5", "5", "5", "5", "5", "22222222"},
         9,
         Rows({"*", "*", "*", "*", "*", "*", "*", "*", "*", "22222222"})},
        {"crossing four and four",
         {"..1.....", "..1.....", "..1.....", "1111....", "22222222"},
         7,
         Rows({"..*.....", "..*.....", "..*.....", "****....", "22222222"})},
        {"two lines at once",
         {"3333....", "1111....", "22222222"},
         8,
         Rows({"****....", "****....", "22222222"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(c.rows.begin(), c.rows.end());
        // MakeField is given its rows as a braced list, so each length has to be spelled out. A
        // new case must have 2, 3, 4, 5 or 10 rows, because any other size lands in the default,
        // which reads ten entries.
        BasePtr b = [&] {
            switch (rows.size()) {
            case 2:
                return MakeField({c.rows[0], c.rows[1]}, LevelEasy, true);
            case 3:
                return MakeField({c.rows[0], c.rows[1], c.rows[2]}, LevelEasy, true);
            case 4:
                return MakeField({c.rows[0], c.rows[1], c.rows[2], c.rows[3]}, LevelEasy, true);
            case 5:
                return MakeField({c.rows[0], c.rows[1], c.rows[2], c.rows[3], c.rows[4]}, LevelEasy, true);
            default:
                return MakeField({c.rows[0], c.rows[1], c.rows[2], c.rows[3], c.rows[4], c.rows[5], c.rows[6],
                                  c.rows[7], c.rows[8], c.rows[9]},
                                 LevelEasy, true);
            }
        }();
        EXPECT_EQ(LineCheck(b.get()), c.found);
        std::vector<std::string> want = c.marked;
        // Pads short strings to the field width, so "*" becomes "*......." and can be compared
        // with a whole picture row.
        for (std::string &r : want) {
            r.resize(FieldWidth, '.');
        }
        EXPECT_EQ(Picture(b.get(), true), want);
        for (const Block &blk : b->Item) {
            if (blk.LineBlock) {
                EXPECT_EQ(blk.LineTimer, 15);
            }
            // A coloured block must have lost its flag after the search, or it would be searched
            // again. The first eight pool items are let off, as many as row 0 holds, which the
            // search leaves out.
            EXPECT_EQ(blk.Color == 0 || blk.LineCheck == 0 || &blk - b->Item < 8, true);
        }
    }
}

TEST(PuzLine, SearchOnlyFromFlaggedBlocks)
{
    BasePtr b = MakeField({"1111....", "22222222"});
    EXPECT_EQ(LineCheck(b.get()), 0);
    At(b.get(), 2, 1)->LineCheck = 1;
    // One flag in the middle is enough: the run is followed both ways from x 2 and all of x 0 to 3
    // is marked.
    EXPECT_EQ(LineCheck(b.get()), 4);
    EXPECT_EQ(At(b.get(), 2, 1)->LineCheck, 0);
}

TEST(PuzLine, ARunIsCountedOnce)
{
    BasePtr b = MakeField({"1111....", "22222222"});
    // The first call marks x 0 to 3. Asking again from the other end meets the same run, now fully
    // marked, and gives 0, which keeps blocks from being counted twice.
    EXPECT_EQ(LineCount(b.get(), 0, 1, 1, 0, 0), 4);
    EXPECT_EQ(LineCount(b.get(), 3, 1, 1, 0, 0), 0);
}

TEST(PuzLine, RunWithAMarkedBlockIsMarkedWhole)
{
    BasePtr b = MakeField({"11111...", "22222222"});
    At(b.get(), 4, 1)->LineBlock = 1;
    At(b.get(), 4, 1)->LineTimer = 3;
    // The run is five long but one block was marked before, so only 4 are new. The old one has its
    // timer put back from 3 to 15, so that the whole run vanishes in the same frame.
    EXPECT_EQ(LineCount(b.get(), 2, 1, 1, 0, 0), 4);
    for (int x = 0; x < 5; x++) {
        EXPECT_EQ(At(b.get(), x, 1)->LineTimer, 15) << x;
    }
    // Every block of a run marked already: nothing new.
    EXPECT_EQ(LineCount(b.get(), 2, 1, 1, 0, 0), 0);
}

TEST(PuzLine, OddCallsFindNothing)
{
    // Arguments that name no run must give 0 and also leave no mark, which the picture at the end
    // shows.
    BasePtr b = MakeField({"1111....", "22222222"});
    EXPECT_EQ(LineCount(b.get(), 0, 1, 0, 0, 0), 0);  // no axis
    EXPECT_EQ(LineCount(b.get(), 5, 1, 1, 0, 0), 0);  // empty cell
    EXPECT_EQ(LineCount(b.get(), 0, 0, 1, 0, 0), 0);  // incoming row
    EXPECT_EQ(LineCount(b.get(), -1, 1, 1, 0, 0), 0); // off the field
    EXPECT_EQ(LineCount(b.get(), 0, 10, 1, 0, 0), 0);
    EXPECT_EQ(LineCount(b.get(), 0, 1, 1, 0, 7), 0); // no such pass
    EXPECT_EQ(Picture(b.get(), true), Rows({"1111....", "22222222"}));
}

TEST(PuzLine, FlashLastsFifteenFramesWithItsSoundOnTheSixth)
{
    BasePtr b = MakeField({"1111....", "1.......", "22222222"}, LevelEasy, true);
    ASSERT_EQ(LineCheck(b.get()), 4);
    Block *first = At(b.get(), 0, 2);
    for (int frame = 1; frame <= 16; frame++) {
        SCOPED_TRACE(frame);
        g_effects.clear();
        // The fifteenth call clears the blocks and still returns 1; the sixteenth finds nothing
        // flashing and returns 0. The timer is compared up to frame 14 only, because after frame
        // 15 the blocks have left the field.
        EXPECT_EQ(LineWork(b.get()), frame <= 15 ? 1 : 0);
        EXPECT_EQ(g_effects, frame == 6 ? std::vector<int>{6} : std::vector<int>{});
        if (frame < 15) {
            EXPECT_EQ(first->LineTimer, 15 - frame);
            EXPECT_EQ(At(b.get(), 0, 2), first);
        }
    }
    EXPECT_EQ(Picture(b.get()), Rows({"1.......", "22222222"}));
    EXPECT_EQ(first->Color, 0);
    EXPECT_EQ(first->LineBlock, 0);
    EXPECT_EQ(first->LineCheck, 0);
}

TEST(PuzLine, DropsOverSeveralRows)
{
    BasePtr b = MakeField({"3.....1.", "2.....1.", "1......5", ".......5", "......4.", "22222222"});
    ASSERT_EQ(DropRequest(b.get()), 1);
    EXPECT_EQ(Picture(b.get()), Rows({"3.....1.", "2.....15", "1.....45", "22222222"}));
    // A fall of n rows gets 2n frames and an offset of 24n. Column 0 goes from rows 3 to 5 down to
    // rows 1 to 3, so 4 and 48; the 5s drop one row, so 2 and 24. The 4 at (6, 1) already stands
    // on row 0 and gets nothing, not even the flags.
    struct Cell {
        int x, y, timer, offset;
    } cells[] = {{0, 1, 4, 48}, {0, 2, 4, 48}, {0, 3, 4, 48}, {6, 2, 4, 48},
                 {6, 3, 4, 48}, {7, 1, 2, 24}, {7, 2, 2, 24}, {6, 1, 0, 0}};
    for (const Cell &c : cells) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const Block *blk = At(b.get(), c.x, c.y);
        ASSERT_NE(blk, nullptr);
        EXPECT_EQ(blk->DropTimer, c.timer);
        EXPECT_EQ(blk->DropOffset, c.offset);
        EXPECT_EQ(blk->LineCheck, c.timer ? 1 : 0);
        EXPECT_EQ(blk->DropCheck, c.timer ? 1 : 0);
    }
    const Block *two = At(b.get(), 6, 3);
    const int offsets[] = {36, 24, 12, 0};
    for (int f = 0; f < 4; f++) {
        // Each frame takes 12 off, so 48 is gone after four calls. The call that reaches 0 still
        // returns 1, and a fifth is needed to report the end.
        EXPECT_EQ(DropWork(b.get()), 1);
        EXPECT_EQ(two->DropOffset, offsets[f]);
    }
    EXPECT_EQ(DropWork(b.get()), 0);
    EXPECT_EQ(DropRequest(b.get()), 0);
}

} // namespace
