// Creation when memory runs out: the rules hand back null and every
// operation given null does nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "../support/fail_alloc.h"
#include "puz_base.h"

namespace {

TEST(PuzCreate, OutOfMemoryGivesNullAndNullIsHarmless)
{
    failalloc::FailNothrow(1 << 30);
    TPuzzleBase *b = TPuzzleBase_Create(LevelEasy);
    failalloc::FailNothrow(0);
    ASSERT_EQ(b, nullptr);
    TPuzzleBase_GameInit(b, 1);
    TPuzzleBase_GamePause(b, STEP_LINECHECK);
    for (int i = 0; i < 10; i++) {
        TPuzzleBase_GameExec(b);
        EXPECT_EQ(TPuzzleBase_LevelCheck(b), 0);
        TPuzzleBase_GameLevel(b, 2);
        EXPECT_EQ(TPuzzleBase_MoveRequest(b, 4, 4, MOVE_LEFT), 0);
    }
    TPuzzleBase_Destroy(b);
}

TEST(PuzCreate, CreationSucceedsWhenMemoryIsThere)
{
    TPuzzleBase *b = TPuzzleBase_Create(LevelHard);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Difficult, LevelHard);
    TPuzzleBase_Destroy(b);
}

} // namespace
