// The display's sprite fields after a given rules state and frame count,
// checked against the values the game's look is made of.
#include "puz_disp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "puz_disp_fixture.h"
#include "sprite_slots.h"
#include "texture_slots.h"

using dispfix::DispTest;
using dispfix::Look;

namespace {

// Builds the look expected of a visible sprite: DispSw is fixed at 1, then come the screen
// position, the size, the source corner on the picture and the alpha. The alpha defaults to 255,
// so only the fading sparkles need to pass one.
Look Shown(int x, int y, int w, int h, int tx, int ty, int alpha = 255)
{
    return {1, x, y, w, h, tx, ty, alpha};
}

// The first n values of the generator after srand(seed); callers reseed
// before they run the code under test.
std::vector<int> RandSeq(unsigned seed, int n)
{
    srand(seed);
    std::vector<int> v;
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        v.push_back(rand());
    }
    return v;
}

// Compares two sparkle arrays member by member, the sprite pointer included, so a sparkle that was
// moved, aged or bound to another sprite counts as a difference. Taking the arrays by reference to
// their full size makes the compiler refuse a shorter one.
bool SameKira(const Kira (&a)[KiraMax], const Kira (&b)[KiraMax])
{
    for (int k = 0; k < KiraMax; k++) {
        const Kira &p = a[k];
        const Kira &q = b[k];
        if (p.DispSw != q.DispSw || p.obj != q.obj || p.timer != q.timer || p.timer_end != q.timer_end ||
            p.x != q.x || p.y != q.y || p.dx != q.dx || p.dy != q.dy) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- tables

TEST(PuzDispTables, SinCosEndPointsAndZeros)
{
    // 270 and 180 give 1, not 0: only the game's rounded pi with the scaled
    // function truncated toward zero yields these.
    EXPECT_EQ(32768, disp_sin[0]);
    // The rounded pi puts 90 degrees just short of the true peak, so 32768 times the sine is
    // slightly below 32768 and truncates to 32767, which gives 65535. The cosine of 0 is exactly 1
    // and so reaches 65536.
    EXPECT_EQ(65535, disp_sin[90]);
    EXPECT_EQ(32768, disp_sin[180]);
    EXPECT_EQ(1, disp_sin[270]);
    EXPECT_EQ(65536, disp_cos[0]);
    EXPECT_EQ(32768, disp_cos[90]);
    EXPECT_EQ(1, disp_cos[180]);
    EXPECT_EQ(32768, disp_cos[270]);
    // The extremes over the whole circle matter to code that divides table values: with a sine
    // entry between 1 and 65535, dividing by 8192 can only give 0 to 7, which bounds the sway of
    // the drifting objects.
    int smin = INT_MAX, smax = INT_MIN, cmin = INT_MAX, cmax = INT_MIN;
    for (int d = 0; d < 360; d++) {
        smin = std::min(smin, disp_sin[d]);
        smax = std::max(smax, disp_sin[d]);
        cmin = std::min(cmin, disp_cos[d]);
        cmax = std::max(cmax, disp_cos[d]);
    }
    EXPECT_EQ(1, smin);
    EXPECT_EQ(65535, smax);
    EXPECT_EQ(1, cmin);
    EXPECT_EQ(65536, cmax);
}

// Checks a few angles against written numbers first and then the whole circle against the formula.
// The written numbers do not depend on the test's own arithmetic, so a mistake made both here and
// in the tables would still show.
TEST(PuzDispTables, SinCosFollowTheFormula)
{
    struct Case {
        int d, sin, cos;
    };
    // Negative swings truncate toward the zero line (200: 21561, not 21560).
    const Case cases[] = {{30, 49151, 61145}, {97, 65291, 28775}, {182, 31625, 20},
                          {200, 21561, 1977}, {271, 5, 33339},    {359, 32197, 65531}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(c.sin, disp_sin[c.d]);
        EXPECT_EQ(c.cos, disp_cos[c.d]);
    }
    EXPECT_EQ(49152, disp_cos[60]);
    for (int d = 0; d < 360; d++) {
        SCOPED_TRACE(d);
        // The rounded constant has to stay as it is. With a full-precision pi the sine of 90
        // degrees would come out as exactly 1, and entry 90 would be expected as 65536 instead of
        // 65535.
        const double a = d * 3.1415926 / 180.0;
        EXPECT_EQ(32768 + static_cast<int>(32768 * std::sin(a)), disp_sin[d]);
        EXPECT_EQ(32768 + static_cast<int>(32768 * std::cos(a)), disp_cos[d]);
    }
}

// ---------------------------------------------------------------- create / destroy

TEST_F(DispTest, CreateTakesTheSlotPlanOfEachMode)
{
    // Fills bank slots 4, 6 and 10 with sheets, so that the pointer comparisons below have
    // pictures to tell apart. Slot 8 is left out because it holds the character's picture.
    for (int slot = 4; slot <= 10; slot += 2) {
        if (slot != 8) {
            dispfix::LoadSheet(scr, slot, slot);
        }
    }
    struct Case {
        int mode, fieldpos_x, first_tex, first_spr;
    };
    // Texture i is expected in bank slot first_tex + 2 * i and object k in sprite slot first_spr +
    // 2 * k. For MODE_2P the last object, 185, is therefore in slot 3 + 370 = 373, and in the two
    // other modes in slot 371.
    const Case cases[] = {{MODE_CHALLENGE, 4, 2, 1}, {MODE_1P, 0, 2, 1}, {MODE_2P, 240, 4, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        TPuzzleDisp *e = TPuzzleDisp_Create(c.mode, LevelHard, scr);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(c.mode, e->puz_mode);
        EXPECT_EQ(c.fieldpos_x, e->fieldpos_x);
        EXPECT_EQ(scr, e->screen);
        EXPECT_EQ(0, e->disptimer);
        ASSERT_NE(nullptr, e->super);
        EXPECT_EQ(LevelHard, e->super->Difficult);
        for (int i = 0; i < DispTextureMax; i++) {
            EXPECT_EQ(TGameScreen_GetTexture(scr, c.first_tex + 2 * i), e->texture[i]) << i;
        }
        for (int k = 0; k < DispObjMax; k++) {
            EXPECT_EQ(TGameScreen_GetSprite(scr, c.first_spr + 2 * k), e->obj[k]) << k;
        }
        // A new display has no live sparkle, but sparkle k is already bound to object ObjKira + k.
        // That binding is made once here; a later request only fills in position, speed and
        // timers.
        for (int k = 0; k < KiraMax; k++) {
            EXPECT_EQ(0, e->kirakira[k].DispSw);
            EXPECT_EQ(e->obj[ObjKira + k], e->kirakira[k].obj);
        }
        TPuzzleDisp_Destroy(e);
    }
    // In the game's own mode: odd screen slots 1 to 371, even bank slots 2 to 10.
    EXPECT_EQ(TGameScreen_GetSprite(scr, 371), d->obj[ObjLevelDigits + 1]);
    // Pictures are fetched once, at creation: d was made while slot 10 was empty.
    EXPECT_EQ(nullptr, d->texture[DispTextureMax - 1]);
}

// The starting heights are fixed 100 apart, and only the x positions are random, taken in object
// order as rand() % 132, which gives 0 to 131. The number and order of the draws are part of the
// contract, because the generator is shared with the rules.
TEST_F(DispTest, CreateDrawsTanukiXInOrderAfterTheirY)
{
    // Five values for four draws: the fifth is what the generator must return after creation. One
    // draw too many or too few would shift it.
    const std::vector<int> r = RandSeq(42, 5);
    srand(42);
    TPuzzleDisp *e = TPuzzleDisp_Create(MODE_CHALLENGE, LevelEasy, scr);
    ASSERT_NE(nullptr, e);
    const int ys[4] = {400, 500, 600, 700};
    for (int i = 0; i < TanukiMax; i++) {
        EXPECT_EQ(ys[i], e->tanuki[i].y);
        EXPECT_EQ(r[i] % 132, e->tanuki[i].x);
    }
    // Exactly four draws (the rules' creation draws none).
    EXPECT_EQ(r[4], rand());
    TPuzzleDisp_Destroy(e);
}

// Creating a display must not write to a sprite, not even to those it will use itself; they change
// only once something is drawn or cleared. The whole bank is compared, so a write outside the
// display's own slots is caught as well.
TEST_F(DispTest, CreateChangesNoSprite)
{
    dispfix::Poison(scr);
    const dispfix::SpriteSnap before = dispfix::Snap(scr);
    TPuzzleDisp *e = TPuzzleDisp_Create(MODE_CHALLENGE, LevelNormal, scr);
    ASSERT_NE(nullptr, e);
    const dispfix::SpriteSnap after = dispfix::Snap(scr);
    for (int i = 0; i < SpriteMax; i++) {
        EXPECT_TRUE(dispfix::SameSprite(before.s[i], after.s[i])) << "slot " << i;
    }
    TPuzzleDisp_Destroy(e);
}

// Calls the drawing operations one after another on a bank with known contents and then looks at
// which slots changed. The blocks, the LineTimer of 3 and the held block bring the block, sparkle
// and flash paths into play.
TEST_F(DispTest, DrawingTouchesOnlyOddSlotsUpTo371)
{
    Put(0, 1);
    Put(9, 2)->LineTimer = 3;
    d->super->UA.HaveBlock = 1;
    SDL_Surface *banks[TextureMax];
    for (int i = 0; i < TextureMax; i++) {
        banks[i] = TGameScreen_GetTexture(scr, i);
    }
    dispfix::Poison(scr);
    const dispfix::SpriteSnap before = dispfix::Snap(scr);
    TPuzzleDisp_DispField(d);
    TPuzzleDisp_DispReady(d, 76);
    TPuzzleDisp_DispGameover(d, 3);
    TPuzzleDisp_DispClear(d);
    const dispfix::SpriteSnap after = dispfix::Snap(scr);
    for (int i = 0; i < SpriteMax; i++) {
        const bool ours = i % 2 == 1 && i <= 371;
        // The comparison works both ways: a slot outside the display's set must be untouched, and
        // one of its own 186 slots (odd, 1 to 371) must have changed. An object that no operation
        // writes fails here just as a stray write does.
        EXPECT_EQ(ours, !dispfix::SameSprite(before.s[i], after.s[i])) << "slot " << i;
    }
    for (int i = 0; i < TextureMax; i++) {
        EXPECT_EQ(banks[i], TGameScreen_GetTexture(scr, i)) << "bank slot " << i;
    }
}

// Puts many kinds of object on screen at once, including a start burst and the game-over letters,
// so that the destroy has something to hide in very different parts of the object table.
TEST_F(DispTest, DestroyHidesAll186)
{
    for (int i = 0; i < 24; i++) {
        Put(i, 1 + i % 5);
    }
    Put(30, 3)->LineTimer = 3;
    d->super->UA.HaveBlock = 1;
    TPuzzleDisp_DispField(d);
    TPuzzleDisp_DispField(d);
    TPuzzleDisp_DispReady(d, 76);
    TPuzzleDisp_DispField(d);
    TPuzzleDisp_DispGameover(d, 200);
    int shown = 0;
    for (int k = 0; k < DispObjMax; k++) {
        shown += TGameScreen_GetSprite(scr, DisplayFirstSprite + DisplaySpriteStride * k)->DispSw == 1;
    }
    // Guards the test itself. If the set-up had shown next to nothing, the loop after the destroy
    // would pass without proving that anything was hidden.
    EXPECT_GT(shown, 60);
    TPuzzleDisp_Destroy(d);
    // The display is gone, so the fixture's pointer must not be used or destroyed again. For the
    // same reason the loop below computes the slot numbers from DisplayFirstSprite and
    // DisplaySpriteStride instead of going through the display's object table.
    d = nullptr;
    for (int k = 0; k < DispObjMax; k++) {
        EXPECT_EQ(0, TGameScreen_GetSprite(scr, DisplayFirstSprite + DisplaySpriteStride * k)->DispSw) << k;
    }
}

// A mode outside the three known ones, or a null screen, must be refused before anything happens:
// no display, no sprite written and no random number taken. A draw made before the refusal would
// shift the sequence for everything that follows.
TEST_F(DispTest, UnknownModeGivesNoDisplayAndDrawsNoRandom)
{
    const std::vector<int> r = RandSeq(9, 1);
    dispfix::Poison(scr);
    const dispfix::SpriteSnap before = dispfix::Snap(scr);
    srand(9);
    for (int mode : {-1, 3, 100, INT_MIN}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(nullptr, TPuzzleDisp_Create(mode, LevelEasy, scr));
    }
    EXPECT_EQ(nullptr, TPuzzleDisp_Create(MODE_CHALLENGE, LevelEasy, nullptr));
    EXPECT_EQ(r[0], rand());
    const dispfix::SpriteSnap after = dispfix::Snap(scr);
    for (int i = 0; i < SpriteMax; i++) {
        EXPECT_TRUE(dispfix::SameSprite(before.s[i], after.s[i])) << "slot " << i;
    }
}

// Needs no fixture, since no screen or display is involved. The random check at the end makes sure
// that a call given null returns before it reaches any drawing of random numbers, such as the 72
// draws a start burst takes at time 76.
TEST(PuzDispNull, EveryOperationGivenNullDoesNothing)
{
    const std::vector<int> r = RandSeq(3, 1);
    srand(3);
    TPuzzleDisp_DispField(nullptr);
    TPuzzleDisp_DispReady(nullptr, 76);
    TPuzzleDisp_DispGameover(nullptr, 0);
    TPuzzleDisp_DispClear(nullptr);
    TPuzzleDisp_KiraRequest(nullptr, 10, 10, 60);
    TPuzzleDisp_Destroy(nullptr);
    EXPECT_EQ(r[0], rand());
}

// ---------------------------------------------------------------- background and blocks

TEST_F(DispTest, BackgroundAndStrips)
{
    // Each strip is copied from the same place on the sheet as it is shown at, for instance (4,
    // 220) to (4, 220). It therefore repeats the background exactly and hides the part of a block
    // that sticks out of the field at that edge.
    TPuzzleDisp_DispField(d);
    EXPECT_LOOK(Shown(0, 0, 480, 360, 0, 0), Obj(ObjBack));
    EXPECT_LOOK(Shown(4, 220, 192, 4, 4, 220), Obj(ObjStripBottom));
    EXPECT_LOOK(Shown(81, 0, 192, 4, 81, 0), Obj(ObjStripTop));
    for (int k : {0, 115, 116}) {
        EXPECT_EQ(d->texture[0], Obj(k)->Texture);
    }
}

TEST_F(DispTest, BlockLooks)
{
    // A cell is at x 4 + 24 * column and y 220 - 24 * row, except that row 0 rests at 224. The
    // swap offsets are added to both, PopupOffset pushes down and DropOffset lifts. Cell 20 is
    // column 4, row 2, so (100, 172), and a DropOffset of 12 puts it at y 160.
    struct Case {
        const char *name;
        int cell, color, line, swx, swy, pop, drop;
        Look want;
    };
    // Colours 1 to 15 take their tile at 24 * (colour - 1) in the row at 272, and 17 to 31 the
    // same tiles in the row at 296, so 19 gives (48, 296). While LineTimer runs from 14 down to 3,
    // even values show the flash tile and odd ones the block's own; 2 and 1 show the burst tile
    // whatever the colour.
    const Case cases[] = {
        {"index 0 at rest", 0, 1, 0, 0, 0, 0, 0, Shown(4, 224, 24, 24, 0, 272)},
        {"index 8", 8, 2, 0, 0, 0, 0, 0, Shown(4, 196, 24, 24, 24, 272)},
        {"index 79, colour 3", 79, 3, 0, 0, 0, 0, 0, Shown(172, 4, 24, 24, 48, 272)},
        {"colour 15, last tile", 13, 15, 0, 0, 0, 0, 0, Shown(124, 196, 24, 24, 336, 272)},
        {"game-over colour 19", 79, 19, 0, 0, 0, 0, 0, Shown(172, 4, 24, 24, 48, 296)},
        {"game-over colour 31", 5, 31, 0, 0, 0, 0, 0, Shown(124, 224, 24, 24, 336, 296)},
        {"game-over colour 17", 5, 17, 0, 0, 0, 0, 0, Shown(124, 224, 24, 24, 0, 296)},
        {"swap offsets", 9, 4, 0, 12, 6, 0, 0, Shown(40, 202, 24, 24, 72, 272)},
        {"displaced block dips", 10, 5, 0, -4, 4, 0, 0, Shown(48, 200, 24, 24, 96, 272)},
        {"popup row 0 off screen", 3, 1, 0, 0, 0, 24, 0, Shown(76, 248, 24, 24, 0, 272)},
        {"popup row 2", 18, 1, 0, 0, 0, 12, 0, Shown(52, 184, 24, 24, 0, 272)},
        {"drop", 20, 6, 0, 0, 0, 0, 12, Shown(100, 160, 24, 24, 120, 272)},
        {"erase 15 own tile", 20, 6, 15, 0, 0, 0, 0, Shown(100, 172, 24, 24, 120, 272)},
        {"erase 14 flash", 20, 6, 14, 0, 0, 0, 0, Shown(100, 172, 24, 24, 96, 48)},
        {"erase 13 own tile", 20, 6, 13, 0, 0, 0, 0, Shown(100, 172, 24, 24, 120, 272)},
        {"erase 4 flash", 20, 6, 4, 0, 0, 0, 0, Shown(100, 172, 24, 24, 96, 48)},
        {"erase 3 own tile", 20, 6, 3, 0, 0, 0, 0, Shown(100, 172, 24, 24, 120, 272)},
        {"erase 2 burst", 20, 6, 2, 0, 0, 0, 0, Shown(100, 172, 24, 24, 120, 48)},
        {"erase 1 burst", 20, 6, 1, 0, 0, 0, 0, Shown(100, 172, 24, 24, 120, 48)},
        {"erase 2 of a game-over tile", 20, 22, 2, 0, 0, 0, 0, Shown(100, 172, 24, 24, 120, 48)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rules are emptied for every case so that the block placed below is the only one. The
        // loop at the end relies on this when it expects all other cells to be hidden, which also
        // catches a block drawn through the wrong object.
        ClearRules();
        ParkTanuki();
        Block *bl = Put(c.cell, c.color);
        bl->LineTimer = c.line;
        bl->SwapOffsetX = c.swx;
        bl->SwapOffsetY = c.swy;
        bl->PopupOffset = c.pop;
        bl->DropOffset = c.drop;
        TPuzzleDisp_DispField(d);
        EXPECT_LOOK(c.want, Obj(ObjBlock + c.cell));
        EXPECT_EQ(d->texture[0], Obj(ObjBlock + c.cell)->Texture);
        for (int i = 0; i < FieldCells; i++) {
            if (i != c.cell) {
                EXPECT_EQ(0, Obj(ObjBlock + i)->DispSw) << "cell " << i;
            }
        }
    }
}

// An unusable colour must hide the sprite and also leave a source rectangle inside the sheet.
// INT_MIN and INT_MAX are in the list because a tile offset computed before the range check would
// overflow.
TEST_F(DispTest, ColourWithoutATileIsNotDrawn)
{
    // Anything outside 1-15 and 17-31 would take its source from left of
    // the sheet or beyond the tile rows.
    for (int color : {0, 16, 32, 40, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(color);
        ClearRules();
        ParkTanuki();
        // These three values choose the block's own tile, the flash tile and the burst tile. The
        // last two do not depend on the colour, so a colour check made only where the own tile is
        // picked would let them through.
        for (int line : {0, 14, 2}) {
            Put(12, color)->LineTimer = line;
            TPuzzleDisp_DispField(d);
            const TGameSprite *s = Obj(ObjBlock + 12);
            EXPECT_EQ(0, s->DispSw) << "LineTimer " << line;
            EXPECT_GE(s->tx, 0);
            EXPECT_LE(s->tx + s->w, dispfix::SheetW);
            EXPECT_GE(s->ty, 0);
            EXPECT_LE(s->ty + s->h, dispfix::SheetH);
        }
    }
}

// A cell's sprite keeps its last state until something writes it, so the field pass has to hide
// empty cells actively and not merely skip them. Skipping would leave a removed block standing on
// the screen.
TEST_F(DispTest, CellShownThenEmptiedIsHiddenAtOnce)
{
    ParkTanuki();
    Put(33, 2);
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(1, Obj(ObjBlock + 33)->DispSw);
    d->super->Field[33] = nullptr;
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(0, Obj(ObjBlock + 33)->DispSw);
}

// Only LineTimer 3 sets off sparkles, three for each block; the neighbours at 14 and 2 must add
// none. Two blocks give six sparkles and twelve draws, and the thirteenth value fetched below
// shows that nothing else was drawn.
TEST_F(DispTest, EraseAtLineTimer3BurstsFromTheBlockCentre)
{
    ParkTanuki();
    Block *a = Put(9, 2); // row 1, column 1: drawn at (28, 196)
    a->LineTimer = 3;
    Block *b = Put(20, 4); // row 2, column 4, dipping: drawn at (100 + 3, 172 + 2)
    b->LineTimer = 3;
    b->SwapOffsetX = 3;
    b->SwapOffsetY = 2;
    Put(21, 4)->LineTimer = 14;
    Put(22, 4)->LineTimer = 2;
    const std::vector<int> r = RandSeq(77, 13);
    srand(77);
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(6, LiveKira());
    EXPECT_EQ(r[12], rand()) << "two draws per sparkle, nothing else";
    // The centre is the drawn position plus half a tile, swap offsets included: 28 + 12 = 40 and
    // 196 + 12 = 208 for the first block, 103 + 12 = 115 and 174 + 12 = 186 for the second.
    const int cx[6] = {40, 40, 40, 115, 115, 115};
    const int cy[6] = {208, 208, 208, 186, 186, 186};
    for (int k = 0; k < 6; k++) {
        SCOPED_TRACE(k);
        const Kira &kk = d->kirakira[k];
        // Positions and speeds are in units of 1/65536 pixel. Taking 32768 off a table entry gives
        // the signed sine or cosine, and the factor 4.0 is the burst's strength of 60 divided by
        // 15, so one component reaches at most 2 pixels a frame. The first draw of each pair sets
        // the cosine, the second the sine.
        const int dx = static_cast<int>((disp_cos[r[2 * k] % 360] - 32768) * 4.0);
        const int dy = static_cast<int>((disp_sin[r[2 * k + 1] % 360] - 32768) * 4.0);
        EXPECT_EQ(dx, kk.dx);
        EXPECT_EQ(dy, kk.dy);
        // Already moved and drawn once by the same frame.
        EXPECT_EQ(cx[k] * 65536 + dx, kk.x);
        EXPECT_EQ(cy[k] * 65536 + dy, kk.y);
        EXPECT_EQ(1, kk.timer);
        EXPECT_LOOK(Shown(kk.x / 65536, kk.y / 65536, 11, 11, 144, 320), Obj(ObjKira + k));
    }
    // The same block still at 3 in the next frame bursts again.
    srand(5);
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(12, LiveKira());
}

// Within one frame the blocks burst before the drifting objects respawn: the
// order of the draws fixes every later block colour, so replays hang on it.
TEST_F(DispTest, BurstsDrawBeforeTheDriftingObjects)
{
    // One object is put at y 0, which makes it respawn in the same frame as the burst. The six
    // draws of the three sparkles must come first (r[0] to r[5]), then the new y (r[6]) and the
    // new x (r[7]); r[8] proves that no further draw was made.
    ParkTanuki();
    d->tanuki[1].y = 0;
    Put(9, 2)->LineTimer = 3;
    const std::vector<int> r = RandSeq(55, 9);
    srand(55);
    TPuzzleDisp_DispField(d);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(static_cast<int>((disp_cos[r[2 * k] % 360] - 32768) * 4.0), d->kirakira[k].dx);
        EXPECT_EQ(static_cast<int>((disp_sin[r[2 * k + 1] % 360] - 32768) * 4.0), d->kirakira[k].dy);
    }
    EXPECT_EQ(r[6] % 40 + 340, d->tanuki[1].y);
    EXPECT_EQ(r[7] % 132, d->tanuki[1].x);
    EXPECT_EQ(r[8], rand());
}

// Thirteen blocks ask for 39 sparkles while only 36 exist. Cells are handled in rising index order
// and requests beyond the last free slot are dropped, so the shortage falls on the highest cell
// alone.
TEST_F(DispTest, SparklesRunningShortGoToTheLowerCellsFirst)
{
    ParkTanuki();
    for (int i = 0; i < 13; i++) {
        Put(8 + i, 1)->LineTimer = 3;
    }
    srand(4);
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(36, LiveKira());
    for (int k = 0; k < KiraMax; k++) {
        SCOPED_TRACE(k);
        const int cell = 8 + k / 3; // cell 20, the thirteenth, gets none
        const int cx = 4 + 24 * (cell % 8) + 12;
        const int cy = 220 - 24 * (cell / 8) + 12;
        // The frame that creates a sparkle also moves it once, so taking the speed off again gives
        // back the starting point. Sparkle 35 belongs to cell 19, column 3 and row 2, and must
        // have started at (88, 184).
        EXPECT_EQ(cx * 65536, d->kirakira[k].x - d->kirakira[k].dx);
        EXPECT_EQ(cy * 65536, d->kirakira[k].y - d->kirakira[k].dy);
    }
}

// ---------------------------------------------------------------- cursor and indicator

TEST_F(DispTest, CursorHoldingAndNot)
{
    // The flash covers the cell itself, at x 4 + 24 * X and y 220 - 24 * Y plus the offsets, and
    // the frame is 4 pixels further right and down. At (4, 4) that is (100, 124) for the flash and
    // (104, 128) for the frame. Any nonzero HaveBlock in the table selects the holding frame, but
    // only the value 1 brings the flash.
    struct Case {
        const char *name;
        int have, x, y, swx, swy, pop;
        Look frame;
        Look flash; // DispSw only when hidden
    };
    const Look hidden = {0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"free at 4,4", 0, 4, 4, 0, 0, 0, Shown(104, 128, 24, 24, 48, 320), hidden},
        {"free at 0,1", 0, 0, 1, 0, 0, 0, Shown(8, 200, 24, 24, 48, 320), hidden},
        {"free at 7,9", 0, 7, 9, 0, 0, 0, Shown(176, 8, 24, 24, 48, 320), hidden},
        {"holding at 4,4", 1, 4, 4, 0, 0, 0, Shown(104, 128, 24, 24, 72, 320),
         Shown(100, 124, 24, 24, 24, 320)},
        {"holding, moving", 1, 2, 3, -6, 4, 0, Shown(50, 156, 24, 24, 72, 320),
         Shown(46, 152, 24, 24, 24, 320)},
        {"holding, carried up", 1, 2, 5, 0, 0, 18, Shown(56, 122, 24, 24, 72, 320),
         Shown(52, 118, 24, 24, 24, 320)},
        {"HaveBlock 2: holding frame, no flash", 2, 4, 4, 0, 0, 0, Shown(104, 128, 24, 24, 72, 320), hidden},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearRules();
        ParkTanuki();
        d->disptimer = 0; // the frame drawn is frame 1, odd
        Cursor &ua = d->super->UA;
        ua.HaveBlock = c.have;
        ua.X = c.x;
        ua.Y = c.y;
        ua.SwapOffsetX = c.swx;
        ua.SwapOffsetY = c.swy;
        ua.PopupOffset = c.pop;
        TPuzzleDisp_DispField(d);
        EXPECT_LOOK(c.frame, Obj(ObjCursor));
        // For a hidden flash only the switch is compared, as its other fields may keep whatever an
        // earlier case left in them.
        if (c.flash.DispSw == 0) {
            EXPECT_EQ(0, Obj(ObjHeldFlash)->DispSw);
        } else {
            EXPECT_LOOK(c.flash, Obj(ObjHeldFlash));
        }
    }
}

// The flash alternates with the parity of disptimer, which is already 1 when the first frame is
// drawn: source x 24 on odd frames, 0 on even ones. The frame around it must stay steady at 72
// meanwhile.
TEST_F(DispTest, HeldFlashAlternatesEveryFrame)
{
    ParkTanuki();
    d->super->UA.HaveBlock = 1;
    for (int f = 1; f <= 6; f++) {
        SCOPED_TRACE(f);
        TPuzzleDisp_DispField(d);
        ASSERT_EQ(f, d->disptimer);
        EXPECT_EQ(f % 2 ? 24 : 0, Obj(ObjHeldFlash)->tx);
        EXPECT_EQ(320, Obj(ObjHeldFlash)->ty);
        EXPECT_EQ(72, Obj(ObjCursor)->tx);
    }
    // Letting go has to show in the very next frame: the flash goes away and the frame falls back
    // to the free look, with no blink left over to finish.
    d->super->UA.HaveBlock = 0;
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(0, Obj(ObjHeldFlash)->DispSw);
    EXPECT_EQ(48, Obj(ObjCursor)->tx);
}

// Below 48 the indicator blinks with the parity of NextTimer, and above that it stays at source x
// 0. The pair 49 and 47 proves the limit, since both are odd but only 47 blinks. The value -1 must
// count as odd too, which a test for a remainder equal to 1 would miss, because -1 % 2 is -1 in
// C++.
TEST_F(DispTest, NextRiseIndicatorFrames)
{
    struct Case {
        int next, tx;
    };
    const Case cases[] = {{1000, 0}, {49, 0}, {48, 0}, {47, 32}, {46, 0}, {1, 32}, {0, 0}, {-1, 32}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        ParkTanuki();
        d->super->NextTimer = c.next;
        TPuzzleDisp_DispField(d);
        EXPECT_LOOK(Shown(84, 212, 32, 16, c.tx, 344), Obj(ObjNext));
    }
}

// ---------------------------------------------------------------- labels and numbers

TEST_F(DispTest, LabelsStandStill)
{
    // The three labels have different widths but share their right edge at x 312: 264 + 48, 212 +
    // 100 and 269 + 43. A change to a label's width therefore needs a matching change to its x.
    TPuzzleDisp_DispField(d);
    EXPECT_LOOK(Shown(264, 27, 48, 18, 368, 288), Obj(ObjScoreLabel));
    EXPECT_LOOK(Shown(212, 75, 100, 18, 368, 306), Obj(ObjEraseLabel));
    EXPECT_LOOK(Shown(269, 123, 43, 18, 368, 324), Obj(ObjLevelLabel));
}

TEST_F(DispTest, NumbersRightAlignedWithBlankLeadingZeros)
{
    struct Case {
        const char *name;
        int score, erase, level;
        const char *score_s; // eight positions, '.' hidden
        const char *erase_s; // five
        const char *level_s; // two
    };
    // The order of the cases matters. The display is not reset between them, so the small numbers
    // after the largest ones prove that digits left over from the previous frame are hidden again.
    // Values beyond the available positions are held at all nines, and negative ones at 0.
    const Case cases[] = {
        {"zero", 0, 0, 1, ".......0", "....0", ".1"},
        {"inner zero shown", 506, 30, 7, ".....506", "...30", ".7"},
        {"ten", 12345678, 99999, 10, "12345678", "99999", "10"},
        {"too large shows nines", 100000000, 100000, 100, "99999999", "99999", "99"},
        {"largest int", INT_MAX, INT_MAX, INT_MAX, "99999999", "99999", "99"},
        {"shrinks the same frame", 5, 7, 3, ".......5", "....7", ".3"},
        {"negative shows 0", -506, -1, INT_MIN, ".......0", "....0", ".0"},
        {"one below limit", 99999999, 10000, 99, "99999999", "10000", "99"},
    };
    struct Num {
        int x, y, n, o;
    };
    // Gives the x and y of the first digit, the count of digits and the first object index. The
    // indices follow on without a gap: 171 + 8 = 179, 179 + 5 = 184, and the level's two digits
    // end at object 185, the last one.
    const Num nums[3] = {{248, 48, 8, 171}, {272, 96, 5, 179}, {284, 144, 2, 184}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParkTanuki();
        d->super->Score = c.score;
        d->super->EraseBlock = c.erase;
        d->super->Level = c.level;
        TPuzzleDisp_DispField(d);
        const char *want[3] = {c.score_s, c.erase_s, c.level_s};
        for (int m = 0; m < 3; m++) {
            ASSERT_EQ(static_cast<size_t>(nums[m].n), strlen(want[m]));
            for (int j = 0; j < nums[m].n; j++) {
                SCOPED_TRACE("number " + std::to_string(m) + " position " + std::to_string(j));
                const TGameSprite *s = Obj(nums[m].o + j);
                // Leading zeros are hidden, not drawn as blanks. The last position is shown even
                // for 0, and a zero inside the number, as in 506, stays visible.
                if (want[m][j] == '.') {
                    EXPECT_EQ(0, s->DispSw);
                } else {
                    const int digit = want[m][j] - '0';
                    EXPECT_LOOK(Shown(nums[m].x + 8 * j, nums[m].y, 8, 16, 368 + 8 * digit, 272), s);
                    EXPECT_EQ(d->texture[0], s->Texture);
                }
            }
        }
    }
    // The named positions: score 0 at x 304, level 7 at 292, erase ends at 311.
    d->super->Score = 0;
    d->super->Level = 7;
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(304, Obj(ObjScoreDigits + 7)->x);
    EXPECT_EQ(292, Obj(ObjLevelDigits + 1)->x);
    EXPECT_EQ(311, Obj(ObjEraseDigits + 4)->x + 8 - 1);
}

// ---------------------------------------------------------------- character and drifting objects

TEST_F(DispTest, CharacterFrameFollowsA64FrameCycle)
{
    // The frame number modulo 64 is divided by 8 to give a step: steps 0 to 4 show (0, 16), 5 and
    // 7 show (192, 16) and 6 shows (0, 272). The spans run past 128 so that the wrap is crossed
    // twice. They must join without gaps, because one frame is drawn for each t and disptimer has
    // to keep pace.
    struct Span {
        int from, to, tx, ty;
    };
    const Span spans[] = {{1, 39, 0, 16},     {40, 47, 192, 16},   {48, 55, 0, 272},
                          {56, 63, 192, 16},  {64, 103, 0, 16},    {104, 111, 192, 16},
                          {112, 119, 0, 272}, {120, 127, 192, 16}, {128, 130, 0, 16}};
    SDL_Surface *pic = TGameScreen_GetTexture(scr, TextureCharacter);
    for (const Span &s : spans) {
        for (int t = s.from; t <= s.to; t++) {
            SCOPED_TRACE(t);
            ParkTanuki();
            TPuzzleDisp_DispField(d);
            ASSERT_EQ(t, d->disptimer);
            EXPECT_LOOK(Shown(4, 4, 192, 217, s.tx, s.ty), Obj(ObjChara));
            EXPECT_EQ(pic, Obj(ObjChara)->Texture);
        }
    }
    EXPECT_EQ(pic, d->texture[DisplayTextureCharacter]);
}

// The character's picture is looked up in its bank slot again for every frame, unlike the pictures
// fetched once at creation. The game can thus change the picture during play without making a new
// display, and the display's own entry must be updated along with the sprite.
TEST_F(DispTest, NewPictureInSlot8ShowsFromTheNextFrame)
{
    ParkTanuki();
    for (int i = 0; i < 44; i++) {
        TPuzzleDisp_DispField(d);
    }
    SDL_Surface *old_pic = TGameScreen_GetTexture(scr, TextureCharacter);
    EXPECT_EQ(old_pic, Obj(ObjChara)->Texture);
    dispfix::LoadChara(scr, 2);
    SDL_Surface *new_pic = TGameScreen_GetTexture(scr, TextureCharacter);
    // Without this check a failed load would leave null on both sides of the comparisons below,
    // and they would pass for the wrong reason.
    ASSERT_NE(nullptr, new_pic);
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(new_pic, Obj(ObjChara)->Texture);
    EXPECT_EQ(new_pic, d->texture[DisplayTextureCharacter]);
    // The animation goes on where it was: frame 45 is in step 5.
    EXPECT_LOOK(Shown(4, 4, 192, 217, 192, 16), Obj(ObjChara));
    // An empty slot 8 leaves the character without a picture, not stale.
    TGameScreen_LoadTexture(scr, 8, "no_such_picture.png");
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(nullptr, Obj(ObjChara)->Texture);
}

// The sway runs through a full circle every 120 pixels of height. At y 30 the angle is 90, and
// 65535 / 8192 gives 7; at y 90 the angle is 270, and 1 / 8192 gives 0; at y 10 the angle is 30,
// and 49151 / 8192 truncates to 5.
TEST_F(DispTest, TanukiSway)
{
    struct Case {
        int y_after, sway;
    };
    // sway = disp_sin[3 * (y mod 120) mod 360] / 8192
    const Case cases[] = {{120, 4}, {240, 4}, {0, 4}, {30, 7}, {60, 4}, {90, 0}, {150, 7}, {10, 5}, {119, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y_after);
        ParkTanuki();
        d->tanuki[1].x = 17;
        // Set one higher because the object moves up by one pixel before it is drawn, and the sway
        // is taken from the height after the move.
        d->tanuki[1].y = c.y_after + 1;
        TPuzzleDisp_DispField(d);
        EXPECT_EQ(c.y_after, d->tanuki[1].y);
        EXPECT_LOOK(Shown(4 + 20 + 17 + c.sway, c.y_after, 36, 22, 72, 344), Obj(ObjTanuki + 1));
        EXPECT_EQ(d->texture[0], Obj(ObjTanuki + 1)->Texture);
    }
}

// An object found at y 0 restarts at a height of 340 to 379 and takes its x afterwards. Object 1
// does not restart and uses up no random number, so object 2 must get the third and fourth values.
// The new height is drawn in the same frame, without the usual step up.
TEST_F(DispTest, TanukiRespawnDrawsYThenXInObjectOrder)
{
    ParkTanuki();
    d->tanuki[0].y = 0;
    d->tanuki[2].y = 0;
    d->tanuki[3].y = 5;
    const std::vector<int> r = RandSeq(123, 5);
    srand(123);
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(r[0] % 40 + 340, d->tanuki[0].y);
    EXPECT_EQ(r[1] % 132, d->tanuki[0].x);
    EXPECT_EQ(r[2] % 40 + 340, d->tanuki[2].y);
    EXPECT_EQ(r[3] % 132, d->tanuki[2].x);
    EXPECT_EQ(4, d->tanuki[3].y);
    EXPECT_EQ(r[4], rand());
    EXPECT_EQ(d->tanuki[0].y, Obj(ObjTanuki)->y);
    EXPECT_EQ(d->tanuki[2].y, Obj(ObjTanuki + 2)->y);
}

TEST_F(DispTest, TanukiStayInTheirBand)
{
    srand(8);
    // Enough frames for repeated respawns: the lowest object starts at 700 and needs about that
    // many frames to reach the top, while a respawned one needs at most 379 more. The x limits
    // follow from 4 + 20 as the least and 24 + 131 + 7 = 162 as the most.
    for (int f = 0; f < 3000; f++) {
        TPuzzleDisp_DispField(d);
        for (int i = 0; i < TanukiMax; i++) {
            const TGameSprite *s = Obj(ObjTanuki + i);
            ASSERT_GE(s->y, 0) << "frame " << f;
            ASSERT_LE(s->y, 700);
            ASSERT_GE(s->x, 24);
            ASSERT_LE(s->x, 162);
        }
    }
}

// ---------------------------------------------------------------- sparkles

TEST_F(DispTest, ThirtySeventhSparkleChangesNothing)
{
    ParkTanuki();
    srand(5);
    for (int n = 0; n < KiraMax; n++) {
        TPuzzleDisp_KiraRequest(d, 50, 50, 60);
    }
    // All slots must really be taken here, or the extra request below would find room and test
    // nothing.
    ASSERT_EQ(KiraMax, LiveKira());
    Kira before[KiraMax];
    std::copy(std::begin(d->kirakira), std::end(d->kirakira), std::begin(before));
    const int next = rand();
    // Replays the same seed and skips the 72 values that the 36 accepted requests used, which
    // brings the generator back to the point where next was read. Only then can the last check
    // tell whether the dropped request drew anything.
    srand(5);
    for (int n = 0; n < 2 * KiraMax; n++) {
        rand();
    }
    TPuzzleDisp_KiraRequest(d, 10, 10, 200);
    EXPECT_TRUE(SameKira(before, d->kirakira));
    EXPECT_EQ(next, rand()) << "a dropped request draws no random numbers";
}

// Slot 0 is started 11 frames before the others, so after 22 frames it is the only one to have
// ended. The new request must then land there and start afresh, with its timer at 0 and the full
// life of 22 frames.
TEST_F(DispTest, RequestTakesTheLowestFreeSlot)
{
    ParkTanuki();
    srand(6);
    TPuzzleDisp_KiraRequest(d, 20, 20, 60); // slot 0
    for (int f = 0; f < 11; f++) {
        TPuzzleDisp_DispField(d);
    }
    for (int n = 1; n < KiraMax; n++) {
        TPuzzleDisp_KiraRequest(d, 30, 30, 60);
    }
    for (int f = 0; f < 11; f++) {
        TPuzzleDisp_DispField(d);
    }
    EXPECT_EQ(0, d->kirakira[0].DispSw);
    EXPECT_EQ(0, Obj(ObjKira)->DispSw);
    EXPECT_EQ(KiraMax - 1, LiveKira());
    TPuzzleDisp_KiraRequest(d, 77, 66, 60);
    EXPECT_EQ(1, d->kirakira[0].DispSw);
    EXPECT_EQ(77 * 65536, d->kirakira[0].x);
    EXPECT_EQ(66 * 65536, d->kirakira[0].y);
    EXPECT_EQ(0, d->kirakira[0].timer);
    EXPECT_EQ(22, d->kirakira[0].timer_end);
}

// A strength of 0 makes both speeds 0 whatever angles are drawn, so only the timer can change the
// look and no seed is needed.
TEST_F(DispTest, StillSparkleFadesOverItsLife)
{
    ParkTanuki();
    TPuzzleDisp_KiraRequest(d, 40, 30, 0);
    ASSERT_EQ(0, d->kirakira[0].dx);
    ASSERT_EQ(0, d->kirakira[0].dy);
    // alpha by timer at drawing; 12 to 21 from the fade table
    const int alpha[22] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                           255, 232, 209, 186, 163, 140, 116, 93,  70,  47,  24};
    for (int t = 0; t < 22; t++) {
        SCOPED_TRACE(t);
        TPuzzleDisp_DispField(d);
        // The sparkle is switched off by the draw at timer 21, yet its alpha is still expected to
        // be written as 24. The faintest value that is actually shown is 47, one frame earlier.
        const Look want = {t < 21 ? 1 : 0, 40, 30, 11, 11, 144, 320, alpha[t]};
        EXPECT_LOOK(want, Obj(ObjKira));
        EXPECT_EQ(t < 21 ? 1 : 0, d->kirakira[0].DispSw);
    }
}

TEST_F(DispTest, SparkleAt100x50MovesRightAndSlows)
{
    // Seed 11680 makes both angle draws 0 (mod 360): cosine 65536, sine 32768.
    srand(11680);
    // Which values a seed gives depends on the C library's rand(). These two checks stop the test
    // at once where the seed does not produce the needed angles, so that the failure does not look
    // like a fault in the sparkle's motion.
    ASSERT_EQ(0, rand() % 360);
    ASSERT_EQ(0, rand() % 360);
    srand(11680);
    ParkTanuki();
    TPuzzleDisp_KiraRequest(d, 100, 50, 60);
    EXPECT_EQ(131072, d->kirakira[0].dx);
    EXPECT_EQ(0, d->kirakira[0].dy);
    // 2 px for seven frames, then 1.5, 1.125, 0.84375 ...
    const int xs[10] = {102, 104, 106, 108, 110, 112, 114, 115, 116, 117};
    // Positions are truncated to whole pixels while the fraction is kept: the eighth move reaches
    // 115.5 and is drawn at 115, the ninth 116.625 at 116, the tenth 117.46875 at 117. Each
    // slowing multiplies the speed by 192 / 256, and 131072 slowed four times is 41472.
    for (int f = 0; f < 10; f++) {
        SCOPED_TRACE(f);
        TPuzzleDisp_DispField(d);
        EXPECT_EQ(xs[f], Obj(ObjKira)->x);
        EXPECT_EQ(50, Obj(ObjKira)->y);
    }
    EXPECT_EQ(41472, d->kirakira[0].dx) << "slowed four times, after the seventh move";
}

TEST_F(DispTest, NegativeSpeedsTruncateTowardZero)
{
    ParkTanuki();
    // The sparkle is filled in by hand because a request could not give exactly these speeds. Its
    // sprite pointer is left alone, as it was bound when the display was created.
    Kira &k = d->kirakira[0];
    k.DispSw = 1;
    k.timer = 0;
    k.timer_end = 22;
    k.x = 0;
    k.y = 3 * 65536;
    k.dx = -16384; // -0.25 px
    k.dy = -98304; // -1.5 px
    // After three moves of a quarter pixel x is -0.75 and still drawn at 0; only a full -1 shows
    // as -1. Turning the division by 65536 into a right shift would round down and draw -1 from
    // the first frame.
    const int xs[4] = {0, 0, 0, -1};
    const int ys[4] = {1, 0, -1, -3};
    for (int f = 0; f < 4; f++) {
        SCOPED_TRACE(f);
        TPuzzleDisp_DispField(d);
        EXPECT_EQ(xs[f], Obj(ObjKira)->x);
        EXPECT_EQ(ys[f], Obj(ObjKira)->y);
    }
    // Slowing also truncates toward zero: -3 * 192 / 256 is -2, not -3.
    k.timer = 10;
    k.dx = -3;
    k.dy = 3;
    TPuzzleDisp_DispField(d);
    EXPECT_EQ(-2, k.dx);
    EXPECT_EQ(2, k.dy);
}

// With a strength of 60 the limit is 32768 * 60 / 15 = 131072, which is 2 pixels or 60 / 30. It
// holds for each component on its own, not for the length of the two together, since they come
// from separate angles.
TEST_F(DispTest, RequestedSpeedComponentsStayWithinLOver30)
{
    srand(31);
    for (int n = 0; n < 2000; n++) {
        TPuzzleDisp_KiraRequest(d, 0, 0, 60);
        const Kira &k = d->kirakira[0];
        ASSERT_LE(std::abs(k.dx), 2 * 65536);
        ASSERT_LE(std::abs(k.dy), 2 * 65536);
        // Frees slot 0 so that the next request goes there again. Otherwise the slots would fill
        // up and the loop would keep checking one old sparkle.
        d->kirakira[0].DispSw = 0;
    }
}

// ---------------------------------------------------------------- titles

TEST_F(DispTest, ReadyAndStartTitles)
{
    // The first title climbs 20 pixels at every second time value, from 460 below the 360-pixel
    // screen to 160: time 27 counts as step 13 and gives 460 - 260 = 200. It rests from 30 to 75,
    // the start title takes over from 76 to 149, and from 150 on the sprite is hidden.
    struct Case {
        int time;
        Look want;
    };
    const Look hidden = {0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {0, Shown(12, 460, 170, 44, 192, 272)},
        {1, Shown(12, 460, 170, 44, 192, 272)},
        {2, Shown(12, 440, 170, 44, 192, 272)},
        {27, Shown(12, 200, 170, 44, 192, 272)},
        {28, Shown(12, 180, 170, 44, 192, 272)},
        {29, Shown(12, 180, 170, 44, 192, 272)},
        {30, Shown(12, 160, 170, 44, 192, 272)},
        {75, Shown(12, 160, 170, 44, 192, 272)},
        {76, Shown(44, 160, 114, 44, 192, 317)},
        {77, Shown(44, 160, 114, 44, 192, 317)},
        {149, Shown(44, 160, 114, 44, 192, 317)},
        {150, hidden},
        {168, hidden},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        srand(2);
        const int first = rand();
        srand(2);
        TPuzzleDisp_DispReady(d, c.time);
        if (c.want.DispSw == 0) {
            EXPECT_EQ(0, Obj(ObjTitle)->DispSw);
        } else {
            EXPECT_LOOK(c.want, Obj(ObjTitle));
            EXPECT_EQ(d->texture[0], Obj(ObjTitle)->Texture);
        }
        if (c.time == 76) {
            EXPECT_EQ(KiraMax, LiveKira());
        } else {
            EXPECT_EQ(first, rand()) << "no burst outside time 76";
        }
        // Empties the slots after each case. With all of them still taken from time 76, a wrong
        // second burst at 77 would be dropped without drawing a random number, and the check on
        // rand() could not notice it.
        for (Kira &k : d->kirakira) {
            k.DispSw = 0;
        }
    }
}

// The burst starts at the middle of the start title: 44 + 114 / 2 = 101 and 160 + 44 / 2 = 182.
// Its strength of 200 asks for 72 draws, two for each of the 36 sparkles.
TEST_F(DispTest, StartBurstFillsAllSlotsFromTheTitleCentre)
{
    const std::vector<int> r = RandSeq(12, 72);
    srand(12);
    TPuzzleDisp_DispReady(d, 76);
    ASSERT_EQ(KiraMax, LiveKira());
    for (int k = 0; k < KiraMax; k++) {
        SCOPED_TRACE(k);
        // Must be a floating division: 200 / 15 in integers would give 13 instead of 13.33 and
        // make the sparkles slower than expected.
        const double f = 200 / 15.0;
        EXPECT_EQ(101 * 65536, d->kirakira[k].x);
        EXPECT_EQ(182 * 65536, d->kirakira[k].y);
        EXPECT_EQ(static_cast<int>((disp_cos[r[2 * k] % 360] - 32768) * f), d->kirakira[k].dx);
        EXPECT_EQ(static_cast<int>((disp_sin[r[2 * k + 1] % 360] - 32768) * f), d->kirakira[k].dy);
    }
    // Slot 32 shares the title's sprite: the title, drawn after the field,
    // keeps it.
    TPuzzleDisp_DispField(d);
    // Source x 144 is the sparkle's tile, so at this point the field pass has taken the shared
    // sprite away from the title. The title call that follows takes it back but leaves the sparkle
    // itself alive.
    EXPECT_EQ(144, Obj(ObjTitle)->tx);
    TPuzzleDisp_DispReady(d, 77);
    EXPECT_LOOK(Shown(44, 160, 114, 44, 192, 317), Obj(ObjTitle));
    EXPECT_EQ(1, d->kirakira[32].DispSw);
}

TEST_F(DispTest, OpeningKeepsTheTitleOverEndingSparkles)
{
    // As the trial game runs it: the field, then the title, in each tick.
    ParkTanuki();
    srand(1);
    for (int time = 0; time <= 168; time++) {
        SCOPED_TRACE(time);
        TPuzzleDisp_DispField(d);
        TPuzzleDisp_DispReady(d, time);
        // The critical tick is 98, when the sparkles end and the one that shares the title's
        // sprite switches it off. The title is drawn after the field in the same tick and so
        // switches it on again; with the two calls swapped it would drop out for that tick.
        if (time >= 76 && time < 150) {
            EXPECT_LOOK(Shown(44, 160, 114, 44, 192, 317), Obj(ObjTitle));
        }
        if (time >= 150) {
            EXPECT_EQ(0, Obj(ObjTitle)->DispSw);
        }
        // Requested after the field at 76, drawn from 77, gone after 98.
        EXPECT_EQ(time >= 76 && time < 98 ? KiraMax : 0, LiveKira());
    }
}

TEST_F(DispTest, GameoverLetters)
{
    struct Case {
        int time, letter;
        Look want;
    };
    // The letters lie side by side on the sheet, so each source x is the previous one plus that
    // letter's width: 192 + 38 = 230, 230 + 37 = 267. The resting places are packed the same way
    // in two rows of four, at y 40 and y 120.
    const int w[8] = {38, 37, 55, 31, 45, 36, 32, 34};
    const int sx[8] = {192, 230, 267, 322, 353, 398, 434, 466};
    const int rx[8] = {28, 66, 103, 158, 28, 73, 109, 141};
    const int ry[8] = {40, 40, 40, 40, 120, 120, 120, 120};
    // Letters come in from the right by 12 pixels every second time value and arrive 10 apart.
    // Letter 0 starts at 28 + 480 = 508 and arrives at 80; at that time letter 1 still has 60
    // pixels to go and is at 66 + 60 = 126. The swing in height shrinks with the distance left and
    // ends at 0.
    std::vector<Case> cases = {
        {0, 0, Shown(508, 40, 38, 52, 192, 362)},
        {1, 0, Shown(508, 40, 38, 52, 192, 362)},
        {32, 0, Shown(316, 40 + (6 * (disp_sin[72] - 32768) * 24) / 32768, 38, 52, 192, 362)},
        {80, 0, Shown(28, 40, 38, 52, 192, 362)},
        {80, 1, Shown(126, 69, 37, 52, 230, 362)},
        {80, 2, Shown(223, 38, 55, 52, 267, 362)},
        {80, 7, Shown(561, -89, 34, 52, 466, 362)},
        {81, 0, Shown(28, 40, 38, 52, 192, 362)},
    };
    for (int time : {150, 151, 200, 100000}) {
        for (int n = 0; n < 8; n++) {
            cases.push_back({time, n, Shown(rx[n], ry[n], w[n], 52, sx[n], 362)});
        }
    }
    for (const Case &c : cases) {
        SCOPED_TRACE("time " + std::to_string(c.time) + " letter " + std::to_string(c.letter));
        TPuzzleDisp_DispGameover(d, c.time);
        EXPECT_LOOK(c.want, Obj(ObjTitle + c.letter));
        EXPECT_EQ(d->texture[0], Obj(ObjTitle + c.letter)->Texture);
    }
    // Letter 7 arrives at time 150 and not before.
    TPuzzleDisp_DispGameover(d, 149);
    // Odd times look like the even time before them, so 149 counts as 148. One step of 12 pixels
    // is then still to come before the resting place at 141, which gives 153.
    EXPECT_EQ(153, Obj(ObjTitle + 7)->x);
    // All eight from the first call.
    TPuzzleDisp_DispGameover(d, 0);
    for (int n = 0; n < 8; n++) {
        EXPECT_EQ(1, Obj(ObjTitle + n)->DispSw);
    }
}

// The game-over letters must be a pure function of the time passed in: no random draw, no movement
// of sparkles or drifting objects and no step of the frame counter. The state is recorded before a
// run of calls and compared afterwards.
TEST_F(DispTest, GameoverIsDrawnFromTimeAloneAndMovesNothingElse)
{
    ParkTanuki();
    srand(3);
    TPuzzleDisp_KiraRequest(d, 60, 60, 60);
    // With slot 0 already taken, this fills slots 1 to 33. Slots 32 and 33 share their sprites
    // with letters 0 and 1, so the letters have live sparkles to write over.
    for (int n = 1; n < 34; n++) {
        TPuzzleDisp_KiraRequest(d, 60, 60, 60);
    }
    TPuzzleDisp_DispField(d);
    ASSERT_EQ(1, d->kirakira[32].DispSw);
    Kira before[KiraMax];
    std::copy(std::begin(d->kirakira), std::end(d->kirakira), std::begin(before));
    const TanuPos t0 = d->tanuki[0];
    const int timer = d->disptimer;
    const Look spark0 = dispfix::LookOf(Obj(ObjKira));
    const int next = rand();
    // Replays the seed and skips the 68 draws of the 34 requests, so that next is again the value
    // due. The field pass in between drew none, as the drifting objects are parked.
    srand(3);
    for (int n = 0; n < 68; n++) {
        rand();
    }
    for (int time = 0; time < 200; time += 7) {
        TPuzzleDisp_DispGameover(d, time);
    }
    // The same time is drawn twice with an earlier time in between. A letter position that was
    // advanced from call to call, and not computed from the time, would differ the second time.
    TPuzzleDisp_DispGameover(d, 90);
    const Look at90 = dispfix::LookOf(Obj(ObjTitle + 3));
    TPuzzleDisp_DispGameover(d, 12);
    TPuzzleDisp_DispGameover(d, 90);
    EXPECT_TRUE(at90 == dispfix::LookOf(Obj(ObjTitle + 3)));
    // The letter replaces the live sparkle sharing its sprite; other
    // sparkles stand still and stay shown.
    EXPECT_EQ(362, Obj(ObjTitle)->ty);
    EXPECT_EQ(362, Obj(ObjTitle + 1)->ty);
    EXPECT_TRUE(spark0 == dispfix::LookOf(Obj(ObjKira)));
    // Covers slots 32 and 33 as well: a letter takes over the shared sprite only, while the
    // sparkle behind it stays live with its timer and position unchanged.
    EXPECT_TRUE(SameKira(before, d->kirakira));
    EXPECT_EQ(t0.y, d->tanuki[0].y);
    EXPECT_EQ(timer, d->disptimer);
    EXPECT_EQ(next, rand());
}

// Clearing is only a matter of switches. The frame counter keeps its 1 from the single field pass,
// so animations go on from where they were when drawing resumes.
TEST_F(DispTest, DispClearHidesAll186AndKeepsState)
{
    Put(0, 1);
    TPuzzleDisp_DispField(d);
    TPuzzleDisp_DispGameover(d, 10);
    TPuzzleDisp_DispClear(d);
    for (int k = 0; k < DispObjMax; k++) {
        EXPECT_EQ(0, Obj(k)->DispSw) << k;
    }
    EXPECT_EQ(1, d->disptimer);
}

// ---------------------------------------------------------------- other layouts

// The game itself only uses the layout whose field starts at x 4, so a
// position written as a plain 4, or a picture taken from bank slot 2 rather
// than the display's own first slot, would pass every test above. Here the
// field moves and the parts sheet sits elsewhere: what follows the field must
// move with it, and the background, strips, numbers and letters must not.
TEST_F(DispTest, PiecesFollowTheFieldOfEachLayout)
{
    // MODE_2P takes its pictures from bank slot 4 onward, so the parts sheet has to be there as
    // well before that display is created; the pictures are fetched at creation.
    dispfix::LoadSheet(scr, 4, 4);
    struct Case {
        int mode, fx, first_tex;
    };
    const Case cases[] = {{MODE_1P, 0, 2}, {MODE_2P, 240, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        TPuzzleDisp *e = TPuzzleDisp_Create(c.mode, LevelEasy, scr);
        ASSERT_NE(nullptr, e);
        SDL_Surface *sheet = TGameScreen_GetTexture(scr, c.first_tex);
        ASSERT_EQ(sheet, e->texture[0]);
        TPuzzleBase *b = e->super;
        *b = TPuzzleBase{};
        b->Level = 1;
        b->NextTimer = 200;
        b->UA.X = 2;
        b->UA.Y = 3;
        b->UA.HaveBlock = 1;
        Block *lo = &b->Item[0];
        *lo = Block{};
        lo->Color = 1;
        b->Field[0] = lo;
        Block *hi = &b->Item[79];
        *hi = Block{};
        hi->Color = 3;
        // A LineTimer of 14 makes this block show the flash tile at (96, 48), so the flash path is
        // also checked against the display's own sheet and position.
        hi->LineTimer = 14;
        b->Field[79] = hi;
        for (int i = 0; i < TanukiMax; i++) {
            e->tanuki[i].x = 10;
            e->tanuki[i].y = 121; // 120 after the move: sway 4
        }
        TPuzzleDisp_DispField(e); // frame 1: the held flash from (24, 320)
        const int fx = c.fx;
        // Entries written with fx must move with the field, and the rest must stay. With the field
        // at 240, cell 79 is expected at 240 + 168 = 408, while the strips, the score label and
        // the digits keep the same x as in the other layout. Plain object numbers are used here,
        // so a shift in the object table shows up too.
        const struct {
            int k;
            Look want;
        } looks[] = {
            {0, Shown(0, 0, 480, 360, 0, 0)},
            {2, Shown(fx + 20 + 10 + 4, 120, 36, 22, 72, 344)},
            {10, Shown(fx, 224, 24, 24, 0, 272)},
            {89, Shown(fx + 168, 4, 24, 24, 96, 48)},
            {115, Shown(4, 220, 192, 4, 4, 220)},
            {116, Shown(81, 0, 192, 4, 81, 0)},
            {120, Shown(fx + 80, 212, 32, 16, 0, 344)},
            {121, Shown(fx + 48, 148, 24, 24, 24, 320)},
            {122, Shown(fx + 52, 152, 24, 24, 72, 320)},
            {168, Shown(264, 27, 48, 18, 368, 288)},
            {178, Shown(304, 48, 8, 16, 368, 272)},
            {185, Shown(292, 144, 8, 16, 376, 272)},
        };
        for (const auto &l : looks) {
            SCOPED_TRACE("obj " + std::to_string(l.k));
            EXPECT_LOOK(l.want, e->obj[l.k]);
            EXPECT_EQ(sheet, e->obj[l.k]->Texture);
        }
        // The character comes from bank slot 8 in every layout.
        EXPECT_LOOK(Shown(fx, 4, 192, 217, 0, 16), e->obj[ObjChara]);
        // The bank slots read at creation depend on the mode, but after a field pass this entry
        // must hold the picture from the character's slot in both layouts.
        EXPECT_EQ(TGameScreen_GetTexture(scr, TextureCharacter), e->obj[ObjChara]->Texture);
        EXPECT_EQ(TGameScreen_GetTexture(scr, TextureCharacter), e->texture[DisplayTextureCharacter]);

        TPuzzleDisp_DispReady(e, 10);
        EXPECT_LOOK(Shown(fx + 8, 360, 170, 44, 192, 272), e->obj[ObjTitle]);
        TPuzzleDisp_DispReady(e, 76);
        EXPECT_LOOK(Shown(fx + 40, 160, 114, 44, 192, 317), e->obj[ObjTitle]);
        EXPECT_EQ(sheet, e->obj[ObjTitle]->Texture);
        // The burst has to follow the title, which moves with the field: fx + 40 + 57 = fx + 97,
        // so 97 in the first layout and 337 in the second. The height does not depend on the
        // layout.
        for (const Kira &k : e->kirakira) {
            EXPECT_EQ((fx + 97) * 65536, k.x);
            EXPECT_EQ(182 * 65536, k.y);
        }
        // At 150 the last letter has arrived, so resting places can be compared. They are the same
        // screen positions in both layouts, since the letters do not follow the field.
        TPuzzleDisp_DispGameover(e, 150);
        EXPECT_LOOK(Shown(28, 40, 38, 52, 192, 362), e->obj[ObjTitle]);
        EXPECT_LOOK(Shown(141, 120, 34, 52, 466, 362), e->obj[ObjTitle + 7]);
        EXPECT_EQ(sheet, e->obj[ObjTitle + 7]->Texture);
        TPuzzleDisp_Destroy(e);
    }
}
