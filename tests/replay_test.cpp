// Stored replays: per-tick button masks from program start through a whole
// game and back to the title give the stored trace of the game's state.
#include <gtest/gtest.h>

#include "support/replay_check.h"

TEST(Replay, StoredReplaysGiveTheirTraces)
{
    for (const replay::Stored &s : replay::StoredReplays()) {
        replay::CheckStoredReplay(s);
    }
}

// The field a game starts with, from its first trace line in the ready sequence.
static std::string FirstField(const std::string &trace)
{
    const size_t at = trace.find(" trial 1 ");
    if (at == std::string::npos) {
        return "";
    }
    const size_t f = trace.find("field ", at);
    return trace.substr(f, 14);
}

TEST(Replay, AnotherStartTickIsAnotherGame)
{
    // The game is seeded with the tick of its start: the same presses one
    // tick later deal other blocks.
    std::vector<uint32_t> masks;
    ASSERT_TRUE(replay::Load(std::string(BRUSHWAG_SOURCE_DIR) + "/tests/replays/easy_idle.replay", masks));
    std::vector<uint32_t> later = masks;
    later.insert(later.begin(), 0u);
    const std::string a = replay::Play(masks);
    const std::string b = replay::Play(later);
    ASSERT_FALSE(FirstField(a).empty());
    ASSERT_FALSE(FirstField(b).empty());
    EXPECT_NE(FirstField(a), FirstField(b));
}
