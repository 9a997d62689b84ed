// The field model: creation, the starting field, level tables and checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "rules_fixture.h"

namespace {

// Checks creation alone, before GameInit has run: the difficulty is stored and no cell points at a
// block. BasePtr owns the model, so the tests need no clean-up of their own; destroying null must
// be allowed as well.
TEST(PuzBase, CreateStartsWithAnEmptyGridAndItsDifficulty)
{
    for (int d : {LevelEasy, LevelNormal, LevelHard}) {
        BasePtr b(TPuzzleBase_Create(d));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Difficult, d);
        for (const Block *cell : b->Field) {
            EXPECT_EQ(cell, nullptr);
        }
    }
    TPuzzleBase_Destroy(nullptr);
}

// Calls that return a number answer 0 for null and GetBlock answers a null pointer, the same as
// its answer for a full pool. The calls without a result only have to return.
TEST(PuzBase, EveryOperationIgnoresNull)
{
    TPuzzleBase_GameInit(nullptr, 1);
    TPuzzleBase_GameLevel(nullptr, 3);
    EXPECT_EQ(TPuzzleBase_LevelCheck(nullptr), 0);
    TPuzzleBase_GamePause(nullptr, STEP_NORMAL);
    EXPECT_EQ(TPuzzleBase_MoveRequest(nullptr, 1, 1, MOVE_LEFT), 0);
    TPuzzleBase_GameExec(nullptr);
    EXPECT_EQ(GetBlock(nullptr), nullptr);
    EXPECT_EQ(GetBlockColor(nullptr), 0);
    SetBlock(nullptr);
    EXPECT_EQ(MoveWork(nullptr), 0);
    EXPECT_EQ(PopupWork(nullptr), 0);
    PopupNext(nullptr);
    EXPECT_EQ(FieldHeight(nullptr), 0);
    EXPECT_EQ(LineCheck(nullptr), 0);
    EXPECT_EQ(LineCount(nullptr, 0, 1, 1, 0, 0), 0);
    EXPECT_EQ(LineWork(nullptr), 0);
    EXPECT_EQ(DropRequest(nullptr), 0);
    EXPECT_EQ(DropWork(nullptr), 0);
}

TEST(PuzBase, GameInitLaysFourFullRows)
{
    struct Case {
        const char *name;
        int difficult;
        int interval;
    } cases[] = {{"easy", LevelEasy, 480}, {"normal", LevelNormal, 440}, {"hard", LevelHard, 440}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed seed makes the dealt colours the same on every run.
        std::srand(1);
        BasePtr b(TPuzzleBase_Create(c.difficult));
        // A used game must come back clean.
        b->Score = 999;
        // Entry 50 lies beyond the 32 that the starting field uses. It comes back clean only if
        // GameInit resets the whole pool and not just the entries it deals.
        b->Item[50].Color = 3;
        b->Item[50].DropTimer = 7;
        b->UA.SwapTimer = 2;
        TPuzzleBase_GameInit(b.get(), 1);
        for (int i = 0; i < FieldCells; i++) {
            if (i < 32) {
                // Cell i takes entry i, since the pool is empty and blocks are taken from its low
                // end. The 32 cells are rows 0 to 3 of eight columns, so the cursor's start in row
                // 4 is just above the stack.
                ASSERT_EQ(b->Field[i], &b->Item[i]) << i;
                EXPECT_EQ(b->Item[i].LineCheck, 1);
                EXPECT_EQ(b->Item[i].LineBlock, 0);
                const int col = b->Item[i].Color;
                EXPECT_TRUE(col == 1 || col == 6 || col == 2) << col;
            } else {
                EXPECT_EQ(b->Field[i], nullptr) << i;
                EXPECT_EQ(b->Item[i].Color, 0);
                EXPECT_EQ(b->Item[i].DropTimer, 0);
            }
        }
        EXPECT_EQ(b->GameStep, STEP_PAUSE);
        EXPECT_EQ(b->ColorNum, 3);
        EXPECT_EQ(b->NextInterval, c.interval);
        // The rise timer starts at 0 while the interval already holds the level's value.
        EXPECT_EQ(b->NextTimer, 0);
        EXPECT_EQ(b->Level, 1);
        EXPECT_EQ(b->Combo, 1);
        EXPECT_EQ(b->Score, 0);
        EXPECT_EQ(b->EraseBlock, 0);
        EXPECT_EQ(b->GameOver, 0);
        EXPECT_EQ(b->Animation, 0);
        EXPECT_EQ(b->CharaColor, 1);
        EXPECT_EQ(b->UA.X, 4);
        EXPECT_EQ(b->UA.Y, 4);
        EXPECT_EQ(b->UA.SwapTimer, 0);
        for (int i = 0; i < ColorMax; i++) {
            EXPECT_EQ(b->BlockColor[i], BlockColorSet[i]);
        }
    }
}

TEST(PuzBase, GameLevelReadsTheDifficultysTables)
{
    struct Case {
        const char *name;
        int difficult;
        int lset;
        int colors;
        int interval;
    } cases[] = {
        {"easy level 1", LevelEasy, 1, 3, 480},
        {"easy level 0 is level 1", LevelEasy, 0, 3, 480},
        {"easy level -7 is level 1", LevelEasy, -7, 3, 480},
        {"easy level 8 slows again", LevelEasy, 8, 3, 480},
        {"easy level 14 adds a colour", LevelEasy, 14, 4, 360},
        {"easy level 30", LevelEasy, 30, 5, 240},
        {"easy level 31 is level 30", LevelEasy, 31, 5, 240},
        {"normal level 1", LevelNormal, 1, 3, 440},
        {"normal level 11", LevelNormal, 11, 4, 400},
        {"normal level 18 slows again", LevelNormal, 18, 4, 400},
        {"normal level 24", LevelNormal, 24, 5, 240},
        {"normal level 30", LevelNormal, 30, 6, 200},
        {"hard level 1", LevelHard, 1, 3, 440},
        {"hard level 8", LevelHard, 8, 4, 400},
        {"hard level 25 slows again", LevelHard, 25, 5, 280},
        {"hard level 29", LevelHard, 29, 7, 200},
        {"hard level 30", LevelHard, 30, 7, 160},
        {"hard level 1000 is level 30", LevelHard, 1000, 7, 160},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasePtr b = MakeField({"11111111"}, c.difficult);
        // An arbitrary mark that no table lookup would produce, to show that changing the level
        // leaves the running countdown alone.
        b->NextTimer = 77;
        // The level is held within 1 to 30 before the lookup, so 0 and -7 read the first entry and
        // 31 and 1000 the last. Intervals do not fall steadily: some levels are slower than the
        // one before, so do not expect sorted tables.
        TPuzzleBase_GameLevel(b.get(), c.lset);
        EXPECT_EQ(b->ColorNum, c.colors);
        EXPECT_EQ(b->NextInterval, c.interval);
        EXPECT_EQ(b->NextTimer, 77); // takes effect with the next rise
    }
}

TEST(PuzBase, UnknownDifficultyKeepsTheStartValues)
{
    for (int d : {-1, 3, 99}) {
        SCOPED_TRACE(d);
        // An unknown difficulty is accepted and creates a working game. No table fits it, so the 3
        // colours and the interval of 150 remain, even when level 30 is asked for.
        BasePtr b(TPuzzleBase_Create(d));
        TPuzzleBase_GameInit(b.get(), 1);
        EXPECT_EQ(b->ColorNum, 3);
        EXPECT_EQ(b->NextInterval, 150);
        TPuzzleBase_GameLevel(b.get(), 30);
        EXPECT_EQ(b->ColorNum, 3);
        EXPECT_EQ(b->NextInterval, 150);
    }
}

TEST(PuzBase, LevelCheckSteps)
{
    struct Case {
        const char *name;
        int level;
        int erased;
        int ret;
        int after;
    } cases[] = {
        {"30 erased stays at 1", 1, 30, 0, 1},
        {"31 erased reaches 2", 1, 31, 1, 2},
        {"a second call at 31", 2, 31, 0, 2},
        {"nothing erased", 1, 0, 0, 1},
        {"61 at level 2", 2, 61, 1, 3},
        {"past 2500 at 29", 29, 2501, 1, 30},
        {"30 is the top", 30, 2501, 0, 30},
        {"far past the top", 30, 1000000, 0, 30},
        {"2500 exactly stays at 29", 29, 2500, 0, 29},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasePtr b = MakeField({"11111111"});
        b->Level = c.level;
        b->EraseBlock = c.erased;
        // A threshold must be passed, not just met: at level 1 a count of 30 returns 0 and 31
        // returns 1. The result tells the caller whether this call raised the level; at level 30
        // it stays 0 whatever the count.
        EXPECT_EQ(TPuzzleBase_LevelCheck(b.get()), c.ret);
        EXPECT_EQ(b->Level, c.after);
    }
}

// One erasure that passes two thresholds must not freeze the level: each
// call climbs one step until the level matches the erased count.
TEST(PuzBase, LevelCheckCatchesUpOneStepPerCall)
{
    struct Case {
        const char *name;
        int erased;
        int reached;
    } cases[] = {{"past 30 and 60", 65, 3}, {"past every threshold", 3000, 30}, {"past 900", 901, 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasePtr b = MakeField({"11111111"});
        b->EraseBlock = c.erased;
        // For 65 erased the first call passes 30 and gives level 2, the second passes 60 and gives
        // level 3, and the third returns 0. A count of 3000 takes 29 calls to reach 30.
        for (int lv = 2; lv <= c.reached; lv++) {
            EXPECT_EQ(TPuzzleBase_LevelCheck(b.get()), 1);
            EXPECT_EQ(b->Level, lv);
        }
        EXPECT_EQ(TPuzzleBase_LevelCheck(b.get()), 0);
        EXPECT_EQ(b->Level, c.reached);
    }
}

TEST(PuzBase, BlockColoursComeFromTheLeadingEntries)
{
    struct Case {
        int colorNum;
        std::set<int> allowed; // plus one, as laid on the field
    } cases[] = {{3, {1, 6, 2}}, {4, {1, 6, 2, 4}}, {7, {1, 2, 3, 4, 5, 6, 7}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colorNum);
        BasePtr b = MakeField({"11111111"});
        b->ColorNum = c.colorNum;
        std::set<int> seen;
        // 500 draws make it practically certain that each allowed colour turns up, even with seven
        // of them. Comparing whole sets then catches a missing colour as well as a foreign one.
        for (int i = 0; i < 500; i++) {
            // GetBlockColor counts from 0, while blocks on the field count from 1 because colour 0
            // marks a free pool entry. Forgetting the 1 would turn a new block into a free entry.
            seen.insert(GetBlockColor(b.get()) + 1);
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

// A colour count outside 1 to 7 would divide by zero or read past the table.
TEST(PuzBase, BrokenColourCountStaysInsideTheTable)
{
    for (int n : {0, -3, 8, 1000}) {
        SCOPED_TRACE(n);
        BasePtr b = MakeField({"11111111"});
        b->ColorNum = n;
        for (int i = 0; i < 100; i++) {
            // Only the range is checked, not which colours come out: 0 and -3 lie below the valid
            // counts, 8 and 1000 above them.
            const int col = GetBlockColor(b.get());
            EXPECT_GE(col, 0);
            EXPECT_LT(col, ColorMax);
        }
    }
}

TEST(PuzBase, GetBlockTakesTheLowestFreeEntry)
{
    BasePtr b = MakeField({"11111111"});
    // The laid row uses entries 0 to 7, so 8 is the first one free.
    EXPECT_EQ(GetBlock(b.get()), &b->Item[8]);
    // Colour 0 is all that marks an entry as free. Once it is set, the search finds entry 3 before
    // entry 8.
    b->Item[3].Color = 0;
    EXPECT_EQ(GetBlock(b.get()), &b->Item[3]);
    for (Block &blk : b->Item) {
        blk.Color = 2;
    }
    // With the pool full the answer is null, so callers have to check before they write to the
    // block.
    EXPECT_EQ(GetBlock(b.get()), nullptr);
}

TEST(PuzBase, GamePauseSetsAnyStep)
{
    BasePtr b = MakeField({"11111111"});
    for (int s : {0, 3, 8, 42}) {
        // The step is stored as given, without a check of its range, so callers are responsible
        // for passing a meaningful one.
        TPuzzleBase_GamePause(b.get(), s);
        EXPECT_EQ(b->GameStep, s);
    }
}

// Replays and the display's drifting objects share the one generator, so the
// rules must draw exactly one number per new block, in cell order.
TEST(PuzBase, NewBlocksDrawTheirColoursInCellOrder)
{
    for (unsigned seed : {1U, 7U, 12345U}) {
        SCOPED_TRACE(seed);
        BasePtr b(TPuzzleBase_Create(LevelHard));
        // Seeded after Create, so that only the numbers drawn by GameInit are counted.
        std::srand(seed);
        TPuzzleBase_GameInit(b.get(), 1);
        // The next number after the field serves as a probe. If GameInit drew 32, this is the 33rd
        // of the sequence, and the replay below must arrive at the same one.
        const int afterField = std::rand();
        std::srand(seed);
        for (int i = 0; i < 32; i++) {
            ASSERT_NE(b->Field[i], nullptr);
            // The modulus 3 is the colour count at level 1. The loop repeats the model's own draw,
            // so both the number of draws and their order from cell 0 upward are fixed.
            EXPECT_EQ(b->Field[i]->Color, BlockColorSet[std::rand() % 3] + 1) << i;
        }
        EXPECT_EQ(std::rand(), afterField) << "the starting field drew other than 32 numbers";

        b->ColorNum = 5;
        std::srand(seed + 1);
        // The new row goes into cells 0 to 7, with one draw each. Another seed and five colours
        // keep the result apart from the starting field.
        PopupNext(b.get());
        const int afterRow = std::rand();
        std::srand(seed + 1);
        for (int i = 0; i < FieldWidth; i++) {
            EXPECT_EQ(b->Field[i]->Color, BlockColorSet[std::rand() % 5] + 1) << i;
        }
        EXPECT_EQ(std::rand(), afterRow) << "a rise drew other than 8 numbers";
    }
}

} // namespace
