// Shared by the trial, game-flow and replay tests: a headless screen with
// the real input and sound modules, button masks set through real key
// events, small generated pictures and sounds, and a reader of what each
// mixing channel plays.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "boot.h"
#include "grp_screen.h"
#include "input.h"
#include "mod_fixture.h"
#include "sheet_map.h"
#include "sound.h"
#include "sound_pool.h"

namespace harness {

// The key (or, for a bit with no key, the joystick button) that gives each
// button bit in the profile under test.
struct BitSource {
    int bit;
    SDLKey key;     // SDLK_UNKNOWN when no key gives the bit
    int joy_button; // -1 for the directions
};

inline const std::vector<BitSource> &BitSources()
{
#ifdef EARLY_PROFILE
    static const std::vector<BitSource> map = {
        {PadUp, SDLK_UP, -1},          {PadDown, SDLK_DOWN, -1}, {PadLeft, SDLK_LEFT, -1},
        {PadRight, SDLK_RIGHT, -1},    {PadButton0, SDLK_z, 0},  {PadButton1, SDLK_x, 1},
        {PadButton2, SDLK_c, 2},       {PadButton3, SDLK_v, 3},  {PadButton4, SDLK_UNKNOWN, 4},
        {PadButton5, SDLK_UNKNOWN, 5}, {PadButton6, SDLK_a, 6},  {PadButton7, SDLK_s, 7}};
#else
    static const std::vector<BitSource> map = {
        {PadUp, SDLK_UP, -1},         {PadDown, SDLK_DOWN, -1},     {PadLeft, SDLK_LEFT, -1},
        {PadRight, SDLK_RIGHT, -1},   {PadButton0, SDLK_RETURN, 0}, {PadButton1, SDLK_LCTRL, 1},
        {PadButton2, SDLK_LALT, 2},   {PadButton3, SDLK_SPACE, 3},  {PadButton4, SDLK_UNKNOWN, 4},
        {PadButton5, SDLK_LSHIFT, 5}, {PadButton6, SDLK_TAB, 6},    {PadButton7, SDLK_BACKSPACE, 7}};
#endif
    return map;
}

inline void PushKey(SDLKey key, bool down)
{
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.type = ev.type;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = key;
    SDL_PushEvent(&ev);
}

inline void PushJoyButton(int button, bool down)
{
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    ev.jbutton.type = ev.type;
    ev.jbutton.which = 0;
    ev.jbutton.button = static_cast<Uint8>(button);
    ev.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&ev);
}

// Holds exactly the bits of `mask` on side 0 from now on: presses and
// releases what changed through the event queue, then polls once.
inline void SetPad(uint32_t mask)
{
    static uint32_t held = 0;
    if (InputJoyKey(0) == 0) {
        held = 0; // a fresh input state (InputInit) holds nothing
    }
    for (const BitSource &s : BitSources()) {
        const bool want = (mask & static_cast<uint32_t>(s.bit)) != 0;
        const bool had = (held & static_cast<uint32_t>(s.bit)) != 0;
        if (want == had) {
            continue;
        }
        if (s.key != SDLK_UNKNOWN) {
            PushKey(s.key, want);
        } else {
            PushJoyButton(s.joy_button, want);
        }
    }
    held = mask;
    InputPoll();
}

// --- fixtures ---------------------------------------------------------

inline void WriteFile(const std::string &name, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline void Put16(std::vector<uint8_t> &v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t> &v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// An 8 kHz 8-bit mono square wave: long enough that it still sounds when a
// test looks at the channel right after the tick.
inline void WriteWav(const std::string &name, int ms)
{
    const uint32_t rate = 8000;
    const uint32_t n = rate * static_cast<uint32_t>(ms) / 1000;
    std::vector<uint8_t> v;
    const char *riff = "RIFF";
    v.insert(v.end(), riff, riff + 4);
    Put32(v, 36 + n);
    const char *wavefmt = "WAVEfmt ";
    v.insert(v.end(), wavefmt, wavefmt + 8);
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, 1);
    Put32(v, rate);
    Put32(v, rate);
    Put16(v, 1);
    Put16(v, 8);
    const char *data = "data";
    v.insert(v.end(), data, data + 4);
    Put32(v, n);
    for (uint32_t i = 0; i < n; i++) {
        v.push_back((i / 20) % 2 ? 0xA0 : 0x60);
    }
    WriteFile(name, v);
}

// A picture of the given size filled with one colour. It is written as a
// BMP: the loader tells the format from the contents, not from the name.
inline void WritePicture(const std::string &name, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    ASSERT_EQ(0, SDL_SaveBMP(s, name.c_str()));
    SDL_FreeSurface(s);
}

inline void WriteText(const std::string &name, const std::string &text)
{
    WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

constexpr int EffectNumbers[] = {1, 2, 3, 5, 6, 7, 8};

// Every effect and track the game asks for, each its own file.
inline void WriteSoundFixtures()
{
    std::string lst;
    for (int n : EffectNumbers) {
        char file[32];
        std::snprintf(file, sizeof file, "se%d.wav", n);
        WriteWav(file, 1500);
        char line[64];
        std::snprintf(line, sizeof line, "S%03d %s\n", n, file);
        lst += line;
    }
    for (int n = 1; n <= 3; n++) {
        char file[32];
        std::snprintf(file, sizeof file, "bgm%d.mod", n);
        modfix::WriteModule(file);
        char line[64];
        std::snprintf(line, sizeof line, "M%03d %s\n", n, file);
        lst += line;
    }
    WriteText("snd.lst", lst);
}

inline void WritePictureFixtures()
{
    mkdir("gfx", 0755);
    WritePicture(TitlePictureFile, 400, 360, 200, 40, 40);
    WritePicture(ConfigPictureFile, 320, 464, 40, 200, 40);
    WritePicture(PartsPictureFile, 512, 416, 40, 40, 200);
    for (const char *f : CharaPictureFiles) {
        WritePicture(f, 384, 489, 120, 120, 120);
    }
}

// --- sound probes -----------------------------------------------------

// Which effect numbers were started since `track_before` (the channel whose
// turn it was then), told by the chunk each channel now plays.
inline std::vector<int> EffectsSince(int track_before)
{
    std::vector<int> out;
    for (int ch = track_before; ch != track; ch = (ch + 1) % 8) {
        Mix_Chunk *c = Mix_GetChunk(ch);
        int found = -1;
        for (int n = 0; n < SEMax; n++) {
            if (SEPool[n] && SEPool[n] == c) {
                found = n;
            }
        }
        out.push_back(found);
    }
    return out;
}

// Leaves only track `n` playable, so that a request that loads music at all
// must have been a request for `n`.
inline void OnlyTrack(int n)
{
    for (int i = 1; i <= 3; i++) {
        if (i == n) {
            std::snprintf(BGMPool[i], BGMNameSize, "bgm%d.mod", i);
        } else {
            BGMPool[i][0] = '\0';
        }
    }
}

// Counts how often a file is opened: each music request loads its track
// from the file anew, so this counts requests for one track.
class OpenCounter {
  public:
    explicit OpenCounter(const char *path)
    {
        fd_ = inotify_init1(IN_NONBLOCK);
        if (fd_ >= 0) {
            // Closes are watched too: the kernel merges identical events in a row.
            inotify_add_watch(fd_, path, IN_OPEN | IN_CLOSE);
        }
    }
    ~OpenCounter()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;
    bool Ok() const
    {
        return fd_ >= 0;
    }
    int Opens()
    {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            for (ssize_t off = 0; off < n;) {
                const inotify_event *ev = reinterpret_cast<const inotify_event *>(buf + off);
                if ((ev->mask & IN_OPEN) != 0) {
                    opens_++;
                }
                off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        return opens_;
    }

  private:
    int fd_ = -1;
    int opens_ = 0;
};

// --- the whole headless program --------------------------------------

class PlayFixture : public ::testing::Test {
  protected:
    TGameScreen *scr = nullptr;

    virtual bool WithPictures() const
    {
        return true;
    }
    virtual bool WithSound() const
    {
        return true;
    }

    void SetUp() override
    {
        // The fixture files come first: start-up reads the sound list.
        std::remove(TitlePictureFile);
        std::remove(ConfigPictureFile);
        std::remove(PartsPictureFile);
        for (const char *f : CharaPictureFiles) {
            std::remove(f);
        }
        if (WithPictures()) {
            WritePictureFixtures();
        }
        if (WithSound()) {
            WriteSoundFixtures();
        } else {
            std::remove("snd.lst");
        }
        // The game's own start-up, up to the game flow, which each test
        // makes for itself (or a trial in its place).
        ASSERT_TRUE(Boot_Start(&scr, nullptr, nullptr, nullptr));
        ASSERT_NE(scr, nullptr);
    }

    void TearDown() override
    {
        Boot_Stop(&scr, nullptr);
    }
};

} // namespace harness
