// The tracker library itself, handed what the gate hands on. The library
// tries its loaders in turn and plays a file as the first that claims it,
// so the loader that takes a module must be the one whose form the gate
// checked, reading the channels, positions and patterns the gate read.
// Each attack below is a file another loader claims as it stands.
#include "datafile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/mod_fixture.h"

#ifdef BRUSHWAG_HAVE_MIKMOD
#include <mikmod.h>

namespace {

class ModuleLoaderTest : public ::testing::Test {
  protected:
    // As the mixer sets the library up: every loader, no sound device.
    static void SetUpTestSuite()
    {
        MikMod_RegisterAllLoaders();
        MikMod_RegisterDriver(&drv_nos);
        md_mode = DMODE_SOFT_MUSIC | DMODE_16BITS | DMODE_STEREO;
        ASSERT_EQ(0, MikMod_Init(""));
    }
    static void TearDownTestSuite()
    {
        MikMod_Exit();
    }
};

// What the library made of some bytes: the loader's name for the form
// ("" when no loader took it), channels, positions and patterns.
struct Loaded {
    std::string type;
    unsigned channels = 0, positions = 0, patterns = 0;
};

Loaded Load(const std::string &bytes)
{
    Loaded out;
    MODULE *m = Player_LoadMem(bytes.data(), static_cast<int>(bytes.size()), 64, 0);
    if (m) {
        out = Loaded{m->modtype ? m->modtype : "?", m->numchn, m->numpos, m->numpat};
        Player_Free(m);
    }
    return out;
}

// The gate's check; "" when it refuses.
std::string Gated(std::string bytes)
{
    std::size_t size = bytes.size();
    if (DataFile_Check(DataKind::Music, reinterpret_cast<unsigned char *>(&bytes[0]), &size, nullptr,
                       nullptr) != 1) {
        return "";
    }
    return bytes.substr(0, size);
}

std::string Tagged(const char *tag, unsigned channels)
{
    modfix::Shape shape;
    shape.tag = tag;
    shape.channels = channels;
    shape.songlength = 2;
    return modfix::Module(shape);
}

std::string OldForm()
{
    modfix::Shape shape;
    shape.tag = "";
    shape.songlength = 2;
    return modfix::Module(shape);
}

std::string At(std::string s, std::size_t at, const std::string &with)
{
    return s.replace(at, with.size(), with);
}

// A 31-sample module whose headers past the first were overwritten, with
// the sample data their lengths now ask for.
std::string WithTheirSamples(std::string m)
{
    for (std::size_t s = 1; s < 31; s++) {
        const std::size_t h = 20 + 30 * s;
        const auto words = static_cast<std::size_t>(static_cast<unsigned char>(m[h + 22]) << 8 |
                                                    static_cast<unsigned char>(m[h + 23]));
        m.append(2 * words, '\x20');
    }
    return m;
}

// Every form the gate takes loads as that form, with its channels.
TEST_F(ModuleLoaderTest, EveryAcceptedFormLoadsAsTheFormChecked)
{
    struct Case {
        std::string module;
        const char *type;
        unsigned channels;
    };
    const Case cases[] = {
        {Tagged("M.K.", 4), "Protracker", 4},    {Tagged("M!K!", 4), "Protracker", 4},
        {Tagged("FLT4", 4), "Startrekker", 4},   {Tagged("EXO4", 4), "Startrekker", 4},
        {Tagged("OKTA", 8), "Oktalyzer", 8},     {Tagged("CD81", 8), "Oktalyser", 8},
        {Tagged("1CHN", 1), "Fasttracker", 1},   {Tagged("6CHN", 6), "Fasttracker", 6},
        {Tagged("9CHN", 9), "Fasttracker", 9},   {Tagged("05CH", 5), "Fasttracker", 5},
        {Tagged("10CH", 10), "Fasttracker", 10}, {Tagged("32CH", 32), "Fasttracker", 32},
        {Tagged("16CN", 16), "TakeTracker", 16}, {OldForm(), "Soundtracker", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type + (" " + std::to_string(c.channels)));
        const std::string gated = Gated(c.module);
        ASSERT_NE("", gated);
        const Loaded got = Load(gated);
        EXPECT_EQ(c.type, got.type);
        EXPECT_EQ(c.channels, got.channels);
        EXPECT_EQ(2u, got.positions);
        EXPECT_EQ(1u, got.patterns);
    }
    for (const auto &e : std::filesystem::directory_iterator(BRUSHWAG_DATA_DIR "/music")) {
        SCOPED_TRACE(e.path().string());
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ("Protracker", Load(Gated(bytes.str())).type);
    }
}

// Modules that another loader claims by a signature in their names (or in
// the first sample's finetune and volume): as they stand the library plays
// them as that other form, with other channels, orders and tracks than the
// gate checked; handed on by the gate, as the form checked.
TEST_F(ModuleLoaderTest, NoOtherLoaderClaimsWhatTheGateHandsOn)
{
    // A Composer 669 file: its mark, then sanity bytes up to byte 496, which
    // fall in the sample headers. Their lengths then need their samples.
    std::string composer = At(Tagged("M.K.", 4), 0, "if");
    composer.replace(110, 3, "\x10\x10\x10");
    composer.replace(113, 128, std::string(128, '\0'));
    composer.replace(241, 128, std::string(128, '\x04'));
    composer.replace(369, 128, std::string(128, '\0'));
    composer = WithTheirSamples(composer);
    struct Case {
        const char *name;
        std::string module;
        const char *type;
    };
    const std::string mk = Tagged("M.K.", 4);
    const std::string old = OldForm();
    auto xm = [](const std::string &m) { return At(At(m, 0, "Extended Module: "), 37, "\x1a"); };
    // The 31-sample loader comes after a few others; the old form's loader
    // comes last of all.
    const Case cases[] = {
        {"M.K. named like a 669", composer, "Protracker"},
        {"M.K. named IMPM", At(mk, 0, "IMPM"), "Protracker"},
        {"M.K. named like a farandole", At(At(mk, 0, "FAR\xfe"), 44, "\r\n\x1a"), "Protracker"},
        {"M.K. named AMF", At(mk, 0, "AMF\x0c"), "Protracker"},
        {"M.K. named like an asylum file", At(mk, 0, "ASYLUM Music Format V1.0"), "Protracker"},
        {"M.K. named like a GDM", WithTheirSamples(At(At(mk, 0, "GDM\xfe"), 71, "GMFS")), "Protracker"},
        {"old form named MTM", At(old, 0, "MTM"), "Soundtracker"},
        {"old form named IMPM", At(old, 0, "IMPM"), "Soundtracker"},
        {"old form named like an extended module", xm(old), "Soundtracker"},
        {"old form named OKTASONG", At(old, 0, "OKTASONG"), "Soundtracker"},
        {"old form named MMD0", At(old, 0, "MMD0"), "Soundtracker"},
        {"old form named like an ultra tracker", At(old, 0, "MAS_UTrack_V001"), "Soundtracker"},
        {"old form named like a unimod", At(old, 0, "UN05"), "Soundtracker"},
        {"old form named like a scream tracker 2 song", At(At(old, 20, "!Scream!"), 29, "\x02"),
         "Soundtracker"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.type, Load(c.module).type) << "not an attack: the library takes it as it stands";
        const std::string gated = Gated(c.module);
        ASSERT_NE("", gated);
        const Loaded got = Load(gated);
        EXPECT_EQ(c.type, got.type);
        EXPECT_EQ(4u, got.channels);
        EXPECT_EQ(2u, got.positions);
    }
    // A RIFF header makes the file a WAV to the gate, which refuses it as one.
    const std::string dsm = At(At(mk, 0, "RIFF"), 8, "DSMF");
    EXPECT_NE("Protracker", Load(dsm).type);
    EXPECT_EQ("", Gated(dsm));
}

// A tag the 31-sample loader claims with a layout the gate does not read
// (patterns in halves, no channels, more than 32) is refused, and a tag it
// does not claim leaves the file to the old form's loader, as the gate does.
TEST_F(ModuleLoaderTest, TagsAreReadAsTheLibraryReadsThem)
{
    // The gate once read these as the old four-channel form.
    struct Read {
        const char *tag;
        const char *type;
        unsigned channels;
    };
    const Read reads[] = {
        {"FLT8", "Startrekker", 8},  {"EXO8", "Startrekker", 8},  {"64CH", "Fasttracker", 64},
        {"99CH", "Fasttracker", 99}, {"64CN", "TakeTracker", 64},
    };
    for (const Read &r : reads) {
        SCOPED_TRACE(r.tag);
        const Loaded got = Load(Tagged(r.tag, r.channels));
        EXPECT_EQ(r.type, got.type);
        EXPECT_EQ(r.channels, got.channels);
    }
    for (const char *tag : {"FLT8", "EXO8", "0CHN", "00CH", "00CN", "33CH", "64CH", "99CH"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ("", Gated(Tagged(tag, 4)));
        EXPECT_EQ("", Gated(At(OldForm(), 1080, tag)));
    }
    // FLT5 is no tag to the library: the old form's loader reads the file.
    const std::string flt5 = At(OldForm(), 1080, "FLT5");
    EXPECT_EQ("Soundtracker", Load(Gated(flt5)).type);
}

// The old form has no tag, and its loader knows it by its header alone:
// the gate takes exactly what that loader takes, and the loader takes
// nothing the gate refuses.
TEST_F(ModuleLoaderTest, TheOldFormIsTakenAsItsLoaderTakesIt)
{
    struct Case {
        const char *name;
        std::string module;
        bool taken;
    };
    auto with = [](auto change) {
        modfix::Shape shape;
        shape.tag = "";
        shape.songlength = 2;
        change(shape);
        return modfix::Module(shape);
    };
    const Case cases[] = {
        {"restart byte 127", with([](modfix::Shape &) {}), true},
        {"restart byte 0x78", with([](modfix::Shape &s) { s.restart = 0x78; }), true},
        {"restart byte 0x6a", with([](modfix::Shape &s) { s.restart = 0x6a; }), true},
        {"restart byte the song length", with([](modfix::Shape &s) { s.restart = 2; }), true},
        {"restart byte 100", with([](modfix::Shape &s) { s.restart = 100; }), false},
        {"restart byte 1, below the song length", with([](modfix::Shape &s) { s.restart = 1; }), false},
        {"restart byte 128", with([](modfix::Shape &s) { s.restart = 128; }), false},
        {"a sample of 32768 words", with([](modfix::Shape &s) { s.sample_words = 32768; }), true},
        {"a sample of 32769 words", with([](modfix::Shape &s) { s.sample_words = 32769; }), false},
        {"a finetune", At(OldForm(), 20 + 24, "\x01"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.taken ? "Soundtracker" : "", Load(c.module).type);
        const std::string gated = Gated(c.module);
        EXPECT_EQ(c.taken, gated != "");
        if (c.taken) {
            EXPECT_EQ("Soundtracker", Load(gated).type);
        }
    }
}

} // namespace

#else
TEST(ModuleLoaderTest, NeedsTheTrackerLibraryHeaders)
{
    GTEST_SKIP() << "libmikmod's headers were not found at build time";
}
#endif
