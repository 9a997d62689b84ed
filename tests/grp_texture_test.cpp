// The texture bank: slots, reloads, failed loads and the two load kinds.
#include "grp_texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "datafile.h"
#include "grp_fixtures.h"
#include "input.h"
#include "support/bad_files.h"

using namespace grpfix;

namespace {

class TextureBank : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
        screen = SDL_SetVideoMode(32, 32, 32, 0);
        ASSERT_NE(nullptr, screen);
        SDL_Surface *pic = MakeXrgb(8, 4);
        Fill(pic, 10, 20, 30);
        SaveBmp(pic, "pic_a.bmp");
        Fill(pic, 200, 100, 50);
        SaveBmp(pic, "pic_b.bmp");
        SDL_FreeSurface(pic);
        std::remove("no_such_picture.png");
        std::remove("debug.log");
        bank = TGameTexture_Create();
        ASSERT_NE(nullptr, bank);
    }
    void TearDown() override
    {
        TGameTexture_Destroy(bank);
        sys_debug = 0;
        SDL_Quit();
    }
    SDL_Surface *screen = nullptr;
    TGameTexture *bank = nullptr;
};

TEST_F(TextureBank, CreateGivesEmptySlots)
{
    EXPECT_EQ(15, bank->texture_id);
    for (int i = 0; i < TextureMax; i++) {
        EXPECT_EQ(nullptr, TGameTexture_GetTexture(bank, i)) << i;
    }
}

TEST_F(TextureBank, SlotRangeIsZeroToFifteen)
{
    TGameTexture_Load(bank, 15, "pic_a.bmp", screen, 1);
    EXPECT_NE(nullptr, TGameTexture_GetTexture(bank, 15));
    sys_debug = 1;
    for (int bad : {-1, 16, 1000, -1000}) {
        SCOPED_TRACE(bad);
        TGameTexture_Load(bank, bad, "no_such_picture.png", screen, 1);
        EXPECT_EQ(nullptr, TGameTexture_GetTexture(bank, bad));
    }
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(nullptr, TGameTexture_GetTexture(bank, i));
    }
    // An ignored load did not even reach the file.
    EXPECT_EQ("", ReadFile("debug.log"));
}

TEST_F(TextureBank, NullBankDoesNothing)
{
    TGameTexture_Load(nullptr, 0, "pic_a.bmp", screen, 1);
    EXPECT_EQ(nullptr, TGameTexture_GetTexture(nullptr, 0));
    TGameTexture_Destroy(nullptr);
}

TEST_F(TextureBank, ConvertedLoadTakesTheScreenFormat)
{
    TGameTexture_Load(bank, 3, "pic_a.bmp", screen, 1);
    SDL_Surface *t = TGameTexture_GetTexture(bank, 3);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(screen->format->BitsPerPixel, t->format->BitsPerPixel);
    EXPECT_EQ(screen->format->Rmask, t->format->Rmask);
    EXPECT_EQ(screen->format->Bmask, t->format->Bmask);
    EXPECT_EQ(0u, t->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA));
    EXPECT_EQ((Rgb{10, 20, 30}), ColorAt(t, 3, 2));
}

TEST_F(TextureBank, OnlyPreconvOneConverts)
{
    // A BMP of ours comes back from SDL_image as 24 bits per pixel.
    SDL_Surface *as_loaded = IMG_Load("pic_a.bmp");
    ASSERT_NE(nullptr, as_loaded);
    const int loaded_bpp = as_loaded->format->BitsPerPixel;
    SDL_FreeSurface(as_loaded);
    ASSERT_NE(32, loaded_bpp);
    for (int preconv : {0, 2, -1}) {
        SCOPED_TRACE(preconv);
        TGameTexture_Load(bank, 1, "pic_a.bmp", screen, preconv);
        SDL_Surface *t = TGameTexture_GetTexture(bank, 1);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(loaded_bpp, t->format->BitsPerPixel);
    }
}

TEST_F(TextureBank, UnconvertedPngKeepsItsRgbaLayout)
{
    std::vector<std::uint8_t> px(4 * 4 * 4, 0);
    px[0] = 255; // red
    px[3] = 255;
    ASSERT_TRUE(WritePng("rgba.png", 4, 4, px));
    TGameTexture_Load(bank, 4, "rgba.png", screen, 0);
    SDL_Surface *t = TGameTexture_GetTexture(bank, 4);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(32, t->format->BitsPerPixel);
    EXPECT_EQ(0x000000FFu, t->format->Rmask);
    EXPECT_EQ(0xFF000000u, t->format->Amask);
    EXPECT_EQ(0xFF0000FFu, GetPixel(t, 0, 0));

    TGameTexture_Load(bank, 5, "rgba.png", screen, 1);
    SDL_Surface *c = TGameTexture_GetTexture(bank, 5);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(screen->format->Rmask, c->format->Rmask);
    EXPECT_EQ(0u, c->format->Amask);
    EXPECT_EQ((Rgb{255, 0, 0}), ColorAt(c, 0, 0));
}

TEST_F(TextureBank, ReloadGivesANewSurface)
{
    TGameTexture_Load(bank, 2, "pic_a.bmp", screen, 1);
    SDL_Surface *first = TGameTexture_GetTexture(bank, 2);
    ASSERT_NE(nullptr, first);
    // Hold a reference so the old surface cannot be freed to the same address.
    first->refcount++;
    TGameTexture_Load(bank, 2, "pic_b.bmp", screen, 1);
    SDL_Surface *second = TGameTexture_GetTexture(bank, 2);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(1, first->refcount); // the bank let go of it
    EXPECT_EQ((Rgb{200, 100, 50}), ColorAt(second, 0, 0));
    SDL_FreeSurface(first);
}

TEST_F(TextureBank, MissingFileEmptiesTheSlotAndLogsItsName)
{
    struct Case {
        const char *name;
        int debug;
        std::string log;
    };
    const Case cases[] = {
        {"log on", 1, "IMG_Load failed: Cannot open no_such_picture.png\n"},
        {"log off", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("debug.log");
        sys_debug = c.debug;
        TGameTexture_Load(bank, 7, "pic_a.bmp", screen, 1);
        ASSERT_NE(nullptr, TGameTexture_GetTexture(bank, 7));
        TGameTexture_Load(bank, 7, "no_such_picture.png", screen, 1);
        EXPECT_EQ(nullptr, TGameTexture_GetTexture(bank, 7));
        EXPECT_EQ(c.log, ReadFile("debug.log"));
    }
}

// Pictures that hung the decoder for ever, cost gigabytes or blocked in
// open(): each empties its slot with the load failure's log line.
TEST_F(TextureBank, DamagedPicturesAreLoadFailures)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *name;
        std::string bytes; // written as the file unless empty
    };
    const Case cases[] = {
        {"text_eof.png", badfile::PngTextThenEof()},
        {"chunk_2gb.png", badfile::PngChunk2Gb()},
        {"idat_587mb.png", badfile::PngIdatClaims587Mb()},
        {"bomb.png", badfile::PngBomb()},
        {"fifo.png", ""},
        {"zero.png", ""},
        {"folder.png", ""},
    };
    ASSERT_EQ(0, mkfifo("fifo.png", 0644));
    fs::create_symlink("/dev/zero", "zero.png");
    fs::create_directory("folder.png");
    sys_debug = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) {
            badfile::Write(c.name, c.bytes);
        }
        std::remove("debug.log");
        TGameTexture_Load(bank, 8, "pic_a.bmp", screen, 1);
        TGameTexture_Load(bank, 8, c.name, screen, 1);
        EXPECT_EQ(nullptr, TGameTexture_GetTexture(bank, 8));
        EXPECT_EQ(std::string("IMG_Load failed: Cannot open ") + c.name + "\n", ReadFile("debug.log"));
    }
}

// The game's own picture cut at many offsets, through the bank: the whole
// one loads, every cut one is a load failure.
TEST_F(TextureBank, CutPictureIsALoadFailureWhereverItIsCut)
{
    const std::string pic = badfile::Read(std::string(BRUSHWAG_DATA_DIR) + "/gfx/title_320.png");
    ASSERT_GT(pic.size(), 1000u);
    badfile::Write("whole.png", pic);
    TGameTexture_Load(bank, 0, "whole.png", screen, 1);
    ASSERT_NE(nullptr, TGameTexture_GetTexture(bank, 0));
    for (size_t cut = 8; cut < pic.size(); cut += pic.size() / 40) {
        SCOPED_TRACE(cut);
        badfile::Write("cut.png", pic.substr(0, cut));
        TGameTexture_Load(bank, 0, "cut.png", screen, 1);
        EXPECT_EQ(nullptr, TGameTexture_GetTexture(bank, 0));
    }
}

// Compressed text and the like never reach the decoder, and the image data
// reaches it in small pieces; the picture is the same. Before, each of the
// 990 zTXt chunks of an 8 MB title was inflated: 20 s a load.
TEST_F(TextureBank, DecoderSeesOnlyThePicture)
{
    const std::string title = badfile::Read(std::string(BRUSHWAG_DATA_DIR) + "/gfx/title_320.png");
    ASSERT_GT(title.size(), 33u);
    const std::string text = badfile::Chunk("zTXt", std::string("Comment\0\0", 9) + badfile::Stored("words"));
    badfile::Write("plain.png", title);
    badfile::Write("noisy.png", title.substr(0, 33) + text + text + title.substr(33));
    SDL_Surface *plain = IMG_Load("plain.png");
    ASSERT_NE(nullptr, plain);
    for (const char *name : {"plain.png", "noisy.png"}) {
        SCOPED_TRACE(name);
        DataRefusal why{};
        SDL_Surface *got = TGameTexture_DecodePicture(name, &why);
        ASSERT_NE(nullptr, got) << why.text;
        ASSERT_EQ(plain->w, got->w);
        ASSERT_EQ(plain->h, got->h);
        ASSERT_EQ(plain->pitch, got->pitch);
        EXPECT_EQ(0,
                  std::memcmp(plain->pixels, got->pixels, static_cast<std::size_t>(plain->pitch) * plain->h));
        SDL_FreeSurface(got);
    }
    SDL_FreeSurface(plain);
    // What the decoder is handed: no text, and no image data chunk over 1 KB.
    DataFile file{};
    ASSERT_EQ(1, DataFile_Load("noisy.png", DataKind::Picture, &file, nullptr));
    int pieces = 0;
    for (std::size_t pos = 8; pos + 12 <= file.size;) {
        const std::uint32_t length = static_cast<std::uint32_t>(file.data[pos]) << 24 |
                                     file.data[pos + 1] << 16 | file.data[pos + 2] << 8 | file.data[pos + 3];
        const std::string type(reinterpret_cast<const char *>(file.data) + pos + 4, 4);
        EXPECT_TRUE(type == "IHDR" || type == "IDAT" || type == "IEND") << type;
        if (type == "IDAT") {
            EXPECT_LE(length, 1024u);
            pieces++;
        }
        pos += 12 + length;
    }
    EXPECT_GT(pieces, 1);
    DataFile_Free(&file);
}

// A quit (SIGTERM, SIGINT and the close button all become one) abandons a
// picture's decode in a bank handed the input's quit check; the slot stays
// empty with no log line, as the file is not at fault, and the quit is left
// for the frame loop. A bank without a check decodes on.
TEST_F(TextureBank, LoadIsAbandonedForAQuit)
{
    badfile::Write("title.png", badfile::Read(std::string(BRUSHWAG_DATA_DIR) + "/gfx/title_320.png"));
    sys_debug = 1;
    struct Case {
        const char *name;
        int (*check)(uint32_t *);
        bool abandoned;
    };
    const Case cases[] = {{"the input's check", InputQuitPending, true}, {"no check", nullptr, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGameTexture_SetQuitCheck(bank, c.check);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(0, SDL_PushEvent(&quit));
        TGameTexture_Load(bank, 0, "title.png", screen, 1);
        EXPECT_EQ(c.abandoned, TGameTexture_GetTexture(bank, 0) == nullptr);
        EXPECT_EQ("", ReadFile("debug.log"));
        SDL_Event e;
        ASSERT_EQ(1, SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUITMASK));
        TGameTexture_Load(bank, 0, "title.png", screen, 1);
        EXPECT_NE(nullptr, TGameTexture_GetTexture(bank, 0));
    }
}

TEST_F(TextureBank, ConvertingWithoutAScreenKeepsThePicture)
{
    TGameTexture_Load(bank, 0, "pic_a.bmp", nullptr, 1);
    SDL_Surface *t = TGameTexture_GetTexture(bank, 0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ((Rgb{10, 20, 30}), ColorAt(t, 1, 1));
}

TEST_F(TextureBank, DestroyFreesExactlyTheLoadedSurfaces)
{
    TGameTexture_Load(bank, 0, "pic_a.bmp", screen, 1);
    TGameTexture_Load(bank, 9, "pic_b.bmp", screen, 0);
    SDL_Surface *a = TGameTexture_GetTexture(bank, 0);
    SDL_Surface *b = TGameTexture_GetTexture(bank, 9);
    a->refcount++;
    b->refcount++;
    TGameTexture_Destroy(bank);
    bank = nullptr;
    EXPECT_EQ(1, a->refcount);
    EXPECT_EQ(1, b->refcount);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

// A hint lets the same piece be found again without a search; it must
// never lead to a piece freed by a reload, even when the new picture got
// the old one's address, nor to the piece of another alpha.
TEST_F(TextureBank, PieceHintsNeverOutliveTheirPieces)
{
    auto colour_of = [&](SDL_Surface *cut, const SDL_Rect &cut_src) {
        SDL_Surface *out = MakeXrgb(8, 4);
        Fill(out, 0, 0, 0);
        SDL_Rect src = cut_src;
        SDL_BlitSurface(cut, &src, out, nullptr);
        const Rgb c = ColorAt(out, 1, 1);
        SDL_FreeSurface(out);
        return c;
    };
    auto keyed = [&](int slot) {
        SDL_Surface *t = TGameTexture_GetTexture(bank, slot);
        SDL_SetColorKey(t, SDL_SRCCOLORKEY, SDL_MapRGB(t->format, 1, 2, 3));
        return t;
    };
    TGameTexture_Load(bank, 2, "pic_a.bmp", screen, 1);
    SDL_Surface *t = keyed(2);
    const SDL_Rect piece = {0, 0, 8, 4};
    TGamePieceHint hint{};
    SDL_Rect cut_src{};
    SDL_Surface *opaque = TGameTexture_GetPiece(bank, t, screen, piece, 255, &cut_src, &hint);
    ASSERT_NE(nullptr, opaque);
    EXPECT_EQ(opaque, TGameTexture_GetPiece(bank, t, screen, piece, 255, &cut_src, &hint));
    SDL_Surface *half = TGameTexture_GetPiece(bank, t, screen, piece, 100, &cut_src, &hint);
    EXPECT_NE(opaque, half);
    EXPECT_EQ(opaque, TGameTexture_GetPiece(bank, t, screen, piece, 255, &cut_src, &hint));
    EXPECT_EQ((Rgb{10, 20, 30}), colour_of(opaque, cut_src));

    TGameTexture_Load(bank, 2, "pic_b.bmp", screen, 1);
    SDL_Surface *t2 = keyed(2);
    hint.texture = t2; // as if the new picture had been given the old one's address
    SDL_Surface *cut = TGameTexture_GetPiece(bank, t2, screen, piece, 255, &cut_src, &hint);
    ASSERT_NE(nullptr, cut);
    EXPECT_EQ((Rgb{200, 100, 50}), colour_of(cut, cut_src));
    EXPECT_EQ(1, TGameTexture_CachedPieces(bank, 2));
}

} // namespace
