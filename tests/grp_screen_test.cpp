// The screen and its sprite list: drawing order and switches, colour keys,
// alpha, clipping, presenting and clearing, and the cut-piece cache that
// must draw exactly what a plain blit from the sheet draws.
#include "grp_screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "grp_fixtures.h"
#include "support/screen_fixture.h"

using namespace grpfix;

namespace {

// Not one of the cell colours, nor the 0, 0, 64 that a refresh leaves, so a pixel of this colour
// was touched by neither a sprite nor a clear.
constexpr Rgb Background = {30, 60, 90};

// Gives each test a fresh screen, the file sheet.bmp to load from, and a screen surface filled
// with Background. No texture is loaded yet: a test picks its own slot and says whether the black
// is keyed.
class Screen : public ScreenFixture {
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would go on to use a screen that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        // A sheet of four 8x8 colour cells in a row, with a black (key) hole
        // in the middle of each, and a gradient below them.
        SDL_Surface *sheet = MakeXrgb(64, 32);
        // Black is the key colour. What is not painted below, such as columns 32 to 63 of the top
        // eight rows, stays black and so vanishes in a keyed load.
        Fill(sheet, 0, 0, 0);
        const Rgb cells[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
        // Cell i starts at column 8 * i and its hole covers offsets 3 and 4 both ways. For the
        // green cell, i = 1, that is columns 8 to 15 with the hole at columns 11 and 12, rows 3
        // and 4.
        for (int i = 0; i < 4; i++) {
            FillRect(sheet, i * 8, 0, 8, 8, cells[i].r, cells[i].g, cells[i].b);
            FillRect(sheet, i * 8 + 3, 3, 2, 2, 0, 0, 0);
        }
        // Green is y * 8, from 64 to 248 on these rows, so no gradient pixel is black and keying
        // cuts nothing out of it. Blue wraps at 256, which gives neighbouring pixels different
        // values.
        for (int y = 8; y < 32; y++) {
            for (int x = 0; x < 64; x++) {
                FillRect(sheet, x, y, 1, 1, x * 4, y * 8, (x * y) & 0xFF);
            }
        }
        SaveBmp(sheet, "sheet.bmp");
        SDL_FreeSurface(sheet);
        // The tests that read the log expect only their own lines in it.
        std::remove("debug.log");
        ClearTo(Background);
    }
    void TearDown() override
    {
        ScreenFixture::TearDown();
        // The switch is a global, so a test that turned it on would otherwise leave logging on for
        // the tests after it.
        sys_debug = 0;
    }
    void ClearTo(Rgb c)
    {
        Fill(scr->Screen, c.r, c.g, c.b);
    }
    // The surface returned belongs to the texture slot: a test must not free it, and must fetch it
    // again after loading into that slot.
    SDL_Surface *LoadSheet(int slot, bool keyed)
    {
        TGameScreen_LoadTexture(scr, slot, "sheet.bmp");
        SDL_Surface *t = TGameScreen_GetTexture(scr, slot);
        if (t && keyed) {
            // The key is mapped through the texture's own format, which need not be that of the
            // screen. It is set on the surface itself, so each sprite drawn from this texture
            // shares it.
            SDL_SetColorKey(t, SDL_SRCCOLORKEY, SDL_MapRGB(t->format, 0, 0, 0));
        }
        return t;
    }
    // Fills one sprite slot and switches it on. The slot must be in range, since the result of
    // TGameScreen_GetSprite is used unchecked, and alpha must lie in 0 to 255 to survive the cast.
    TGameSprite *Show(int slot, SDL_Surface *tex, int x, int y, int w, int h, int tx, int ty, int alpha = 255)
    {
        TGameSprite *s = TGameScreen_GetSprite(scr, slot);
        TGameSprite_Show(s, tex, x, y, w, h, tx, ty, static_cast<unsigned char>(alpha));
        return s;
    }
    Rgb At(int x, int y) const
    {
        return ColorAt(scr->Screen, x, y);
    }
};

TEST_F(Screen, CreateSetsUpEverything)
{
    EXPECT_EQ(320, scr->Width);
    EXPECT_EQ(240, scr->Height);
    EXPECT_EQ(32, scr->Depth);
    EXPECT_EQ(320, scr->Screen->w);
    EXPECT_EQ(32, scr->Screen->format->BitsPerPixel);
    EXPECT_NE(nullptr, scr->Texture);
    // SDL_QUERY reads the cursor state without changing it; 0 means hidden.
    EXPECT_EQ(0, SDL_ShowCursor(SDL_QUERY));
    for (int i = 0; i < SpriteMax; i++) {
        const TGameSprite *s = scr->Sprites[i];
        // Fatal, because the checks below read through the pointer.
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(-1, s->TextureId);
        EXPECT_EQ(0, s->DispSw);
        EXPECT_EQ(1.0f, s->zoomx);
        EXPECT_EQ(1.0f, s->zoomy);
        EXPECT_EQ(0.0f, s->rotation_z);
        EXPECT_EQ(nullptr, s->Texture);
    }
}

TEST_F(Screen, GetSpriteAndTextureRanges)
{
    EXPECT_EQ(nullptr, TGameScreen_GetSprite(scr, -1));
    EXPECT_EQ(nullptr, TGameScreen_GetSprite(scr, SpriteMax));
    EXPECT_EQ(scr->Sprites[0], TGameScreen_GetSprite(scr, 0));
    EXPECT_EQ(scr->Sprites[1023], TGameScreen_GetSprite(scr, 1023));

    // Slot 15 is taken and 16 refused, so the texture slots run from 0 to 15.
    TGameScreen_LoadTexture(scr, 15, "sheet.bmp");
    EXPECT_NE(nullptr, TGameScreen_GetTexture(scr, 15));
    for (int bad : {-1, 16}) {
        SCOPED_TRACE(bad);
        TGameScreen_LoadTexture(scr, bad, "sheet.bmp");
        TGameScreen_LoadTexturePure(scr, bad, "sheet.bmp");
        EXPECT_EQ(nullptr, TGameScreen_GetTexture(scr, bad));
    }
    // A refused load must not spill into a neighbouring slot either: after the loads at -1 and 16,
    // only slot 15 holds anything.
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(nullptr, TGameScreen_GetTexture(scr, i));
    }
    TGameScreen_LoadTexturePure(scr, 14, "sheet.bmp");
    ASSERT_NE(nullptr, TGameScreen_GetTexture(scr, 14));
    // The pure load stays at 24 bits a pixel although the screen has 32, so it is not converted to
    // the screen's format.
    EXPECT_EQ(24, TGameScreen_GetTexture(scr, 14)->format->BitsPerPixel);
}

TEST_F(Screen, HigherSlotIsOnTop)
{
    // Unkeyed, so the cells are solid squares. Green covers 0 to 7, red 4 to 11 and blue 6 to 7
    // both ways: (5, 5) lies under green and red and must be red, (6, 6) lies under all three and
    // must be blue.
    SDL_Surface *t = LoadSheet(2, false);
    // Set the upper slot first: the order of the fields does not matter.
    Show(10, t, 4, 4, 8, 8, 0, 0);   // red
    Show(5, t, 0, 0, 8, 8, 8, 0);    // green
    Show(700, t, 6, 6, 2, 2, 16, 0); // blue
    TGameScreen_DispScreen(scr);
    EXPECT_EQ((Rgb{0, 255, 0}), At(1, 1));
    EXPECT_EQ((Rgb{255, 0, 0}), At(5, 5));
    EXPECT_EQ((Rgb{0, 0, 255}), At(6, 6));
    EXPECT_EQ((Rgb{255, 0, 0}), At(10, 10));
    EXPECT_EQ(Background, At(13, 13));
}

TEST_F(Screen, OnlyDispSwOneWithATextureIsDrawn)
{
    SDL_Surface *t = LoadSheet(2, false);
    struct Case {
        const char *name;
        int dispsw;
        bool texture;
        bool drawn;
    };
    // The switch is compared with 1 exactly; other non-zero values such as 2 and -1 count as off.
    // A sprite switched on without a texture is passed over.
    const Case cases[] = {
        {"on", 1, true, true},          {"off", 0, true, false},         {"two", 2, true, false},
        {"minus one", -1, true, false}, {"no texture", 1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearTo(Background);
        TGameSprite *s = Show(3, c.texture ? t : nullptr, 20, 20, 8, 8, 0, 0);
        // Set after Show, which switches the sprite on and would overwrite the value under test.
        s->DispSw = c.dispsw;
        TGameScreen_DispScreen(scr);
        EXPECT_EQ(c.drawn ? (Rgb{255, 0, 0}) : Background, At(21, 21));
    }
}

TEST_F(Screen, ColourKeyLeavesKeyedPixelsOut)
{
    SDL_Surface *bank = LoadSheet(2, true);
    SDL_Surface *own = SDL_ConvertSurface(bank, bank->format, bank->flags); // not a bank surface
    ASSERT_NE(nullptr, own);
    // The same picture is drawn once from its texture slot and once from a surface no slot knows,
    // since the two may take different drawing paths. The green cell lands at 40, so its hole is
    // at 43 and 44 and the pixels on both sides of it must be green.
    for (SDL_Surface *t : {bank, own}) {
        SCOPED_TRACE(t == bank ? "bank texture" : "own surface");
        ClearTo(Background);
        Show(1, t, 40, 40, 8, 8, 8, 0);
        TGameScreen_DispScreen(scr);
        EXPECT_EQ((Rgb{0, 255, 0}), At(40, 40));
        EXPECT_EQ((Rgb{0, 255, 0}), At(42, 42));
        EXPECT_EQ(Background, At(43, 43));
        EXPECT_EQ(Background, At(44, 44));
        EXPECT_EQ((Rgb{0, 255, 0}), At(45, 45));
    }
    // The sprite still points at the surface freed next, so it is switched off first and nothing
    // can draw from it.
    scr->Sprites[1]->DispSw = 0;
    SDL_FreeSurface(own);
}

TEST_F(Screen, AlphaThenOpaqueFromOneTexture)
{
    for (bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "unkeyed");
        ClearTo({0, 0, 0});
        // Loading replaces the surface in slot 2, so the pointer from the round before is stale.
        // Both sprites are shown again with the new one.
        SDL_Surface *t = LoadSheet(2, keyed);
        Show(1, t, 0, 0, 8, 8, 24, 0, 128); // yellow at half
        // Slot 2 is drawn after the translucent slot 1 and from the same surface. If the 128
        // stayed on the texture, this cell would come out at half strength too.
        Show(2, t, 10, 0, 8, 8, 24, 0, 255);
        TGameScreen_DispScreen(scr);
        const Rgb half = At(1, 1);
        // Full yellow at alpha 128 over black gives about 255 * 128 / 255 = 128. The margin of 2
        // allows for rounding in the blend.
        EXPECT_NEAR(128, half.r, 2);
        EXPECT_NEAR(128, half.g, 2);
        EXPECT_EQ(0, half.b);
        EXPECT_EQ((Rgb{255, 255, 0}), At(11, 1));
        EXPECT_EQ(255, t->format->alpha); // the texture's own value is back
    }
}

TEST_F(Screen, ClippedAtTheScreenEdges)
{
    SDL_Surface *t = LoadSheet(2, false);
    Show(1, t, -4, 236, 8, 8, 0, 0); // red, partly off to the left and bottom
    Show(2, t, 316, -4, 8, 8, 8, 0); // green, partly off to the right and top
    Show(3, t, 400, 100, 8, 8, 16, 0);
    // Far off the screen, yet still within the 16-bit coordinates of an SDL_Rect.
    Show(4, t, -30000, -30000, 8, 8, 16, 0);
    TGameScreen_DispScreen(scr);
    // Clipping must skip the hidden part of the piece, not shift it. At x = -4 screen column 0
    // shows cell column 4; at y = -4 screen row 0 shows cell row 4, which puts the green cell's
    // hole at (319, 0).
    EXPECT_EQ((Rgb{255, 0, 0}), At(0, 236));
    EXPECT_EQ((Rgb{255, 0, 0}), At(3, 239));
    EXPECT_EQ(Background, At(4, 239));
    EXPECT_EQ((Rgb{0, 255, 0}), At(318, 0));
    EXPECT_EQ((Rgb{0, 0, 0}), At(319, 0)); // the cell's dark middle
    EXPECT_EQ((Rgb{0, 255, 0}), At(316, 3));
    EXPECT_EQ(Background, At(316, 4));
    // Blue is used only by the two sprites lying wholly outside, so a single blue pixel would mean
    // that one of them had wrapped round or been pulled back in.
    for (int y = 0; y < ScreenHeight; y++) {
        for (int x = 0; x < ScreenWidth; x++) {
            ASSERT_NE((Rgb{0, 0, 255}), At(x, y)) << x << "," << y;
        }
    }
}

TEST_F(Screen, RefreshLeavesTheClearColour)
{
    SDL_Surface *t = LoadSheet(2, true);
    Show(1, t, 0, 0, 64, 32, 0, 0);
    // The first round has the sprite on and the second has it off; the surface must hold the bare
    // clear colour after both.
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        TGameScreen_RefreshScreen(scr);
        for (int y = 0; y < ScreenHeight; y++) {
            for (int x = 0; x < ScreenWidth; x++) {
                // Compares the raw pixel, top byte included, where At would look at red, green and
                // blue only. 0x40 is the 64 of the check after the loop.
                ASSERT_EQ(0xFF000040u, GetPixel(scr->Screen, x, y)) << x << "," << y;
            }
        }
        EXPECT_EQ((Rgb{0, 0, 64}), At(100, 100));
        scr->Sprites[1]->DispSw = 0;
    }
    // The next frame is drawn over the clear colour: keyed holes show it.
    scr->Sprites[1]->DispSw = 1;
    TGameScreen_DispScreen(scr);
    EXPECT_EQ((Rgb{255, 0, 0}), At(0, 0));
    EXPECT_EQ((Rgb{0, 0, 64}), At(3, 3));
}

TEST_F(Screen, SetWMNameSetsNoCaption)
{
    char *before = nullptr;
    char *icon = nullptr;
    // SDL owns the strings it hands out here, so the old caption is copied before the call that
    // might replace it.
    SDL_WM_GetCaption(&before, &icon);
    const std::string was = before ? before : "";
    TGameScreen_SetWMName(scr, "a name");
    char *after = nullptr;
    SDL_WM_GetCaption(&after, &icon);
    EXPECT_EQ(was, after ? after : "");
}

TEST_F(Screen, MissingSpriteSlotsArePassedOver)
{
    SDL_Surface *t = LoadSheet(2, false);
    Show(4, t, 0, 0, 8, 8, 0, 0);
    Show(6, t, 8, 0, 8, 8, 8, 0);
    // Slot 5 leaves a gap between two sprites in use and slot 0 one at the very start of the list.
    // The pointers are set to null after the destroy, as TearDown would otherwise destroy them a
    // second time.
    TGameSprite_Destroy(scr->Sprites[5]);
    scr->Sprites[5] = nullptr;
    TGameSprite_Destroy(scr->Sprites[0]);
    scr->Sprites[0] = nullptr;
    TGameScreen_RefreshScreen(scr);
    TGameScreen_DispScreen(scr);
    EXPECT_EQ((Rgb{255, 0, 0}), At(0, 0));
    EXPECT_EQ((Rgb{0, 255, 0}), At(8, 0));
    EXPECT_EQ(nullptr, TGameScreen_GetSprite(scr, 5));
    // TearDown's destroy must pass over them too.
}

// Stands outside the fixture because it needs a screen whose creation fails. The screen object
// must still come back, with a null surface, and loading, drawing, refreshing and destroying must
// all cope with that.
TEST(ScreenWithoutVideo, NothingTouchesTheMissingSurface)
{
    std::remove("debug.log");
    const char *was = std::getenv("SDL_VIDEODRIVER");
    // Copied at once: the pointer from getenv may no longer be valid after setenv.
    const std::string saved = was ? was : "";
    setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
    sys_debug = 1;
    TGameScreen *scr = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
    // Put back before the first assertion, since a fatal one returns at once and would leave the
    // wrong driver set for later tests.
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    sys_debug = 0;
    ASSERT_NE(nullptr, scr);
    EXPECT_EQ(nullptr, scr->Screen);
    // rfind from position 0 finds the text only at the very start, so this checks how the log
    // begins without fixing SDL's own wording after it.
    EXPECT_EQ(0u, ReadFile("debug.log").rfind("SDL_SetVideoMode failed: ", 0));
    EXPECT_EQ('\n', ReadFile("debug.log").back());

    SDL_Surface *sheet = MakeXrgb(16, 16);
    Fill(sheet, 1, 2, 3);
    SaveBmp(sheet, "sheet_novideo.bmp");
    SDL_FreeSurface(sheet);
    TGameScreen_LoadTexture(scr, 2, "sheet_novideo.bmp");
    SDL_Surface *t = TGameScreen_GetTexture(scr, 2);
    ASSERT_NE(nullptr, t); // kept as loaded, for the game's logic
    EXPECT_EQ((Rgb{1, 2, 3}), ColorAt(t, 0, 0));

    // Two sprites, so that one can stay plain and the other be rotated below; both are
    // translucent, which brings in the alpha handling as well.
    for (int slot : {0, 1}) {
        TGameSprite *s = TGameScreen_GetSprite(scr, slot);
        s->Texture = t;
        s->x = s->y = s->tx = s->ty = 0;
        s->w = s->h = 16;
        s->alpha = 128;
        s->DispSw = 1;
    }
    scr->Sprites[1]->rotation_z = 30.0f;
    TGameScreen_DispScreen(scr);
    TGameScreen_RefreshScreen(scr);
    // Also called directly, so each drawing function has to deal with the null surface itself and
    // not lean on TGameScreen_DispScreen.
    Render(scr, scr->Sprites[0]);
    RenderZoomRot(scr, scr->Sprites[1]);
    TGameScreen_Destroy(scr);
    SDL_Quit();
}

// ---- the cut-piece cache ----

struct Placed {
    // Place on the screen, size, corner of the piece within the sheet, and alpha from 0 to 255.
    // The sheet corner may be negative or past the edge; the tests use both.
    int x, y, w, h, tx, ty, alpha;
};

// Draws `sprites` from `tex` on a patterned screen and returns a copy.
SDL_Surface *DrawFrame(TGameScreen *scr, SDL_Surface *tex, const std::vector<Placed> &sprites)
{
    // Red follows x and green follows y, so a pixel wrongly left out or blended shows up against
    // its surroundings. It also wipes the previous frame, so two frames to be compared start out
    // the same.
    for (int y = 0; y < ScreenHeight; y++) {
        for (int x = 0; x < ScreenWidth; x++) {
            PutPixel(scr->Screen, x, y,
                     SDL_MapRGB(scr->Screen->format, static_cast<Uint8>(x), static_cast<Uint8>(y), 77));
        }
    }
    for (std::size_t i = 0; i < sprites.size(); i++) {
        const Placed &p = sprites[i];
        // Takes the odd slots 1, 3, 5 and so on, in list order, so later entries are drawn over
        // earlier ones. The sprites stay switched on after the return, which a caller drawing
        // something else must undo.
        TGameSprite *s = scr->Sprites[i * 2 + 1];
        s->Texture = tex;
        s->x = p.x;
        s->y = p.y;
        s->w = p.w;
        s->h = p.h;
        s->tx = p.tx;
        s->ty = p.ty;
        s->alpha = static_cast<unsigned char>(p.alpha);
        s->DispSw = 1;
    }
    TGameScreen_DispScreen(scr);
    // The screen is drawn over by the next call, so the frame is copied out. The caller frees the
    // copy.
    SDL_Surface *copy = MakeXrgb(ScreenWidth, ScreenHeight);
    SDL_BlitSurface(scr->Screen, nullptr, copy, nullptr);
    return copy;
}

// Largest channel difference over the frame; `exact_at` marks pixels that
// no translucent sprite covers, where the two must agree exactly.
void Compare(const SDL_Surface *got, const SDL_Surface *want, int *worst_alpha, int *exact_misses,
             const std::vector<Placed> &sprites)
{
    *worst_alpha = 0;
    *exact_misses = 0;
    for (int y = 0; y < ScreenHeight; y++) {
        for (int x = 0; x < ScreenWidth; x++) {
            bool under_alpha = false;
            for (const Placed &p : sprites) {
                // Goes by the sprite's whole rectangle, keyed holes included. An entry at 100, 40
                // of 64 by 32 with alpha 128 gives the looser rule to columns 100 to 163 and rows
                // 40 to 71.
                if (p.alpha != 255 && x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) {
                    under_alpha = true;
                }
            }
            const Rgb a = ColorAt(got, x, y);
            const Rgb b = ColorAt(want, x, y);
            if (!under_alpha) {
                *exact_misses += !(a == b);
                continue;
            }
            for (int d : {a.r - b.r, a.g - b.g, a.b - b.b}) {
                *worst_alpha = std::max(*worst_alpha, std::abs(d));
            }
        }
    }
}

TEST_F(Screen, CachedPiecesDrawAsThePlainBlit)
{
    SDL_Surface *bank = LoadSheet(2, true);
    ASSERT_NE(nullptr, bank);
    // The reference: the same pixels, key and flags in a surface that no slot holds, so its
    // sprites are blitted straight from it.
    SDL_Surface *plain = SDL_ConvertSurface(bank, bank->format, bank->flags); // not in the bank
    ASSERT_NE(nullptr, plain);
    // Covers pieces that overlap in the sheet, one piece at several alphas, and pieces hanging
    // over an edge. The one at sheet corner 50, 20 has only 14 of its 20 columns and 12 of its 20
    // rows inside the 64 by 32 sheet; the one at 100, 100 has none.
    const std::vector<Placed> sprites = {
        {10, 10, 8, 8, 0, 0, 255},       {20, 10, 8, 8, 8, 0, 255},       {30, 10, 32, 8, 0, 0, 255},
        {0, 40, 64, 32, 0, 0, 255},      {100, 40, 64, 32, 0, 0, 128},    {100, 100, 8, 8, 16, 0, 77},
        {120, 100, 8, 8, 16, 0, 255},    {130, 100, 8, 8, 16, 0, 200},    {-5, 200, 20, 20, 50, 20, 255},
        {310, 230, 40, 40, 30, 10, 255}, {200, 150, 20, 20, -6, -3, 255}, {220, 150, 20, 20, -6, -3, 100},
        {250, 10, 8, 8, 100, 100, 255},  {250, 20, 30, 30, 40, 20, 0},    {60, 180, 24, 24, 8, 8, 254},
    };
    // The first frame cuts the pieces, the second can draw from those kept, and the third changes
    // the key under them.
    for (int frame = 0; frame < 3; frame++) {
        SCOPED_TRACE(frame);
        if (frame == 2) {
            // Game code may key the sheet anew at any time.
            const Uint32 red = SDL_MapRGB(bank->format, 255, 0, 0);
            // With red as the key the red cell vanishes and the black holes become visible, so a
            // piece kept from the old key would differ in both places. The reference gets the same
            // key.
            SDL_SetColorKey(bank, SDL_SRCCOLORKEY, red);
            SDL_SetColorKey(plain, SDL_SRCCOLORKEY, red);
        }
        // Drawn before the bank's frame, so that the count checked in the first round shows the
        // plain path alone.
        SDL_Surface *want = DrawFrame(scr, plain, sprites);
        if (frame == 0) {
            EXPECT_EQ(0, TGameTexture_CachedPieces(scr->Texture, 2)); // the plain path cuts nothing
        }
        SDL_Surface *got = DrawFrame(scr, bank, sprites);
        EXPECT_GT(TGameTexture_CachedPieces(scr->Texture, 2), 8);
        int worst = 0;
        int misses = 0;
        Compare(got, want, &worst, &misses, sprites);
        EXPECT_EQ(0, misses);
        EXPECT_LE(worst, 2);
        // Drawing changes the sheet's alpha for translucent sprites at most for a while; game code
        // reading the sheet afterwards must find its value and flags as before.
        EXPECT_EQ(255, bank->format->alpha);
        EXPECT_EQ(bank->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY),
                  plain->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY));
        SDL_FreeSurface(want);
        SDL_FreeSurface(got);
        if (frame == 0) {
            TGameScreen_LoadTexture(scr, 3, "sheet.bmp"); // another slot: slot 2 keeps its pieces
        }
    }
    SDL_FreeSurface(plain);
}

// A sheet may carry a per-surface alpha of its own: a sprite of that same
// alpha is drawn translucent without any change to the sheet, one of 255 is
// drawn opaque, and the cut pieces must follow both.
TEST_F(Screen, CachedPiecesFollowTheSheetsOwnAlpha)
{
    SDL_Surface *bank = LoadSheet(2, true);
    ASSERT_NE(nullptr, bank);
    SDL_Surface *plain = SDL_ConvertSurface(bank, bank->format, bank->flags); // not in the bank
    ASSERT_NE(nullptr, plain);
    // 0 is a value of its own here, not a sign for no alpha: a sprite of alpha 0 must stay
    // invisible while one of 255 from the same sheet is opaque.
    for (int own : {96, 0, 200}) {
        SCOPED_TRACE(own);
        SDL_SetAlpha(bank, SDL_SRCALPHA, static_cast<Uint8>(own));
        SDL_SetAlpha(plain, SDL_SRCALPHA, static_cast<Uint8>(own));
        const std::vector<Placed> sprites = {
            {10, 10, 8, 8, 0, 0, own},      {30, 10, 64, 32, 0, 0, own}, {120, 10, 64, 32, 0, 0, 255},
            {10, 60, 8, 8, 8, 0, 255},      {30, 60, 8, 8, 8, 0, own},   {50, 60, 8, 8, 16, 0, 128},
            {200, 60, 20, 20, 40, 12, own},
        };
        SDL_Surface *want = DrawFrame(scr, plain, sprites);
        SDL_Surface *got = DrawFrame(scr, bank, sprites);
        EXPECT_GT(TGameTexture_CachedPieces(scr->Texture, 2), 0);
        int worst = 0;
        int misses = 0;
        Compare(got, want, &worst, &misses, sprites);
        EXPECT_EQ(0, misses);
        EXPECT_LE(worst, 2);
        // The sheet keeps its own value, as the plain path leaves it.
        EXPECT_EQ(own, bank->format->alpha);
        EXPECT_EQ(plain->format->alpha, bank->format->alpha);
        EXPECT_EQ(bank->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY),
                  plain->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY));
        SDL_FreeSurface(want);
        SDL_FreeSurface(got);
    }
    // A sprite of the sheet's own translucent value really is translucent:
    // on black, the red cell comes out darker than full red.
    ClearTo({0, 0, 0});
    SDL_SetAlpha(bank, SDL_SRCALPHA, 96);
    // DrawFrame left its sprites on, and they would be drawn along with the one cell measured
    // here.
    for (TGameSprite *s : scr->Sprites) {
        s->DispSw = 0;
    }
    Show(1, bank, 0, 0, 8, 8, 0, 0, 96);
    TGameScreen_DispScreen(scr);
    // Full red at 96 over black is 255 * 96 / 255 = 96.
    EXPECT_NEAR(96, At(1, 1).r, 2);
    SDL_FreeSurface(plain);
}

TEST_F(Screen, KeyTurnedOffLaterDrawsTheWholePiece)
{
    SDL_Surface *t = LoadSheet(2, true);
    Show(1, t, 0, 0, 8, 8, 0, 0);
    TGameScreen_DispScreen(scr);
    EXPECT_EQ(Background, At(3, 3));
    // Only the sheet is told, not the cache. The piece cut with the hole must not be used again:
    // the second draw goes over the first, and the hole's own black has to replace the Background
    // seen there.
    SDL_SetColorKey(t, 0, 0);
    TGameScreen_DispScreen(scr);
    EXPECT_EQ((Rgb{0, 0, 0}), At(3, 3));
}

TEST_F(Screen, ReloadDropsTheCutPieces)
{
    SDL_Surface *t = LoadSheet(2, true);
    TGameSprite *s = Show(1, t, 0, 0, 8, 8, 0, 0);
    TGameScreen_DispScreen(scr);
    ASSERT_EQ((Rgb{255, 0, 0}), At(0, 0));
    ASSERT_EQ(1, TGameTexture_CachedPieces(scr->Texture, 2));

    // The same size again, so the new surface may well reuse the old address.
    SDL_Surface *other = MakeXrgb(64, 32);
    Fill(other, 0, 0, 0);
    // This cell has no hole, so a piece kept from the old sheet would give itself away twice: red
    // at (0, 0) and Background at (3, 3).
    FillRect(other, 0, 0, 8, 8, 12, 34, 56);
    SaveBmp(other, "other.bmp");
    SDL_FreeSurface(other);
    TGameScreen_LoadTexture(scr, 2, "other.bmp");
    EXPECT_EQ(0, TGameTexture_CachedPieces(scr->Texture, 2));
    SDL_Surface *t2 = TGameScreen_GetTexture(scr, 2);
    // The new surface does not carry the key set on the old one, and the sprite has to be pointed
    // at it as well.
    SDL_SetColorKey(t2, SDL_SRCCOLORKEY, SDL_MapRGB(t2->format, 0, 0, 0));
    s->Texture = t2;
    ClearTo(Background);
    TGameScreen_DispScreen(scr);
    EXPECT_EQ((Rgb{12, 34, 56}), At(0, 0));
    EXPECT_EQ((Rgb{12, 34, 56}), At(3, 3));

    // A failed reload leaves the slot empty and no pieces behind.
    TGameScreen_LoadTexture(scr, 2, "missing.png");
    EXPECT_EQ(0, TGameTexture_CachedPieces(scr->Texture, 2));
    EXPECT_EQ(nullptr, TGameScreen_GetTexture(scr, 2));
    // The sprite still names the surface that the slot has given up, so it must not be drawn
    // again.
    s->DispSw = 0;
}

// A whole-screen picture drawn first leaves the clear to the next frame,
// which starts from a kept copy of that picture over the clear colour. Every
// frame must come out exactly as one drawn over a real clear, whatever
// changes between frames; the picture's keyed holes show the clear colour,
// never the frame before.
TEST_F(Screen, FramesOverAWholeScreenPictureAreDrawnAsOverAClear)
{
    auto make_cover = [](const char *name, int shade) {
        SDL_Surface *c = MakeXrgb(ScreenWidth, ScreenHeight);
        for (int y = 0; y < ScreenHeight; y++) {
            // Red changes from row to row and green holds the shade, so a vertical shift or a
            // mix-up of the two covers shows. Blue is 100 throughout, so only the holes are black.
            FillRect(c, 0, y, 320, 1, (y * 3 + shade) & 0xFF, shade, 100);
        }
        FillRect(c, 40, 40, 6, 6, 0, 0, 0); // holes: the key colour
        // This hole reaches the bottom right corner, and the next one is the whole top row, so the
        // clear colour must show at the screen's edges too.
        FillRect(c, 300, 200, 20, 40, 0, 0, 0);
        FillRect(c, 0, 0, 320, 1, 0, 0, 0);
        SaveBmp(c, name);
        SDL_FreeSurface(c);
    };
    make_cover("cover.bmp", 10);
    make_cover("cover2.bmp", 200);
    SDL_Surface *sheet = LoadSheet(2, true);
    TGameScreen_LoadTexture(scr, 3, "cover.bmp");
    SDL_Surface *cover = TGameScreen_GetTexture(scr, 3);
    ASSERT_NE(nullptr, cover);
    SDL_SetColorKey(cover, SDL_SRCCOLORKEY, SDL_MapRGB(cover->format, 0, 0, 0));
    // The lowest slot in use, so the picture is drawn first and covers the whole screen.
    TGameSprite *back = Show(1, cover, 0, 0, ScreenWidth, ScreenHeight, 0, 0);
    TGameSprite *cell = Show(5, sheet, 40, 40, 8, 8, 0, 0); // over a hole
    const Uint32 key_black = SDL_MapRGB(cover->format, 0, 0, 0);
    const Uint32 key_other = SDL_MapRGB(cover->format, 10, 10, 100); // row 0 of cover.bmp
    struct Step {
        const char *what;
        std::function<void()> change;
    };
    // The steps build on one another: each changes the state left by the one before, so their
    // order matters. The lambdas hold references, and the one that reloads the picture also
    // replaces `cover` for the code after the loop.
    const std::vector<Step> steps = {
        {"same frame again", [] {}},
        {"sprite moved off the hole", [&] { cell->x = 100; }},
        {"same again", [] {}},
        {"picture shifted right", [&] { back->x = 1; }},
        {"shifted back", [&] { back->x = 0; }},
        {"hanging off the top left",
         [&] {
             // Leaves the last 10 columns and the last 5 rows of the screen uncovered, where the
             // clear colour must show.
             back->x = -10;
             back->y = -5;
         }},
        {"a piece larger than the screen",
         [&] {
             back->x = 0;
             back->y = 0;
             // Larger than both the screen and the 320 by 240 picture, so it has to be cut down to
             // what exists and still cover everything.
             back->w = 400;
             back->h = 300;
         }},
        {"piece moved inside the picture", [&] { back->tx = 8; }},
        {"the screen's own size again",
         [&] {
             back->tx = 0;
             back->w = 320;
             back->h = 240;
         }},
        {"picture translucent", [&] { back->alpha = 100; }},
        {"translucent again", [] {}},
        {"another translucency", [&] { back->alpha = 160; }},
        {"opaque again", [&] { back->alpha = 255; }},
        {"picture keyed anew", [&] { SDL_SetColorKey(cover, SDL_SRCCOLORKEY, key_other); }},
        {"key back", [&] { SDL_SetColorKey(cover, SDL_SRCCOLORKEY, key_black); }},
        {"picture switched off",
         [&] {
             back->DispSw = 0;
             cell->x = 40;
         }},
        {"back on", [&] { back->DispSw = 1; }},
        {"nothing on",
         [&] {
             back->DispSw = 0;
             cell->DispSw = 0;
         }},
        {"both on again",
         [&] {
             back->DispSw = 1;
             cell->DispSw = 1;
         }},
        {"many frames later",
         [&] {
             for (int f = 0; f < 1200; f++) {
                 TGameScreen_RefreshScreen(scr);
             }
             // The kept picture serves alone; its idle piece was freed.
             EXPECT_EQ(0, TGameTexture_CachedPieces(scr->Texture, 3));
         }},
        {"picture reloaded with other pixels",
         [&] {
             // The load replaces the surface, so the pointer, the key and the sprite's texture are
             // all set again. A kept copy of the first picture would show the wrong shade.
             TGameScreen_LoadTexture(scr, 3, "cover2.bmp");
             cover = TGameScreen_GetTexture(scr, 3);
             SDL_SetColorKey(cover, SDL_SRCCOLORKEY, key_black);
             back->Texture = cover;
         }},
        {"a zoomed sprite below it", [&] { Show(0, sheet, 10, 10, 8, 8, 0, 0)->zoomx = 2.0f; }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        TGameScreen_RefreshScreen(scr); // the frame before, presented
        step.change();
        TGameScreen_DispScreen(scr);
        SDL_Surface *got = MakeXrgb(ScreenWidth, ScreenHeight);
        // Copied out first, because the reference is drawn on the same screen surface.
        SDL_BlitSurface(scr->Screen, nullptr, got, nullptr);
        // The reference: each sprite drawn on its own over a real clear.
        SDL_FillRect(scr->Screen, nullptr, 0xFF000040u);
        // Walks the slots from the lowest up, as the real drawing does, and sends the zoomed
        // sprite to its own function. zoomx alone decides, as no step here changes zoomy or the
        // rotation.
        for (TGameSprite *s : scr->Sprites) {
            if (s->DispSw == 1 && s->Texture) {
                if (s->zoomx == 1.0f) {
                    Render(scr, s);
                } else {
                    RenderZoomRot(scr, s);
                }
            }
        }
        int misses = 0;
        for (int y = 0; y < ScreenHeight; y++) {
            for (int x = 0; x < ScreenWidth; x++) {
                misses += GetPixel(got, x, y) != GetPixel(scr->Screen, x, y);
            }
        }
        EXPECT_EQ(0, misses);
        SDL_FreeSurface(got);
    }
    // Drawing straight after a refresh also starts from the clear.
    scr->Sprites[0]->DispSw = 0;
    Show(1, cover, 0, 0, ScreenWidth, ScreenHeight, 0, 0);
    // With a whole-screen picture on, the clear may still be pending after a refresh. Render is
    // then called without TGameScreen_DispScreen, so it has to see to the clear itself, or (100,
    // 100) would show the picture.
    TGameScreen_RefreshScreen(scr);
    TGameScreen_RefreshScreen(scr);
    Render(scr, Show(2, sheet, 0, 0, 8, 8, 0, 0));
    EXPECT_EQ(0xFF000040u, GetPixel(scr->Screen, 100, 100));
    EXPECT_EQ((Rgb{255, 0, 0}), At(0, 0));
}

// Pieces left undrawn for a while (the title's during a game) are freed;
// drawing them again cuts them anew, with the same pixels, and the pieces
// still in use are kept.
TEST_F(Screen, IdlePiecesAreFreedAndCutAgain)
{
    SDL_Surface *t = LoadSheet(2, true);
    TGameSprite *kept = Show(1, t, 0, 0, 8, 8, 0, 0);
    TGameSprite *idle = Show(3, t, 20, 0, 8, 8, 8, 0, 100);
    TGameScreen_DispScreen(scr);
    // A green pixel blended at alpha 100 over Background, kept to compare with the piece once it
    // has been cut anew.
    const Uint32 was = GetPixel(scr->Screen, 21, 1);
    EXPECT_EQ(2, TGameTexture_CachedPieces(scr->Texture, 2));
    idle->DispSw = 0;
    // Nothing but refreshes happens here, so they alone must age the piece of the sprite switched
    // off and count as use for the one still on.
    for (int f = 0; f < 1200; f++) {
        TGameScreen_RefreshScreen(scr);
    }
    EXPECT_EQ(1, TGameTexture_CachedPieces(scr->Texture, 2));
    EXPECT_EQ(1, kept->DispSw);
    idle->DispSw = 1;
    // The blend depends on what lies below it, so the second draw needs the same Background to
    // give the same pixel.
    ClearTo(Background);
    TGameScreen_DispScreen(scr);
    EXPECT_EQ(was, GetPixel(scr->Screen, 21, 1));
    EXPECT_EQ((Rgb{255, 0, 0}), At(0, 0));
    EXPECT_EQ(2, TGameTexture_CachedPieces(scr->Texture, 2));
}

} // namespace
