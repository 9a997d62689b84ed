// Whole rendered frames of the display, so that a fault of drawing order or
// of colour keys shows. The pictures are generated here, so the stored
// checksums do not change when the game's art does. After an intended change:
//   UPDATE_GOLDEN=1 ./puz_disp_golden_test     (rewrites tests/golden/puz_disp_frames.txt)
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "puz_disp_fixture.h"
#include "support/golden_frames.h"

using dispfix::DispTest;

namespace {

const char *const GoldenFile = BRUSHWAG_SOURCE_DIR "/tests/golden/puz_disp_frames.txt";
constexpr uint32_t ClearPixel = 0xFF000040; // what the screen leaves between frames

using golden::FrameHash;
using golden::Hex;
using golden::PixelRGB;

class DispGoldenTest : public DispTest {
  protected:
    // Draws the sprites over the clear colour, as every frame after the first
    // is drawn, and leaves the picture on the surface for inspection.
    void Draw()
    {
        SDL_FillRect(scr->Screen, nullptr, ClearPixel);
        TGameScreen_DispScreen(scr);
    }

    // A stack of every block look, the cursor holding, numbers and drifting
    // objects in view.
    void LayPlay()
    {
        TPuzzleBase *b = d->super;
        for (int i = 0; i < 40; i++) {
            Put(i, 1 + (i * 5 + i / 8) % 7);
        }
        b->Field[39] = nullptr;
        b->Item[17].SwapOffsetX = 12;
        b->Item[18].SwapOffsetY = 6;
        b->Item[2].PopupOffset = 12;
        b->Item[25].LineTimer = 14;
        b->Item[26].LineTimer = 13;
        b->Item[27].LineTimer = 2;
        Put(44, 3)->DropOffset = 18;
        b->UA.X = 2;
        b->UA.Y = 3;
        b->UA.HaveBlock = 1;
        b->NextTimer = 47;
        b->Score = 506;
        b->EraseBlock = 123;
        b->Level = 7;
        const int ty[4] = {20, 90, 160, 230};
        for (int i = 0; i < TanukiMax; i++) {
            d->tanuki[i].x = 30 * i;
            d->tanuki[i].y = ty[i];
        }
    }
};

TEST_F(DispGoldenTest, Frames)
{
    struct Frame {
        const char *name;
        std::function<void()> make;
    };
    const Frame frames[] = {
        {"play",
         [&] {
             LayPlay();
             d->disptimer = 52; // the (0, 272) character frame, held flash even
             TPuzzleDisp_DispField(d);
         }},
        {"play_sparkles",
         [&] {
             LayPlay();
             d->super->Item[30].LineTimer = 3; // bursts in this frame, still opaque
             srand(21);
             d->disptimer = 42;
             TPuzzleDisp_DispField(d);
         }},
        {"ready",
         [&] {
             LayPlay();
             TPuzzleDisp_DispField(d);
             TPuzzleDisp_DispReady(d, 20);
         }},
        {"gameover",
         [&] {
             LayPlay();
             for (int i = 0; i < 40; i++) {
                 if (d->super->Field[i]) {
                     d->super->Field[i]->Color += 16;
                     d->super->Field[i]->LineTimer = 0;
                 }
             }
             d->super->UA.HaveBlock = 0;
             TPuzzleDisp_DispField(d);
             TPuzzleDisp_DispGameover(d, 100);
         }},
    };
    const bool update = golden::Updating();
    const std::map<std::string, std::string> stored = golden::Read(GoldenFile);
    std::ostringstream written;
    for (const Frame &f : frames) {
        SCOPED_TRACE(f.name);
        ClearRules();
        for (Kira &k : d->kirakira) {
            k.DispSw = 0;
        }
        TPuzzleDisp_DispClear(d);
        f.make();
        Draw();
        const std::string got = Hex(FrameHash(scr->Screen));
        written << f.name << ' ' << got << '\n';
        // Every frame of the game but the first follows a presented one, which
        // may have left its clear to this frame; not a pixel may differ.
        TGameScreen_RefreshScreen(scr);
        TGameScreen_RefreshScreen(scr);
        TGameScreen_DispScreen(scr);
        EXPECT_EQ(got, Hex(FrameHash(scr->Screen))) << "drawn after a presented frame";
        if (update) {
            continue;
        }
        const auto it = stored.find(f.name);
        const std::string want = it == stored.end() ? "(none)" : it->second;
        if (want != got) {
            const std::string shot = std::string(f.name) + "_actual.bmp";
            SDL_SaveBMP(scr->Screen, shot.c_str());
            ADD_FAILURE()
                << "frame differs from " << GoldenFile << ": want " << want << ", got " << got
                << "; the frame is saved as " << shot
                << " in the test's working directory. If the change is intended, rerun with UPDATE_GOLDEN=1.";
        }
    }
    if (update) {
        std::ofstream out(GoldenFile);
        out << written.str();
        ASSERT_TRUE(out.good()) << "cannot write " << GoldenFile;
    }
}

// The layers under the cursor, pixel by pixel: frame over flash over block,
// each letting the next one through only where its picture is keyed black.
TEST_F(DispGoldenTest, CursorLayersShowThroughKeyedPixels)
{
    ParkTanuki();
    Put(36, 1);                 // under the cursor at column 4, row 4: drawn at (100, 124)
    Put(8, 2)->PopupOffset = 6; // rising through the strip: y 202 to 225
    d->super->UA.HaveBlock = 1;
    d->disptimer = 0; // frame 1: flash from (24, 320)
    TPuzzleDisp_DispField(d);
    Draw();
    SDL_LockSurface(scr->Screen);
    // Frame at (104, 128) from (72, 320); the sheet is keyed where
    // (x + 2y) mod 9 is 0, and flash and frame holes line up.
    EXPECT_EQ(dispfix::SheetColor(78, 322, 0), PixelRGB(scr->Screen, 110, 130)) << "frame on top";
    EXPECT_EQ(dispfix::SheetColor(12, 276, 0), PixelRGB(scr->Screen, 112, 128)) << "block through both holes";
    // Left of the frame only the flash covers the block.
    EXPECT_EQ(dispfix::SheetColor(24 + 1, 320 + 1, 0), PixelRGB(scr->Screen, 101, 125)) << "flash over block";
    // The strip above row 0 copies the background over the rising block.
    EXPECT_EQ(dispfix::SheetColor(10, 221, 0), PixelRGB(scr->Screen, 10, 221)) << "strip";
    SDL_UnlockSurface(scr->Screen);
}

} // namespace
