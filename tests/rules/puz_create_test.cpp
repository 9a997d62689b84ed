// Creation when memory runs out: the rules hand back null and every
// operation given null does nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "puz_base.h"

namespace {
bool g_failNothrow = false;
}

// This program's allocation goes through malloc so that a nothrow request
// can be made to fail on demand.
void *operator new(std::size_t n)
{
    void *p = std::malloc(n ? n : 1);
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}
void *operator new[](std::size_t n)
{
    return operator new(n);
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
    return g_failNothrow ? nullptr : std::malloc(n ? n : 1);
}
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept
{
    return g_failNothrow ? nullptr : std::malloc(n ? n : 1);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

namespace {

TEST(PuzCreate, OutOfMemoryGivesNullAndNullIsHarmless)
{
    g_failNothrow = true;
    TPuzzleBase *b = TPuzzleBase_Create(LevelEasy);
    g_failNothrow = false;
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
