// Many bot games on the real rules, with the invariants checked after every
// frame: whatever the player does, the field stays whole.
#include <gtest/gtest.h>

#include <string>

#include "rules_fixture.h"
#include "sim_bot.h"

namespace {

// Plays seeded bot games at three difficulties and watches the rules from outside. SimGame_Play
// hands CheckFrame the game after every frame together with a Watch, which keeps the values of the
// frame before and the first failure. The test adds these up over the games and asks both that no
// field broke and that enough happened. A game needs a fresh Watch, because score, erased blocks
// and level are compared with the last frame's.
struct Watch {
    int LastScore = 0;
    int LastErase = 0;
    int LastLevel = 1;
    std::string Failure;
    int FailFrame = 0;
    int StepsSeen[STEP_END + 1] = {};
    int GameOverFrames = 0;
};

void CheckFrame(const TPuzzleBase *b, int frame, void *ctx)
{
    Watch &w = *static_cast<Watch *>(ctx);
    // Only the first failure is kept; later ones in a broken game may just follow from it and
    // would hide the cause.
    if (!w.Failure.empty()) {
        return;
    }
    std::string bad = CheckInvariants(b);
    if (bad.empty() && (b->Score < w.LastScore || b->EraseBlock < w.LastErase)) {
        bad = "score or erased count went down";
    }
    // In one frame the level may stay or go up by one, so 3 to 4 passes, while 3 to 5 or 3 to 2
    // fails.
    if (bad.empty() && (b->Level < w.LastLevel || b->Level > w.LastLevel + 1)) {
        bad = "level moved by more than one step";
    }
    if (!bad.empty()) {
        w.Failure = bad;
        w.FailFrame = frame;
        return;
    }
    // Stored after the comparisons above, which would otherwise hold the frame against itself.
    w.LastScore = b->Score;
    w.LastErase = b->EraseBlock;
    w.LastLevel = b->Level;
    // The step is used as an index into STEP_END + 1 counters, so values outside them must be
    // skipped.
    if (b->GameStep >= 0 && b->GameStep <= STEP_END) {
        w.StepsSeen[b->GameStep]++;
    }
}

TEST(RulesProperty, BotGamesKeepTheFieldWhole)
{
    constexpr int GamesPerDifficulty = 70;
    struct Totals {
        long long Frames = 0;
        int Lost = 0;
        int Erased = 0;
        int BestChain = 0;
        int BestLevel = 0;
        long long StepsSeen[STEP_END + 1] = {};
    } total;
    int failures = 0;
    for (int difficult : {LevelEasy, LevelNormal, LevelHard}) {
        for (int g = 0; g < GamesPerDifficulty; g++) {
            // Adding g to a multiple of 1000 keeps the seeds of the difficulties apart as long as
            // GamesPerDifficulty is at most 1000.
            const unsigned seed = 1000U * static_cast<unsigned>(difficult + 1) + static_cast<unsigned>(g);
            Watch w;
            const SimGameResult r = SimGame_Play(difficult, seed, SimDefaultFrames, CheckFrame, &w);
            failures += w.Failure.empty() ? 0 : 1;
            // failures already includes this game, so the fifth broken game is still printed and
            // the sixth is not.
            EXPECT_TRUE(failures > 5 || w.Failure.empty()) << "difficulty " << difficult << " seed " << seed
                                                           << " frame " << w.FailFrame << ": " << w.Failure;
            EXPECT_GT(r.Frames, 0);
            total.Frames += r.Frames;
            total.Lost += r.GameOver;
            total.Erased += r.EraseBlock;
            total.BestChain = std::max(total.BestChain, r.LongestChain);
            total.BestLevel = std::max(total.BestLevel, r.Level);
            for (int s = 0; s <= STEP_END; s++) {
                total.StepsSeen[s] += w.StepsSeen[s];
            }
        }
    }
    EXPECT_EQ(failures, 0) << "games with a broken field (first five shown)";
    // The games must actually have played the rules, not idled through them.
    EXPECT_GT(total.Lost, 0);
    EXPECT_GT(total.Erased, 1000);
    EXPECT_GE(total.BestChain, 2);
    EXPECT_GE(total.BestLevel, 5);
    for (int s : {STEP_NORMAL, STEP_SWAP, STEP_LINECHECK, STEP_LINEFLASH, STEP_DROPCHECK, STEP_DROPWORK}) {
        EXPECT_GT(total.StepsSeen[s], 0) << "step " << s << " never seen";
    }
    RecordProperty("frames", std::to_string(total.Frames));
}

TEST(RulesProperty, SameSeedPlaysTheSameGame)
{
    const SimGameResult a = SimGame_Play(LevelNormal, 77, 5000, nullptr, nullptr);
    const SimGameResult b = SimGame_Play(LevelNormal, 77, 5000, nullptr, nullptr);
    EXPECT_EQ(a.Frames, b.Frames);
    EXPECT_EQ(a.Score, b.Score);
    EXPECT_EQ(a.EraseBlock, b.EraseBlock);
    EXPECT_EQ(a.Level, b.Level);
}

} // namespace
