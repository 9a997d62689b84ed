// The title and config screens as each kind of build shows them: the same
// screens, drawn from the pictures of one set of prompt words each. Every
// set gets its stored frame, and two sets' frames differ only where the
// words are, so the layout, the timing and the sprites stay the same for
// all of them. After an intended change to the art:
//   UPDATE_GOLDEN=1 ./prompt_frames_test   (rewrites tests/golden/prompt_frames.txt)
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/golden_frames.h"
#include "support/replay_runner.h"

namespace {

const char *const GoldenFile = BRUSHWAG_SOURCE_DIR "/tests/golden/prompt_frames.txt";

// Where each set's pictures lie in the data folder.
struct PromptSet {
    const char *name;
    const char *gfx;
};
const PromptSet Sets[] = {
    {"keyboard", "gfx"},
    {"early", "prompts/early/gfx"},
    {"handheld", "prompts/handheld/gfx"},
    {"touch", "prompts/touch/gfx"},
};

// Where the words are drawn: the title's blinking prompt, and the config
// screen's band of two hint lines under the panel.
struct Area {
    int x, y, w, h;
};
constexpr Area TitleWords = {40, 180, 240, 23};
constexpr Area ConfigWords = {8, 168, 304, 64};

using Frame = std::vector<uint32_t>;

// What the next refresh presents: the sprites over a cleared surface. The
// frame's pixels and its stored checksum.
struct Grabbed {
    Frame pixels;
    std::string hash;
};
Grabbed Grab(TGameScreen *scr)
{
    SDL_Surface *s = scr->Screen;
    SDL_FillRect(s, nullptr, 0);
    TGameScreen_DispScreen(scr);
    Grabbed g;
    g.hash = golden::Hex(golden::FrameHash(s));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++) {
        for (int x = 0; x < s->w; x++) {
            g.pixels.push_back(golden::PixelRGB(s, x, y));
        }
    }
    SDL_UnlockSurface(s);
    return g;
}

// The first pixel outside `area` at which two frames differ, or "".
std::string DiffOutside(const Frame &a, const Frame &b, const Area &area)
{
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 320; x++) {
            const bool inside = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
            const size_t i = static_cast<size_t>(y) * 320 + static_cast<size_t>(x);
            if (!inside && a[i] != b[i]) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return "";
}

bool DiffersInside(const Frame &a, const Frame &b, const Area &area)
{
    for (int y = area.y; y < area.y + area.h; y++) {
        for (int x = area.x; x < area.x + area.w; x++) {
            const size_t i = static_cast<size_t>(y) * 320 + static_cast<size_t>(x);
            if (a[i] != b[i]) {
                return true;
            }
        }
    }
    return false;
}

struct Shown {
    Grabbed title, config;
    bool ok = false;
};

// Plays from start-up in a folder holding only the set's two pictures, as
// the game's own gfx/: to the title with its prompt shown, then into the
// config screen.
Shown Play(const PromptSet &set)
{
    Shown out;
    const std::string dir = std::string("set_") + set.name;
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/gfx").c_str(), 0755);
    for (const char *file : {"title_320.png", "control.png"}) {
        const std::string to = dir + "/gfx/" + file;
        unlink(to.c_str());
        const std::string from = std::string(BRUSHWAG_DATA_DIR) + "/" + set.gfx + "/" + file;
        if (symlink(from.c_str(), to.c_str()) != 0) {
            ADD_FAILURE() << "cannot link " << to;
            return out;
        }
    }
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(dir.c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << dir;
        return out;
    }
    {
        replay::Run run;
        TGameMain *gm = run.Game();
        if (run.Ok() && run.Screen()->Screen) {
            TGameSprite *prompt = TGameScreen_GetSprite(run.Screen(), 2);
            for (int i = 0; i < 400 && !(gm->step == TitleMain && prompt->DispSw == 1); i++) {
                run.Tick(0);
            }
            out.title = Grab(run.Screen());
            SDL_SaveBMP(run.Screen()->Screen, "title.bmp"); // to look at when a frame changed
            const bool at_title = gm->step == TitleMain && prompt->DispSw == 1;
            run.Tick(PadButton7);
            for (int i = 0; i < 8; i++) {
                run.Tick(0);
            }
            out.config = Grab(run.Screen());
            SDL_SaveBMP(run.Screen()->Screen, "config.bmp");
            out.ok = at_title && gm->step == ConfigMain;
        }
    }
    EXPECT_EQ(0, chdir(here));
    return out;
}

TEST(PromptFrames, EachSetShowsItsOwnWordsInTheSameScreens)
{
    std::map<std::string, Shown> shown;
    for (const PromptSet &set : Sets) {
        SCOPED_TRACE(set.name);
        shown[set.name] = Play(set);
        ASSERT_TRUE(shown[set.name].ok) << "the title or the config screen was not reached";
    }

    // Only the words differ, and the words do differ.
    const Shown &base = shown["keyboard"];
    for (const PromptSet &set : Sets) {
        SCOPED_TRACE(set.name);
        if (std::string(set.name) == "keyboard") {
            continue;
        }
        const Shown &other = shown[set.name];
        EXPECT_EQ("", DiffOutside(base.title.pixels, other.title.pixels, TitleWords))
            << "the title differs outside its prompt";
        EXPECT_TRUE(DiffersInside(base.title.pixels, other.title.pixels, TitleWords))
            << "the title's prompt is the keyboard's";
        EXPECT_EQ("", DiffOutside(base.config.pixels, other.config.pixels, ConfigWords))
            << "the config screen differs outside its hint lines";
        EXPECT_TRUE(DiffersInside(base.config.pixels, other.config.pixels, ConfigWords))
            << "the config screen's hints are the keyboard's";
    }

    std::map<std::string, std::string> got;
    for (const PromptSet &set : Sets) {
        got[std::string(set.name) + "_title"] = shown[set.name].title.hash;
        got[std::string(set.name) + "_config"] = shown[set.name].config.hash;
    }
    if (golden::Updating()) {
        std::ofstream o(GoldenFile);
        for (const auto &kv : got) {
            o << kv.first << ' ' << kv.second << '\n';
        }
        GTEST_SKIP() << "rewrote " << GoldenFile;
    }
    const std::map<std::string, std::string> stored = golden::Read(GoldenFile);
    for (const auto &kv : got) {
        SCOPED_TRACE(kv.first);
        const auto it = stored.find(kv.first);
        EXPECT_EQ(it == stored.end() ? "(none)" : it->second, kv.second)
            << "the frame changed (each set's frames are saved as set_<set>/title.bmp and config.bmp in the "
               "test's working directory); if the art's change is intended, rerun with UPDATE_GOLDEN=1";
    }
}

} // namespace
