// Pictures decoded ahead on a thread of their own: what the ask puts into
// the slot, and the line it logs, are what a plain load at that moment
// gives, whatever happened to the file in between; and no decoding thread
// outlives its game.
#include "grp_preload.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "common.h"
#include "grp_fixtures.h"
#include "grp_screen.h"
#include "grp_texture.h"
#include "puz_base.h"
#include "puz_trial.h"
#include "sheet_map.h"
#include "support/bad_files.h"
#include "support/play_harness.h"
#include "texture_slots.h"

namespace {

int Threads()
{
    int n = 0;
    DIR *d = opendir("/proc/self/task");
    if (!d) {
        return -1;
    }
    while (const dirent *e = readdir(d)) {
        n += e->d_name[0] != '.' ? 1 : 0;
    }
    closedir(d);
    return n;
}

// Back to `n` threads. A joined thread can still be listed for a moment
// while the kernel reaps it, so this waits a little; a thread that is never
// joined is found by the sanitizer build (its handle and TGamePreload leak,
// or it writes into freed memory).
bool ThreadsBackTo(int n)
{
    for (int i = 0; i < 5000; i++) {
        if (Threads() <= n) {
            return true;
        }
        SDL_Delay(1);
    }
    return false;
}

// Both empty, or the same size, format, flags and pixels.
::testing::AssertionResult SamePicture(SDL_Surface *a, SDL_Surface *b)
{
    if (!a || !b) {
        return a == b ? ::testing::AssertionSuccess()
                      : ::testing::AssertionFailure()
                            << (a ? "only the plain load failed" : "only the ask failed");
    }
    if (a->w != b->w || a->h != b->h || a->format->BitsPerPixel != b->format->BitsPerPixel ||
        a->format->Rmask != b->format->Rmask || a->format->Gmask != b->format->Gmask ||
        a->format->Bmask != b->format->Bmask || a->format->Amask != b->format->Amask ||
        a->flags != b->flags) {
        return ::testing::AssertionFailure() << "size, format or flags differ";
    }
    for (int y = 0; y < a->h; y++) {
        const auto *ra = static_cast<const Uint8 *>(a->pixels) + static_cast<std::size_t>(y) * a->pitch;
        const auto *rb = static_cast<const Uint8 *>(b->pixels) + static_cast<std::size_t>(y) * b->pitch;
        if (std::memcmp(ra, rb, static_cast<std::size_t>(a->w) * a->format->BytesPerPixel) != 0) {
            return ::testing::AssertionFailure() << "row " << y << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

constexpr const char *Pic = "gfx/ahead.png";
constexpr const char *Other = "gfx/other.png";
constexpr int AskSlot = 8;
constexpr int PlainSlot = 9;

class Preload : public harness::PlayFixture {
  protected:
    void SetUp() override
    {
        harness::PlayFixture::SetUp();
        std::remove(Pic);
        std::remove(Other);
        std::remove("debug.log");
        sys_debug = 1;
    }
    void TearDown() override
    {
        sys_debug = 0;
        harness::PlayFixture::TearDown();
    }
};

TEST_F(Preload, TheAskGivesWhatAPlainLoadGivesThen)
{
    using harness::WritePicture;
    auto bytes = [](const std::string &b) { return [b] { badfile::Write(Pic, b); }; };
    auto colour = [](Uint8 r) { return [r] { WritePicture(Pic, 64, 48, r, 30, 30); }; };
    auto gone = [] { std::remove(Pic); };
    auto nothing = [] {};
    const std::string png = badfile::Png(40, 30);
    TGamePreload *ahead = TGamePreload_Create(scr);
    ASSERT_NE(ahead, nullptr);
    struct Case {
        const char *what;
        std::function<void()> before; // the file when the decode starts
        std::function<void()> after;  // what becomes of it before the ask
        const char *asked;            // the name asked for
        bool started;
    } cases[] = {
        {"a picture, left alone", colour(90), nothing, Pic, true},
        {"a PNG, left alone", bytes(png), nothing, Pic, true},
        {"missing throughout", gone, nothing, Pic, true},
        {"damaged throughout", bytes(png.substr(0, png.size() - 20)), nothing, Pic, true},
        {"text then the end", bytes(badfile::PngTextThenEof()), nothing, Pic, true},
        {"rewritten after the decode", colour(90), colour(160), Pic, true},
        {"removed after the decode", colour(90), gone, Pic, true},
        {"damaged after the decode", colour(90), bytes(png.substr(0, 60)), Pic, true},
        {"written after the decode", gone, colour(200), Pic, true},
        {"another name asked", colour(90), [] { WritePicture(Other, 20, 10, 1, 2, 3); }, Other, true},
        {"nothing decoded ahead", colour(90), nothing, Pic, false},
        {"asked twice", colour(90), nothing, Pic, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        TGameScreen_LoadTexture(scr, AskSlot, TitlePictureFile); // something for the ask to replace
        std::remove("debug.log");
        if (c.started) {
            TGamePreload_Start(ahead, Pic);
        }
        TGamePreload_Wait(ahead);
        EXPECT_EQ("", grpfix::ReadFile("debug.log")) << "a failure is told by the ask, not the decode";
        c.after();
        if (std::string(c.what) == "asked twice") {
            TGamePreload_Put(ahead, scr, AskSlot, c.asked); // the second ask finds nothing decoded
        }

        const unsigned long loads = TGameTexture_Loads(scr->Texture);
        TGamePreload_Put(ahead, scr, AskSlot, c.asked);
        EXPECT_EQ(loads + 1, TGameTexture_Loads(scr->Texture)) << "one load, as a plain load counts it";
        const std::string asked_log = grpfix::ReadFile("debug.log");
        std::remove("debug.log");
        TGameScreen_LoadTexture(scr, PlainSlot, c.asked);
        EXPECT_EQ(grpfix::ReadFile("debug.log"), asked_log);
        EXPECT_TRUE(
            SamePicture(TGameScreen_GetTexture(scr, AskSlot), TGameScreen_GetTexture(scr, PlainSlot)));
    }
    TGamePreload_Destroy(ahead);
}

TEST_F(Preload, ABadSlotOrNoScreenIsHarmless)
{
    harness::WritePicture(Pic, 16, 16, 9, 9, 9);
    TGamePreload *ahead = TGamePreload_Create(scr);
    ASSERT_NE(ahead, nullptr);
    for (int bad : {-1, TextureMax}) {
        SCOPED_TRACE(bad);
        TGamePreload_Start(ahead, Pic);
        TGamePreload_Put(ahead, scr, bad, Pic);
    }
    for (int i = 0; i < TextureMax; i++) {
        EXPECT_EQ(TGameScreen_GetTexture(scr, i), nullptr);
    }
    TGamePreload_Start(ahead, nullptr);
    TGamePreload_Put(ahead, nullptr, AskSlot, Pic);
    TGamePreload_Destroy(ahead);
    EXPECT_EQ(TGamePreload_Create(nullptr), nullptr);
    TGamePreload_Start(nullptr, Pic);
    TGamePreload_Wait(nullptr);
    TGamePreload_Put(nullptr, nullptr, AskSlot, Pic);
    TGamePreload_Destroy(nullptr);
}

// A game that ends, or a program that quits, while the next picture is
// still being decoded waits for it and frees it: no thread is left behind.
TEST_F(Preload, NoDecodingThreadOutlivesItsGame)
{
    const int threads = Threads();
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        TPuzzleTrial *trial = TPuzzleTrial_Create(scr, LevelEasy);
        ASSERT_NE(trial, nullptr);
        EXPECT_NE(trial->chara_ahead, nullptr) << "the second picture is decoded from the start";
        EXPECT_GT(Threads(), threads);
        TPuzzleTrial_Destroy(trial);
        EXPECT_TRUE(ThreadsBackTo(threads));
    }
}

// The trial's failure line for a picture it cannot load comes at the level
// that brings the picture, as it would without the decoding ahead.
TEST_F(Preload, ACharacterPictureThatFailsIsLoggedAtItsLevel)
{
    std::remove(CharaPictureFiles[1]);
    harness::WritePicture(CharaPictureFiles[2], 384, 489, 70, 80, 90);
    const int threads = Threads();
    TPuzzleTrial *trial = TPuzzleTrial_Create(scr, LevelEasy);
    ASSERT_NE(trial, nullptr);
    TGamePreload_Wait(trial->chara_ahead);
    for (int level = 2; level <= 5; level++) {
        ChangeCharacter(trial, level);
    }
    EXPECT_EQ("", grpfix::ReadFile("debug.log"));
    ChangeCharacter(trial, 6);
    EXPECT_EQ(std::string("IMG_Load failed: Cannot open ") + CharaPictureFiles[1] + "\n",
              grpfix::ReadFile("debug.log"));
    EXPECT_EQ(TGameScreen_GetTexture(scr, TextureCharacter), nullptr);
    TGamePreload_Wait(trial->chara_ahead);
    std::remove("debug.log");
    for (int level = 7; level <= 11; level++) {
        ChangeCharacter(trial, level);
    }
    EXPECT_EQ("", grpfix::ReadFile("debug.log"));
    SDL_Surface *pic = TGameScreen_GetTexture(scr, TextureCharacter);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ((grpfix::Rgb{70, 80, 90}), grpfix::ColorAt(pic, 0, 0));
    EXPECT_NE(pic->flags & SDL_SRCCOLORKEY, 0u);
    TPuzzleTrial_Destroy(trial);
    EXPECT_TRUE(ThreadsBackTo(threads));
}

} // namespace
