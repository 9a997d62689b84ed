// The zoom-rotate renderer and its angle tables: the worked examples, a
// literal per-pixel walk as reference, and the inputs that must be refused
// without touching memory outside the pictures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "grp_fixtures.h"
#include "grp_screen.h"
#include "grp_table_int.h"
#include "support/screen_fixture.h"

using namespace grpfix;

namespace {

// The factor used for pi, 3.14159265, is slightly below pi, so each angle falls just short of its
// true value and the cast to int cuts toward zero. At 30 degrees the sine is a hair under 0.5 and
// gives 511; at 150, where the sine is falling, it is a hair over and gives 512. The signs and
// slopes of the other quadrants explain the rest. A table built with a more exact pi or with
// rounding would change these entries.
TEST(AngleTables, NamedEntries)
{
    EXPECT_EQ(511, sprite_sin[30]);
    EXPECT_EQ(512, sprite_sin[150]);
    EXPECT_EQ(-511, sprite_sin[210]);
    EXPECT_EQ(-512, sprite_sin[330]);
    EXPECT_EQ(512, sprite_cos[60]);
    EXPECT_EQ(-511, sprite_cos[120]);
    EXPECT_EQ(-512, sprite_cos[240]);
    EXPECT_EQ(511, sprite_cos[300]);
    // At the quarter turns the error is too small to matter: the cosine of 90 degrees comes out
    // tiny and truncates to 0, while the sine rounds to exactly 1.0 and gives the full 1024.
    const int cos90[] = {1024, 0, -1024, 0, 1024};
    const int sin90[] = {0, 1024, 0, -1024, 0};
    for (int k = 0; k <= 4; k++) {
        SCOPED_TRACE(k * 90);
        EXPECT_EQ(cos90[k], sprite_cos[k * 90]);
        EXPECT_EQ(sin90[k], sprite_sin[k * 90]);
    }
    // The tables hold 361 entries, so index 360 is valid and repeats index 0.
    EXPECT_EQ(sprite_cos[0], sprite_cos[360]);
    EXPECT_EQ(sprite_sin[0], sprite_sin[360]);
}

// Rebuilds both tables from the formula. The short pi and the truncating cast are part of the
// expected values, so neither can be tidied up here without changing what the tables must contain.
TEST(AngleTables, EveryEntryAsComputed)
{
    for (int i = 0; i <= 360; i++) {
        SCOPED_TRACE(i);
        const double a = i * 3.14159265 / 180.0;
        EXPECT_EQ(static_cast<int>(std::cos(a) * 1024), sprite_cos[i]);
        EXPECT_EQ(static_cast<int>(std::sin(a) * 1024), sprite_sin[i]);
    }
}

// Mirrored angles may differ by one unit because their errors fall on opposite sides of a whole
// number: sprite_sin[30] is 511 and sprite_sin[150] is 512. Hence the tolerance of 1 instead of
// equality.
TEST(AngleTables, SymmetricUpToTruncation)
{
    for (int i = 0; i <= 180; i++) {
        SCOPED_TRACE(i);
        EXPECT_LE(std::abs(sprite_sin[i] - sprite_sin[180 - i]), 1);
        EXPECT_LE(std::abs(sprite_sin[i] + sprite_sin[360 - i]), 1);
        EXPECT_LE(std::abs(sprite_cos[i] - sprite_cos[360 - i]), 1);
        EXPECT_LE(std::abs(sprite_cos[i] + sprite_cos[180 - i]), 1);
    }
    for (int i = 0; i <= 90; i++) {
        EXPECT_LE(std::abs(sprite_cos[i] - sprite_sin[90 - i]), 1) << i;
    }
}

// Blue is 33 here and 80 throughout the fixture's initial texture, so none of those texture pixels
// can be mistaken for background.
constexpr Rgb Back = {11, 22, 33};

// SetUp leaves sprite 0 showing a 16 by 8 piece of tex at (100, 50) over a screen filled with
// Back. A test then changes the sprite, draws, and reads the screen back. Tests that draw more
// than one frame refill the screen in between, so that every frame starts from the same
// background.
class ZoomRot : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked before scr is used below.
        if (HasFatalFailure()) {
            return;
        }
        // An unconverted-style picture: red in the low byte, opaque, every
        // pixel its own colour so a wrong source pixel shows.
        tex = MakeRgba(40, 30);
        for (int y = 0; y < 30; y++) {
            for (int x = 0; x < 40; x++) {
                // Red is at most 39 * 6 = 234 and green at most 29 * 8 = 232, so neither spills
                // into the next byte. Pixel (5, 3) is red 30, green 24, blue 80.
                PutPixel(tex, x, y,
                         0xFF000000u | static_cast<Uint32>(x * 6) | static_cast<Uint32>(y * 8) << 8 |
                             0x500000u);
            }
        }
        Fill(scr->Screen, Back.r, Back.g, Back.b);
        spr = TGameScreen_GetSprite(scr, 0);
        // The piece starts at (5, 3), where red is 30 and green 24. From there on every channel is
        // brighter than Back, which the exact colour comparisons rely on when the opaque pixels
        // are blended.
        Place(spr, tex, 100, 50, 16, 8, 5, 3);
    }
    void TearDown() override
    {
        // The sprites are switched off before the base teardown and tex is freed last, so no
        // sprite is still showing the texture when it goes.
        for (TGameSprite *s : scr->Sprites) {
            s->DispSw = 0;
        }
        ScreenFixture::TearDown();
        SDL_FreeSurface(tex);
    }
    // Tests that place the sprite anew set zoom and turn after this call, not before it.
    static void Place(TGameSprite *s, SDL_Surface *t, int x, int y, int w, int h, int tx, int ty)
    {
        TGameSprite_Show(s, t, x, y, w, h, tx, ty);
    }
    // The colour of texture pixel (x, y) of `t` as the screen shows it.
    static Rgb TexColor(const SDL_Surface *t, int x, int y)
    {
        return ColorAt(t, x, y);
    }
    Rgb At(int x, int y) const
    {
        return ColorAt(scr->Screen, x, y);
    }
    // Raw pixel values in row order, so two snapshots are equal only when the whole screen matches
    // bit for bit.
    std::vector<Uint32> Snapshot() const
    {
        std::vector<Uint32> v;
        for (int y = 0; y < ScreenHeight; y++) {
            for (int x = 0; x < ScreenWidth; x++) {
                v.push_back(GetPixel(scr->Screen, x, y));
            }
        }
        return v;
    }
    // Meaningful only when the screen was filled with Back just before the frame was drawn.
    bool Untouched() const
    {
        for (int y = 0; y < ScreenHeight; y++) {
            for (int x = 0; x < ScreenWidth; x++) {
                if (At(x, y) != Back) {
                    return false;
                }
            }
        }
        return true;
    }
    SDL_Surface *tex = nullptr;
    TGameSprite *spr = nullptr;
};

// The square's side is the larger of 2 * 16 and 2 * 8, so 32, centred on the sprite's centre (108,
// 54). Each texture pixel becomes a 2 by 2 block: screen (96, 46) is column 4, row 8 of the square
// and shows texture pixel (7, 3).
TEST_F(ZoomRot, DoubledWithoutATurn)
{
    spr->zoomx = spr->zoomy = 2.0f;
    TGameScreen_DispScreen(scr);
    // A 32-pixel square at (92, 38); the picture fills its rows 8 to 23.
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            const Rgb want = (y >= 8 && y < 24) ? TexColor(tex, 5 + x / 2, 3 + (y - 8) / 2) : Back;
            ASSERT_EQ(want, At(92 + x, 38 + y)) << x << "," << y;
        }
    }
    // Row 46 is the picture's first row, so these two probes, one column left and one right of the
    // square, would catch a picture drawn too wide or shifted.
    EXPECT_EQ(Back, At(91, 46));
    EXPECT_EQ(Back, At(124, 46));
}

// A turned sprite gets a larger square: 1448 * 16 >> 10 = 22. Going right on the screen moves down
// the texture and going down moves left, so square pixel (x, y) reads piece column 19 - y and
// piece row x - 7. Those stay within 16 by 8 for y from 4 to 19 and x from 7 to 14.
TEST_F(ZoomRot, TurnedNinetyDegrees)
{
    spr->rotation_z = 90.0f;
    TGameScreen_DispScreen(scr);
    // A 22-pixel square at (97, 43) holding an 8 wide, 16 high picture: the
    // piece's right half at the top, its top row in the left column.
    for (int y = 0; y < 22; y++) {
        for (int x = 0; x < 22; x++) {
            const bool inside = x >= 7 && x < 15 && y >= 4 && y < 20;
            const Rgb want = inside ? TexColor(tex, 5 + 19 - y, 3 + x - 7) : Back;
            ASSERT_EQ(want, At(97 + x, 43 + y)) << x << "," << y;
        }
    }
    EXPECT_EQ(TexColor(tex, 5 + 15, 3), At(97 + 7, 43 + 4));
}

// The turn is reduced modulo 360 before the square is sized, so 360 gives a side of 16 and not 22.
// The second frame, with rotation 0, goes through the plain renderer and must leave an identical
// screen.
TEST_F(ZoomRot, FullTurnTakesThisRendererWithoutEnlargement)
{
    spr->rotation_z = 360.0f;
    TGameScreen_DispScreen(scr);
    const std::vector<Uint32> turned = Snapshot();
    // The same pixels as the plain renderer: a 16-pixel square at (100, 46)
    // whose rows 4 to 11 hold the piece.
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 16; x++) {
            ASSERT_EQ(TexColor(tex, 5 + x, 3 + y), At(100 + x, 50 + y));
        }
    }
    Fill(scr->Screen, Back.r, Back.g, Back.b);
    spr->rotation_z = 0.0f;
    TGameScreen_DispScreen(scr);
    EXPECT_EQ(turned, Snapshot());
}

// The fraction is cut toward zero first, then the remainder is taken and 360 added if it is
// negative: -45.5 becomes -45 and then 315, and -359.9 becomes -359 and then 1. Rounding down
// instead would give 314 and 0.
TEST_F(ZoomRot, AnglesReduceToWholeDegrees)
{
    struct Case {
        float a, b;
    };
    const Case cases[] = {
        {-90.0f, 270.0f}, {45.9f, 45.0f}, {-45.5f, 315.0f}, {725.0f, 5.0f}, {-359.9f, 1.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a);
        spr->zoomx = 1.3f;
        spr->rotation_z = c.a;
        Fill(scr->Screen, Back.r, Back.g, Back.b);
        TGameScreen_DispScreen(scr);
        const std::vector<Uint32> first = Snapshot();
        spr->rotation_z = c.b;
        Fill(scr->Screen, Back.r, Back.g, Back.b);
        TGameScreen_DispScreen(scr);
        EXPECT_EQ(first, Snapshot());
        // Without this, two blank frames would count as a match.
        EXPECT_FALSE(Untouched());
    }
}

TEST_F(ZoomRot, AlphaByteDecidesTransparencyNotTheSpriteAlpha)
{
    PutPixel(tex, 5, 3, 0x00FFFFFFu); // alpha 0 inside the piece
    // Opaque, and brighter than the background in every channel: SDL's
    // per-pixel blend is exact at 255 only where the picture is brighter.
    PutPixel(tex, 6, 3, 0xFF64C8FFu);
    // At double size, texture pixel (5, 3) covers screen (92, 46) to (93, 47), (6, 3) starts at
    // column 94 and (7, 3) at column 96.
    spr->zoomx = spr->zoomy = 2.0f;
    // Half alpha would visibly mix the colours with the background if it were applied; the full
    // values expected below show that it is not.
    spr->alpha = 128;
    TGameScreen_DispScreen(scr);
    EXPECT_EQ(Back, At(92, 46));
    EXPECT_EQ(Back, At(93, 47));
    EXPECT_EQ((Rgb{255, 200, 100}), At(94, 46));
    EXPECT_EQ(TexColor(tex, 7, 3), At(96, 46));
}

TEST_F(ZoomRot, ConvertedTextureShowsTrueColours)
{
    // The screen's own layout, red in bits 16-23, no alpha channel, keyed.
    SDL_Surface *conv = MakeXrgb(16, 8);
    Fill(conv, 200, 10, 0);
    FillRect(conv, 0, 0, 1, 1, 0, 0, 0);
    SDL_SetColorKey(conv, SDL_SRCCOLORKEY, SDL_MapRGB(conv->format, 0, 0, 0));
    Place(spr, conv, 100, 50, 16, 8, 0, 0);
    spr->zoomx = spr->zoomy = 2.0f;
    TGameScreen_DispScreen(scr);
    // Screen (100, 50) is column 8, row 12 of the square, which is piece pixel (4, 2). Red 200
    // with blue 0 would come out swapped if the texture's layout were taken for one with red in
    // the low byte.
    EXPECT_EQ((Rgb{200, 10, 0}), At(100, 50));
    EXPECT_EQ((Rgb{0, 0, 0}), At(92, 46)); // the key plays no part here
    EXPECT_EQ(Back, At(92, 45));           // outside the picture
    // The sprite still points at conv, so it is switched off before the surface is freed.
    spr->DispSw = 0;
    SDL_FreeSurface(conv);
}

// The probe at (104, 52) lies inside the picture in every case, so black means the zoom-rotate
// renderer drew it and Back means the plain one skipped the keyed pixel. Minus zero compares equal
// to zero and stays with the plain renderer.
TEST_F(ZoomRot, DispScreenRoutesScaledAndTurnedSprites)
{
    // Keyed black is left out by the plain renderer and drawn by this one.
    SDL_Surface *keyed = MakeXrgb(16, 8);
    Fill(keyed, 0, 0, 0);
    SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, SDL_MapRGB(keyed->format, 0, 0, 0));
    struct Case {
        const char *name;
        float zx, zy, rot;
        bool zoomrot;
    };
    const Case cases[] = {
        {"plain", 1.0f, 1.0f, 0.0f, false},        {"full turn", 1.0f, 1.0f, 360.0f, true},
        {"zoomx 0.999", 0.999f, 1.0f, 0.0f, true}, {"zoomy 1.5", 1.0f, 1.5f, 0.0f, true},
        {"minus zero", 1.0f, 1.0f, -0.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Place(spr, keyed, 100, 50, 16, 8, 0, 0);
        spr->zoomx = c.zx;
        spr->zoomy = c.zy;
        spr->rotation_z = c.rot;
        Fill(scr->Screen, Back.r, Back.g, Back.b);
        TGameScreen_DispScreen(scr);
        EXPECT_EQ(c.zoomrot ? (Rgb{0, 0, 0}) : Back, At(104, 52));
    }
    spr->DispSw = 0;
    SDL_FreeSurface(keyed);
}

// The walk exactly as written, pixel by pixel, in the texture's layout.
void ReferenceSquare(const TGameSprite *s, SDL_Surface *screen)
{
    SDL_Surface *t = s->Texture;
    int rot = static_cast<int>(s->rotation_z) % 360;
    if (rot < 0) {
        rot += 360;
    }
    // Fixed point with 1024 as one. The reciprocals give the texture distance per screen pixel:
    // zoom 2.0 makes zx 2048 and rzx 512, half a texture pixel.
    const int zx = static_cast<int>(s->zoomx * 1024.0f);
    const int zy = static_cast<int>(s->zoomy * 1024.0f);
    const int rzx = 1048576 / zx;
    const int rzy = 1048576 / zy;
    const int c = sprite_cos[rot];
    const int sn = sprite_sin[rot];
    // dwx and dhx move the source point for one screen column, dwy and dhy for one screen row. At
    // 90 degrees and zoom 1 they are (0, 1024) and (-1024, 0). Each product is truncated
    // separately, and the renderer has to truncate the same way to match pixel for pixel.
    const int dwx = (c * rzx) / 1024;
    const int dhx = (sn * rzx) / 1024;
    const int dwy = -((sn * rzy) / 1024);
    const int dhy = (c * rzy) / 1024;
    int mw = 0;
    int mh = 0;
    if (rot == 0) {
        mw = zx * s->w;
        mh = zy * s->h;
    } else {
        mw = static_cast<int>(s->zoomx * 1448.0) * s->w;
        mh = static_cast<int>(s->zoomy * 1448.0) * s->h;
    }
    // Tiny pieces can give 0: a 1 by 1 piece at zoom 0.05 has mw 51, and 51 >> 10 is 0, so nothing
    // is drawn.
    const int side = (mw > mh ? mw : mh) >> 10;
    SDL_Surface *after = SDL_CreateRGBSurface(0, side, side, 32, t->format->Rmask, t->format->Gmask,
                                              t->format->Bmask, t->format->Amask);
    SDL_FillRect(after, nullptr, 0);
    const int fw = (-side * rzx) / 2;
    const int fh = (-side * rzy) / 2;
    // The source point of the square's top left corner: start at the piece's centre and go back
    // half a side along both turned axes. For the 16 by 8 piece at 90 degrees, side 22, this gives
    // 19 * 1024 and -7 * 1024.
    int ppx = ((s->w >> 1) * 1024) + (c * fw - sn * fh) / 1024;
    int ppy = ((s->h >> 1) * 1024) + (sn * fw + c * fh) / 1024;
    for (int ly = 0; ly < side; ly++) {
        int sx = ppx;
        int sy = ppy;
        for (int lx = 0; lx < side; lx++) {
            Uint32 v = 0;
            // The limits are those of the piece, not of the texture; without them the walk would
            // pick up neighbouring texture pixels or read outside the surface.
            if (sx >= 0 && sx < s->w * 1024 && sy >= 0 && sy < s->h * 1024) {
                v = GetPixel(t, s->tx + (sx >> 10), s->ty + (sy >> 10));
            }
            PutPixel(after, lx, ly, v);
            sx += dwx;
            sy += dhx;
        }
        ppx += dwy;
        ppy += dhy;
    }
    // The two halves are truncated separately. For w 5 and side 8 the offset is 2 - 4 = -2,
    // whereas (5 - 8) / 2 would give -1 and shift the picture by a pixel.
    SDL_Rect dst = {static_cast<Sint16>(s->x + s->w / 2 - side / 2),
                    static_cast<Sint16>(s->y + s->h / 2 - side / 2), 0, 0};
    SDL_BlitSurface(after, nullptr, screen, &dst);
    SDL_FreeSurface(after);
}

TEST_F(ZoomRot, MatchesTheLiteralWalk)
{
    // A fixed seed, so a failing case number can be run again.
    srand(7);
    for (int y = 0; y < 30; y++) {
        for (int x = 0; x < 40; x++) {
            // About one pixel in five is fully transparent, so holes inside the piece are compared
            // as well as its outline.
            const Uint32 a = (rand() % 5 == 0) ? 0u : 0xFF000000u;
            PutPixel(tex, x, y, a | (static_cast<Uint32>(rand()) & 0xFFFFFFu));
        }
    }
    SDL_Surface *ref = MakeXrgb(ScreenWidth, ScreenHeight);
    for (int i = 0; i < 300; i++) {
        const int w = 1 + rand() % 40;
        const int h = 1 + rand() % 30;
        // The texture offsets stop at 40 - w and 30 - h, which keeps each piece inside the
        // texture. Positions start at -20, so some squares hang over the screen's edges and
        // clipping is compared too.
        Place(spr, tex, rand() % 360 - 20, rand() % 280 - 20, w, h, rand() % (41 - w), rand() % (31 - h));
        spr->zoomx = 0.05f + static_cast<float>(rand() % 400) / 100.0f;
        spr->zoomy = (i % 3 == 0) ? spr->zoomx : 0.05f + static_cast<float>(rand() % 400) / 100.0f;
        spr->rotation_z = (i % 4 == 0) ? 0.0f : static_cast<float>(rand() % 1440 - 720) + 0.25f;
        SCOPED_TRACE(::testing::Message() << "case " << i << " " << w << "x" << h << " zoom " << spr->zoomx
                                          << "," << spr->zoomy << " rot " << spr->rotation_z);
        Fill(scr->Screen, Back.r, Back.g, Back.b);
        Fill(ref, Back.r, Back.g, Back.b);
        // Called directly and not through TGameScreen_DispScreen, so a case with no zoom and no
        // turn would also be drawn by this renderer.
        RenderZoomRot(scr, spr);
        ReferenceSquare(spr, ref);
        int diffs = 0;
        for (int y = 0; y < ScreenHeight; y++) {
            for (int x = 0; x < ScreenWidth; x++) {
                diffs += GetPixel(scr->Screen, x, y) != GetPixel(ref, x, y);
            }
        }
        ASSERT_EQ(0, diffs);
    }
    SDL_FreeSurface(ref);
}

// Draws the same picture from a surface with 104 bytes per row and from a tight one. Code that
// assumed 20 * 4 = 80 bytes per row would drift into the 0xAB padding and give a different screen.
TEST_F(ZoomRot, PaddedRowsAreAddressedByTheirPitch)
{
    const int w = 20;
    const int h = 10;
    const int pitch = w * 4 + 24;
    std::vector<Uint8> buf(static_cast<std::size_t>(pitch) * h, 0xAB);
    // The surface borrows buf and does not own it, so buf has to outlive padded.
    SDL_Surface *padded =
        SDL_CreateRGBSurfaceFrom(buf.data(), w, h, 32, pitch, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u);
    SDL_Surface *tight = MakeRgba(w, h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const Uint32 v = 0xFF000000u | static_cast<Uint32>(x * 12 + y * 3);
            PutPixel(padded, x, y, v);
            PutPixel(tight, x, y, v);
        }
    }
    std::vector<Uint32> shots[2];
    SDL_Surface *pics[2] = {padded, tight};
    for (int k = 0; k < 2; k++) {
        Place(spr, pics[k], 60, 60, w, h, 0, 0);
        spr->zoomx = 2.5f;
        spr->zoomy = 1.5f;
        spr->rotation_z = 33.0f;
        Fill(scr->Screen, Back.r, Back.g, Back.b);
        TGameScreen_DispScreen(scr);
        shots[k] = Snapshot();
    }
    EXPECT_EQ(shots[1], shots[0]);
    spr->DispSw = 0;
    SDL_FreeSurface(padded);
    SDL_FreeSurface(tight);
}

// In the edge cases, 25 + 16 = 41 passes the width of 40 and 23 + 8 = 31 the height of 30. A zoom
// of 0.0009 truncates to 0 in 1/1024 units and would be a divisor. Zoom 1024.0625 on 16 pixels
// makes a square of side 16385. NaN, infinity, 1e20 and 3e6 * 1024 do not fit an int, so they have
// to be caught before the cast.
TEST_F(ZoomRot, RefusedInputsDrawNothing)
{
    SDL_Surface *rgb24 = SDL_CreateRGBSurface(0, 16, 8, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_Surface *rgb16 = SDL_CreateRGBSurface(0, 16, 8, 16, 0xF800, 0x07E0, 0x001F, 0);
    // White, so that anything drawn from these two would stand out against Back.
    Fill(rgb24, 255, 255, 255);
    Fill(rgb16, 255, 255, 255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *name;
        SDL_Surface *t;
        int w, h, tx, ty;
        float zx, zy, rot;
    };
    const Case cases[] = {
        {"24 bpp", rgb24, 16, 8, 0, 0, 2.0f, 2.0f, 10.0f},
        {"16 bpp", rgb16, 16, 8, 0, 0, 2.0f, 2.0f, 10.0f},
        {"left of the texture", tex, 16, 8, -1, 0, 2.0f, 2.0f, 10.0f},
        {"above the texture", tex, 16, 8, 0, -1, 2.0f, 2.0f, 10.0f},
        {"past the right edge", tex, 16, 8, 25, 0, 2.0f, 2.0f, 10.0f},
        {"past the bottom", tex, 16, 8, 0, 23, 2.0f, 2.0f, 10.0f},
        {"far past", tex, 16, 8, 2000000000, 2000000000, 2.0f, 2.0f, 10.0f},
        {"wider than the texture", tex, 41, 8, 0, 0, 2.0f, 2.0f, 10.0f},
        {"zero width", tex, 0, 8, 0, 0, 2.0f, 2.0f, 10.0f},
        {"negative height", tex, 16, -8, 0, 0, 2.0f, 2.0f, 10.0f},
        {"zoomx below 1/1024", tex, 16, 8, 0, 0, 0.0009f, 1.0f, 0.0f},
        {"zoomy zero", tex, 16, 8, 0, 0, 1.0f, 0.0f, 30.0f},
        {"negative zoom", tex, 16, 8, 0, 0, -2.0f, -2.0f, 30.0f},
        {"NaN zoom", tex, 16, 8, 0, 0, nan, 1.0f, 30.0f},
        {"infinite zoom", tex, 16, 8, 0, 0, inf, 1.0f, 30.0f},
        {"NaN turn", tex, 16, 8, 0, 0, 1.0f, 1.0f, nan},
        {"turn beyond 32 bits", tex, 16, 8, 0, 0, 1.0f, 1.0f, 1e20f},
        {"square too large", tex, 16, 8, 0, 0, 2000.0f, 1.0f, 0.0f},
        {"square just too large", tex, 16, 8, 0, 0, 1024.0625f, 1.0f, 0.0f},
        {"zoom beyond 32 bits", tex, 16, 8, 0, 0, 3e6f, 3e6f, 45.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Place(spr, c.t, 100, 50, c.w, c.h, c.tx, c.ty);
        spr->zoomx = c.zx;
        spr->zoomy = c.zy;
        spr->rotation_z = c.rot;
        Fill(scr->Screen, Back.r, Back.g, Back.b);
        TGameScreen_DispScreen(scr);
        EXPECT_TRUE(Untouched());
    }
    spr->DispSw = 0;
    SDL_FreeSurface(rgb24);
    SDL_FreeSurface(rgb16);
}

// SDL_Rect holds 16-bit positions, so 40000 would wrap to -25536 if merely cast, and adding half
// the width to the largest int overflows. Positions therefore need a range check before either
// step.
TEST_F(ZoomRot, FarPositionsAreClippedAway)
{
    for (int pos : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 40000, -40000}) {
        SCOPED_TRACE(pos);
        Place(spr, tex, pos, pos, 16, 8, 0, 0);
        spr->zoomx = 1.5f;
        spr->rotation_z = 30.0f;
        Fill(scr->Screen, Back.r, Back.g, Back.b);
        TGameScreen_DispScreen(scr);
        EXPECT_TRUE(Untouched());
    }
    spr->DispSw = 0;
}

} // namespace
