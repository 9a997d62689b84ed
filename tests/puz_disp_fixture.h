// Shared by the display tests: a headless screen with small generated
// pictures in the bank slots the display reads, and a display on top.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "grp_screen.h"
#include "grp_sprite.h"
#include "puz_base.h"
#include "puz_disp.h"
#include "sheet_map.h"
#include "support/screen_fixture.h"

namespace dispfix {

constexpr int SheetW = 512;
constexpr int SheetH = 414;
constexpr int CharaPicW = 384;
constexpr int CharaPicH = 489;

// Never black, so that only the pixels we key out are transparent; each
// region of the sheet gets its own colours, so a wrong source rectangle shows.
inline uint32_t SheetColor(int x, int y, int seed)
{
    const int r = ((x * 7 + seed * 31) & 0xFE) | 1;
    const int g = (y * 5 + seed * 17) & 0xFF;
    const int b = ((x ^ y) + seed * 53) & 0xFF;
    return static_cast<uint32_t>((r << 16) | (g << 8) | b);
}

// A 32-bit picture saved as BMP into the test's working directory, so the
// bank loads it the way it loads the game's files. Pixels where `hole`
// is true get `key`. The name carries the process id: ctest may run several
// cases of one program at once in the same directory.
template <typename Hole>
inline std::string WritePicture(const std::string &stem, int w, int h, int seed, uint32_t key, Hole hole)
{
    const std::string name = stem + "_" + std::to_string(static_cast<long>(getpid())) + ".bmp";
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    EXPECT_NE(nullptr, s);
    if (!s) {
        return name;
    }
    SDL_LockSurface(s);
    for (int y = 0; y < h; y++) {
        auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) +
                                                 static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < w; x++) {
            row[x] = hole(x, y) ? key : SheetColor(x, y, seed);
        }
    }
    SDL_UnlockSurface(s);
    EXPECT_EQ(0, SDL_SaveBMP(s, name.c_str()));
    SDL_FreeSurface(s);
    return name;
}

inline void KeyTexture(TGameScreen *scr, int slot, int r, int g, int b)
{
    SDL_Surface *t = TGameScreen_GetTexture(scr, slot);
    ASSERT_NE(nullptr, t) << "slot " << slot;
    SDL_SetColorKey(
        t, SDL_SRCCOLORKEY,
        SDL_MapRGB(t->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
}

// The parts sheet: black holes on a diagonal lattice, as the real art has
// black wherever a piece is not.
inline void LoadSheet(TGameScreen *scr, int slot, int seed = 0)
{
    const std::string f =
        WritePicture("parts_" + std::to_string(slot) + "_" + std::to_string(seed), SheetW, SheetH, seed,
                     0x000000, [](int x, int y) { return (x + 2 * y) % 9 == 0; });
    TGameScreen_LoadTexture(scr, slot, f.c_str());
    std::remove(f.c_str());
    KeyTexture(scr, slot, PartsKeyR, PartsKeyG, PartsKeyB);
}

inline void LoadChara(TGameScreen *scr, int seed)
{
    const std::string f = WritePicture("chara_" + std::to_string(seed), CharaPicW, CharaPicH, seed + 100,
                                       0x666666, [](int x, int y) { return ((x / 16) + (y / 16)) % 3 == 0; });
    TGameScreen_LoadTexture(scr, 8, f.c_str());
    std::remove(f.c_str());
    KeyTexture(scr, 8, CharaKeyR, CharaKeyG, CharaKeyB);
}

// What a sprite shows, as the tables of the tests list it.
struct Look {
    int DispSw;
    int x, y, w, h, tx, ty;
    int alpha;
};

inline Look LookOf(const TGameSprite *s)
{
    return {s->DispSw, s->x, s->y, s->w, s->h, s->tx, s->ty, s->alpha};
}

inline std::string Describe(const Look &l)
{
    return "sw " + std::to_string(l.DispSw) + " at (" + std::to_string(l.x) + "," + std::to_string(l.y) +
           ") " + std::to_string(l.w) + "x" + std::to_string(l.h) + " from (" + std::to_string(l.tx) + "," +
           std::to_string(l.ty) + ") a " + std::to_string(l.alpha);
}

inline bool operator==(const Look &a, const Look &b)
{
    return a.DispSw == b.DispSw && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.tx == b.tx &&
           a.ty == b.ty && a.alpha == b.alpha;
}

#define EXPECT_LOOK(expected, sprite)                                                                        \
    do {                                                                                                     \
        const dispfix::Look want_ = (expected);                                                              \
        const dispfix::Look got_ = dispfix::LookOf(sprite);                                                  \
        EXPECT_TRUE(want_ == got_) << "want " << dispfix::Describe(want_) << "\n got  "                      \
                                   << dispfix::Describe(got_);                                               \
    } while (0)

// Every field of every screen sprite, to show which ones an operation touched.
struct SpriteSnap {
    std::vector<TGameSprite> s;
};

inline SpriteSnap Snap(TGameScreen *scr)
{
    SpriteSnap out;
    for (int i = 0; i < SpriteMax; i++) {
        TGameSprite *p = TGameScreen_GetSprite(scr, i);
        out.s.push_back(p ? *p : TGameSprite{});
    }
    return out;
}

inline bool SameSprite(const TGameSprite &a, const TGameSprite &b)
{
    return a.TextureId == b.TextureId && a.DispSw == b.DispSw && a.x == b.x && a.y == b.y && a.w == b.w &&
           a.h == b.h && a.tx == b.tx && a.ty == b.ty && a.zoomx == b.zoomx && a.zoomy == b.zoomy &&
           a.rotation_z == b.rotation_z && a.alpha == b.alpha && a.Texture == b.Texture;
}

// Gives every sprite a marker value so that a later change of any field shows.
inline void Poison(TGameScreen *scr)
{
    for (int i = 0; i < SpriteMax; i++) {
        TGameSprite *p = TGameScreen_GetSprite(scr, i);
        if (p) {
            p->DispSw = 7;
            p->x = p->y = p->w = p->h = p->tx = p->ty = -12345;
            p->alpha = 77;
        }
    }
}

class DispTest : public ScreenFixture {
  protected:
    TPuzzleDisp *d = nullptr;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        LoadSheet(scr, 2);
        LoadChara(scr, 1);
        srand(1);
        d = TPuzzleDisp_Create(MODE_CHALLENGE, LevelEasy, scr);
        ASSERT_NE(nullptr, d);
        ClearRules();
    }

    void TearDown() override
    {
        TPuzzleDisp_Destroy(d);
        ScreenFixture::TearDown();
    }

    // An empty field with the cursor at rest and counters at zero; each test
    // lays what it needs by hand.
    void ClearRules()
    {
        TPuzzleBase *b = d->super;
        const int diff = b->Difficult;
        *b = TPuzzleBase{};
        b->Difficult = diff;
        b->Level = 1;
        b->NextTimer = 200;
        b->UA.X = 4;
        b->UA.Y = 4;
    }

    Block *Put(int cell, int color)
    {
        Block *bl = &d->super->Item[cell];
        *bl = Block{};
        bl->Color = color;
        d->super->Field[cell] = bl;
        return bl;
    }

    // Keeps the drifting objects from respawning (and so from calling rand)
    // for the next few hundred frames.
    void ParkTanuki()
    {
        for (int i = 0; i < TanukiMax; i++) {
            d->tanuki[i].y = 300 + 10 * i;
        }
    }

    TGameSprite *Obj(int k)
    {
        return d->obj[k];
    }
    int LiveKira() const
    {
        int n = 0;
        for (const Kira &k : d->kirakira) {
            n += k.DispSw == 1;
        }
        return n;
    }
};

} // namespace dispfix
