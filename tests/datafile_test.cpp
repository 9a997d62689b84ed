// The gate in front of the picture and sound libraries: which bytes each
// kind of file may hand on, and which files are read at all.
#include "datafile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bad_files.h"
#include "support/mod_fixture.h"

using namespace badfile;

namespace {

namespace fs = std::filesystem;

int Check(int kind, const std::string &bytes)
{
    return DataFile_Check(kind, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

struct GateCase {
    const char *name;
    std::string bytes;
    int expected;
};

void RunTable(int kind, const std::vector<GateCase> &cases)
{
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Check(kind, c.bytes));
    }
}

std::string Replace(std::string s, size_t at, const std::string &with)
{
    return s.replace(at, with.size(), with);
}

TEST(DataFileGate, Crc32IsThePngOne)
{
    const std::string iend = "IEND";
    EXPECT_EQ(0xae426082ul, DataFile_Crc32(reinterpret_cast<const unsigned char *>(iend.data()), 4));
}

TEST(DataFileGate, Pictures)
{
    const std::string good = Png(8, 8);
    const std::string body = PngSignature + Ihdr(8, 8);
    std::string bad_crc = good;
    bad_crc[bad_crc.size() - 20] ^= 1; // inside the IDAT data
    // A BMP as SDL writes it: 2 x 2, 24 bits, rows padded to 4 bytes.
    std::string bmp = "BM";
    Le32(bmp, 54 + 16);
    Le32(bmp, 0);
    Le32(bmp, 54);
    Le32(bmp, 40);
    Le32(bmp, 2);
    Le32(bmp, 2);
    Le16(bmp, 1);
    Le16(bmp, 24);
    bmp += std::string(24, '\0');
    bmp += std::string(16, '\x7f');
    RunTable(
        DataPicture,
        {
            {"good", good, 1},
            {"largest side", Png(PictureSideMax, 1), 1},
            {"a side over the cap", Png(PictureSideMax + 1, 1), 0},
            {"interlaced palette",
             PngSignature + Ihdr(3, 3, 4, 3, 1) + Chunk("PLTE", "abcdef") +
                 Chunk("IDAT", Stored(std::string(12, '\0'))) + Chunk("IEND", ""),
             1},
            {"signature, IHDR, tEXt, end of file (48 bytes)", PngTextThenEof(), 0},
            {"a chunk declaring 2 GB", PngChunk2Gb(), 0},
            {"IDAT claiming 587 MB", PngIdatClaims587Mb(), 0},
            {"16383 x 16383 declared", PngBomb(), 0},
            {"a checksum wrong", bad_crc, 0},
            {"no IEND", good.substr(0, good.size() - 12), 0},
            {"IEND before IDAT", body + Chunk("IEND", "") + Chunk("IDAT", "x"), 0},
            {"IHDR not first",
             PngSignature + Chunk("tEXt", "a\0b") + Ihdr(8, 8) + Chunk("IDAT", Stored("\0")) +
                 Chunk("IEND", ""),
             0},
            {"two IHDR", body + Ihdr(8, 8) + Chunk("IDAT", "x") + Chunk("IEND", ""), 0},
            {"zero width", PngSignature + Ihdr(0, 8) + Chunk("IDAT", "x") + Chunk("IEND", ""), 0},
            {"depth 16 palette",
             PngSignature + Ihdr(8, 8, 16, 3) + Chunk("PLTE", "abc") + Chunk("IDAT", "x") + Chunk("IEND", ""),
             0},
            {"palette picture without PLTE",
             PngSignature + Ihdr(8, 8, 8, 3) + Chunk("IDAT", "x") + Chunk("IEND", ""), 0},
            {"IDAT far larger than the picture",
             body + Chunk("IDAT", std::string(80000, 'x')) + Chunk("IEND", ""), 0},
            {"chunk type not letters", body + Chunk("ID@T", "x") + Chunk("IEND", ""), 0},
            {"signature only", PngSignature, 0},
            {"empty", "", 0},
            {"plain BMP", bmp, 1},
            {"BMP cut short", bmp.substr(0, bmp.size() - 1), 0},
            {"BMP with run-length coding", Replace(bmp, 30, std::string("\1", 1)), 0},
            {"BMP 16383 wide", Replace(bmp, 18, std::string("\xff\x3f", 2)), 0},
        });
}

// An ordinary picture cut anywhere before its end is refused by the check
// alone, so it never reaches the decoder that used to loop on it.
TEST(DataFileGate, ShippedPictureCutAnywhereIsRefused)
{
    const std::string pic = Read(std::string(BRUSHWAG_DATA_DIR) + "/gfx/chara01_1.png");
    ASSERT_GT(pic.size(), 1000u);
    ASSERT_EQ(1, Check(DataPicture, pic));
    for (size_t cut = 0; cut < pic.size(); cut += cut < 300 ? 1 : 97) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(0, Check(DataPicture, pic.substr(0, cut)));
    }
}

TEST(DataFileGate, Effects)
{
    auto with = [](auto change) {
        WavFormat f;
        change(f);
        return Wav(f);
    };
    const std::string good = Wav(WavFormat{});
    RunTable(DataEffect, {
                             {"good", good, 1},
                             {"8-bit stereo 8 kHz", with([](WavFormat &f) {
                                  f.bits = 8;
                                  f.channels = 2;
                                  f.rate = 8000;
                              }),
                              1},
                             {"LIST before fmt", Wav(WavFormat{}, RiffChunk("LIST", "INFO")), 1},
                             {"block align 0", with([](WavFormat &f) { f.align = 0; }), 0},
                             {"block align not the frame size", with([](WavFormat &f) { f.align = 3; }), 0},
                             {"byte rate wrong", with([](WavFormat &f) { f.byterate = 7; }), 0},
                             {"no channels", with([](WavFormat &f) { f.channels = 0; }), 0},
                             {"three channels", with([](WavFormat &f) { f.channels = 3; }), 0},
                             {"rate 0", with([](WavFormat &f) { f.rate = 0; }), 0},
                             {"rate 1 (the converter recursed)", with([](WavFormat &f) { f.rate = 1; }), 0},
                             {"rate 4 GHz", with([](WavFormat &f) { f.rate = 4000000000u; }), 0},
                             {"12 bits", with([](WavFormat &f) { f.bits = 12; }), 0},
                             {"IMA ADPCM", with([](WavFormat &f) {
                                  f.tag = 0x11;
                                  f.bits = 4;
                                  f.align = 256;
                              }),
                              0},
                             {"extensible", with([](WavFormat &f) { f.tag = 0xfffe; }), 0},
                             {"data past the end", good.substr(0, good.size() - 1), 0},
                             {"odd chunk before fmt", Wav(WavFormat{}, RiffChunk("LIST", "INF")), 0},
                             {"unknown chunk before fmt", Wav(WavFormat{}, RiffChunk("smpl", "abcd")), 0},
                             {"no data chunk", good.substr(0, 36), 0},
                             {"fmt of 14 bytes", Replace(good, 16, std::string("\x0e", 1)), 0},
                             {"RIFF but not WAVE", Replace(good, 8, "AVI "), 0},
                             {"55-byte FLAC", Flac55(), 0},
                             {"Ogg", "OggS" + std::string(60, '\0'), 0},
                             {"empty", "", 0},
                         });
}

TEST(DataFileGate, Music)
{
    const std::string good = modfix::Module();
    RunTable(DataMusic, {
                            {"good", good, 1},
                            {"41-byte RIFF/WAVE", RiffWave41(), 0},
                            {"a whole WAV", Wav(WavFormat{}), 0},
                            {"empty", "", 0},
                            {"header cut short", good.substr(0, 1083), 0},
                            {"sample data cut short", good.substr(0, good.size() - 1), 0},
                            {"another channel tag", Replace(good, 1080, "8CHN"), 0},
                            {"pattern 64 in the order list", Replace(good, 952 + 5, "\x40"), 0},
                            {"song length 0", Replace(good, 950, std::string("\0", 1)), 0},
                            {"volume over 64", Replace(good, 20 + 25, "\x41"), 0},
                            {"loop past the sample", Replace(good, 20 + 26, "\x01"), 0},
                        });
}

// The browser build's music: the first page of a Vorbis stream.
TEST(DataFileGate, BrowserMusic)
{
    std::string page = "OggS";
    page += std::string("\0\2", 2);     // version 0, beginning of the stream
    page += std::string(20, '\0');      // position, serial, sequence, checksum
    page += std::string("\1\x1e", 2);   // one segment of 30 bytes
    page += std::string("\1vorbis", 7); // identification header
    page += std::string(23, '\0');
    RunTable(DataMusicOgg, {
                               {"first page", page, 1},
                               {"not the first page", Replace(page, 5, std::string("\0", 1)), 0},
                               {"another codec", Replace(page, 29, "theora"), 0},
                               {"cut short", page.substr(0, 57), 0},
                               {"a module", modfix::Module(), 0},
                           });
    EXPECT_EQ(0, Check(DataMusic, page)); // the native build plays modules only
}

// Every file the game ships passes its own check.
TEST(DataFileGate, ShippedFilesPass)
{
    const fs::path data(BRUSHWAG_DATA_DIR);
    const std::pair<const char *, int> kinds[] = {
        {"gfx", DataPicture}, {"sound", DataEffect}, {"music", DataMusic}};
    int files = 0;
    for (const auto &k : kinds) {
        for (const auto &e : fs::directory_iterator(data / k.first)) {
            SCOPED_TRACE(e.path().string());
            DataFile f{};
            EXPECT_EQ(1, DataFile_Load(e.path().c_str(), k.second, &f));
            EXPECT_EQ(fs::file_size(e.path()), f.size);
            DataFile_Free(&f);
            files++;
        }
    }
    EXPECT_GT(files, 10);
    DataFile f{};
    EXPECT_EQ(1, DataFile_Load((data / "snd.lst").c_str(), DataSoundList, &f));
    DataFile_Free(&f);
}

// Only regular files are read; a FIFO or a device would block the game or
// be read for ever. Each case returns at once (the test's time limit catches
// one that blocks).
TEST(DataFileLoad, OnlyRegularFilesUnderTheCap)
{
    Write("good.lst", "S001 a.wav\n");
    Write("empty.lst", "");
    ASSERT_EQ(0, mkfifo("fifo.lst", 0644));
    fs::create_directory("folder.lst");
    fs::create_symlink("good.lst", "link.lst");
    fs::create_symlink("/dev/zero", "zero.lst");
    {
        std::ofstream("big.lst");
    }
    ASSERT_EQ(0, truncate("big.lst", static_cast<off_t>(DataFile_SizeMax(DataSoundList)) + 1));
    {
        std::ofstream("cap.lst");
    }
    ASSERT_EQ(0, truncate("cap.lst", static_cast<off_t>(DataFile_SizeMax(DataSoundList))));
    struct Case {
        const char *path;
        int expected;
        size_t size;
    };
    const Case cases[] = {
        {"good.lst", 1, 11},   {"empty.lst", 1, 0}, {"link.lst", 1, 11}, {"cap.lst", 1, 65536},
        {"fifo.lst", 0, 0},    {"zero.lst", 0, 0},  {"/dev/zero", 0, 0}, {"folder.lst", 0, 0},
        {"missing.lst", 0, 0}, {"big.lst", 0, 0},   {"", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        DataFile f{};
        EXPECT_EQ(c.expected, DataFile_Load(c.path, DataSoundList, &f));
        EXPECT_EQ(c.size, f.size);
        DataFile_Free(&f);
        EXPECT_EQ(nullptr, f.data);
    }
    DataFile f{};
    EXPECT_EQ(0, DataFile_Load(nullptr, DataSoundList, &f));
    EXPECT_EQ(0, DataFile_Load("good.lst", -1, &f));
    DataFile_Free(nullptr);
}

} // namespace
