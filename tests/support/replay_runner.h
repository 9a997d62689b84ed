// Plays per-tick side-0 button masks from program start, the way main does
// it (main's start-up, headless, the tick count as the game flow's
// counter), and writes a text trace of the game's state.
// Shared by the replay tests of both profiles and by the recorder.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boot.h"
#include "gamemain.h"
#include "grp_screen.h"
#include "input.h"
#include "puz_base.h"
#include "puz_disp.h"
#include "puz_trial.h"

namespace replay {

// A replay file: "#" comment lines, then lines "MASK COUNT" with the mask in
// hexadecimal held for COUNT ticks (COUNT may be left out for 1).
inline bool Load(const std::string &path, std::vector<uint32_t> &masks)
{
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream ls(line);
        std::string hex;
        long count = 1;
        ls >> hex;
        if (!(ls >> count)) {
            count = 1;
        }
        const uint32_t mask = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
        for (long i = 0; i < count; i++) {
            masks.push_back(mask);
        }
    }
    return true;
}

inline std::string Encode(const std::vector<uint32_t> &masks, const std::string &comment)
{
    std::ostringstream out;
    out << "# " << comment << "\n";
    out << "# one line per run of ticks: side-0 button mask (hex), number of ticks\n";
    for (size_t i = 0; i < masks.size();) {
        size_t j = i;
        while (j < masks.size() && masks[j] == masks[i]) {
            j++;
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%03x %zu\n", masks[i], j - i);
        out << buf;
        i = j;
    }
    return out.str();
}

inline uint32_t FieldHash(const TPuzzleBase *b)
{
    uint32_t h = 2166136261u;
    auto mix = [&h](int v) {
        h ^= static_cast<uint32_t>(v) & 0xFFu;
        h *= 16777619u;
    };
    for (int i = 0; i < FieldCells; i++) {
        mix(b->Field[i] ? b->Field[i]->Color : 0);
    }
    mix(b->UA.X);
    mix(b->UA.Y);
    return h;
}

inline const TPuzzleBase *BaseOf(const TGameMain *gm)
{
    if (!gm || !gm->puzzle || !gm->puzzle->super) {
        return nullptr;
    }
    return gm->puzzle->super->super;
}

inline std::string TraceLine(int tick, const TGameMain *gm)
{
    char buf[160];
    const TPuzzleBase *b = BaseOf(gm);
    // Before its first tick a trial has laid out nothing worth tracing.
    if (!b || gm->puzzle->step == TInit) {
        std::snprintf(buf, sizeof buf, "tick %6d main %2d level %d\n", tick, gm->step, gm->level);
    } else {
        std::snprintf(buf, sizeof buf,
                      "tick %6d main %2d trial %d score %6d level %2d erased %4d field %08x\n", tick,
                      gm->step, gm->puzzle->step, b->Score, b->Level, b->EraseBlock, FieldHash(b));
    }
    return buf;
}

constexpr int TraceEvery = 200; // ticks between regular trace lines

// The program from its start: the screen, the game flow and the tick count.
class Run {
  public:
    Run()
    {
        // main's own start-up; the ticks are driven here instead of by the
        // frame loop.
        ok_ = Boot_Start(&scr_, &gm_, nullptr, nullptr);
    }
    ~Run()
    {
        if (ok_) {
            Boot_Stop(&scr_, &gm_);
        }
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    bool Ok() const
    {
        return ok_ && scr_ && gm_;
    }
    TGameMain *Game()
    {
        return gm_;
    }
    TGameScreen *Screen()
    {
        return scr_;
    }
    int Ticks() const
    {
        return counter_;
    }
    const std::string &Trace() const
    {
        return trace_;
    }

    // One tick with `mask` held on side 0, as main runs it: poll, then the
    // game flow with the tick count.
    void Tick(uint32_t mask)
    {
        InputPoll();
        JoyKey[0] = mask;
        counter_++;
        TGameMain_Poll(gm_, counter_);
        int trial = gm_->puzzle ? gm_->puzzle->step : -1;
        if (counter_ % TraceEvery == 0 || gm_->step != last_main_ || trial != last_trial_) {
            trace_ += TraceLine(counter_, gm_);
        }
        last_main_ = gm_->step;
        last_trial_ = trial;
    }

    void Finish()
    {
        trace_ += TraceLine(counter_, gm_);
    }

  private:
    bool ok_ = false;
    TGameScreen *scr_ = nullptr;
    TGameMain *gm_ = nullptr;
    int counter_ = 0;
    int last_main_ = -1;
    int last_trial_ = -1;
    std::string trace_;
};

inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A line-by-line comparison for the failure message: the first few lines
// that differ, with their numbers.
inline std::string Diff(const std::string &want, const std::string &got)
{
    std::istringstream a(want), b(got);
    std::string la, lb, out;
    int n = 0, shown = 0;
    while (shown < 12) {
        const bool ha = static_cast<bool>(std::getline(a, la));
        const bool hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) {
            break;
        }
        n++;
        if (!ha) {
            la = "(none)";
        }
        if (!hb) {
            lb = "(none)";
        }
        if (la != lb) {
            out += "line " + std::to_string(n) + "\n- " + la + "\n+ " + lb + "\n";
            shown++;
        }
    }
    return out;
}

} // namespace replay
