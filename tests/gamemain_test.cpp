// The game flow: title with falling logo, difficulty choice, start, config
// screen and the way back, driven tick by tick through real key events.
#include "gamemain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "puz_base.h"
#include "puz_disp.h"
#include "puz_trial.h"
#include "sound_ids.h"
#include "sprite_slots.h"
#include "support/fail_alloc.h"
#include "support/play_harness.h"
#include "texture_slots.h"

using harness::EffectsSince;
using harness::SetPad;

namespace {

// Fixture that owns one game flow on the screen PlayFixture provides. A test steers it through the
// pad mask given to Poll, or writes gm->step directly to jump to a step, then reads the flow's
// fields, the sprites and the sound state.
class FlowTest : public harness::PlayFixture {
  protected:
    TGameMain *gm = nullptr;
    // Raised before each poll, so the flow sees 1 on its first tick; TitleFree takes its random
    // seed from this value.
    int counter = 0; // ticks since start, as main counts them

    void SetUp() override
    {
        // The base goes first because the flow is created on its screen; TearDown undoes the two
        // in reverse order.
        harness::PlayFixture::SetUp();
        gm = TGameMain_Create(scr);
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override
    {
        TGameMain_Destroy(gm);
        harness::PlayFixture::TearDown();
    }

    // Runs one tick with exactly the buttons in mask held and gives the flow's answer. Keys are
    // read as fresh presses, so a test polls with 0 before it presses the same button again.
    int Poll(uint32_t mask = 0)
    {
        SetPad(mask);
        counter++;
        return TGameMain_Poll(gm, counter);
    }

    // TitleInit plus ticks of TitleIn until TitleMain.
    void ToTitleMain()
    {
        // One tick of TitleInit and 90 of TitleIn make 91, so the limit of 200 matters when the
        // flow is stuck. These polls hold no button, so a press right afterwards counts as new.
        for (int i = 0; i < 200 && gm->step != TitleMain; i++) {
            Poll();
        }
        ASSERT_EQ(gm->step, TitleMain);
    }

    TGameSprite *Sprite(int n)
    {
        return TGameScreen_GetSprite(scr, n);
    }
};

TEST(LogoHeight, EdgeValuesOfTheFallAndBounce)
{
    struct Case {
        int t;
        int y;
    };
    // The first 41 values fit a steady fall of 10 a tick from -280, for example -280 + 10 * 40 =
    // 120. From tick 41 the logo rises to about 1 at tick 70 and is on its way down again at 89.
    const Case cases[] = {{0, -280}, {1, -270}, {40, 120}, {41, 114}, {55, 36}, {70, 1}, {89, 55}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(TGameMain_LogoY(c.t), c.y);
    }
}

TEST_F(FlowTest, TitleInFallsBouncesAndSounds)
{
    EXPECT_EQ(gm->step, TitleInit);
    EXPECT_EQ(Poll(), 0) << "TitleInit restarts the frame timing";
    EXPECT_EQ(gm->step, TitleIn);
    EXPECT_EQ(Sprite(SpriteScreenBack)->DispSw, 1);
    // Slots 1 to 4 are set up but stay hidden until later ticks show them; the background alone is
    // visible.
    for (int n = 1; n <= 4; n++) {
        EXPECT_EQ(Sprite(n)->DispSw, 0) << n;
    }
    EXPECT_EQ(Sprite(SpriteTitleLogo)->ty, 240);
    EXPECT_EQ(Sprite(SpriteTitleLevel)->ty, 240);
    harness::OnlyTrack(2);
    std::vector<int> logo_y;
    std::vector<std::pair<int, int>> effects; // (titletimer before the tick, effect)
    while (gm->step == TitleIn) {
        // The timer is read before the poll because the poll advances it. Entry i of logo_y
        // therefore belongs to timer value i, and the 90 entries cover 0 to 89.
        const int t = gm->titletimer;
        const int before = track;
        // The music must not start before the tick that leaves TitleIn, so the track is still null
        // at the start of each of these ticks.
        EXPECT_EQ(SoundTrack, nullptr) << t;
        EXPECT_EQ(Poll(), 1);
        for (int e : EffectsSince(before)) {
            effects.emplace_back(t, e);
        }
        logo_y.push_back(Sprite(SpriteTitleLogo)->y);
        EXPECT_EQ(Sprite(SpriteTitleLogo)->x, 10);
        EXPECT_EQ(Sprite(SpriteTitleLogo)->DispSw, 1);
    }
    ASSERT_EQ(logo_y.size(), 90u);
    EXPECT_EQ(logo_y[0], -280);
    EXPECT_EQ(logo_y[40], 120);
    EXPECT_EQ(logo_y[41], 114);
    EXPECT_EQ(logo_y[55], 36);
    EXPECT_EQ(logo_y[70], 1);
    EXPECT_EQ(logo_y[89], 55);
    EXPECT_EQ(effects, (std::vector<std::pair<int, int>>{{30, SeLogoLanding}, {75, SePip}}));
    EXPECT_EQ(gm->step, TitleMain);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // The bounce ends at 55; the first tick of TitleMain puts the logo at its resting height of
    // 60.
    Poll();
    EXPECT_EQ(Sprite(SpriteTitleLogo)->y, 60);
}

TEST_F(FlowTest, OnlyButton0SkipsTheFall)
{
    Poll();
    harness::OnlyTrack(2);
    // Six buttons at two ticks each take 12 ticks, far from the 90 that end the fall by
    // themselves, so a change of step here could come from nothing but the button.
    for (int bit : {PadButton1, PadButton2, PadButton3, PadButton6, PadButton7, PadLeft}) {
        Poll(0);
        Poll(static_cast<uint32_t>(bit));
        EXPECT_EQ(gm->step, TitleIn) << bit;
    }
    EXPECT_EQ(SoundTrack, nullptr);
    Poll(0);
    Poll(PadButton0);
    EXPECT_EQ(gm->step, TitleMain);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

// Two conditions can end TitleIn, the timer and button 0, and each asks for the music on its own.
// When both hold in the same tick the music file is opened for both requests.
TEST_F(FlowTest, Button0AtTick90AsksForTheMusicTwice)
{
    struct Case {
        const char *name;
        bool press_at_90;
    };
    const Case cases[] = {{"by time alone: one request", false}, {"and button 0: two requests", true}};
    std::vector<int> opens;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second case starts from the state the first one left, so the music is stopped and
        // the step set back before the counting begins.
        SoundMusicStop();
        gm->step = TitleInit;
        Poll();
        harness::OnlyTrack(2);
        harness::OpenCounter bgm("bgm2.mod");
        ASSERT_TRUE(bgm.Ok());
        // Stops with the timer at 89, one tick short of the end, so that the next poll is the one
        // in which time and button can meet.
        while (gm->titletimer < 89) {
            Poll();
        }
        ASSERT_EQ(gm->step, TitleIn);
        EXPECT_EQ(bgm.Opens(), 0);
        Poll(c.press_at_90 ? PadButton0 : 0);
        EXPECT_EQ(gm->step, TitleMain);
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        opens.push_back(bgm.Opens());
        // Releases button 0 so that it isn't still held when the next case begins.
        Poll(0);
    }
    // One request may open the file more than once, so the second case is measured against the
    // first rather than against a fixed number. Zero has to be ruled out first, since 0 would
    // equal 2 * 0.
    ASSERT_GT(opens[0], 0);
    EXPECT_EQ(opens[1], 2 * opens[0]);
}

TEST_F(FlowTest, PromptBlinksEveryEightTicks)
{
    ToTitleMain();
    for (int i = 0; i < 40; i++) {
        // Taken from the flow before the poll, so the check holds wherever the blink starts:
        // hidden for timer values 0 to 7, shown for 8 to 15, and so on. Forty ticks cover five
        // such phases.
        const int t = gm->titletimer;
        Poll();
        EXPECT_EQ(Sprite(SpriteTitlePanel)->DispSw, (t / 8) % 2) << t;
        EXPECT_EQ(Sprite(SpriteTitleRelease)->DispSw, 1);
        EXPECT_EQ(Sprite(SpriteTitleLevel)->DispSw, 1);
        EXPECT_EQ(Sprite(SpriteTitleLogo)->y, 60);
    }
}

TEST_F(FlowTest, LeftAndRightToggleTheDifficulty)
{
    ToTitleMain();
    struct Case {
        uint32_t press;
        int level;
    };
    // The rows build on each other, each starting from the level the one before left, with easy at
    // the start. Either direction switches to the other level, and both pressed together leave it
    // as it was.
    const Case cases[] = {{PadLeft, LevelHard},        {PadRight, LevelEasy},
                          {PadRight, LevelHard},       {PadLeft | PadRight, LevelHard},
                          {PadLeft, LevelEasy},        {PadLeft | PadRight, LevelEasy},
                          {PadUp | PadDown, LevelEasy}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.press);
        Poll(0);
        Poll(c.press);
        EXPECT_EQ(gm->level, c.level);
        // The label's picture row follows the level, 24 pixels per step: 240 for easy and 288 for
        // hard.
        EXPECT_EQ(Sprite(SpriteTitleLevel)->ty, 240 + 24 * c.level);
        EXPECT_EQ(gm->step, TitleMain);
    }
}

TEST_F(FlowTest, StartFlickersTwentyTicksThenSeedsFromTheTickCount)
{
    ToTitleMain();
    Poll(0);
    const int before = track;
    Poll(PadButton3);
    EXPECT_EQ(EffectsSince(before), std::vector<int>({2}));
    EXPECT_EQ(gm->step, TitleStart);
    EXPECT_EQ(gm->titletimer, 0);
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    // The prompt is hidden on even ticks and shown on odd ones. The music plays through all twenty
    // and stops in the tick that moves on to TitleFree.
    for (int t = 0; t < 20; t++) {
        ASSERT_EQ(gm->step, TitleStart);
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        EXPECT_EQ(Poll(), 1);
        EXPECT_EQ(Sprite(SpriteTitlePanel)->DispSw, t % 2) << t;
    }
    EXPECT_EQ(gm->step, TitleFree);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(Poll(), 1);
    // Poll has already raised the counter, so this is the number the TitleFree tick was given.
    const int seed = counter;
    for (int n = 0; n <= 4; n++) {
        EXPECT_EQ(Sprite(n)->DispSw, 0) << n;
    }
    // The first number drawn after TitleFree must match the first one after seeding with the same
    // count, which also means that TitleFree draws none itself after seeding.
    const int drawn = rand();
    srand(static_cast<unsigned>(seed));
    EXPECT_EQ(drawn, rand()) << "seeded with the tick count at TitleFree";
    // The comparison used up a number, so the generator is seeded again and PuzzleInit starts from
    // the state the flow had left.
    srand(static_cast<unsigned>(seed));
    EXPECT_EQ(gm->step, PuzzleInit);
    EXPECT_EQ(Poll(), 0) << "PuzzleInit restarts the frame timing";
    EXPECT_EQ(gm->step, PuzzleMain);
    ASSERT_NE(gm->puzzle, nullptr);
    EXPECT_EQ(gm->puzzle->game_level, LevelEasy);
}

TEST_F(FlowTest, EveryStartButtonStarts)
{
    for (int bit : {PadButton0, PadButton1, PadButton2, PadButton3, PadButton6}) {
        SCOPED_TRACE(bit);
        gm->step = TitleInit;
        ToTitleMain();
        Poll(0);
        Poll(static_cast<uint32_t>(bit));
        EXPECT_EQ(gm->step, TitleStart);
    }
    // These leave the title where it is. Button 7 is in neither list because it opens the config
    // screen.
    for (int bit : {PadButton4, PadButton5, PadUp, PadDown}) {
        gm->step = TitleInit;
        ToTitleMain();
        Poll(0);
        Poll(static_cast<uint32_t>(bit));
        EXPECT_EQ(gm->step, TitleMain) << bit;
    }
}

TEST_F(FlowTest, StartAndButton7InOneTickOpenTheConfig)
{
    ToTitleMain();
    Poll(0);
    // A value other than 0, so that the reset to 0 below can be seen.
    gm->titletimer = 33;
    const int before = track;
    Poll(PadButton0 | PadButton7);
    EXPECT_EQ(gm->step, ConfigInit);
    EXPECT_EQ(gm->titletimer, 0);
    // Both buttons act in one tick but the effect sounds once, and the config screen wins over the
    // start.
    EXPECT_EQ(EffectsSince(before), std::vector<int>({2}));
}

TEST_F(FlowTest, ConfigPanelSlidesFourteenTicksAndHandsOverTheSetting)
{
    ToTitleMain();
    Poll(0);
    Poll(PadLeft);
    ASSERT_EQ(gm->level, LevelHard);
    Poll(0);
    Poll(PadButton7);
    ASSERT_EQ(gm->step, ConfigInit);
    EXPECT_EQ(Poll(), 1);
    EXPECT_EQ(gm->step, ConfigMain);
    EXPECT_EQ(Sprite(SpriteScreenBack)->DispSw, 1);
    EXPECT_EQ(Sprite(SpriteTitlePanel)->DispSw, 1);
    // The config panel reuses the slot of the title prompt with new geometry. Its picture row is
    // 240 plus control_anime_y, which is 112 for the standard layout and 0 for the reversed one.
    EXPECT_EQ(Sprite(SpriteTitlePanel)->y, 48);
    EXPECT_EQ(Sprite(SpriteTitlePanel)->w, 320);
    EXPECT_EQ(Sprite(SpriteTitlePanel)->ty, 240 + 112);
    for (int n : {1, 3, 4}) {
        EXPECT_EQ(Sprite(n)->DispSw, 0) << n;
    }
    EXPECT_EQ(gm->control_anime_y, 112);

    int before = track;
    Poll(PadButton7);
    EXPECT_EQ(EffectsSince(before), std::vector<int>({6}));
    EXPECT_EQ(gm->control_reverse, 1);
    // The layout flag flips at once while the picture follows at 8 rows a tick, so the 112 rows
    // take 14 ticks.
    EXPECT_EQ(gm->control_anime, -8);
    int ticks = 0;
    while (gm->control_anime != 0) {
        // Presses during the slide are not read.
        before = track;
        // Alternating the two buttons makes each tick a new press of one of them. If the slide
        // read them, the layout would flip back or the screen would close.
        Poll(ticks % 2 ? PadButton7 : PadButton6);
        EXPECT_TRUE(EffectsSince(before).empty());
        ticks++;
        EXPECT_EQ(Sprite(SpriteTitlePanel)->ty, 240 + gm->control_anime_y);
        ASSERT_LT(ticks, 30);
    }
    EXPECT_EQ(ticks, 14);
    EXPECT_EQ(gm->control_anime_y, 0);
    EXPECT_EQ(gm->step, ConfigMain);
    EXPECT_EQ(gm->control_reverse, 1);

    // Toggle back and leave in one tick.
    Poll(0);
    before = track;
    Poll(PadButton7 | PadButton6);
    // The order shows that the toggle is handled before the exit. The exit doesn't wait for the
    // slide that this toggle has just begun.
    EXPECT_EQ(EffectsSince(before), std::vector<int>({6, 2}));
    EXPECT_EQ(gm->control_reverse, 0);
    EXPECT_EQ(gm->step, ConfigFree);
    // A value that neither layout gives, so the 0 read afterwards must have been written by
    // ConfigFree.
    GpKeySwap = 5;
    Poll();
    EXPECT_EQ(GpKeySwap, 0);
    EXPECT_EQ(gm->step, TitleInit);
    Poll();
    EXPECT_EQ(Sprite(SpriteTitleLevel)->ty, 240 + 24 * LevelHard) << "the title shows the chosen level again";
    EXPECT_EQ(Sprite(SpriteScreenBack)->ty, 0);
    EXPECT_EQ(Sprite(SpriteTitlePanel)->y, 180) << "the panel slot is the prompt again";

    // Once more, leaving with the reversed layout.
    ToTitleMain();
    Poll(0);
    Poll(PadButton7);
    Poll();
    Poll(PadButton7);
    // Button 6 isn't read while the panel slides, so the 14 ticks have to pass before the screen
    // can be left.
    for (int i = 0; i < 14; i++) {
        Poll();
    }
    EXPECT_EQ(gm->control_anime, 0);
    Poll(PadButton6);
    Poll();
    EXPECT_EQ(GpKeySwap, 1);
    EXPECT_EQ(gm->step, TitleInit);
    Poll();
    Poll(0);
    EXPECT_EQ(gm->control_reverse, 1) << "kept for the run";
    ToTitleMain();
    Poll(PadButton7);
    Poll();
    EXPECT_EQ(Sprite(SpriteTitlePanel)->ty, 240) << "the reversed layout shows the rows from 240";
}

// The frame loop takes 0 as a sign to restart its time budget, so 0 belongs to the loading step
// and 1 to the others listed. Each case sets the step itself and doesn't depend on where the last
// poll led.
TEST_F(FlowTest, ReturnValuesOfTheSteps)
{
    struct Case {
        int step;
        int ret;
    };
    const Case cases[] = {{TitleInit, 0},  {TitleIn, 1},    {TitleMain, 1},  {TitleStart, 1}, {TitleFree, 1},
                          {ConfigInit, 1}, {ConfigMain, 1}, {ConfigFree, 1}, {11, 1},         {42, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        if (c.step == ConfigInit || c.step == ConfigMain) {
            // Their sprites come from the title.
            gm->step = TitleInit;
            Poll();
        }
        gm->step = c.step;
        EXPECT_EQ(Poll(), c.ret);
    }
    // With no flow object the answer is 0, which keeps the frame loop running at one tick per
    // frame.
    EXPECT_EQ(TGameMain_Poll(nullptr, 5), 0);
}

TEST_F(FlowTest, GameOverLeadsBackToTheTitleWithTheLevelKept)
{
    ToTitleMain();
    Poll(0);
    Poll(PadRight);
    ASSERT_EQ(gm->level, LevelHard);
    Poll(0);
    Poll(PadButton0);
    while (gm->step != PuzzleMain) {
        Poll();
    }
    ASSERT_NE(gm->puzzle, nullptr);
    EXPECT_EQ(gm->puzzle->super->super->Difficult, LevelHard);
    while (gm->puzzle->step != TGame) {
        Poll();
    }
    // Ends the game by setting the flag in the innermost base object, so no losing position has to
    // be played out.
    gm->puzzle->super->super->GameOver = 1;
    while (gm->puzzle->step != TGameover) {
        Poll();
    }
    for (int i = 0; i < 170 && gm->step == PuzzleMain; i++) {
        // The button is pressed on a single tick, late in the game over screen. The limit of 170
        // leaves four ticks after it for the flow to reach PuzzleFree.
        Poll(i == 165 ? PadButton0 : 0);
    }
    EXPECT_EQ(gm->step, PuzzleFree);
    // PuzzleFree destroys the trial, clears the pointer, hides all sprite slots and goes to
    // TitleInit; the level lives in the flow and survives.
    Poll();
    EXPECT_EQ(gm->puzzle, nullptr);
    for (int n = 0; n < SpriteMax; n++) {
        ASSERT_EQ(Sprite(n)->DispSw, 0) << n;
    }
    EXPECT_EQ(gm->step, TitleInit);
    Poll();
    EXPECT_EQ(gm->step, TitleIn);
    EXPECT_EQ(gm->level, LevelHard);
    EXPECT_EQ(Sprite(SpriteTitleLevel)->ty, 240 + 24 * LevelHard);
    EXPECT_EQ(gm->titletimer, 0);
}

TEST_F(FlowTest, TitlePictureKeyedAndShared)
{
    Poll();
    SDL_Surface *pic = TGameScreen_GetTexture(scr, TextureScreen);
    ASSERT_NE(pic, nullptr);
    EXPECT_NE(pic->flags & SDL_SRCCOLORKEY, 0u);
    // The key colour is mapped through the picture's own format, since the stored value depends on
    // its pixel layout.
    EXPECT_EQ(pic->format->colorkey, SDL_MapRGB(pic->format, 32, 64, 128));
    for (int n = 0; n <= 4; n++) {
        // A pointer comparison: the five sprites share the one surface held in the texture slot.
        EXPECT_EQ(Sprite(n)->Texture, pic) << n;
        EXPECT_EQ(Sprite(n)->alpha, 255) << n;
    }
}

TEST_F(FlowTest, TitleAndConfigSpritesFollowTheirTable)
{
    struct Row {
        int slot;
        int x, y, w, h, tx, ty, sw;
    };
    // Compares one slot with its row; the shared texture and full opacity are the same for all
    // rows and so aren't listed.
    auto check = [&](const Row &r) {
        SCOPED_TRACE("slot " + std::to_string(r.slot));
        const TGameSprite *s = Sprite(r.slot);
        EXPECT_EQ(s->x, r.x);
        EXPECT_EQ(s->y, r.y);
        EXPECT_EQ(s->w, r.w);
        EXPECT_EQ(s->h, r.h);
        EXPECT_EQ(s->tx, r.tx);
        EXPECT_EQ(s->ty, r.ty);
        EXPECT_EQ(s->DispSw, r.sw);
        EXPECT_EQ(s->Texture, TGameScreen_GetTexture(scr, TextureScreen));
        EXPECT_EQ(s->alpha, 255);
    };
    // Title, set up with the hard difficulty already chosen.
    gm->level = LevelHard;
    Poll();
    const Row title[] = {
        {SpriteScreenBack, 0, 0, 320, 240, 0, 0, 1},       {SpriteTitleLogo, 0, 0, 300, 84, 0, 240, 0},
        {SpriteTitlePanel, 40, 180, 240, 23, 0, 325, 0},   {SpriteTitleRelease, 40, 210, 240, 10, 0, 349, 0},
        {SpriteTitleLevel, 120, 160, 80, 18, 300, 288, 0},
    };
    for (const Row &r : title) {
        check(r);
    }
    // The start flicker keeps the label as the title left it.
    ToTitleMain();
    Poll(0);
    Poll(PadButton0);
    ASSERT_EQ(gm->step, TitleStart);
    for (int t = 0; t < 5; t++) {
        Poll();
        EXPECT_EQ(Sprite(SpriteTitleLogo)->x, 10);
        EXPECT_EQ(Sprite(SpriteTitleLogo)->y, 60);
        EXPECT_EQ(Sprite(SpriteTitleRelease)->DispSw, 1);
        EXPECT_EQ(Sprite(SpriteTitleLevel)->DispSw, 1);
        EXPECT_EQ(Sprite(SpriteTitleLevel)->ty, 288);
    }
    // Config, standard and reversed layouts.
    for (int reverse = 0; reverse < 2; reverse++) {
        SCOPED_TRACE(reverse);
        // The layout must be set before ConfigInit, which derives the panel's starting row from
        // it: 352 for standard, 240 for reversed.
        gm->control_reverse = reverse;
        gm->step = ConfigInit;
        Poll();
        check({SpriteScreenBack, 0, 0, 320, 240, 0, 0, 1});
        check({SpriteTitlePanel, 0, 48, 320, 112, 0, reverse ? 240 : 352, 1});
        EXPECT_EQ(gm->control_anime_y, reverse ? 0 : 112);
    }
}

TEST_F(FlowTest, QuitDuringAGameFreesTheTrial)
{
    ToTitleMain();
    Poll(PadButton0);
    while (gm->step != PuzzleMain) {
        Poll();
    }
    Poll();
    // TearDown destroys the flow with the trial still running; the leak
    // checker of the sanitizer build holds it to account.
    EXPECT_NE(gm->puzzle, nullptr);
}

// Missing or unreadable title and config pictures.
class FlowBadPictures : public FlowTest {
  protected:
    // Keeps the base fixture from supplying the pictures, so the first variant below finds none.
    bool WithPictures() const override
    {
        return false;
    }
};

TEST_F(FlowBadPictures, ScreensRunAndKeysStillWork)
{
    for (int variant = 0; variant < 2; variant++) {
        SCOPED_TRACE(variant == 0 ? "missing" : "unreadable");
        if (variant == 1) {
            mkdir("gfx", 0755);
            harness::WriteText(TitlePictureFile, "not a picture");
            // Begins with the genuine PNG signature, so it looks like a PNG until the data behind
            // it is read.
            harness::WriteText(ConfigPictureFile, "\x89PNG\r\n\x1a\n truncated");
        }
        gm->step = TitleInit;
        EXPECT_EQ(Poll(), 0);
        EXPECT_EQ(TGameScreen_GetTexture(scr, TextureScreen), nullptr);
        EXPECT_EQ(Sprite(SpriteScreenBack)->Texture, nullptr);
        Poll(PadButton0);
        EXPECT_EQ(gm->step, TitleMain);
        Poll(0);
        Poll(PadButton7);
        Poll();
        EXPECT_EQ(gm->step, ConfigMain);
        EXPECT_EQ(TGameScreen_GetTexture(scr, TextureScreen), nullptr);
        // Drawing must cope with sprites whose texture is null; the same is tried on the title and
        // in the game.
        TGameScreen_RefreshScreen(scr);
        Poll(PadButton6);
        Poll();
        ASSERT_EQ(gm->step, TitleInit);
        ToTitleMain();
        TGameScreen_RefreshScreen(scr);
        Poll(0);
        Poll(PadButton0);
        while (gm->step != PuzzleMain) {
            Poll();
        }
        ASSERT_NE(gm->puzzle, nullptr);
        Poll();
        TGameScreen_RefreshScreen(scr);
        // The quit request still gets through.
        harness::PushKey(SDLK_ESCAPE, true);
        InputPoll();
        EXPECT_NE(InputExit(), 0);
        // The key is released again so that the next variant doesn't start with a quit request
        // pending.
        harness::PushKey(SDLK_ESCAPE, false);
        InputPoll();
        TPuzzleTrial_Destroy(gm->puzzle);
        // The next variant jumps straight to TitleInit without PuzzleFree, so the trial is
        // destroyed by hand. The pointer has to be cleared too, or the flow would later destroy
        // the same trial again.
        gm->puzzle = nullptr;
    }
}

class FlowOutOfMemory : public FlowTest {};

TEST_F(FlowOutOfMemory, CreateYieldsNoneAndPollAnswersZero)
{
    // The failure is switched on just around the creation and off before the checks. The fixture's
    // own flow already exists and isn't affected.
    failalloc::FailNothrow(1);
    TGameMain *none = TGameMain_Create(scr);
    failalloc::FailNothrow(0);
    EXPECT_EQ(none, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(TGameMain_Poll(none, i + 1), 0);
    }
    // Destroying a flow that was never created must be harmless.
    TGameMain_Destroy(none);

    failalloc::FailNothrow(1);
    TPuzzleTrial *trial = TPuzzleTrial_Create(scr, LevelEasy);
    failalloc::FailNothrow(0);
    EXPECT_EQ(trial, nullptr);
}

TEST_F(FlowOutOfMemory, NoTrialMeansBackToTheTitle)
{
    ToTitleMain();
    Poll(PadButton0);
    // Stops before PuzzleInit has run, so the failing allocation is the one for the trial.
    while (gm->step != PuzzleInit) {
        Poll();
    }
    failalloc::FailNothrow(1);
    // The answer is 0 as for a successful PuzzleInit, but the flow returns to the title instead of
    // entering PuzzleMain without a trial.
    EXPECT_EQ(Poll(), 0);
    failalloc::FailNothrow(0);
    EXPECT_EQ(gm->puzzle, nullptr);
    EXPECT_EQ(gm->step, TitleInit);
    Poll();
    EXPECT_EQ(gm->step, TitleIn);
    ToTitleMain();
    Poll(0);
    Poll(PadButton0);
    while (gm->step != PuzzleMain) {
        Poll();
    }
    EXPECT_NE(gm->puzzle, nullptr) << "the next start plays";
}

} // namespace
