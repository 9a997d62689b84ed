// The trial game's steps, sounds and player control, driven tick by tick
// through real key events on a headless screen.
#include "puz_trial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puz_base.h"
#include "puz_disp.h"
#include "support/play_harness.h"

using harness::EffectsSince;
using harness::SetPad;

namespace {

// Fixture that owns one trial game on easy and drives it a tick at a time. Tick feeds a pad mask
// and then runs GameMain, so the steps go TInit, TReady, TGame, TMiss, TGameover, TEnd just as a
// player would meet them. ToGame, ToRest and ToGameover bring the game to a known step, and Lay
// then replaces the field by hand. A test that edits fields goes through ToRest first, because
// otherwise the search for lines at the start of a game could change what it has set up.
class TrialTest : public harness::PlayFixture {
  protected:
    TPuzzleTrial *trial = nullptr;

    void SetUp() override
    {
        // The base fixture goes first because the trial is built on its screen; TearDown undoes
        // the two in the opposite order.
        harness::PlayFixture::SetUp();
        trial = TPuzzleTrial_Create(scr, LevelEasy);
        ASSERT_NE(trial, nullptr);
    }
    void TearDown() override
    {
        TPuzzleTrial_Destroy(trial);
        harness::PlayFixture::TearDown();
    }

    TPuzzleBase *Base()
    {
        return trial->super->super;
    }

    void Tick(uint32_t mask = 0)
    {
        // The mask is the whole state of the pad for this tick, not a list of changes. A button
        // counts as freshly pressed only if the tick before left it out, so passing the same mask
        // twice means holding.
        SetPad(mask);
        TPuzzleTrial_GameMain(trial);
    }

    // TInit and the whole ready sequence.
    void ToGame()
    {
        while (trial->step != TGame) {
            Tick();
        }
    }

    // Play until the rules rest, so that hand-made fields are not disturbed
    // by the search for lines that starts a game.
    void ToRest()
    {
        ToGame();
        // The limit of 400 ticks turns a field that does not settle into a failed assertion
        // instead of an endless loop.
        for (int i = 0; i < 400 && (Base()->GameStep != STEP_NORMAL || Base()->Animation != 0); i++) {
            Tick();
        }
        ASSERT_EQ(Base()->GameStep, STEP_NORMAL);
    }

    void ToGameover()
    {
        ToGame();
        // Setting the flag by hand spares the test from filling the field; the next tick notices
        // it and enters TMiss.
        Base()->GameOver = 1;
        Tick();
        ASSERT_EQ(trial->step, TMiss);
        while (trial->step == TMiss) {
            Tick();
        }
        ASSERT_EQ(trial->step, TGameover);
        // With the timer at 0 the next tick is tick 1 of the game-over screen, which the tests of
        // the button delay count from.
        ASSERT_EQ(trial->readytimer, 0);
    }

    int LiveSparkles()
    {
        int n = 0;
        for (const Kira &k : trial->super->kirakira) {
            n += k.DispSw == 1 ? 1 : 0;
        }
        return n;
    }

    // Lays rows 9 (first string) down to 1 by hand; digits are colours,
    // '.' empty. Row 0 gets colour 1 throughout.
    void Lay(const std::vector<std::string> &rows)
    {
        TPuzzleBase *b = Base();
        // Pointers and pool entries are cleared together, so no cell keeps pointing at an entry
        // from the earlier field, and timers left in old blocks go too. Steps, timers and counters
        // of the game itself stay as they were; tests set those separately.
        for (int i = 0; i < FieldCells; i++) {
            b->Field[i] = nullptr;
            b->Item[i] = Block();
        }
        int next = 0;
        // Hands out pool entries in ascending order, so entries 0 to 7 belong to row 0 and the
        // laid blocks follow without sharing an entry.
        auto put = [&](int cell, int color) {
            b->Item[next].Color = color;
            b->Field[cell] = &b->Item[next];
            next++;
        };
        for (int x = 0; x < FieldWidth; x++) {
            put(x, 1);
        }
        for (size_t r = 0; r < rows.size(); r++) {
            // The strings read like the screen, top row first. With nine strings, index 0 gives
            // row 9 - 0 = 9 and index 8 gives row 9 - 8 = 1. Each string needs at least FieldWidth
            // characters, since the loop reads that many.
            const int row = static_cast<int>(rows.size() - r);
            for (int x = 0; x < FieldWidth; x++) {
                const char c = rows[r][static_cast<size_t>(x)];
                if (c != '.') {
                    put(row * FieldWidth + x, c - '0');
                }
            }
        }
    }
};

TEST_F(TrialTest, ReadySequenceTakes169TicksWithItsSounds)
{
    EXPECT_EQ(trial->step, TInit);
    EXPECT_EQ(TPuzzleTrial_GameStat(trial), 1);
    harness::OnlyTrack(3);
    int before = track;
    // This tick only carries out TInit: it plays effect 3 and leaves the timer at 0. The 169 ticks
    // of the ready sequence are counted after it.
    Tick();
    EXPECT_EQ(EffectsSince(before), std::vector<int>({3}));
    EXPECT_EQ(trial->step, TReady);
    EXPECT_EQ(Base()->GameStep, STEP_PAUSE);
    for (int t = 0; t < 169; t++) {
        ASSERT_EQ(trial->step, TReady) << t;
        // The timer is read before its tick, so it runs from 0 to 168 and the tick that starts at
        // 168 is the one that enters TGame.
        ASSERT_EQ(trial->readytimer, t);
        EXPECT_EQ(SoundTrack, nullptr) << "play music only when the ready sequence ends, tick " << t;
        Tick();
    }
    EXPECT_EQ(trial->step, TGame);
    EXPECT_EQ(Base()->GameStep, STEP_LINECHECK);
    EXPECT_NE(SoundTrack, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // The rules stood still through the ready sequence: a full rise interval.
    EXPECT_EQ(Base()->NextTimer, Base()->NextInterval);
}

TEST_F(TrialTest, LevelRiseBringsSoundSparklesAndSpeed)
{
    ToRest();
    Lay({"........", "........", "........", "........", "........", "........", "........", "........",
         "2.6....."});
    // Level 1 is left once more than 30 blocks are erased, so 31 is the smallest count that makes
    // the next tick raise the level.
    Base()->EraseBlock = 31;
    const int before = track;
    Tick();
    EXPECT_EQ(Base()->Level, 2);
    EXPECT_EQ(EffectsSince(before), std::vector<int>({2}));
    EXPECT_EQ(LiveSparkles(), 16);
    // The speed table starts at index 0 for level 1, so index 1 belongs to level 2. The interval
    // is twice the table's value.
    EXPECT_EQ(Base()->NextInterval, 2 * LevelSpeed_easy[1]);
    for (const Kira &k : trial->super->kirakira) {
        if (k.DispSw == 1) {
            // One frame of flight from (292, 152) at most 80/30 pixels per axis.
            EXPECT_NEAR(k.x / 65536.0, 292.0, 3.0);
            EXPECT_NEAR(k.y / 65536.0, 152.0, 3.0);
        }
    }
}

TEST_F(TrialTest, LevelRiseAndGameOverInOneTick)
{
    harness::OnlyTrack(3);
    ToRest();
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    // A block in row 9, the top row, is what makes the coming rise end the game. The row has no
    // three equal neighbours, so it offers no line of its own.
    Lay({"11221122", "........", "........", "........", "........", "........", "........", "........",
         "2.6....."});
    Base()->EraseBlock = 31;
    // One tick left on the rise timer makes the rise fall due in the same tick that sees 31 erased
    // blocks.
    Base()->NextTimer = 1;
    const int before = track;
    Tick();
    EXPECT_EQ(Base()->GameOver, 1);
    EXPECT_EQ(Base()->Level, 2);
    EXPECT_EQ(LiveSparkles(), 16);
    // The order matters: the level's effect 2 comes before the game-over effect 7. Losing the game
    // must not swallow the level rise, its sound or its sparkles.
    EXPECT_EQ(EffectsSince(before), std::vector<int>({2, 7}));
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(trial->step, TMiss);
    EXPECT_EQ(trial->readytimer, 0);
}

TEST_F(TrialTest, MissTurnsEachBlockOnceFromTheBottomUp)
{
    ToRest();
    Lay({"1.......", "12......", "123.....", "1234....", "12345...", "123456..", "1234567.", "7654321.",
         "3.5.7.2."});
    // Row 2 holds 7654321. and so a 4 at column 3; 20 is that same 4 after the step of 16. It must
    // stay 20 and not become 36.
    Base()->Field[2 * FieldWidth + 3]->Color = 20; // already a game-over tile
    // The colours are copied as numbers because the miss sequence changes the blocks in place;
    // kept pointers would show the new colours.
    std::vector<int> start(FieldCells, 0);
    for (int i = 0; i < FieldCells; i++) {
        start[static_cast<size_t>(i)] = Base()->Field[i] ? Base()->Field[i]->Color : 0;
    }
    Base()->GameOver = 1;
    Tick();
    ASSERT_EQ(trial->step, TMiss);
    harness::OnlyTrack(1);
    for (int t = 0; t < 18; t++) {
        ASSERT_EQ(trial->step, TMiss);
        Tick();
        // Two ticks go to each row: t = 0 and 1 give 1, t = 16 and 17 give 9. That makes 18 ticks
        // for nine rows, and row 0 is left out.
        const int done = t / 2 + 1; // rows 1..done have turned
        for (int i = 0; i < FieldCells; i++) {
            const int row = i / FieldWidth;
            const int was = start[static_cast<size_t>(i)];
            if (was == 0) {
                EXPECT_EQ(Base()->Field[i], nullptr);
                continue;
            }
            const int now = Base()->Field[i]->Color;
            const bool turned = row >= 1 && row <= done && was < 16;
            SCOPED_TRACE("tick " + std::to_string(t) + " cell " + std::to_string(i));
            // The whole field is compared after each tick, so a row turning early, late or a
            // second time (1 to 17 to 33) fails at the exact tick and cell.
            EXPECT_EQ(now, turned ? was + 16 : was);
        }
    }
    EXPECT_EQ(trial->step, TGameover);
    EXPECT_EQ(trial->readytimer, 0);
    EXPECT_NE(SoundTrack, nullptr) << "game-over music";
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(TrialTest, RulesStandStillAfterTheGameIsLost)
{
    // The miss and game-over screens only draw: a rules tick would run the
    // rise timer down (and could lift the stack under the game-over tiles).
    ToRest();
    Base()->GameOver = 1;
    Tick();
    ASSERT_EQ(trial->step, TMiss);
    const int timer = Base()->NextTimer;
    const int game_step = Base()->GameStep;
    // The timer has to start above 0, or a rules tick running it down could go unnoticed.
    ASSERT_GT(timer, 0);
    // 18 ticks cover the miss sequence and 200 more the game-over screen. No button is pressed, so
    // the game stays there to the end.
    for (int t = 0; t < 18 + 200; t++) {
        SCOPED_TRACE(t);
        Tick();
        ASSERT_EQ(Base()->NextTimer, timer);
        ASSERT_EQ(Base()->GameStep, game_step);
    }
    EXPECT_EQ(trial->step, TGameover);
}

TEST_F(TrialTest, GameoverIgnoresButtonsFor160TicksAndStopsMusicFrom321)
{
    struct Case {
        const char *name;
        int press_tick; // tick of the game-over screen (1-based) with a fresh press
        bool ends;
        bool music_stopped;
    };
    const Case cases[] = {
        {"tick 160 is still ignored", 160, false, false},
        {"tick 161 leaves, music plays on", 161, true, false},
        {"tick 320 leaves, music plays on", 320, true, false},
        {"tick 321 leaves and stops the music", 321, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a game of its own because leaving the screen is final. The new one is
        // stored in the fixture's pointer, so TearDown frees the last of them.
        TPuzzleTrial_Destroy(trial);
        trial = TPuzzleTrial_Create(scr, LevelEasy);
        ASSERT_NE(trial, nullptr);
        harness::OnlyTrack(1);
        ToGameover();
        ASSERT_EQ(Mix_PlayingMusic(), 1);
        for (int t = 1; t <= c.press_tick; t++) {
            ASSERT_EQ(TPuzzleTrial_GameStat(trial), 1);
            // Tick t starts with the timer at t - 1, so the first press that counts, on tick 161,
            // meets a timer of 160, and the music stops from 320 on.
            ASSERT_EQ(trial->readytimer, t - 1) << "the screen is drawn for times 0, 1, 2, ...";
            Tick(t == c.press_tick ? PadButton0 : 0);
        }
        EXPECT_EQ(trial->step == TEnd, c.ends);
        EXPECT_EQ(TPuzzleTrial_GameStat(trial), c.ends ? 0 : 1);
        EXPECT_EQ(Mix_PlayingMusic(), c.music_stopped ? 0 : 1);
        if (c.ends) {
            // TEnd is final: further ticks change nothing.
            Tick(0);
            Tick(PadButton0);
            EXPECT_EQ(trial->step, TEnd);
        }
    }
}

TEST_F(TrialTest, GameoverNeedsAFreshPressOfAStartButton)
{
    ToGameover();
    // Held down from tick 100 to well past 160: never a fresh press.
    for (int t = 1; t <= 200; t++) {
        // The only fresh press comes at tick 100, inside the delay, where it is ignored. When the
        // delay ends the button is merely held, which does not leave the screen.
        Tick(t >= 100 ? PadButton1 : 0);
    }
    EXPECT_EQ(trial->step, TGameover);
    // Buttons outside the start set do not leave.
    for (int bit : {PadButton4, PadButton5, PadButton7, PadUp, PadLeft}) {
        // The released tick in between makes the following press a fresh one; without it the test
        // would pass for the wrong reason.
        Tick(0);
        Tick(static_cast<uint32_t>(bit));
        EXPECT_EQ(trial->step, TGameover) << bit;
    }
    for (int bit : {PadButton0, PadButton1, PadButton2, PadButton3, PadButton6}) {
        // A successful press moves to TEnd, so the step is put back for the next button. The timer
        // is not reset here, as the delay has to stay behind us.
        trial->step = TGameover;
        Tick(0);
        Tick(static_cast<uint32_t>(bit));
        EXPECT_EQ(trial->step, TEnd) << bit;
    }
}

TEST_F(TrialTest, UserControlCases)
{
    // The start position and pad of one call to UserControl, with the cursor, HaveBlock and field
    // expected afterwards. Rows 1 and 9 are the lowest and highest the cursor reaches, columns 0
    // and 7 the outer ones.
    struct Case {
        const char *name;
        int x, y;
        int game_step;
        int animation;
        uint32_t hold;  // held before the tick (no fresh press)
        uint32_t press; // newly pressed in the tick
        int want_x, want_y;
        int want_have;
        bool want_move; // the field changed through a move request
    };
    const Case cases[] = {
        {"left and down against the lower left edge", 0, 1, STEP_NORMAL, 0, PadButton0, PadLeft | PadDown, 0,
         1, 1, false},
        {"up and right against the upper right edge", 7, 9, STEP_NORMAL, 0, 0, PadUp | PadRight, 7, 9, 0,
         false},
        {"holding over an empty cell moves the cursor alone", 5, 5, STEP_NORMAL, 0, PadButton3, PadLeft, 4, 5,
         0, false},
        {"animation blocks the hold", 1, 1, STEP_NORMAL, 1, PadButton0, PadRight, 2, 1, 0, false},
        {"a press during a swap is lost", 1, 1, STEP_SWAP, 0, PadButton0, PadRight, 1, 1, 7, false},
        {"plain cursor move without a button", 1, 1, STEP_NORMAL, 0, 0, PadRight | PadUp, 2, 2, 0, false},
        {"dragging right", 1, 1, STEP_NORMAL, 0, PadButton2, PadRight, 2, 1, 1, true},
        {"button 7 does not hold", 1, 1, STEP_NORMAL, 0, PadButton7, PadRight, 2, 1, 0, false},
    };
    ToRest();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Laid anew for each case, because a drag leaves the blocks swapped. The held blocks are
        // colour 1 at column 0 and colour 2 at column 1 of row 1, with a 1 above the first.
        Lay({"........", "........", "........", "........", "........", "........", "........", "1.......",
             "12......"});
        TPuzzleBase *b = Base();
        b->GameStep = c.game_step;
        b->Animation = c.animation;
        b->UA.X = c.x;
        b->UA.Y = c.y;
        // UserControl writes 0 or 1 when it runs through. A 7 that survives shows that it returned
        // before doing anything, as in the case during a swap.
        b->UA.HaveBlock = 7; // marks "kept from the previous tick"
        Block *before[FieldCells];
        for (int i = 0; i < FieldCells; i++) {
            before[i] = b->Field[i];
        }
        SetPad(c.hold);
        // Two pad states in a row split the buttons: those in the first are already held, and only
        // the bits added by the second count as fresh.
        SetPad(c.hold | c.press);
        TPuzzleTrial_UserControl(trial);
        EXPECT_EQ(b->UA.X, c.want_x);
        EXPECT_EQ(b->UA.Y, c.want_y);
        EXPECT_EQ(b->UA.HaveBlock, c.want_have);
        bool moved = false;
        for (int i = 0; i < FieldCells; i++) {
            // Comparing pointers rather than colours shows a swap even between two blocks of the
            // same colour.
            moved = moved || before[i] != b->Field[i];
        }
        EXPECT_EQ(moved, c.want_move);
        EXPECT_EQ(b->GameStep, c.want_move ? STEP_SWAP : c.game_step);
        // Held keys do not repeat: the next tick with no fresh press stays put.
        b->GameStep = STEP_NORMAL;
        b->Animation = 0;
        const int x = b->UA.X, y = b->UA.Y;
        SetPad(c.hold | c.press);
        TPuzzleTrial_UserControl(trial);
        EXPECT_EQ(b->UA.X, x);
        EXPECT_EQ(b->UA.Y, y);
        SetPad(0);
    }
}

TEST_F(TrialTest, EachOfTheSixButtonsHolds)
{
    ToRest();
    Lay({"........", "........", "........", "........", "........", "........", "........", "........",
         "1......."});
    // Buttons 4 and 5 hold a block here although they do not leave the game-over screen, so the
    // two sets of buttons must stay separate.
    for (int bit : {PadButton0, PadButton1, PadButton2, PadButton3, PadButton4, PadButton5}) {
        SCOPED_TRACE(bit);
        SetPad(0);
        SetPad(static_cast<uint32_t>(bit));
        Base()->UA.X = 0;
        Base()->UA.Y = 1;
        TPuzzleTrial_UserControl(trial);
        EXPECT_EQ(Base()->UA.HaveBlock, 1);
    }
    SetPad(0);
}

TEST_F(TrialTest, UpAndRightInOneTickMakeTwoMoves)
{
    ToRest();
    Lay({"........", "........", "........", "........", "........", "........", "........", "3.......",
         "2......."});
    TPuzzleBase *b = Base();
    // The block pointers are kept so that the checks follow the blocks themselves through both
    // swaps.
    Block *held = b->Field[1 * FieldWidth + 0];
    Block *above = b->Field[2 * FieldWidth + 0];
    b->UA.X = 0;
    b->UA.Y = 1;
    SetPad(PadButton0);
    // Up is handled before right. The held block goes from (0,1) to (0,2) and then to (1,2); the
    // other order would take it through (1,1) and leave the 3 where it was.
    SetPad(PadButton0 | PadUp | PadRight);
    TPuzzleTrial_UserControl(trial);
    // Up swapped it with the block above; right then started from row 2.
    EXPECT_EQ(b->Field[1 * FieldWidth + 0], above);
    EXPECT_EQ(b->Field[2 * FieldWidth + 1], held);
    EXPECT_EQ(b->Field[2 * FieldWidth + 0], nullptr);
    EXPECT_EQ(b->UA.X, 1);
    EXPECT_EQ(b->UA.Y, 2);
    EXPECT_EQ(b->GameStep, STEP_SWAP);
    SetPad(0);
}

TEST_F(TrialTest, PlayerControlComesBeforeTheRulesTick)
{
    // A drag asked for in a tick is already one frame into its swap when
    // the tick ends: the control runs first, then the rules.
    ToRest();
    const std::vector<std::string> rows = {"........", "........", "........", "........", "........",
                                           "........", "........", "........", "21......"};
    Lay(rows);
    TPuzzleBase *b = Base();
    // A direct request, outside any tick, shows what the swap timer holds when a swap has just
    // begun.
    ASSERT_EQ(TPuzzleBase_MoveRequest(b, 0, 1, MOVE_RIGHT), 1);
    const int fresh = b->Field[1 * FieldWidth + 1]->SwapTimer;
    ASSERT_GT(fresh, 1);
    // The trial move has changed both step and field, so both are restored before the same move is
    // made through the pad.
    b->GameStep = STEP_NORMAL;
    Lay(rows);
    b->UA.X = 0;
    b->UA.Y = 1;
    // The button goes down a tick before the direction, so that in the next tick only the
    // direction is a fresh press.
    Tick(PadButton0);
    Tick(PadButton0 | PadRight);
    ASSERT_NE(b->Field[1 * FieldWidth + 1], nullptr);
    EXPECT_EQ(b->Field[1 * FieldWidth + 1]->Color, 2);
    // One less than fresh proves that the rules ran after the control in this tick. With the order
    // reversed the timer would still equal fresh.
    EXPECT_EQ(b->Field[1 * FieldWidth + 1]->SwapTimer, fresh - 1);
    EXPECT_EQ(b->UA.X, 1);
    Tick(0);
}

TEST_F(TrialTest, DraggedBlockPlaysOnThroughTheRules)
{
    ToRest();
    Lay({"........", "........", "........", "........", "........", "........", "........", "........",
         "222.2..."});
    TPuzzleBase *b = Base();
    b->UA.X = 4;
    b->UA.Y = 1;
    const int before_erase = b->EraseBlock;
    Tick(PadButton0);
    // The block moves from column 4 into the gap at column 3 and makes 2222.
    Tick(PadButton0 | PadLeft);
    for (int i = 0; i < 40; i++) {
        Tick(PadButton0);
    }
    // Four, not three: the 222 already in line must still be there when the fourth block joins, or
    // the last one would be left alone.
    EXPECT_EQ(b->EraseBlock, before_erase + 4);
    EXPECT_EQ(b->Score, 40);
    Tick(0);
}

SDL_Surface *Slot(TGameScreen *scr, int n)
{
    return TGameScreen_GetTexture(scr, n);
}

// The key is compared in the surface's own pixel format, so the expected colour is mapped first.
// The flag is checked as well, because the stored value alone does not mean that keying is on. An
// empty slot gives false.
bool KeyedWith(SDL_Surface *s, Uint8 r, Uint8 g, Uint8 b)
{
    return s && (s->flags & SDL_SRCCOLORKEY) != 0 && s->format->colorkey == SDL_MapRGB(s->format, r, g, b);
}

TEST_F(TrialTest, LoadTextureKeysPartsBlackAndCharacterGrey)
{
    // The body loads nothing itself, so the keys must be in place as soon as SetUp has run.
    EXPECT_TRUE(KeyedWith(Slot(scr, 2), 0, 0, 0));
    EXPECT_TRUE(KeyedWith(Slot(scr, 8), 102, 102, 102));
}

TEST_F(TrialTest, CharacterChangesEveryFiveLevelsFromSix)
{
    // Each picture its own colour, so the slot tells which file it holds.
    for (int k = 0; k < CharaPictures; k++) {
        // Red carries the picture's number: k = 2 writes 10 + 60 = 70, and picture() reads back
        // (70 - 10) / 30 = 2. The value fits a byte up to k = 8.
        harness::WritePicture(CharaPictureFiles[k], 384, 489, static_cast<Uint8>(10 + 30 * k), 5, 5);
    }
    // Slot 8 was filled before the pictures were rewritten, so picture 0 is loaded again to give
    // the count its starting point.
    TGameScreen_LoadTexture(scr, 8, CharaPictureFiles[0]);
    auto picture = [&]() {
        SDL_Surface *s = Slot(scr, 8);
        Uint8 r = 0, g = 0, bl = 0;
        SDL_GetRGB(*static_cast<Uint32 *>(s->pixels), s->format, &r, &g, &bl);
        return (r - 10) / 30;
    };
    int expect = 0;
    for (int level = 2; level <= 30; level++) {
        SCOPED_TRACE(level);
        SDL_Surface *old = Slot(scr, 8);
        // The key is removed before each call. Only then does finding it afterwards prove that
        // ChangeCharacter set it, even at levels that load no picture.
        SDL_SetColorKey(old, 0, 0);
        ChangeCharacter(trial, level);
        const bool change = level == 6 || level == 11 || level == 16 || level == 21 || level == 26;
        if (change) {
            expect++;
        } else {
            EXPECT_EQ(Slot(scr, 8), old) << "nothing loaded";
        }
        EXPECT_EQ(picture(), expect);
        EXPECT_TRUE(KeyedWith(Slot(scr, 8), 102, 102, 102)) << "keyed again every time";
    }
}

// Pictures missing: no keys on empty slots, and the game plays on.
class TrialNoPictures : public TrialTest {
  protected:
    bool WithPictures() const override
    {
        return false;
    }
};

TEST_F(TrialNoPictures, GamePlaysOnWithoutPartsOrCharacter)
{
    EXPECT_EQ(Slot(scr, 2), nullptr);
    EXPECT_EQ(Slot(scr, 8), nullptr);
    ToRest();
    // Level 6 asks for a new picture and level 7 only for the key; both must cope with the empty
    // slot.
    ChangeCharacter(trial, 6);
    ChangeCharacter(trial, 7);
    EXPECT_EQ(Slot(scr, 8), nullptr);
    Base()->GameOver = 1;
    for (int i = 0; i < 18 + 170; i++) {
        // The tick at i = 0 enters TMiss and i = 1 to 18 run the miss sequence. So i = 183 is tick
        // 165 of the game-over screen, past the 160 that ignore buttons.
        Tick(i == 18 + 165 ? PadButton0 : 0);
        TGameScreen_RefreshScreen(scr);
    }
    EXPECT_EQ(trial->step, TEnd);
}

TEST_F(TrialTest, NullTrialIsHarmless)
{
    TPuzzleTrial_GameMain(nullptr);
    TPuzzleTrial_UserControl(nullptr);
    TPuzzleTrial_LoadTexture(nullptr);
    ChangeCharacter(nullptr, 6);
    TPuzzleTrial_Destroy(nullptr);
    // No game reports 0, the same answer as a finished one, so a loop that waits on GameStat ends.
    EXPECT_EQ(TPuzzleTrial_GameStat(nullptr), 0);
}

} // namespace
