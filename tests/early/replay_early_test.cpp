// The earlier profile plays the stored replays to the very same traces as
// the current one: the same masks in the same ticks give the same game.
#include <gtest/gtest.h>

#include "../support/replay_check.h"

TEST(ReplayEarly, StoredReplaysGiveTheSameTraces)
{
    for (const replay::Stored &s : replay::StoredReplays()) {
        replay::CheckStoredReplay(s);
    }
}
