// The sound list reader and playback, on the real mixer with the dummy and
// disk audio drivers. Fixture sounds are tiny WAV files the tests write.
#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common.h"
#include "support/bad_files.h"
#include "support/mod_fixture.h"
#include "support/temp_dir.h"
#include "support/vorbis_fixture.h"

namespace {

namespace fs = std::filesystem;

void Put16(std::string &out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
void Put32(std::string &out, uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// A mono 16-bit 22050 Hz square wave, so the mixer keeps its length: the
// loaded chunk holds frames * 4 bytes (stereo), which tells the files apart.
void WriteWav(const std::string &path, int frames, int amplitude = 8000)
{
    std::string data;
    for (int i = 0; i < frames; i++) {
        const int v = (i / 25) % 2 ? amplitude : -amplitude;
        Put16(data, static_cast<unsigned>(v) & 0xffff);
    }
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, 22050);
    Put32(out, 22050 * 2); // bytes per second
    Put16(out, 2);         // bytes per frame
    Put16(out, 16);
    out += "data";
    Put32(out, static_cast<uint32_t>(data.size()));
    out += data;
    std::ofstream(path, std::ios::binary) << out;
}

constexpr int ChunkBytesPerFrame = 4;

class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        work_.emplace("soundtest");
        ASSERT_FALSE(work_->path().empty());
        sys_debug = 1;
        // Each file has its own length: a.wav 100 frames, b.wav 200, ...
        WriteWav("a.wav", 100);
        WriteWav("b.wav", 200);
        WriteWav("c.wav", 300);
        WriteWav("my file.wav", 400);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    }
    void TearDown() override
    {
        SoundFree();
        SDL_Quit();
        sys_debug = 0;
        work_.reset();
    }

    static void WriteList(const std::string &text)
    {
        std::ofstream("snd.lst", std::ios::binary) << text;
    }
    static std::string ReadLog()
    {
        std::ifstream in("debug.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Frames of the effect loaded as number n, 0 when none.
    static int Frames(int n)
    {
        return SEPool[n] ? static_cast<int>(SEPool[n]->alen) / ChunkBytesPerFrame : 0;
    }

    std::optional<TempWorkDir> work_;
};

struct ListCase {
    const char *name;
    std::string list;
    std::map<int, int> effects;       // number -> frames
    std::map<int, std::string> music; // number -> file name
    std::string log;
};

std::vector<ListCase> ListCases()
{
    const std::string longName(295, 'n');
    const std::string cut249(249, 'n');
    const std::string x249(249, 'x');
    return {
        {"LF", "S001 a.wav\n", {{1, 100}}, {}, ""},
        {"CR LF", "S001 a.wav\r\nM002 b.ogg\r\n", {{1, 100}}, {{2, "b.ogg"}}, ""},
        {"CR alone", "S001 a.wav\r", {{1, 100}}, {}, ""},
        {"last line without end", "S001 a.wav\nS002 b.wav", {{1, 100}, {2, 200}}, {}, ""},
        {"comments", "#001 a.wav\n S001 a.wav\n#S002 b.wav\n", {}, {}, ""},
        {"blank lines", "\n\r\n\n", {}, {}, ""},
        {"short lines", "S001\nM001\nS01\n", {}, {}, ""},
        {"six characters name nothing", "S001 \nM002 \n", {}, {}, "Mix_LoadWAV failed: Cannot open \n"},
        {"lower-case kinds", "s001 a.wav\nm002 b.ogg\nx003 c.wav\n", {}, {}, ""},
        {"bad digits",
         "S0a1 a.wav\nS 01 a.wav\nS-01 a.wav\nS01 a.wav\nM1.0 b.ogg\nS00: a.wav\nS/00 a.wav\n",
         {},
         {},
         ""},
        {"numbers at the ends",
         "S000 a.wav\nS063 b.wav\nM000 x.ogg\nM031 y.ogg\n",
         {{0, 100}, {63, 200}},
         {{0, "x.ogg"}, {31, "y.ogg"}},
         ""},
        {"numbers out of range", "S064 a.wav\nS999 a.wav\nM032 x.ogg\nM100 y.ogg\n", {}, {}, ""},
        {"duplicates keep the last",
         "S001 a.wav\nS001 b.wav\nM003 x.ogg\nM003 y.ogg\nS001 c.wav\n",
         {{1, 300}},
         {{3, "y.ogg"}},
         ""},
        {"music and effect share a number", "M005 x.ogg\nS005 a.wav\n", {{5, 100}}, {{5, "x.ogg"}}, ""},
        {"any separator, spaces kept",
         "S001_a.wav\nS002 my file.wav\nM003 my song.ogg\n",
         {{1, 100}, {2, 400}},
         {{3, "my song.ogg"}},
         ""},
        {"missing effect file",
         "S007 none.wav\nS008 a.wav\n",
         {{8, 100}},
         {},
         "Mix_LoadWAV failed: Cannot open none.wav\n"},
        // fgets keeps 254 characters; the rest is read as a line of its own.
        {"300-character effect line",
         "S001 " + longName + "\nS002 b.wav\n",
         {{2, 200}},
         {},
         "Mix_LoadWAV failed: Cannot open " + cut249 + "\n"},
        {"300-character music line", "M001 " + longName + "\n", {}, {{1, cut249}}, ""},
        {"rest of a long line is a line", "M004 " + x249 + "S003 c.wav\n", {{3, 300}}, {{4, x249}}, ""},
    };
}

TEST_F(SoundTest, ListLines)
{
    for (const ListCase &c : ListCases()) {
        SCOPED_TRACE(c.name);
        fs::remove("debug.log");
        WriteList(c.list);
        SoundInit();
        ASSERT_EQ(1, SoundEnable);
        for (int n = 0; n < SEMax; n++) {
            SCOPED_TRACE("effect " + std::to_string(n));
            const auto it = c.effects.find(n);
            EXPECT_EQ(it == c.effects.end() ? 0 : it->second, Frames(n));
        }
        for (int n = 0; n < BGMMax; n++) {
            SCOPED_TRACE("music " + std::to_string(n));
            const auto it = c.music.find(n);
            EXPECT_EQ(it == c.music.end() ? std::string() : it->second, std::string(BGMPool[n]));
        }
        EXPECT_EQ(c.log, ReadLog());
        SoundFree();
    }
}

TEST_F(SoundTest, ParseLineKeepsNamesInsideTheirBuffer)
{
    const std::string line = "M001 " + std::string(300, 'y') + "\n";
    char kind = 0;
    int num = -1;
    char name[17];
    name[16] = '#';
    ASSERT_EQ(1, SoundParseLine(line.c_str(), &kind, &num, name, 16));
    EXPECT_EQ('M', kind);
    EXPECT_EQ(1, num);
    EXPECT_EQ(std::string(15, 'y'), name);
    EXPECT_EQ('#', name[16]);

    struct Case {
        const char *line;
        int ok;
        int num;
        const char *name;
    };
    const Case cases[] = {
        {"S063 a.wav\n", 1, 63, "a.wav"},
        {"S064 a.wav\n", 0, 0, ""},
        {"M031 a\r\n", 1, 31, "a"},
        {"M032 a\r\n", 0, 0, ""},
        {"S001 \n", 1, 1, ""},
        {"S001\n", 0, 0, ""},
        {"S0x1 a.wav", 0, 0, ""},
        {"", 0, 0, ""},
        {"S001 a\n\n", 1, 1, "a"},
        {"S001 a\r\r\n", 1, 1, "a\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        char got[BGMNameSize] = "";
        int n = 0;
        EXPECT_EQ(c.ok, SoundParseLine(c.line, &kind, &n, got, sizeof(got)));
        if (c.ok) {
            EXPECT_EQ(c.num, n);
            EXPECT_STREQ(c.name, got);
        }
    }
}

TEST_F(SoundTest, EffectsTakeTheChannelsInTurn)
{
    std::string list;
    for (int n = 0; n < 9; n++) {
        const std::string file = "e" + std::to_string(n) + ".wav";
        WriteWav(file, 22050 + 100 * n); // a second each: all still sound at the end
        list += "S00" + std::to_string(n) + " " + file + "\n";
    }
    WriteList(list);
    SoundInit();
    ASSERT_EQ(1, SoundEnable);
    for (int n = 0; n < 9; n++) {
        SoundSE(n);
    }
    EXPECT_EQ(1, track);
    // The ninth effect cut the first one off on channel 0.
    EXPECT_EQ(SEPool[8], Mix_GetChunk(0));
    for (int ch = 1; ch < 8; ch++) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(SEPool[ch], Mix_GetChunk(ch));
        EXPECT_EQ(1, Mix_Playing(ch));
    }
    // Two requests for one effect sound twice, on two channels.
    SoundSE(3);
    SoundSE(3);
    EXPECT_EQ(SEPool[3], Mix_GetChunk(1));
    EXPECT_EQ(SEPool[3], Mix_GetChunk(2));
    EXPECT_EQ(3, track);
    SoundSEStop();
    EXPECT_EQ(0, Mix_Playing(-1));
}

TEST_F(SoundTest, RequestsForNothingAreIgnored)
{
    WriteList("S001 a.wav\nM001 none.ogg\n");
    SoundInit();
    for (int req : {-1, 0, 2, 63, 64, 1000}) {
        SCOPED_TRACE(req);
        SoundSE(req);
        EXPECT_EQ(0, track);
        EXPECT_EQ(0, Mix_Playing(-1));
    }
    for (int req : {-1, 0, 2, 31, 32}) {
        SCOPED_TRACE(req);
        SoundMusic(req);
        SoundMusicOneshot(req);
        EXPECT_EQ(nullptr, SoundTrack);
    }
    EXPECT_EQ("", ReadLog());
}

TEST_F(SoundTest, MusicRequests)
{
    modfix::WriteModule("song.mod");
    modfix::WriteModule("other.mod", 2000);
    WriteList("M001 song.mod\nM002 other.mod\nM003 missing.ogg\n");
    SoundInit();
    SoundMusic(1);
    ASSERT_NE(nullptr, SoundTrack);
    EXPECT_EQ(1, Mix_PlayingMusic());
    _Mix_Music *first = SoundTrack;
    // An empty entry leaves the current track playing.
    SoundMusic(4);
    EXPECT_EQ(first, SoundTrack);
    EXPECT_EQ(1, Mix_PlayingMusic());
    // Stopping keeps the track loaded.
    SoundMusicStop();
    EXPECT_EQ(0, Mix_PlayingMusic());
    EXPECT_EQ(first, SoundTrack);
    SoundMusicOneshot(2);
    ASSERT_NE(nullptr, SoundTrack);
    EXPECT_EQ(1, Mix_PlayingMusic());
    // A track that fails to load leaves silence, not the old track.
    SoundMusic(3);
    EXPECT_EQ(nullptr, SoundTrack);
    EXPECT_EQ(0, Mix_PlayingMusic());
    EXPECT_EQ("Mix_LoadMUS failed: Cannot open missing.ogg\n", ReadLog());
    SoundMusic(1);
    EXPECT_EQ(1, Mix_PlayingMusic());
}

TEST_F(SoundTest, VolumeIsFullAndCapped)
{
    WriteList("S001 a.wav\n");
    SoundInit();
    for (int ch = 0; ch < 8; ch++) {
        EXPECT_EQ(128, Mix_Volume(ch, -1));
    }
    EXPECT_EQ(128, Mix_VolumeMusic(-1));
    SoundVolume(300);
    EXPECT_EQ(128, Mix_Volume(7, -1));
    SoundVolume(40);
    EXPECT_EQ(40, Mix_Volume(0, -1));
    EXPECT_EQ(40, Mix_VolumeMusic(-1));
}

TEST_F(SoundTest, MixerSettings)
{
    WriteList("S001 a.wav\n");
    SoundInit();
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_EQ(1, Mix_QuerySpec(&rate, &format, &channels));
    EXPECT_EQ(22050, rate);
    EXPECT_EQ(AUDIO_S16LSB, format);
    EXPECT_EQ(2, channels);
    SoundFree();
    EXPECT_EQ(0, Mix_QuerySpec(&rate, &format, &channels));
}

TEST_F(SoundTest, MissingListSilencesEverything)
{
    SoundInit();
    EXPECT_EQ(0, SoundEnable);
    EXPECT_EQ("fopen failed: Cannot open snd.lst\n", ReadLog());
    SoundSE(1);
    SoundMusic(1);
    SoundMusicOneshot(1);
    SoundMusicStop();
    SoundSEStop();
    EXPECT_EQ(0, track);
    EXPECT_EQ(nullptr, SoundTrack);
    EXPECT_EQ(0, Mix_Playing(-1));
    SoundFree();
    // The device opened before the list was looked for is closed again.
    EXPECT_EQ(0, Mix_QuerySpec(nullptr, nullptr, nullptr));
    SoundFree();
}

TEST_F(SoundTest, NoDeviceSilencesEverything)
{
    SDL_Quit();
    const std::string driver = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    WriteList("S001 a.wav\nM001 a.wav\n");
    SoundInit();
    EXPECT_EQ(0, SoundEnable);
    EXPECT_EQ(0, ReadLog().rfind("Mix_OpenAudio failed: ", 0)) << ReadLog();
    SoundSE(1);
    SoundMusic(1);
    EXPECT_EQ(nullptr, SEPool[1]);
    EXPECT_EQ(nullptr, SoundTrack);
    SoundFree();
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
}

TEST_F(SoundTest, SoundFreeReleasesAndAllowsANewStart)
{
    WriteList("S001 a.wav\nS002 b.wav\nM001 a.wav\n");
    SoundInit();
    SoundMusic(1);
    SoundSE(1);
    SoundFree();
    EXPECT_EQ(nullptr, SoundTrack);
    for (int n = 0; n < SEMax; n++) {
        EXPECT_EQ(nullptr, SEPool[n]);
    }
    // Requests after the end reach nothing.
    SoundSE(1);
    SoundMusic(1);
    EXPECT_EQ(nullptr, SoundTrack);
    SoundInit();
    EXPECT_EQ(100, Frames(1));
    EXPECT_EQ(200, Frames(2));
}

// Files that crashed or hung the mixer, and files that are no files, named
// as effects: each is a load failure with its log line, and the rest of the
// list still loads.
TEST_F(SoundTest, DamagedEffectsAreLoadFailures)
{
    using namespace badfile;
    WavFormat align0;
    align0.align = 0;
    WavFormat rate1;
    rate1.rate = 1;
    WavFormat adpcm;
    adpcm.tag = 2;
    adpcm.bits = 4;
    adpcm.align = 256;
    Write("align0.wav", Wav(align0));
    Write("rate1.wav", Wav(rate1));
    Write("adpcm.wav", Wav(adpcm));
    Write("short.flac", Flac55());
    Write("riff41.wav", RiffWave41());
    ASSERT_EQ(0, mkfifo("fifo.wav", 0644));
    fs::create_symlink("/dev/zero", "zero.wav");
    fs::create_directory("folder.wav");
    const char *names[] = {"align0.wav", "rate1.wav", "adpcm.wav", "short.flac",
                           "riff41.wav", "fifo.wav",  "zero.wav",  "folder.wav"};
    std::string list;
    std::string log;
    int n = 10;
    for (const char *name : names) {
        list += "S0" + std::to_string(n++) + " " + name + "\n";
        log += std::string("Mix_LoadWAV failed: Cannot open ") + name + "\n";
    }
    WriteList(list + "S001 a.wav\n");
    SoundInit();
    ASSERT_EQ(1, SoundEnable);
    for (int i = 10; i < n; i++) {
        EXPECT_EQ(nullptr, SEPool[i]) << i;
    }
    EXPECT_EQ(100, Frames(1));
    EXPECT_EQ(log, ReadLog());
}

// Music that crashed the mixer (a 41-byte RIFF/WAVE under a module's name
// was freed twice), leaked a descriptor per request (an empty file) or
// blocked (a FIFO): each is one logged load failure, asked for many times
// as the title, every game and every game over do, with nothing left open.
TEST_F(SoundTest, DamagedMusicFailsOnceAndLeaksNothing)
{
    using namespace badfile;
    Write("riff41.mod", RiffWave41());
    Write("empty.mod", "");
    Write("short.mod", modfix::Module().substr(0, 600));
    Write("adpcm.mod", AdpcmWav(Adpcm{})); // the music stream plays PCM only
    ASSERT_EQ(0, mkfifo("fifo.mod", 0644));
    fs::create_symlink("/dev/zero", "zero.mod");
    modfix::WriteModule("good.mod");
    const char *names[] = {"riff41.mod", "empty.mod", "short.mod", "adpcm.mod", "fifo.mod", "zero.mod"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        std::remove("debug.log");
        WriteList(std::string("M001 ") + name + "\nM002 good.mod\n");
        SoundInit();
        const int fds = badfile::FdCount();
        for (int game = 0; game < 300; game++) {
            SoundMusic(2);
            SoundMusic(1);
            EXPECT_EQ(nullptr, SoundTrack);
            SoundMusicOneshot(1);
        }
        EXPECT_EQ(fds, badfile::FdCount());
        EXPECT_EQ(std::string("Mix_LoadMUS failed: Cannot open ") + name + "\n", ReadLog());
        // The good track still plays, and a new start tries the bad one again.
        SoundMusic(2);
        EXPECT_EQ(1, Mix_PlayingMusic());
        SoundFree();
        SoundInit();
        SoundMusic(1);
        const std::string log = ReadLog();
        EXPECT_EQ(2, std::count(log.begin(), log.end(), '\n'));
        SoundFree();
    }
}

// However many lines (or names) lead to one file, it is decoded once: the
// lines share its chunk, or all get its failure and their own log lines.
// Each line's file used to be decoded again, so a 64 KB list naming one 4 MB
// effect 9,300 times stalled start-up for minutes.
TEST_F(SoundTest, EachFileIsDecodedOnce)
{
    using namespace badfile;
    fs::create_symlink("a.wav", "link.wav");
    WavFormat rate1;
    rate1.rate = 1;
    Write("bad.wav", Wav(rate1));
    WriteList("S001 a.wav\nS002 a.wav\nS003 ./a.wav\nS004 link.wav\n"
              "S005 none.wav\nS006 none.wav\nS007 bad.wav\nS008 ./bad.wav\n"
              // A replaced line's sample stays for a later line that names it.
              "S010 b.wav\nS010 c.wav\nS011 b.wav\nS010 b.wav\n");
    SoundInit();
    ASSERT_EQ(1, SoundEnable);
    ASSERT_NE(nullptr, SEPool[1]);
    for (int n : {2, 3, 4}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(SEPool[1], SEPool[n]);
    }
    EXPECT_EQ(100, Frames(1));
    for (int n : {5, 6, 7, 8}) {
        EXPECT_EQ(nullptr, SEPool[n]) << n;
    }
    EXPECT_EQ(200, Frames(10));
    EXPECT_EQ(SEPool[10], SEPool[11]);
    EXPECT_EQ("Mix_LoadWAV failed: Cannot open none.wav\nMix_LoadWAV failed: Cannot open none.wav\n"
              "Mix_LoadWAV failed: Cannot open bad.wav\nMix_LoadWAV failed: Cannot open ./bad.wav\n",
              ReadLog());
    // Each shared chunk is freed once (the sanitizers and valgrind see a second free).
    SoundFree();
    for (int n = 0; n < SEMax; n++) {
        EXPECT_EQ(nullptr, SEPool[n]);
    }
}

// All effects together hold at most 32 MB after conversion; the one that
// would go past it is a load failure, and the rest of the list loads. Every
// 8-bit mono sample at the mixer's rate becomes 4 bytes (16-bit stereo).
TEST_F(SoundTest, EffectsTogetherStayUnderTheirBudget)
{
    using namespace badfile;
    WavFormat f;
    f.bits = 8;
    constexpr unsigned Frames12Mb = 3u << 20; // 3 MB of file, 12 MB converted
    for (const char *name : {"big1.wav", "big2.wav", "big3.wav"}) {
        Write(name, Wav(f, "", Frames12Mb));
    }
    // The same big file in every other slot costs nothing more.
    std::string list = "S001 big1.wav\nS002 big2.wav\n";
    for (int n = 10; n < SEMax; n++) {
        list += "S0" + std::to_string(n) + " big1.wav\n";
    }
    WriteList(list + "S003 big3.wav\nS004 a.wav\n");
    SoundInit();
    ASSERT_EQ(1, SoundEnable);
    ASSERT_NE(nullptr, SEPool[1]);
    ASSERT_NE(nullptr, SEPool[2]);
    EXPECT_EQ(std::size_t{Frames12Mb} * 4, SEPool[1]->alen);
    EXPECT_EQ(SEPool[1], SEPool[63]);
    EXPECT_EQ(nullptr, SEPool[3]);
    EXPECT_EQ(100, Frames(4));
    EXPECT_EQ("Mix_LoadWAV failed: Cannot open big3.wav\n", ReadLog());
}

// A quit (SIGTERM, SIGINT or the window closed, each a quit event) stops a
// long list's reading, and the event stays for the frame loop to see.
TEST_F(SoundTest, ListReadingStopsForAQuit)
{
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    std::string list;
    for (int n = 1; n < 40; n++) {
        list += "S0" + std::to_string(n) + " missing" + std::to_string(n) + ".wav\n";
    }
    WriteList(list + "S001 a.wav\n");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(0, SDL_PushEvent(&quit));
    SoundInit();
    EXPECT_EQ(nullptr, SEPool[1]);
    EXPECT_EQ("", ReadLog());
    SDL_Event e;
    EXPECT_EQ(1, SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUITMASK));
}

// Every form the gate lets through as music plays.
TEST_F(SoundTest, EveryAcceptedMusicFormPlays)
{
    using namespace badfile;
    struct Case {
        const char *name;
        std::string bytes;
    };
    auto tagged = [](const char *tag, unsigned channels) {
        modfix::Shape shape;
        shape.tag = tag;
        shape.channels = channels;
        return modfix::Module(shape);
    };
    modfix::Shape old_form;
    old_form.tag = "";
    std::string clamped = modfix::Module();
    clamped[20 + 24] = 0x1f;               // finetune
    clamped[20 + 25] = 65;                 // volume
    clamped[950] = static_cast<char>(200); // song length
    std::vector<Case> cases = {
        {"M.K.", modfix::Module()},
        {"M!K!", tagged("M!K!", 4)},
        {"FLT4", tagged("FLT4", 4)},
        {"4CHN", tagged("4CHN", 4)},
        {"6CHN", tagged("6CHN", 6)},
        {"8CHN", tagged("8CHN", 8)},
        {"16CH", tagged("16CH", 16)},
        {"15 samples", modfix::Module(old_form)},
        {"finetune 31, volume 65, song length 200", clamped},
        {"jump and break out of the song", modfix::JumpBreakModule()},
        {"PCM WAV", Wav(WavFormat{}, "", 22050)},
    };
#ifdef BRUSHWAG_HAVE_VORBISENC
    cases.push_back({"Ogg Vorbis", VorbisOfASecond()});
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("debug.log");
        Write("song", c.bytes);
        WriteList("M001 song\n");
        SoundInit();
        SoundMusic(1);
        EXPECT_NE(nullptr, SoundTrack);
        EXPECT_EQ(1, Mix_PlayingMusic());
        EXPECT_EQ("", ReadLog());
        SoundFree();
    }
}

// A list that is no regular file, or is absurdly long, is a list that
// cannot be opened; a FIFO or /dev/zero used to stop the game before its window.
TEST_F(SoundTest, ListThatIsNoPlainFileCannotBeOpened)
{
    struct Case {
        const char *name;
        void (*make)();
    };
    const Case cases[] = {
        {"FIFO", [] { ASSERT_EQ(0, mkfifo("snd.lst", 0644)); }},
        {"link to /dev/zero", [] { fs::create_symlink("/dev/zero", "snd.lst"); }},
        {"folder", [] { fs::create_directory("snd.lst"); }},
        {"a megabyte",
         [] {
             std::ofstream("snd.lst") << "S001 a.wav\n";
             ASSERT_EQ(0, truncate("snd.lst", 1 << 20));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("snd.lst");
        std::remove("debug.log");
        c.make();
        SoundInit();
        EXPECT_EQ(0, SoundEnable);
        EXPECT_EQ(nullptr, SEPool[1]);
        EXPECT_EQ("fopen failed: Cannot open snd.lst\n", ReadLog());
        SoundFree();
    }
}

// The disk driver writes what the mixer made; an effect must leave sound in
// it, and a run with no effect only silence.
class DiskSoundTest : public SoundTest {
  protected:
    void SetUp() override
    {
        saved_ = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        SoundTest::SetUp();
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    // Largest sample in the file, which holds signed 16-bit samples.
    static int Peak(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int peak = 0;
        for (size_t i = 0; i + 1 < raw.size(); i += 2) {
            const int v =
                static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8));
            peak = std::max(peak, std::abs(v));
        }
        return peak;
    }
    // One start-up, a request, the effect played out, shut-down.
    static void Run(const std::string &out, int req)
    {
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        SoundInit();
        ASSERT_EQ(1, SoundEnable);
        SoundSE(req);
        for (int i = 0; i < 200 && Mix_Playing(-1) > 0; i++) {
            SDL_Delay(5);
        }
        SDL_Delay(100); // let the tail reach the driver
        SoundFree();
    }
    std::string saved_;
};

TEST_F(DiskSoundTest, EffectIsAudible)
{
    WriteWav("loud.wav", 2205, 12000);
    WriteList("S005 loud.wav\n");
    const std::string played = (work_->path() / "played.raw").string();
    const std::string quiet = (work_->path() / "quiet.raw").string();
    Run(played, 5);
    Run(quiet, 6); // no such effect
    ASSERT_TRUE(fs::exists(played));
    ASSERT_TRUE(fs::exists(quiet));
    EXPECT_GT(Peak(played), 6000);
    EXPECT_EQ(0, Peak(quiet));
}

// The ADPCM kinds SDL's loader decodes play as effects.
TEST_F(DiskSoundTest, AdpcmEffectsAreAudible)
{
    using namespace badfile;
    Adpcm ms;
    ms.tag = 2;
    ms.blocks = 40;
    Adpcm ima;
    ima.blocks = 40;
    Write("ms.wav", AdpcmWav(ms));
    Write("ima.wav", AdpcmWav(ima));
    WriteList("S001 ms.wav\nS002 ima.wav\n");
    for (int req : {1, 2}) {
        SCOPED_TRACE(req);
        const std::string played = (work_->path() / ("played" + std::to_string(req) + ".raw")).string();
        Run(played, req);
        EXPECT_GT(Peak(played), 2000);
    }
    EXPECT_EQ("", ReadLog());
}

} // namespace
