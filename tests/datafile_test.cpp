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
#include "support/vorbis_fixture.h"

using namespace badfile;

namespace {

namespace fs = std::filesystem;

// The check on a copy of `bytes`; *mended, when given, receives what the
// library would be handed.
int Check(DataKind kind, std::string bytes, std::string *mended = nullptr, DataFile *file = nullptr,
          std::string *why = nullptr)
{
    // The size goes in as the length of the input and comes back as the length of what is to be
    // handed on, while the check rewrites the bytes in place. That is why `bytes` is taken by
    // value. An empty string still gives a valid address here, that of its terminator, with size
    // 0.
    std::size_t size = bytes.size();
    DataRefusal refusal{};
    const int ok = DataFile_Check(kind, reinterpret_cast<unsigned char *>(&bytes[0]), &size, file, &refusal);
    // When the check shortens the data, the old tail is still in the buffer, so only the first
    // `size` bytes count as the result. This is filled after a refusal too, so callers assert on
    // the return value before they compare it.
    if (mended) {
        *mended = bytes.substr(0, size);
    }
    // The refusal starts zeroed, so a check that writes no reason leaves an empty string here.
    if (why) {
        *why = refusal.text;
    }
    return ok;
}

// One row of a gate table: `expected` is 1 for bytes that pass and 0 for bytes that are refused.
struct GateCase {
    const char *name;
    std::string bytes;
    int expected;
};

// Runs each row through the check on a fresh copy. EXPECT rather than ASSERT lets the remaining
// rows run after one fails, and the trace puts the row's name in the failure message.
void RunTable(DataKind kind, const std::vector<GateCase> &cases)
{
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Check(kind, c.bytes));
    }
}

// Overwrites `with.size()` bytes from `at`, so the length and all later offsets stay put as long
// as the patch fits inside the string. To write a zero byte, pass std::string("\0", 1): a bare
// "\0" literal converts to an empty string and would change nothing.
std::string Replace(std::string s, size_t at, const std::string &with)
{
    return s.replace(at, with.size(), with);
}

TEST(DataFileGate, Crc32IsThePngOne)
{
    // An IEND chunk has no data, so its checksum covers just these four type letters. That makes
    // it the same in every PNG file: the bytes AE 42 60 82 at the end.
    const std::string iend = "IEND";
    EXPECT_EQ(0xae426082ul, DataFile_Crc32(reinterpret_cast<const unsigned char *>(iend.data()), 4));
}

TEST(DataFileGate, Pictures)
{
    const std::string good = Png(8, 8);
    // Signature and header without an ending, so that rows below can add chunks of their own in a
    // wrong order, number or size.
    const std::string body = PngSignature + Ihdr(8, 8);
    VorbisShape long_comment;
    long_comment.comment_bytes = 200000;
    const std::vector<std::string> comment_pages = OggPagesOf(Vorbis(long_comment));
    std::vector<std::string> uncontinued = comment_pages;
    uncontinued[2] = OggPageWith(uncontinued[2], 5, 0);
    std::string bad_crc = good;
    // Behind the image data come its 4-byte checksum and the 12-byte IEND chunk, 16 bytes in all.
    // Position size - 20 is therefore the fourth byte from the end of the data, and flipping one
    // bit there leaves the chunk's length and stored checksum as they were.
    bad_crc[bad_crc.size() - 20] ^= 1; // inside the IDAT data
    // A BMP as SDL writes it: 2 x 2, 24 bits, rows padded to 4 bytes.
    std::string bmp = "BM";
    // File size: 14 bytes of file header and 40 of picture header make 54, then the pixels. A row
    // of two 3-byte pixels is 6 bytes, padded to 8, so two rows take 16.
    Le32(bmp, 54 + 16);
    Le32(bmp, 0);
    // Where the pixels start, directly after both headers.
    Le32(bmp, 54);
    Le32(bmp, 40);
    // Width, at byte 18 of the file, with the height after it at byte 22. The row for a BMP 16383
    // wide overwrites the two low bytes at 18 with ff 3f, which is 0x3fff.
    Le32(bmp, 2);
    Le32(bmp, 2);
    Le16(bmp, 1);
    Le16(bmp, 24);
    // Six 4-byte fields left at zero. The first, at byte 30, is the compression: 0 means plain
    // pixels, and the run-length row sets it to 1.
    bmp += std::string(24, '\0');
    bmp += std::string(16, '\x7f');
    // Most refused rows keep the chunks well formed and break a single rule, so that a row shows
    // whether that rule is enforced. PictureSideMax itself must pass and one more must not. The
    // oversized image data is 80000 bytes for an 8 x 8 picture.
    RunTable(
        DataKind::Picture,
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
    // Guards against a picture that could not be read: with an empty string the loop below would
    // not run once and the test would pass without checking anything.
    ASSERT_GT(pic.size(), 1000u);
    // The whole picture has to pass first, otherwise the refusals below would say nothing about
    // the cutting.
    ASSERT_EQ(1, Check(DataKind::Picture, pic));
    // Tries each length from 0 to 300, where the signature and the first chunk headers lie, then
    // each 97th: 397, 494 and so on. The full length is never tried, since the loop stops below
    // it.
    for (size_t cut = 0; cut < pic.size(); cut += cut < 300 ? 1 : 97) {
        SCOPED_TRACE(cut);
        // ASSERT ends the test at the first cut that passes, instead of reporting hundreds of
        // lengths with the same cause.
        ASSERT_EQ(0, Check(DataKind::Picture, pic.substr(0, cut)));
    }
}

TEST(DataFileGate, Effects)
{
    // Builds a WAV from the default format after `change` has altered some of its fields, so a row
    // lists just what differs from the good file.
    auto with = [](auto change) {
        WavFormat f;
        change(f);
        return Wav(f);
    };
    const std::string good = Wav(WavFormat{});
    // Offsets used on the good file: the form type is at byte 8, the size of the format chunk at
    // byte 16, and the format ends at 36 (12 bytes of RIFF header, 8 of chunk header, 16 of
    // format). Cutting at 36 thus leaves a complete format and no data chunk, and 0x0e at byte 16
    // declares 14 bytes instead of 16. Dropping the last byte of the file makes the data chunk
    // promise one byte more than there is.
    RunTable(DataKind::Effect,
             {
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
                 {"IMA ADPCM without its samples per block", with([](WavFormat &f) {
                      // 0x11 is the WAV tag of IMA ADPCM. This format chunk lacks the extra field
                      // that says how many samples a block holds, so the file is refused although
                      // the ADPCM kind itself is supported.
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

// The ADPCM kinds SDL's sample loader decodes, each with the structure its
// decoder trusts: a block that holds exactly its samples, and table indices
// in range in every block.
TEST(DataFileGate, AdpcmEffects)
{
    // Same idea as in the PCM table, starting from the default ADPCM shape, which is IMA mono as
    // the first row shows.
    auto with = [](auto change) {
        Adpcm a;
        change(a);
        return AdpcmWav(a);
    };
    // Tag 2 is Microsoft ADPCM. The rows that use it call it and then set their own fields, so one
    // shape serves both kinds.
    const auto ms = [](Adpcm &a) { a.tag = 2; };
    // `index` lands in the block header: the step index for IMA, whose table has 89 entries (0 to
    // 88), and the predictor for MS, which picks one of seven coefficient pairs (0 to 6). Both
    // kinds are tested at the last valid value and one past it. In the last row, 44 is a WAV
    // header with a 16-byte format; a 50-byte format moves the sound to 78, and 100 more bytes end
    // inside the first block.
    RunTable(DataKind::Effect,
             {
                 {"IMA mono", with([](Adpcm &) {}), 1},
                 {"IMA stereo", with([](Adpcm &a) {
                      // Two channels need two block headers and twice the data, so the block
                      // doubles to 512 bytes and still holds the same number of samples per
                      // channel.
                      a.channels = 2;
                      a.align = 512;
                  }),
                  1},
                 {"IMA step index 88", with([](Adpcm &a) { a.index = 88; }), 1},
                 {"IMA step index 89", with([](Adpcm &a) { a.index = 89; }), 0},
                 {"IMA samples per block not what the block holds",
                  with([](Adpcm &a) { a.block_samples = 600; }), 0},
                 {"IMA block of no whole sample group", with([](Adpcm &a) { a.align = 258; }), 0},
                 {"IMA block no bigger than its header", with([](Adpcm &a) { a.align = 4; }), 0},
                 {"MS mono", with(ms), 1},
                 {"MS stereo", with([&](Adpcm &a) {
                      ms(a);
                      a.channels = 2;
                      a.align = 512;
                  }),
                  1},
                 {"MS predictor 6", with([&](Adpcm &a) {
                      ms(a);
                      a.index = 6;
                  }),
                  1},
                 {"MS predictor 7", with([&](Adpcm &a) {
                      ms(a);
                      a.index = 7;
                  }),
                  0},
                 {"MS with 6 coefficient pairs", with([&](Adpcm &a) {
                      ms(a);
                      a.coefficients = 6;
                  }),
                  0},
                 {"MS samples per block not what the block holds", with([&](Adpcm &a) {
                      ms(a);
                      a.block_samples = 100;
                  }),
                  0},
                 {"MS cut inside its first block", with(ms).substr(0, 44 + 50 - 16 + 100), 0},
             });
    // The frames are known before decoding: blocks times samples per block.
    DataFile f{};
    // Eight blocks of 505 samples. A 256-byte mono IMA block has a 4-byte header that holds the
    // first sample, and 252 bytes with two samples each: 1 + 504 = 505.
    ASSERT_EQ(1, Check(DataKind::Effect, with([](Adpcm &) {}), nullptr, &f));
    EXPECT_EQ(EffectForm::ImaAdpcm, f.effect);
    EXPECT_EQ(8u * 505, f.frames);
    // For MS the mono block header is 7 bytes and holds two samples; the other 249 bytes hold two
    // each, so 2 + 498 = 500. The same `f` is used again, so the form and the frame count must
    // both be overwritten.
    ASSERT_EQ(1, Check(DataKind::Effect, with(ms), nullptr, &f));
    EXPECT_EQ(EffectForm::MsAdpcm, f.effect);
    EXPECT_EQ(8u * 500, f.frames);
}

// A module of `tag` with patterns of `channels`.
std::string Tagged(const char *tag, unsigned channels)
{
    // `channels` sets the width of the patterns independently of what the tag says, so a row can
    // make the two agree or disagree.
    modfix::Shape shape;
    shape.tag = tag;
    shape.channels = channels;
    return modfix::Module(shape);
}

// An empty tag makes the fixture build the early form with 15 samples and no tag. Its order data
// starts sooner, which is why it has offsets of its own in the tables.
std::string OldForm()
{
    modfix::Shape shape;
    shape.tag = "";
    return modfix::Module(shape);
}

// The old form with a sample of `words` 16-bit words, to test the limit of 32768 words, or 65536
// bytes, from both sides.
std::string OldFormSample(unsigned words)
{
    modfix::Shape shape;
    shape.tag = "";
    shape.sample_words = words;
    return modfix::Module(shape);
}

// Every module form the tracker library plays, Ogg Vorbis and PCM WAV are
// music; what is cut short, or names no form, is not.
TEST(DataFileGate, Music)
{
    const std::string good = modfix::Module();
    const std::string ogg = Vorbis();
    badfile::WavFormat adpcm;
    adpcm.tag = 0x11;
    // Tagged form: a 20-byte title and 31 sample headers of 30 bytes put the song length at 950,
    // the order list at 952 and the tag at 1080, so cutting at 1083 loses the last letter of the
    // tag. Old form: 15 headers put the length at 470 and the restart byte at 471. Writing 8CHN
    // over a four-channel module doubles the pattern size it claims, so the file is too short for
    // its own tag.
    RunTable(DataKind::Music,
             {
                 {"good", good, 1},
                 {"M!K!", Tagged("M!K!", 4), 1},
                 {"FLT4", Tagged("FLT4", 4), 1},
                 {"4CHN", Tagged("4CHN", 4), 1},
                 {"2CHN", Tagged("2CHN", 2), 1},
                 {"6CHN", Tagged("6CHN", 6), 1},
                 {"8CHN", Tagged("8CHN", 8), 1},
                 {"10CH", Tagged("10CH", 10), 1},
                 {"32CH", Tagged("32CH", 32), 1},
                 {"the old 15-sample form", OldForm(), 1},
                 {"a whole WAV", Wav(WavFormat{}), 1},
                 {"Ogg Vorbis", ogg, 1},
                 {"8CHN with four-channel patterns", Replace(good, 1080, "8CHN"), 0},
                 {"33CH", Tagged("33CH", 33), 0},
                 {"0CHN", Tagged("0CHN", 4), 0},
                 {"the old form cut short", OldForm().substr(0, OldForm().size() - 1), 0},
                 {"41-byte RIFF/WAVE", RiffWave41(), 0},
                 {"ADPCM WAV (the music stream plays PCM only)", Wav(adpcm), 0},
                 {"Ogg cut inside its page", ogg.substr(0, ogg.size() - 1), 0},
                 {"empty", "", 0},
                 {"header cut short", good.substr(0, 1083), 0},
                 {"sample data cut short", good.substr(0, good.size() - 1), 0},
                 {"pattern 64 in the order list", Replace(good, 952 + 5, "\x40"), 0},
                 {"song length 0", Replace(good, 950, std::string("\0", 1)), 0},
                 {"OKTA", Tagged("OKTA", 8), 1},
                 {"CD81", Tagged("CD81", 8), 1},
                 {"EXO4", Tagged("EXO4", 4), 1},
                 {"05CH", Tagged("05CH", 5), 1},
                 {"16CN", Tagged("16CN", 16), 1},
                 {"FLT8 (patterns in two halves)", Tagged("FLT8", 8), 0},
                 {"EXO8 (patterns in two halves)", Tagged("EXO8", 8), 0},
                 {"00CH", Tagged("00CH", 4), 0},
                 {"64CH", Tagged("64CH", 64), 0},
                 {"99CN", Tagged("99CN", 4), 0},
                 {"old form: song length 129, past its restart byte", Replace(OldForm(), 470, "\x81"), 0},
                 {"old form: restart byte 128", Replace(OldForm(), 471, "\x80"), 0},
                 {"old form: restart byte 0", Replace(OldForm(), 471, std::string("\0", 1)), 0},
                 {"old form: a finetune", Replace(OldForm(), 20 + 24, "\x01"), 0},
                 {"old form: a sample of 32769 words", OldFormSample(32769), 0},
                 {"old form: a sample of 32768 words", OldFormSample(32768), 1},
             });
    std::string why;
    EXPECT_EQ(0, Check(DataKind::Music, good.substr(0, good.size() - 1), nullptr, nullptr, &why));
    // The good module is 1084 bytes of header, one pattern of 64 rows x 4 channels x 4 bytes =
    // 1024, and a sample of 1000 words = 2000 bytes: 4108 in all. The message must name the byte
    // where the data ends and the size the header asks for.
    EXPECT_EQ("module data cut short at byte 4107 of 4108", why);
}

// Out of range but harmless: clamped where the library would read them, so
// the module still plays.
TEST(DataFileGate, HarmlessModuleBytesAreClamped)
{
    // `before` is written at offset `at`, and `after` is the value the check must leave there.
    struct Case {
        const char *name;
        std::string module;
        std::size_t at;
        char before, after;
    };
    const std::string good = modfix::Module();
    const std::string old_form = OldForm();
    // The first sample header starts at byte 20, with the finetune 24 bytes in and the volume 25.
    // Finetune has 16 settings, so 31 becomes 15; volume ends at 64 (0x40); a song length of 200
    // becomes 128 (0x80), the number of entries in the order list.
    const Case cases[] = {
        {"finetune 31", good, 20 + 24, '\x1f', '\x0f'},
        {"volume 65", good, 20 + 25, '\x41', '\x40'},
        {"volume 255", good, 20 + 25, '\xff', '\x40'},
        {"song length 200", good, 950, '\xc8', '\x80'},
        {"old form: volume 65", old_form, 20 + 25, '\x41', '\x40'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string mended;
        ASSERT_EQ(1, Check(DataKind::Music, Replace(c.module, c.at, std::string(1, c.before)), &mended));
        // Comparing the whole module, not just the one byte, also proves that the check changed
        // nothing else and kept the length.
        EXPECT_EQ(Replace(c.module, c.at, std::string(1, c.after)), mended);
    }
}

// Jumps to a position at or past the song's end, and breaks to a row past
// 63, are cleared before the library sees them; every other command stays.
TEST(DataFileGate, JumpsOutOfTheSongAreCleared)
{
    // A cell is given as row, channel, command and parameter. `cleared` says whether the check
    // must zero the command and its parameter.
    struct Case {
        const char *name;
        std::string tag;
        unsigned channels;
        modfix::Cell cell;
        bool cleared;
    };
    // The song has two positions, so a jump (0xB) may go to 0 or 1, and 2 is already past the end.
    // A break (0xD) writes its row as two decimal digits, one in each half of the byte: 0x63 is
    // row 63, 0x64 is row 64, and 0x1A is no number at all. The cells cover the first and last
    // rows and channels, so a scan that stops early would be noticed.
    const Case cases[] = {
        {"jump to the last position", "M.K.", 4, {0, 0, 0xB, 1}, false},
        {"jump to the song length", "M.K.", 4, {0, 0, 0xB, 2}, true},
        {"jump to 255", "M.K.", 4, {5, 3, 0xB, 0xFF}, true},
        {"break to row 0", "M.K.", 4, {0, 1, 0xD, 0x00}, false},
        {"break to row 63", "M.K.", 4, {9, 2, 0xD, 0x63}, false},
        {"break to row 64", "M.K.", 4, {9, 2, 0xD, 0x64}, true},
        {"break to a row that is no decimal", "M.K.", 4, {9, 2, 0xD, 0x1A}, true},
        {"break to row 99", "M.K.", 4, {63, 3, 0xD, 0x99}, true},
        {"other commands keep their 0xFF", "M.K.", 4, {0, 0, 0xC, 0xFF}, false},
        {"8CHN: jump on the last channel", "8CHN", 8, {63, 7, 0xB, 0x40}, true},
        {"old form: jump to 255", "", 4, {1, 1, 0xB, 0xFF}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        modfix::Shape shape;
        shape.tag = c.tag;
        shape.channels = c.channels;
        shape.songlength = 2;
        shape.cells = {c.cell};
        const std::string module = modfix::Module(shape);
        // The same cell with no command and no parameter: building the module again gives exactly
        // the bytes that clearing must produce.
        shape.cells = {{c.cell.row, c.cell.channel, 0, 0}};
        const std::string without = modfix::Module(shape);
        std::string mended;
        ASSERT_EQ(1, Check(DataKind::Music, module, &mended));
        EXPECT_EQ(c.cleared ? without : module, mended);
    }
    std::string mended;
    ASSERT_EQ(1, Check(DataKind::Music, modfix::JumpBreakModule(), &mended));
    // Checks just that something was changed; the exact bytes are covered by the cases above.
    EXPECT_NE(modfix::JumpBreakModule(), mended);
}

// A loop that runs past its sample is cut at the sample's end, or dropped
// when it starts there; the old form's loader reads a loop that fits only
// in bytes in bytes, and that one stays. Each was refused before, though
// other players play them.
TEST(DataFileGate, LoopsPastTheirSampleAreClamped)
{
    // Loop start and length before and after the check, both in 16-bit words. A length of one word
    // means no loop.
    struct Case {
        const char *name;
        bool old_form;
        unsigned start, words;
        unsigned start_after, words_after;
    };
    // The sample is 1000 words long. A loop from 256 with 1000 words would end at 1256, so it is
    // cut to 744. One that starts at or past the end becomes start 0, length 1. In the old form
    // the start may be meant in bytes: 1200 bytes plus 400 words (800 bytes) ends exactly at the
    // sample's 2000 bytes and stays, while 500 words would end at 2200 and the loop is dropped.
    const Case cases[] = {
        {"one word past", false, 0, 1001, 0, 1000},
        {"from the middle, past", false, 256, 1000, 256, 744},
        {"starting at the end", false, 1000, 10, 0, 1},
        {"starting far past the end", false, 60000, 2, 0, 1},
        {"a loop that fits stays", false, 100, 900, 100, 900},
        {"no loop (one word) stays", false, 5000, 1, 5000, 1},
        {"old form: one word past", true, 0, 1001, 0, 1000},
        {"old form: fits in bytes", true, 1200, 400, 1200, 400},
        {"old form: past even in bytes", true, 1200, 500, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        modfix::Shape shape;
        shape.tag = c.old_form ? "" : "M.K.";
        shape.loop_start = c.start;
        shape.loop_words = c.words;
        std::string mended;
        ASSERT_EQ(1, Check(DataKind::Music, modfix::Module(shape), &mended));
        // The expected module comes from the same shape with just the loop changed, so any other
        // byte the check touched would show up as a difference.
        shape.loop_start = c.start_after;
        shape.loop_words = c.words_after;
        EXPECT_EQ(modfix::Module(shape), mended);
    }
}

// The song's and the samples' names only name things, and other loaders of
// the tracker library know their files by marks in them: they are blanked,
// and nothing else changes.
TEST(DataFileGate, NamesAreBlanked)
{
    for (const char *tag : {"M.K.", "8CHN", ""}) {
        SCOPED_TRACE(tag);
        modfix::Shape shape;
        shape.tag = tag;
        // The pattern width has to match the tag, or the module would be refused as cut short.
        // `tag` is a plain pointer, so it is compared as a std::string to compare the text.
        shape.channels = tag == std::string("8CHN") ? 8 : 4;
        // Built before the names are set, since this is the result expected after blanking.
        const std::string nameless = modfix::Module(shape);
        // Fills all 20 bytes of the title, with no terminator, and begins with the mark of another
        // tracker format. The sample name likewise fills its 22 bytes, so a blanking that stops
        // short of the field's end would be caught.
        shape.song_name = "MTM song name 20 byt";
        shape.sample_name = "if sample name 22 byte";
        std::string named = modfix::Module(shape);
        // Names the remaining samples, whose headers are 30 bytes apart from byte 20. The count
        // has to follow the form: in the old form a sixteenth header would fall on byte 470 and
        // overwrite the song length and the order list.
        for (std::size_t s = 1; s < (*tag ? 31u : 15u); s++) {
            named.replace(20 + 30 * s, 6, "sample");
        }
        std::string mended;
        ASSERT_EQ(1, Check(DataKind::Music, named, &mended));
        EXPECT_EQ(nameless, mended);
    }
}

// The mixer's two WAV readers each walk the chunks their own way: the music
// stream's freed a chunk twice when anything but LIST or fact came before
// "fmt ", and the sample loader refused an empty chunk between "fmt " and
// "data". Both are handed the header, "fmt " and "data" alone.
TEST(DataFileGate, WavIsHandedOverAsFormatThenSound)
{
    const std::string canonical = Wav(WavFormat{});
    // Start of the data chunk: 12 bytes of RIFF header, 8 of chunk header and 16 of format, so
    // byte 36.
    const std::size_t sound_at = 12 + 8 + 16;
    auto between = [&](const std::string &chunk) {
        std::string w = canonical;
        return w.insert(sound_at, chunk);
    };
    struct Case {
        const char *name;
        std::string wav;
    };
    // All of these must come out as the same canonical file. The lying RIFF size, at byte 4, reads
    // as 0x7fffffff and has to be replaced by the true one. In the last row the low byte of the
    // data size, 4 bytes into the data chunk, is raised to count one appended byte; that byte is
    // half of a 16-bit mono frame, so both it and the count must go back.
    const Case cases[] = {
        {"as it is", canonical},
        {"JUNK before fmt", Wav(WavFormat{}, RiffChunk("JUNK", std::string(28, '\0')))},
        {"bext before fmt", Wav(WavFormat{}, RiffChunk("bext", std::string(602, ' ')))},
        {"LIST and fact before fmt", Wav(WavFormat{}, RiffChunk("LIST", "INFO") + RiffChunk("fact", "abcd"))},
        {"an empty chunk between fmt and data", between(RiffChunk("cue ", ""))},
        {"fact and LIST between fmt and data",
         between(RiffChunk("fact", "abcd") + RiffChunk("LIST", "INFO"))},
        {"a chunk after data", canonical + RiffChunk("id3 ", "tags")},
        {"a RIFF size that lies", Replace(canonical, 4, "\xff\xff\xff\x7f")},
        // Only the whole frames counted go on.
        {"half a frame after the last", Replace(canonical, sound_at + 4, "\x81") + "\x01"},
    };
    // Effects and music go to different readers but must be handed identical bytes, so each case
    // runs as both kinds.
    for (DataKind kind : {DataKind::Effect, DataKind::Music}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            std::string mended;
            ASSERT_EQ(1, Check(kind, c.wav, &mended));
            EXPECT_EQ(canonical, mended);
        }
    }
    // ADPCM keeps its whole format chunk, coefficients and all.
    Adpcm ms;
    ms.tag = 2;
    const std::string adpcm = AdpcmWav(ms);
    const std::size_t adpcm_sound_at = adpcm.find("data");
    std::string with_fact = adpcm;
    // The fact chunk goes between format and data, where it must be dropped again. Its four bytes
    // include zeros, hence the explicit length.
    with_fact.insert(adpcm_sound_at, RiffChunk("fact", std::string("\x10\0\0\0", 4)));
    std::string mended;
    ASSERT_EQ(1, Check(DataKind::Effect, with_fact, &mended));
    EXPECT_EQ(adpcm, mended);
}

// The browser build's music: Ogg Vorbis alone, checked as music is.
TEST(DataFileGate, BrowserMusic)
{
    const std::string ogg = Vorbis();
    // The first page of a Vorbis stream carries the identification header alone, so by itself it
    // has no comment, setup or sound.
    const std::string first = OggPagesOf(ogg)[0];
    // Byte 5 of an Ogg page holds its flags, and 0 removes the mark for the beginning of a stream.
    // The codec name is at 29: 27 bytes of page header, one byte of segment table, one byte of
    // packet type.
    RunTable(DataKind::MusicOgg, {
                                     {"a stream", ogg, 1},
                                     {"not the first page", OggPageWith(ogg, 5, 0), 0},
                                     {"another codec", Replace(ogg, 29, "theora"), 0},
                                     {"the first page alone", first, 0},
                                     {"a module", modfix::Module(), 0},
                                 });
}

// What the decoder and the mixer would do with an Ogg file decides what may
// pass: one stream, every page as checked, a rate and channels both SDLs
// convert right, codebooks the decoder unpacks in bounds. Each refused case
// crashed the mixing thread, overflowed the decoder's stack, took hundreds
// of megabytes, or let the decoder read other pages than the gate did.
TEST(DataFileGate, OggVorbis)
{
    auto shaped = [](std::uint32_t rate, unsigned channels) {
        VorbisShape s;
        s.rate = rate;
        s.channels = channels;
        return Vorbis(s);
    };
    // Replaces the fixture's own codebooks with `count` equal ones, to test the limits on a single
    // book and on all of them together.
    auto books = [](std::size_t count, std::uint32_t entries, unsigned dim = 1, int lookup = 0) {
        VorbisShape s;
        s.books.assign(count, Book(entries, dim, lookup));
        return Vorbis(s);
    };
    // Book 0 classifies the residue: these go after it.
    auto bookless = [](std::vector<VorbisBook> more) {
        // Keeps the default books, so the residue still has its classifying book 0, and appends
        // the ones under test.
        VorbisShape s;
        s.books.insert(s.books.end(), more.begin(), more.end());
        return s;
    };
    // Takes the codeword length of each entry, where 0 marks an unused entry. A codeword of n bits
    // fills 1/2^n of the tree, and the used ones must add up to exactly 1: {3, 1, 3, 2} gives 1/8
    // + 1/2 + 1/8 + 1/4 = 1, {1, 1, 1} gives 3/2 and {2, 2, 2} gives 3/4. A single codeword of one
    // bit is the accepted exception.
    auto coded = [&](std::vector<unsigned> lengths) {
        VorbisBook book;
        book.lengths = lengths;
        return Vorbis(bookless({book}));
    };
    const std::string good = Vorbis();
    const std::vector<std::string> pages = OggPagesOf(good);
    auto joined = [](const std::vector<std::string> &p) {
        std::string out;
        for (const std::string &page : p) {
            out += page;
        }
        return out;
    };
    // A second stream with a serial number of its own. Its rate of 1 Hz is used for the first
    // chain and then set to 22050, so that the other chain is refused for being a second stream
    // and not for its rate.
    VorbisShape second;
    second.serial = 2;
    second.rate = 1;
    const std::string chained = good + Vorbis(second);
    second.rate = 22050;
    const std::string same_rate_chain = good + Vorbis(second);
    // Pages of two streams taken in turn.
    const std::vector<std::string> other = OggPagesOf(Vorbis(second));
    // The second stream's first page follows directly on the first stream's, before any other
    // page, and then the first stream runs on to its end.
    std::vector<std::string> interleaved = {pages[0], other[0]};
    interleaved.insert(interleaved.end(), pages.begin() + 1, pages.end());
    std::vector<std::string> swapped = pages;
    // Each page keeps its own valid checksum; what is wrong is the order of the sequence numbers.
    std::swap(swapped[2], swapped[3]);
    std::vector<std::string> after_end = pages;
    // Byte 18 is the low byte of the page's sequence number. Pages count from 0, so the number of
    // pages is the next one due, and the page is wrong just because the stream has already ended.
    after_end.push_back(OggPageWith(pages[2], 18, static_cast<unsigned char>(pages.size())));
    // A later page whose serial is another's, with a right checksum.
    std::vector<std::string> strayed = pages;
    // Byte 14 is the low byte of the stream's serial number.
    strayed[2] = OggPageWith(strayed[2], 14, 9);
    VorbisShape long_comment;
    // A page holds at most 255 segments of 255 bytes, 65025 in all, so a comment of this size
    // needs four pages.
    long_comment.comment_bytes = 200000;
    const std::vector<std::string> comment_pages = OggPagesOf(Vorbis(long_comment));
    std::vector<std::string> uncontinued = comment_pages;
    // Page 2 goes on with the comment begun on page 1. Clearing its flags makes it claim to start
    // a new packet while the previous one is unfinished.
    uncontinued[2] = OggPageWith(uncontinued[2], 5, 0);
    std::string bad_crc = good;
    // The sizes of the first three pages less one give the last byte of the third page. The change
    // is made directly in the stream, without a new checksum.
    bad_crc[pages[0].size() + pages[1].size() + pages[2].size() - 1] ^= 1;
    // An audio packet begins with a 0 bit and a header packet with a 1, so a zero byte counts as
    // sound. It lets the rows with a missing header have something after their headers.
    const OggPacket silence{std::string(1, '\0'), 0};
    // The codebook bounds: one book may have 65536 entries, and all books together 1048576 values,
    // entries times dimensions. So 16 books of 65536 entries pass and 17 do not, and two books in
    // 8 dimensions (2 x 524288) reach the total exactly. One book in 9 dimensions has 589824
    // values, under the total, and is still refused, so a single book has a bound of its own.
    const std::vector<GateCase> cases = {
        {"good", good, 1},
        {"8 kHz mono", shaped(8000, 1), 1},
        {"48 kHz stereo", shaped(48000, 2), 1},
        {"lowest rate", shaped(1000, 2), 1},
        {"highest rate", shaped(192000, 1), 1},
        {"20 Hz (crashed the converter)", shaped(20, 2), 0},
        {"999 Hz", shaped(999, 1), 0},
        {"192001 Hz", shaped(192001, 2), 0},
        {"22,579,200 Hz (crashed the converter)", shaped(22579200, 2), 0},
        {"4,194,303 Hz (crashed on sdl12-compat)", shaped(4194303, 1), 0},
        {"0 Hz", shaped(0, 1), 0},
        {"no channels", shaped(22050, 0), 0},
        {"6 channels (mixed wrong)", shaped(22050, 6), 0},
        {"255 channels", shaped(22050, 255), 0},
        {"a chained stream at 1 Hz (crashed when it began)", chained, 0},
        {"a chained stream at the same rate", same_rate_chain, 0},
        {"two streams interleaved", joined(interleaved), 0},
        {"a page of another stream", joined(strayed), 0},
        {"a page after the end of the stream", joined(after_end), 0},
        {"pages out of order", joined(swapped), 0},
        {"a page's checksum wrong", bad_crc, 0},
        {"no setup header",
         OggPages({{VorbisIdentification(VorbisShape{}), 0}, {VorbisComment(), 0}, silence}, 1), 0},
        {"no comment header",
         OggPages({{VorbisIdentification(VorbisShape{}), 0}, {VorbisSetup(VorbisShape{}), 0}, silence}, 1),
         0},
        {"a comment over four pages", joined(comment_pages), 1},
        {"a header's page not marked as going on", joined(uncontinued), 0},
        {"books at the bounds: 16 of 65,536 entries", books(16, 65536), 1},
        {"books at the bounds, each value in the setup header (over two pages)", books(2, 65536, 8, 2), 1},
        {"a book of 65,537 entries", books(1, 65537), 0},
        {"one book of 8,388,607 entries (overflowed the decoder's stack)", books(1, 8388607), 0},
        {"222 books of 950,000 entries (218 MB)", books(222, 950000), 0},
        {"17 books of 65,536 entries", books(17, 65536), 0},
        {"a book of 65,536 entries in 8 dimensions", books(1, 65536, 8), 1},
        {"a book of 65,536 entries in 9 dimensions", books(1, 65536, 9), 0},
        {"a book over the decoder's own limit", books(1, 512, 65535), 0},
        {"codewords filling the tree in any order", coded({3, 1, 3, 2}), 1},
        {"one codeword of one bit", coded({1}), 1},
        {"no codeword in use", coded({0, 0, 0}), 1},
        {"some entries unused", coded({0, 1, 0, 2, 2}), 1},
        {"codewords over-filling the tree (zeroed books, a division by zero)", coded({1, 1, 1}), 0},
        {"codewords under-filling the tree", coded({2, 2, 2}), 0},
        {"one codeword of two bits", coded({2}), 0},
        {"an ordered book under-filling its tree", Vorbis(bookless({Book(950, 1, 0, false)})), 0},
        {"lookup type 1", books(3, 81, 4, 1), 1},
        {"lookup type 2", books(3, 81, 4, 2), 1},
        {"lookup type 3", books(1, 81, 4, 3), 0},
        {"Ogg cut inside its last page", good.substr(0, good.size() - 1), 0},
    };
    RunTable(DataKind::Music, cases);
    // The same table must give the same answers whether Ogg is one of several music forms or the
    // only one.
    RunTable(DataKind::MusicOgg, cases);

    struct Reason {
        std::string bytes;
        std::string why;
    };
    // The texts are compared whole, numbers included. With 222 oversized books the first is
    // already refused, so the message names codebook 0; with 17 books each is within its own
    // limit, and the total is what refuses them.
    const Reason reasons[] = {
        {shaped(20, 2), "Vorbis stream at 20 Hz, outside the 1000 to 192000 Hz the mixer converts"},
        {shaped(22050, 6), "Vorbis stream of 6 channels: only mono and stereo mix right"},
        {chained, "a second Ogg stream at byte " + std::to_string(good.size()) + ": only one is played"},
        {books(1, 8388607), "Vorbis codebook 0 has 8388607 entries, over the 65536 a book may have"},
        {books(222, 950000), "Vorbis codebook 0 has 950000 entries, over the 65536 a book may have"},
        {books(17, 65536), "the Vorbis codebooks have over 1048576 values"},
    };
    for (const Reason &r : reasons) {
        SCOPED_TRACE(r.why);
        std::string why;
        EXPECT_EQ(0, Check(DataKind::Music, r.bytes, nullptr, nullptr, &why));
        EXPECT_EQ(r.why, why);
    }
}

// Only the chunks the game needs reach the decoder: text, compressed text
// (each a small bomb for the decoder's inflater), colour profiles and the
// like are taken out, wherever they are, and what is left is the picture.
TEST(DataFileGate, PicturesKeepOnlyTheChunksTheGameNeeds)
{
    // Eight rows of 8 grey pixels, each row with a filter byte in front: 8 x 9 = 72 bytes before
    // packing.
    const std::string pixels = Stored(std::string(8 * (1 + 8), '\1'));
    // The image data is split after 20 bytes, so the test also shows that it stays in two chunks,
    // in order, once the chunks between them are gone.
    const std::string plain = PngSignature + Ihdr(8, 8, 8, 0) + Chunk("IDAT", pixels.substr(0, 20)) +
                              Chunk("IDAT", pixels.substr(20)) + Chunk("IEND", "");
    // Keyword, its terminator and the compression method take 9 bytes, zeros included, so the
    // length has to be given. The rest stands in for compressed text.
    const std::string bomb = Chunk("zTXt", std::string("Comment\0\0", 9) + std::string(40, 'z'));
    // Unneeded chunks stand before, between and after the image data, and loose bytes follow IEND.
    // All of them must disappear.
    const std::string with = PngSignature + Ihdr(8, 8, 8, 0) + Chunk("tEXt", std::string("a\0b", 3)) + bomb +
                             bomb + Chunk("iCCP", std::string("p\0\0zzzz", 7)) + Chunk("gAMA", "abcd") +
                             Chunk("IDAT", pixels.substr(0, 20)) + Chunk("iTXt", "x") + bomb +
                             Chunk("IDAT", pixels.substr(20)) + Chunk("zTXt", "after") + Chunk("IEND", "") +
                             "trailing bytes";
    std::string mended;
    ASSERT_EQ(1, Check(DataKind::Picture, with, &mended));
    EXPECT_EQ(plain, mended);
    // A palette picture keeps its palette and transparency, in order.
    const std::string palette = PngSignature + Ihdr(2, 2, 8, 3) + Chunk("PLTE", "abcdef") +
                                Chunk("tRNS", "\x10") + Chunk("IDAT", Stored(std::string(6, '\0'))) +
                                Chunk("IEND", "");
    // The same palette picture with three kinds of extra chunk mixed in. The transparency chunk
    // has to stay behind the palette, as PNG requires.
    const std::string noisy = PngSignature + Ihdr(2, 2, 8, 3) + Chunk("sRGB", "\0") +
                              Chunk("PLTE", "abcdef") + Chunk("bKGD", "\0") + Chunk("tRNS", "\x10") + bomb +
                              Chunk("IDAT", Stored(std::string(6, '\0'))) + Chunk("IEND", "");
    ASSERT_EQ(1, Check(DataKind::Picture, noisy, &mended));
    EXPECT_EQ(palette, mended);
}

// The reason a refusal gives, as standard error shows it.
TEST(DataFileGate, RefusalsSayWhy)
{
    const std::string png = Png(16, 16);
    struct Case {
        const char *name;
        DataKind kind;
        std::string bytes;
        const char *why;
    };
    // The cut picture in numbers: 8 bytes of signature and 25 of IHDR put the image chunk at byte
    // 33. It declares 795 bytes: 16 rows of 1 + 16 x 3 bytes are 784, and storing them unpacked in
    // a zlib stream adds 11. The file ends at 60, long before that.
    const Case cases[] = {
        {"a picture cut", DataKind::Picture, png.substr(0, 60),
         "picture data cut short at byte 60 (a chunk at byte 33 says 795 bytes)"},
        {"not a picture", DataKind::Picture, "GIF89a", "not a PNG picture"},
        {"no WAV", DataKind::Effect, "hello", "not a WAV file"},
        {"a WAV at 4 GHz", DataKind::Effect,
         [] {
             WavFormat f;
             f.rate = 4000000000u;
             return Wav(f);
         }(),
         "WAV rate 4000000000 outside 8000-48000"},
        {"a module cut", DataKind::Music, modfix::Module().substr(0, 2000),
         "module data cut short at byte 2000 of 4108"},
        {"FLT8", DataKind::Music, Tagged("FLT8", 8),
         "module tag FLT8: patterns in two halves are not played"},
        {"64CH", DataKind::Music, Tagged("64CH", 64), "module tag 64CH names 64 channels, outside 1-32"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(0, Check(c.kind, c.bytes, nullptr, nullptr, &why));
        EXPECT_EQ(c.why, why);
    }
    // The same cut picture through the file loader, which must pass on the check's reason
    // unchanged.
    Write("cut.png", png.substr(0, 60));
    DataFile f{};
    DataRefusal why{};
    EXPECT_EQ(0, DataFile_Load("cut.png", DataKind::Picture, &f, &why));
    EXPECT_STREQ("picture data cut short at byte 60 (a chunk at byte 33 says 795 bytes)", why.text);
    EXPECT_EQ(0, DataFile_Load("no_such_file.png", DataKind::Picture, &f, &why));
    // A file that cannot be opened gives the system's own error text. `why` still held the
    // previous reason, so this also shows that it is overwritten.
    EXPECT_STREQ("No such file or directory", why.text);
}

// Every file the game ships passes its own check.
TEST(DataFileGate, ShippedFilesPass)
{
    const fs::path data(BRUSHWAG_DATA_DIR);
    // Each folder is checked as one kind, so a file of another kind placed in it fails this test.
    const std::pair<const char *, DataKind> kinds[] = {
        {"gfx", DataKind::Picture}, {"sound", DataKind::Effect}, {"music", DataKind::Music}};
    int files = 0;
    for (const auto &k : kinds) {
        for (const auto &e : fs::directory_iterator(data / k.first)) {
            SCOPED_TRACE(e.path().string());
            DataFile f{};
            EXPECT_EQ(1, DataFile_Load(e.path().c_str(), k.second, &f, nullptr));
            // Pictures go on with their image data in 1 KB pieces, 12 bytes of chunk each.
            const std::size_t size = fs::file_size(e.path());
            // For a picture of 100000 bytes this allows 98 pieces x 12 = 1176 bytes more. For
            // sounds and music it is 0, so the two checks below together demand exactly the file's
            // own size: nothing in them may be dropped.
            const std::size_t pieces = k.second == DataKind::Picture ? (size / 1024 + 1) * 12 : 0;
            EXPECT_LE(size, f.size);
            EXPECT_GE(size + pieces, f.size);
            // The loader hands over a buffer for each file, which has to be given back before `f`
            // goes out of scope.
            DataFile_Free(&f);
            files++;
        }
    }
    // Without this the test would pass on empty folders.
    EXPECT_GT(files, 10);
    DataFile f{};
    EXPECT_EQ(1, DataFile_Load((data / "snd.lst").c_str(), DataKind::SoundList, &f, nullptr));
    DataFile_Free(&f);
}

// Only regular files are read; a FIFO or a device would block the game or
// be read for ever. Each case returns at once (the test's time limit catches
// one that blocks).
TEST(DataFileLoad, OnlyRegularFilesUnderTheCap)
{
    Write("good.lst", "S001 a.wav\n");
    Write("empty.lst", "");
    // Nothing ever opens the other end, so a plain blocking open for reading would wait for ever.
    // mkfifo fails if the name exists, so the test needs a working directory without files from an
    // earlier run.
    ASSERT_EQ(0, mkfifo("fifo.lst", 0644));
    fs::create_directory("folder.lst");
    // Links are judged by what they point to: this one leads to a regular file and loads, while
    // the next leads to a device and is refused.
    fs::create_symlink("good.lst", "link.lst");
    fs::create_symlink("/dev/zero", "zero.lst");
    {
        // Creates an empty file, closed again at the end of the statement. truncate then stretches
        // it to the wanted size without writing the contents.
        std::ofstream("big.lst");
    }
    // One byte over the limit for sound lists; cap.lst below has exactly the limit and must still
    // load.
    ASSERT_EQ(0, truncate("big.lst", static_cast<off_t>(DataFile_SizeMax(DataKind::SoundList)) + 1));
    {
        std::ofstream("cap.lst");
    }
    ASSERT_EQ(0, truncate("cap.lst", static_cast<off_t>(DataFile_SizeMax(DataKind::SoundList))));
    struct Case {
        const char *path;
        int expected;
        size_t size;
    };
    // good.lst has 11 bytes, newline included, and the link reports the same. An empty file is a
    // success with size 0, so callers have to go by the return value and not by the size.
    const Case cases[] = {
        {"good.lst", 1, 11},   {"empty.lst", 1, 0}, {"link.lst", 1, 11}, {"cap.lst", 1, 65536},
        {"fifo.lst", 0, 0},    {"zero.lst", 0, 0},  {"/dev/zero", 0, 0}, {"folder.lst", 0, 0},
        {"missing.lst", 0, 0}, {"big.lst", 0, 0},   {"", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        DataFile f{};
        EXPECT_EQ(c.expected, DataFile_Load(c.path, DataKind::SoundList, &f, nullptr));
        EXPECT_EQ(c.size, f.size);
        // Called after refusals as well as successes: freeing a file that was never filled must do
        // no harm, and the data pointer must be null afterwards.
        DataFile_Free(&f);
        EXPECT_EQ(nullptr, f.data);
    }
    DataFile f{};
    // A null path is refused like a missing file, and freeing a null pointer does nothing.
    EXPECT_EQ(0, DataFile_Load(nullptr, DataKind::SoundList, &f, nullptr));
    DataFile_Free(nullptr);
}

} // namespace
