// The body of the replay tests, shared by both profiles: each stored replay
// is played twice from program start and must give its stored trace.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay_runner.h"

namespace replay {

struct Stored {
    const char *name;
    int min_level; // the level the recorded game reached, at least
};

inline const std::vector<Stored> &StoredReplays()
{
    static const std::vector<Stored> all = {
        {"easy_level6", 6}, // a character change at level 6
        {"hard_config", 2}, // opens the config screen, then a hard game
        {"easy_idle", 1},   // no moves at all: the stack rises to the top
    };
    return all;
}

inline std::string Play(const std::vector<uint32_t> &masks)
{
    Run run;
    EXPECT_TRUE(run.Ok());
    for (uint32_t m : masks) {
        run.Tick(m);
    }
    run.Finish();
    // Every replay ends on the title again, after its game.
    EXPECT_TRUE(run.Game()->step == TitleIn || run.Game()->step == TitleMain);
    EXPECT_EQ(run.Game()->puzzle, nullptr);
    return run.Trace();
}

inline void CheckStoredReplay(const Stored &s)
{
    SCOPED_TRACE(s.name);
    const std::string dir = std::string(BRUSHWAG_SOURCE_DIR) + "/tests/replays/";
    std::vector<uint32_t> masks;
    ASSERT_TRUE(Load(dir + s.name + ".replay", masks)) << dir << s.name << ".replay";
    ASSERT_FALSE(masks.empty());
    const std::string want = ReadFile(dir + s.name + ".trace");
    ASSERT_FALSE(want.empty());
    for (int pass = 0; pass < 2; pass++) {
        const std::string got = Play(masks);
        EXPECT_EQ(want, got) << "pass " << pass << ", trace differs:\n" << Diff(want, got);
        if (want != got) {
            break;
        }
    }
    char level[32];
    std::snprintf(level, sizeof level, "level %2d", s.min_level);
    EXPECT_NE(want.find(level), std::string::npos) << "the recorded game reached level " << s.min_level;
    EXPECT_NE(want.find(" trial 5 "), std::string::npos) << "the game ran to its end";
}

} // namespace replay
