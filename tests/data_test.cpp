// Checks the committed data folder against what the game reads from it:
// every source rectangle inside its picture, colour keys where the game
// keys and nowhere in art meant to be seen, and a sound list whose effects
// and tracks load and actually make sound.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sheet_map.h"
#include "sound.h"
#include "sound_pool.h"
#include "support/data_picture.h"
#include "support/sound_data_copy.h"

namespace fs = std::filesystem;

namespace {

const std::string DataDir = BRUSHWAG_DATA_DIR;
// The folders of the title and config pictures with other prompt words,
// beside the keyboard's in gfx/ (the file names stay the game's own).
const char *const PromptSets[] = {"", "prompts/early/", "prompts/handheld/", "prompts/touch/"};

// The character picture is drawn at the field's top-left corner.
constexpr int CharaScreenX = 4;
constexpr int CharaScreenY = 4;

// Channels are plain ints from 0 to 255, so they compare with the key constants without any
// unpacking. There is no alpha here; the alpha test reads that byte itself.
struct Rgb {
    int r, g, b;
};

// Owns one surface from load to destruction. W, H and At read through the pointer unchecked, so a
// test must assert Loaded() before it asks anything else.
class Picture {
  public:
    explicit Picture(const std::string &name)
    {
        const LoadedPicture pic = LoadPicture32(DataDir + "/" + name, false);
        surf_ = pic.surface;
        bpp_ = pic.bpp;
    }
    ~Picture()
    {
        // A failed load leaves a null pointer, which SDL_FreeSurface accepts. Each Picture is
        // local to a test body or loop, so it is gone before TearDown calls SDL_Quit.
        SDL_FreeSurface(surf_);
    }
    // A copy would hold the same pointer and free the surface a second time.
    Picture(const Picture &) = delete;
    Picture &operator=(const Picture &) = delete;

    bool Loaded() const
    {
        return surf_ != nullptr;
    }
    int W() const
    {
        return surf_->w;
    }
    int H() const
    {
        return surf_->h;
    }
    int Bpp() const
    {
        return bpp_;
    }
    Rgb At(int x, int y) const
    {
        // The pitch is in bytes and the pixels are 4 bytes wide, so a pitch of 1280 means 320
        // pixels per row and At(2, 1) reads index 322. The pitch is used instead of the width
        // because rows may be padded. The caller must stay inside the picture, and the top byte is
        // ignored.
        const Uint32 p = static_cast<const Uint32 *>(surf_->pixels)[y * surf_->pitch / 4 + x];
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
    }
    bool Contains(const SheetRect &r) const
    {
        // A rectangle may end exactly on the edge: in a picture 384 wide, x 300 with width 84 fits
        // and width 85 does not. An empty or negative size fails too, so a constant left at zero
        // is caught.
        return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= W() && r.y + r.h <= H();
    }
    // key pixels inside r, optionally leaving out the rectangle `hole`
    int CountKey(const SheetRect &r, Rgb key, const SheetRect *hole = nullptr) const
    {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; y++) {
            for (int x = r.x; x < r.x + r.w; x++) {
                // The hole is half open like r itself: its right and bottom edges still count.
                // Pixels outside r need no care, as the loops never visit them.
                if (hole && x >= hole->x && x < hole->x + hole->w && y >= hole->y && y < hole->y + hole->h) {
                    continue;
                }
                const Rgb c = At(x, y);
                // Only an exact match on all three channels counts. A pixel one step off the key
                // is visible art as far as these tests go.
                n += (c.r == key.r && c.g == key.g && c.b == key.b) ? 1 : 0;
            }
        }
        return n;
    }

  private:
    SDL_Surface *surf_ = nullptr;
    int bpp_ = 0;
};

const Rgb PartsKey = {PartsKeyR, PartsKeyG, PartsKeyB};
const Rgb CharaKey = {CharaKeyR, CharaKeyG, CharaKeyB};
const Rgb TitleKey = {TitleKeyR, TitleKeyG, TitleKeyB};

// Colours are numbered from 1, so colour 1 sits at x 0 and colour 3 two tiles further right.
// Colour 0 would give a negative x.
SheetRect BlockTile(int c)
{
    return {(c - 1) * BlockTileSize, BlockTileY, BlockTileSize, BlockTileSize};
}
// The row starts with GameoverColorFirst at x 0, and later colours follow one tile apart.
SheetRect GameoverTile(int c)
{
    return {(c - GameoverColorFirst) * BlockTileSize, GameoverTileY, BlockTileSize, BlockTileSize};
}
SheetRect Digit(int d)
{
    return {DigitX + DigitW * d, DigitY, DigitW, DigitH};
}
// Letters differ in width and place, so both come from tables; i must stay below GameoverLetters.
SheetRect Letter(int i)
{
    return {GameoverLetterSourceX[i], GameoverLetterY, GameoverLetterW[i], GameoverLetterH};
}
// Each side moves in by d, so the size shrinks by twice that: a 16 x 16 rectangle at 0,0 with d =
// 2 becomes 12 x 12 at 2,2. This keeps rounded corners out of a check for opaque art.
SheetRect Inset(const SheetRect &r, int d)
{
    return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d};
}
int Area(const SheetRect &r)
{
    return r.w * r.h;
}

struct NamedRect {
    std::string name;
    SheetRect rect;
};

// Gathers the fixed parts and then the rows of tiles, digits and letters for the bounds check. The
// keying test keeps lists of its own, because there the parts fall into opaque and shaped ones; a
// new part has to be added in both places.
std::vector<NamedRect> PartsRects()
{
    std::vector<NamedRect> v = {{"background", PartsBackground},
                                {"flash tile", PartsFlashTile},
                                {"burst tile", PartsBurstTile},
                                {"held flash 0", PartsHeldFlash[0]},
                                {"held flash 1", PartsHeldFlash[1]},
                                {"cursor free", PartsCursorFree},
                                {"cursor holding", PartsCursorHolding},
                                {"next 0", PartsNextIndicator[0]},
                                {"next 1", PartsNextIndicator[1]},
                                {"drifting object", PartsTanuki},
                                {"sparkle", PartsSparkle},
                                {"score label", PartsScoreLabel},
                                {"erase label", PartsEraseLabel},
                                {"level label", PartsLevelLabel},
                                {"ready title", PartsReadyTitle},
                                {"start title", PartsStartTitle}};
    for (int c = 1; c <= BlockColorLast; c++) {
        v.push_back({"block " + std::to_string(c), BlockTile(c)});
    }
    for (int c = GameoverColorFirst; c <= GameoverColorLast; c++) {
        v.push_back({"game-over tile " + std::to_string(c), GameoverTile(c)});
    }
    for (int d = 0; d < 10; d++) {
        v.push_back({"digit " + std::to_string(d), Digit(d)});
    }
    for (int i = 0; i < GameoverLetters; i++) {
        v.push_back({"game-over letter " + std::to_string(i), Letter(i)});
    }
    return v;
}

class DataPictures : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    }
    void TearDown() override
    {
        SDL_Quit();
    }
    // The checks of one set of the title and config pictures.
    void TitleAndConfigKeyOnlyTheirSprites(const std::string &set);
};

TEST_F(DataPictures, EveryRectangleTheGameReadsLiesInsideItsPicture)
{
    struct Case {
        std::string file;
        std::vector<NamedRect> rects;
    };
    std::vector<Case> cases;
    cases.push_back({PartsPictureFile, PartsRects()});
    for (const char *f : CharaPictureFiles) {
        cases.push_back(
            {f, {{"rest", CharaFrames[0]}, {"frame 1", CharaFrames[1]}, {"frame 2", CharaFrames[2]}}});
    }
    std::vector<NamedRect> title = {
        {"background", TitleBackground}, {"logo", TitleLogo}, {"push", TitlePush}, {"release", TitleRelease}};
    for (int d = 0; d < 3; d++) {
        SheetRect r = TitleLevelLabel;
        r.y += TitleLevelStep * d;
        title.push_back({"difficulty " + std::to_string(d), r});
    }
    SheetRect standard = ConfigPanel;
    standard.y += ConfigPanelStep;
    for (const char *set : PromptSets) {
        cases.push_back({std::string(set) + TitlePictureFile, title});
        cases.push_back(
            {std::string(set) + ConfigPictureFile,
             {{"background", ConfigBackground}, {"reversed", ConfigPanel}, {"standard", standard}}});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Picture pic(c.file);
        ASSERT_TRUE(pic.Loaded()) << IMG_GetError();
        EXPECT_EQ(32, pic.Bpp());
        for (const NamedRect &r : c.rects) {
            SCOPED_TRACE(r.name);
            EXPECT_TRUE(pic.Contains(r.rect)) << r.rect.x << "," << r.rect.y << " " << r.rect.w << "x"
                                              << r.rect.h << " in " << pic.W() << "x" << pic.H();
        }
    }
}

TEST_F(DataPictures, PartsSheetKeysOnlyAroundItsParts)
{
    Picture pic(PartsPictureFile);
    ASSERT_TRUE(pic.Loaded());
    // The visible background is opaque, except the flash and burst tiles
    // that live there (the character picture covers them).
    const SheetRect visible = {0, 0, 320, 240};
    // One rectangle stands for both tiles, which holds only while the burst tile begins where the
    // flash tile ends; the assertion below pins that down before the hole is used.
    const SheetRect tiles = {PartsFlashTile.x, PartsFlashTile.y, PartsFlashTile.w + PartsBurstTile.w,
                             PartsFlashTile.h};
    ASSERT_EQ(PartsFlashTile.x + PartsFlashTile.w, PartsBurstTile.x);
    EXPECT_EQ(0, pic.CountKey(visible, PartsKey, &tiles));

    // Tiles the rules deal (colours 1-7, game-over 17-23, and colour 8 as
    // a spare): opaque inside their rounded corners.
    struct Tile {
        std::string name;
        SheetRect rect;
    };
    std::vector<Tile> opaque = {{"flash", Inset(PartsFlashTile, 2)}};
    for (int c = 1; c <= 8; c++) {
        // The inset of 2 leaves a border of two pixels unchecked, where the key may show at the
        // corners.
        opaque.push_back({"block " + std::to_string(c), Inset(BlockTile(c), 2)});
        opaque.push_back({"game-over tile " + std::to_string(c + 16), Inset(GameoverTile(c + 16), 2)});
    }
    for (const Tile &t : opaque) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(0, pic.CountKey(t.rect, PartsKey));
    }

    // Shapes on a keyed ground: some of both, visible art most of the area
    // for none of them, nothing fully keyed.
    std::vector<Tile> shaped = {{"burst", PartsBurstTile},
                                {"held flash 0", PartsHeldFlash[0]},
                                {"held flash 1", PartsHeldFlash[1]},
                                {"cursor free", PartsCursorFree},
                                {"cursor holding", PartsCursorHolding},
                                {"drifting object", PartsTanuki},
                                {"sparkle", PartsSparkle},
                                {"score label", PartsScoreLabel},
                                {"erase label", PartsEraseLabel},
                                {"level label", PartsLevelLabel},
                                {"ready title", PartsReadyTitle},
                                {"start title", PartsStartTitle}};
    for (int d = 0; d < 10; d++) {
        shaped.push_back({"digit " + std::to_string(d), Digit(d)});
    }
    for (int i = 0; i < GameoverLetters; i++) {
        shaped.push_back({"letter " + std::to_string(i), Letter(i)});
    }
    // The three limits work on the same count. A part of 64 pixels with 50 keyed leaves 14 visible
    // and passes; with 53 keyed only 11 are left, under the minimum of 12, and it fails.
    for (const Tile &t : shaped) {
        SCOPED_TRACE(t.name);
        const int keyed = pic.CountKey(t.rect, PartsKey);
        EXPECT_GT(keyed, 0) << "no see-through pixels";
        EXPECT_LT(keyed, Area(t.rect)) << "nothing visible";
        EXPECT_GE(Area(t.rect) - keyed, 12) << "too little to see";
    }
}

TEST_F(DataPictures, CharacterPicturesShowTheBackgroundButNeverTheTilesUnderThem)
{
    // Screen area of the flash and burst tiles, in frame coordinates.
    const SheetRect under = {PartsFlashTile.x - CharaScreenX, PartsFlashTile.y - CharaScreenY,
                             PartsFlashTile.w + PartsBurstTile.w, PartsFlashTile.h};
    for (const char *file : CharaPictureFiles) {
        SCOPED_TRACE(file);
        Picture pic(file);
        ASSERT_TRUE(pic.Loaded());
        EXPECT_GE(pic.W(), 384);
        EXPECT_GE(pic.H(), 489);
        for (const SheetRect &f : CharaFrames) {
            SCOPED_TRACE(std::to_string(f.x) + "," + std::to_string(f.y));
            // The share of key pixels must lie between a tenth and three quarters. For a frame of
            // 1000 pixels that means 101 to 749. Multiplying by 3 before dividing by 4 keeps
            // integer division from cutting the factor to zero.
            const int keyed = pic.CountKey(f, CharaKey);
            EXPECT_GT(keyed, Area(f) / 10) << "the background hardly shows through";
            EXPECT_LT(keyed, Area(f) * 3 / 4) << "the character hardly shows";
            // Moves the covered area from frame coordinates to the frame's place on the sheet.
            // With a frame at x 100 and the area 20 pixels into it, the check starts at x 120.
            const SheetRect u = {f.x + under.x, f.y + under.y, under.w, under.h};
            EXPECT_EQ(0, pic.CountKey(u, CharaKey)) << "flash or burst tile would show through";
        }
    }
}

TEST_F(DataPictures, TitleAndConfigKeyOnlyTheirSprites)
{
    for (const char *set : PromptSets) {
        SCOPED_TRACE(set);
        TitleAndConfigKeyOnlyTheirSprites(set);
    }
}

void DataPictures::TitleAndConfigKeyOnlyTheirSprites(const std::string &set)
{
    Picture title(set + TitlePictureFile);
    ASSERT_TRUE(title.Loaded());
    EXPECT_EQ(0, title.CountKey(TitleBackground, TitleKey));
    std::vector<NamedRect> shaped = {{"logo", TitleLogo}, {"push", TitlePush}, {"release", TitleRelease}};
    for (int d : {0, 1, 2}) {
        SheetRect r = TitleLevelLabel;
        r.y += TitleLevelStep * d;
        shaped.push_back({"difficulty " + std::to_string(d), r});
    }
    for (const NamedRect &r : shaped) {
        SCOPED_TRACE(r.name);
        const int keyed = title.CountKey(r.rect, TitleKey);
        EXPECT_GT(keyed, 0);
        EXPECT_LT(keyed, Area(r.rect) * 9 / 10);
    }

    Picture config(set + ConfigPictureFile);
    ASSERT_TRUE(config.Loaded());
    EXPECT_EQ(0, config.CountKey(ConfigBackground, TitleKey));
    for (int k : {0, 1}) {
        SheetRect r = ConfigPanel;
        r.y += ConfigPanelStep * k;
        SCOPED_TRACE(k);
        // a rounded card: opaque but for its corners
        EXPECT_EQ(0, config.CountKey(Inset(r, 14), TitleKey));
    }
}

// Where SDL keeps no colour key (the browser build) every picture is drawn
// by its own alpha instead, and the picture is the same only if alpha says
// exactly what the key says: see-through where the key colour is, and fully
// opaque everywhere else (a keyed picture here shows no half-transparency).
TEST_F(DataPictures, AlphaMarksExactlyTheKeyColour)
{
    struct KeyedPicture {
        std::string file;
        Rgb key;
    };
    std::vector<KeyedPicture> pictures = {{PartsPictureFile, PartsKey}};
    for (const char *set : PromptSets) {
        pictures.push_back({std::string(set) + TitlePictureFile, TitleKey});
        pictures.push_back({std::string(set) + ConfigPictureFile, TitleKey});
    }
    for (const char *f : CharaPictureFiles) {
        pictures.push_back({f, CharaKey});
    }
    for (const KeyedPicture &p : pictures) {
        SCOPED_TRACE(p.file);
        const LoadedPicture pic = LoadPicture32(DataDir + "/" + p.file, true);
        SDL_Surface *rgba = pic.surface;
        ASSERT_NE(nullptr, rgba);
        EXPECT_NE(0u, pic.amask) << "no alpha channel";
        int key_shown = 0;
        int other_hidden = 0;
        int half = 0;
        for (int y = 0; y < rgba->h; y++) {
            const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(rgba->pixels) +
                                                               static_cast<std::size_t>(y) * rgba->pitch);
            for (int x = 0; x < rgba->w; x++) {
                const Uint32 a = row[x] >> 24;
                const bool key = static_cast<int>((row[x] >> 16) & 0xff) == p.key.r &&
                                 static_cast<int>((row[x] >> 8) & 0xff) == p.key.g &&
                                 static_cast<int>(row[x] & 0xff) == p.key.b;
                key_shown += (key && a != 0) ? 1 : 0;
                other_hidden += (!key && a == 0) ? 1 : 0;
                half += (a != 0 && a != 255) ? 1 : 0;
            }
        }
        EXPECT_EQ(0, key_shown) << "key-coloured pixels that are not fully transparent";
        EXPECT_EQ(0, other_hidden) << "transparent pixels of another colour than the key";
        EXPECT_EQ(0, half) << "half-transparent pixels";
        SDL_FreeSurface(rgba);
    }
}

// ------------------------------------------------------------ sounds

constexpr int EffectsUsed[] = {1, 2, 3, 5, 6, 7, 8};
constexpr int TracksUsed[] = {1, 2, 3};

class DataSounds : public ::testing::Test {
  protected:
    // Built anew before each test body. The bodies open names such as snd.lst relative to the
    // current directory and so depend on this member being there first.
    SoundDataCopy copy_{DataDir};
};

TEST_F(DataSounds, ListParsesWithTheGamesReaderAndEverythingLoads)
{
    ASSERT_EQ(0, SDL_Init(SDL_INIT_AUDIO));
    SoundInit();
    // Fatal, because the pools read below mean nothing if the sound module did not start.
    ASSERT_EQ(1, SoundEnable);
    for (int n : EffectsUsed) {
        SCOPED_TRACE("effect " + std::to_string(n));
        EXPECT_NE(nullptr, SEPool[n]);
    }
    for (int n : TracksUsed) {
        SCOPED_TRACE("track " + std::to_string(n));
        // An empty name marks a slot without a track. It is ruled out first so that a load failure
        // below points at the file, not at a gap in the list.
        ASSERT_NE('\0', BGMPool[n][0]);
        Mix_Music *m = Mix_LoadMUS(BGMPool[n]);
        EXPECT_NE(nullptr, m) << BGMPool[n] << ": " << Mix_GetError();
        Mix_FreeMusic(m);
    }
    // Covers every slot, not just the tracks in use, so a stray entry must also name a real file.
    for (int n = 0; n < BGMMax; n++) {
        if (BGMPool[n][0] != '\0') {
            EXPECT_TRUE(fs::is_regular_file(BGMPool[n])) << BGMPool[n];
        }
    }
    SoundFree();
    SDL_Quit();

    // every entry line names a file that is there (effects that fail to
    // load only leave a log line, so look at the names themselves)
    std::ifstream list("snd.lst");
    std::string line;
    int entries = 0;
    while (std::getline(list, line)) {
        // getline leaves the carriage return of a CRLF line in place, and it would become part of
        // the file name.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // An entry is a letter, four more characters and then the path, as in "S001 a.wav", where
        // substr(5) gives "a.wav". Six characters are the least that leave a path at all; other
        // lines are passed over.
        if (line.size() < 6 || (line[0] != 'M' && line[0] != 'S')) {
            continue;
        }
        entries++;
        EXPECT_TRUE(fs::is_regular_file(line.substr(5))) << line;
    }
    // Seven effects and three tracks. Adding a sound to the list means changing this number and
    // the arrays above.
    EXPECT_EQ(10, entries);
    EXPECT_FALSE(fs::exists("debug.log")) << "the sound module logged a failure";
}

// Sample frames mixed since the test last set it to zero. This and the other counters are atomic
// because the mixing thread writes them while the test thread polls and resets them.
std::atomic<long> g_frames{0};
std::atomic<int> g_peak{0};
// Read on the mixing thread itself: the disk driver mixes flat out, so the
// test's own thread can wake seconds of audio late (under qemu on a loaded
// machine it did), and what it sees then is no measure of the sound.
std::atomic<long> g_last_buffer{0};
std::atomic<long> g_effect_end{-1}; // frames mixed when the effect ended, within a buffer
// Minus one means the mark has not been reached; after that it holds what Mix_PlayingMusic said at
// that moment.
std::atomic<int> g_music_at_mark{-1};
// A position in frames, where zero switches the check off, as during the effects.
std::atomic<long> g_music_mark{0};

void Measure(void *, Uint8 *stream, int len)
{
    // The device is opened as 16-bit stereo, so a sample takes 2 bytes and a frame 4. A buffer of
    // 4096 bytes holds 2048 samples and 1024 frames.
    const Sint16 *s = reinterpret_cast<const Sint16 *>(stream);
    int p = g_peak.load();
    for (int i = 0; i < len / 2; i++) {
        p = std::max(p, std::abs(static_cast<int>(s[i])));
    }
    g_peak.store(p);
    g_last_buffer = len / 4;
    const long before = g_frames.fetch_add(len / 4);
    const long mark = g_music_mark.load();
    // True for the one buffer that crosses the mark. At 22050 Hz the mark is 441000: the buffer of
    // 1024 frames that starts at 440320 ends at 441344 and takes the reading.
    if (mark > 0 && before < mark && before + len / 4 >= mark) {
        g_music_at_mark = Mix_PlayingMusic();
    }
}

// Called while the buffer in which the effect ended is being mixed, before
// the post-mix hook has counted it.
void EffectEnded(int)
{
    // The current buffer is not yet in g_frames, so the length of the one before stands in for it.
    // With 3072 frames counted and buffers of 1024, the end is put at 4096.
    g_effect_end = g_frames.load() + g_last_buffer.load();
}

TEST_F(DataSounds, EveryEffectAndTrackSoundsThroughTheDiskDriver)
{
    // The disk driver mixes flat out with no delay; the post-mix hook sees
    // exactly what would reach the speakers.
    const char *before = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the setenv below may invalidate the pointer from getenv.
    const std::string saved = before ? before : "";
    // SDL picks its driver and reads these settings when audio starts, so they must be set before
    // SDL_Init.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_EQ(0, SDL_Init(SDL_INIT_AUDIO));
    ASSERT_EQ(0, Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024)) << Mix_GetError();
    int freq = 22050;
    Uint16 format = 0;
    int channels = 0;
    // freq takes the rate the device really runs at, which is what turns frame counts into
    // seconds.
    Mix_QuerySpec(&freq, &format, &channels);
    Mix_SetPostMix(Measure, nullptr);
    Mix_ChannelFinished(EffectEnded);

    for (int n : EffectsUsed) {
        const std::string name = "sound/se0" + std::to_string(n) + ".wav";
        SCOPED_TRACE(name);
        Mix_Chunk *c = Mix_LoadWAV(name.c_str());
        ASSERT_NE(nullptr, c) << Mix_GetError();
        g_peak = 0;
        g_frames = 0;
        g_effect_end = -1;
        Mix_PlayChannel(0, c, 0);
        // Ends when the channel falls silent or after ten seconds of mixed audio, so an effect
        // that never ends fails the length check instead of hanging the test.
        while (Mix_Playing(0) && g_frames.load() < 10L * freq) {
            SDL_Delay(1);
        }
        // Read before the halt below, since halting a channel that still plays also runs the
        // finished callback and would set a new end.
        const long end = g_effect_end.load();
        const double seconds = static_cast<double>(end >= 0 ? end : g_frames.load()) / freq;
        EXPECT_GT(g_peak.load(), 2000) << "too quiet";
        EXPECT_GT(seconds, 0.04);
        EXPECT_LT(seconds, 3.0) << "an effect should be short";
        // The mixer must be done with the chunk before its memory is freed.
        Mix_HaltChannel(0);
        Mix_FreeChunk(c);
    }
    for (int n : TracksUsed) {
        const std::string name = "music/bgm0" + std::to_string(n) + ".mod";
        SCOPED_TRACE(name);
        Mix_Music *m = Mix_LoadMUS(name.c_str());
        ASSERT_NE(nullptr, m) << Mix_GetError();
        g_peak = 0;
        g_music_at_mark = -1;
        g_music_mark = 20L * freq;
        g_frames = 0;
        // One pass only. A tune shorter than the mark has stopped by then and reads 0, where a
        // looping one would hide its length.
        Mix_PlayMusic(m, 1);
        // the tunes last 30 s or more: still playing after 20 s of audio
        while (g_music_at_mark.load() < 0) {
            SDL_Delay(1);
        }
        EXPECT_EQ(1, g_music_at_mark.load());
        EXPECT_GT(g_peak.load(), 3000) << "too quiet";
        Mix_HaltMusic();
        Mix_FreeMusic(m);
    }
    // The hooks are taken out before the device closes, so neither runs during shutdown.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_ChannelFinished(nullptr);
    g_music_mark = 0;
    Mix_CloseAudio();
    SDL_Quit();
    // Later tests in the process get the earlier driver back, or the dummy one if none was set.
    setenv("SDL_AUDIODRIVER", saved.empty() ? "dummy" : saved.c_str(), 1);
}

} // namespace
