// The display when memory runs out: no display at all, nothing leaked, and a
// screen that lost a sprite slot still draws.
#include <new>

#include "grp_screen.h"
#include "puz_disp_fixture.h"
#include "sprite_slots.h"
#include "support/fail_alloc.h"

namespace {

// The n-th nothrow allocation of this size fails (n counts from 1).
void FailAllocation(std::size_t size, int nth = 1)
{
    failalloc::FailNothrow(1, size, nth - 1);
}

class DispAllocTest : public ::testing::Test {
  protected:
    TGameScreen *scr = nullptr;
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    }
    void TearDown() override
    {
        failalloc::FailNothrow(0);
        TGameScreen_Destroy(scr);
        SDL_Quit();
    }
    void MakeScreen()
    {
        scr = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
        ASSERT_NE(nullptr, scr);
        dispfix::LoadSheet(scr, 2);
        dispfix::LoadChara(scr, 1);
    }
};

TEST_F(DispAllocTest, NoDisplayWhenItsOwnRecordOrItsRulesCannotBeMade)
{
    MakeScreen();
    struct Case {
        const char *name;
        std::size_t size;
    };
    const Case cases[] = {{"display", sizeof(TPuzzleDisp)}, {"rules", sizeof(TPuzzleBase)}};
    static_assert(sizeof(TPuzzleDisp) != sizeof(TPuzzleBase), "the cases must tell the two apart");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dispfix::Poison(scr);
        const dispfix::SpriteSnap before = dispfix::Snap(scr);
        FailAllocation(c.size);
        TPuzzleDisp *d = TPuzzleDisp_Create(MODE_CHALLENGE, LevelEasy, scr);
        EXPECT_EQ(nullptr, d);
        EXPECT_EQ(0, failalloc::g_count) << "the allocation was not attempted";
        // The caller goes on with the null display: every operation is a no-op.
        TPuzzleDisp_DispField(d);
        TPuzzleDisp_DispReady(d, 76);
        TPuzzleDisp_DispGameover(d, 90);
        TPuzzleDisp_KiraRequest(d, 1, 1, 60);
        TPuzzleDisp_DispClear(d);
        TPuzzleDisp_Destroy(d);
        const dispfix::SpriteSnap after = dispfix::Snap(scr);
        for (int i = 0; i < SpriteMax; i++) {
            EXPECT_TRUE(dispfix::SameSprite(before.s[i], after.s[i])) << "slot " << i;
        }
    }
    // Memory back: creation works again (and the sanitizer build shows that
    // the failed attempt freed the display it had made).
    TPuzzleDisp *d = TPuzzleDisp_Create(MODE_CHALLENGE, LevelEasy, scr);
    EXPECT_NE(nullptr, d);
    TPuzzleDisp_Destroy(d);
}

TEST_F(DispAllocTest, ScreenMissingASpriteSlotStillDraws)
{
    // Slot 1 is the display's background sprite, slot 257 the first
    // sparkle's; the screen holds no sprite there.
    for (int missing : {1, 257}) {
        SCOPED_TRACE(missing);
        TGameScreen_Destroy(scr);
        FailAllocation(sizeof(TGameSprite), missing + 1);
        scr = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
        ASSERT_NE(nullptr, scr);
        ASSERT_EQ(nullptr, TGameScreen_GetSprite(scr, missing));
        dispfix::LoadSheet(scr, 2);
        dispfix::LoadChara(scr, 1);
        TPuzzleDisp *d = TPuzzleDisp_Create(MODE_CHALLENGE, LevelEasy, scr);
        ASSERT_NE(nullptr, d);
        TPuzzleBase_GameInit(d->super, 1);
        TPuzzleDisp_KiraRequest(d, 50, 50, 60);
        for (int f = 0; f < 30; f++) {
            TPuzzleDisp_DispField(d);
            TPuzzleDisp_DispReady(d, 70 + f);
        }
        TPuzzleDisp_DispGameover(d, 0);
        TGameScreen_RefreshScreen(scr);
        EXPECT_EQ(1, TGameScreen_GetSprite(scr, DisplayFirstSprite + DisplaySpriteStride * ObjCursor)->DispSw)
            << "the cursor frame";
        TPuzzleDisp_Destroy(d);
    }
}

} // namespace
