// Records a replay: a bot plays the whole program from start through the
// title (and the config screen if asked), one game and back to the title,
// through side-0 button masks only. Writes NAME.replay (the masks) and
// NAME.trace (the expected trace), after checking that replaying the masks
// gives the same trace.
//
//   record_replay NAME easy|hard ERASE_TARGET [config] [skiplogo] OUTDIR
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/replay_runner.h"

namespace {

// Bot looks at the game's state before each tick and chooses one button mask, which main stores
// and feeds to the run. In play it searches the field for the best one-cell drag: FindPlan tries
// each on a copied Grid, lets Gravity settle it and compares the scores from Value. It then steers
// the cursor there over several ticks and makes the drag. Once back at the title, main feeds the
// stored masks to a second run, and the files are written only if both traces agree.
constexpr int TopRow = FieldRows - 1;

struct Grid {
    int c[FieldCells];
};

// Copies the colours with 0 for an empty cell, so that moves can be tried without touching the
// live field.
Grid Snapshot(const TPuzzleBase *b)
{
    Grid g{};
    for (int i = 0; i < FieldCells; i++) {
        g.c[i] = b->Field[i] ? b->Field[i]->Color : 0;
    }
    return g;
}

// Packs each column down to row 1, keeping its order: 3, 0, 0, 5 from the bottom up becomes 3, 5,
// 0, 0. Row 0 is left alone.
void Gravity(Grid &g)
{
    for (int x = 0; x < FieldWidth; x++) {
        int to = 1;
        for (int y = 1; y <= TopRow; y++) {
            const int v = g.c[y * FieldWidth + x];
            if (v != 0) {
                // Cleared before the write, because to equals y for a block that is already
                // resting and the other order would erase it.
                g.c[y * FieldWidth + x] = 0;
                g.c[to * FieldWidth + x] = v;
                to++;
            }
        }
    }
}

// Cells in lines of four or more, and runs of three and two, in rows 1-9.
void Runs(const Grid &g, int &cleared, int &threes, int &twos)
{
    // Marking cells instead of adding up run lengths counts a shared cell once: a row and a column
    // of four that cross clear 7, not 8.
    bool mark[FieldCells] = {};
    threes = 0;
    twos = 0;
    auto scan = [&](int x0, int y0, int dx, int dy, int len) {
        int i = 0;
        while (i < len) {
            const int c = g.c[(y0 + dy * i) * FieldWidth + x0 + dx * i];
            int j = i + 1;
            while (j < len && c != 0 && g.c[(y0 + dy * j) * FieldWidth + x0 + dx * j] == c) {
                j++;
            }
            const int run = j - i;
            if (c != 0) {
                if (run >= 4) {
                    for (int k = i; k < j; k++) {
                        mark[(y0 + dy * k) * FieldWidth + x0 + dx * k] = true;
                    }
                } else if (run == 3) {
                    threes++;
                } else if (run == 2) {
                    twos++;
                }
            }
            // Continues after the whole run, so five in a line isn't counted again as a four or a
            // three.
            i = j;
        }
    };
    for (int y = 1; y <= TopRow; y++) {
        scan(0, y, 1, 0, FieldWidth);
    }
    for (int x = 0; x < FieldWidth; x++) {
        scan(x, 1, 0, 1, TopRow);
    }
    cleared = 0;
    for (bool m : mark) {
        cleared += m ? 1 : 0;
    }
}

int MaxHeight(const Grid &g)
{
    int h = 0;
    for (int x = 0; x < FieldWidth; x++) {
        for (int y = TopRow; y >= 1; y--) {
            if (g.c[y * FieldWidth + x] != 0) {
                h = y > h ? y : h;
                break;
            }
        }
    }
    return h;
}

// Clearing dominates: four cells cleared, one pair and a height of 5 give 4000 + 2 - 40 = 3962.
// Lines stay in place while the height is taken, and chains that would follow are not foreseen.
int Value(const Grid &g)
{
    int cleared = 0, threes = 0, twos = 0;
    Runs(g, cleared, threes, twos);
    return 1000 * cleared + 6 * threes + 2 * twos - 8 * MaxHeight(g);
}

struct Plan {
    bool has = false;
    int x = 0, y = 0, dir = 0;
    uint32_t field = 0;
};

// Best single drag for the field at rest; none if no drag improves it.
Plan FindPlan(const TPuzzleBase *b)
{
    const Grid now = Snapshot(b);
    Plan best;
    // Starting from the untouched field's value with a strict comparison means a drag must gain
    // something, and the first found wins a tie.
    int best_value = Value(now);
    for (int y = 1; y <= TopRow; y++) {
        for (int x = 0; x < FieldWidth; x++) {
            if (now.c[y * FieldWidth + x] == 0) {
                continue;
            }
            const struct {
                int dir, dx, dy;
            } tries[] = {{MOVE_LEFT, -1, 0}, {MOVE_RIGHT, 1, 0}, {MOVE_DOWN, 0, -1}, {MOVE_UP, 0, 1}};
            for (const auto &t : tries) {
                const int tx = x + t.dx, ty = y + t.dy;
                if (tx < 0 || tx >= FieldWidth || ty < 1 || ty > TopRow) {
                    continue;
                }
                if (t.dir == MOVE_UP && now.c[ty * FieldWidth + tx] == 0) {
                    continue; // the rules do not push a block into the air
                }
                Grid g = now;
                // The neighbour may be empty; the block then drops down that column in Gravity.
                std::swap(g.c[y * FieldWidth + x], g.c[ty * FieldWidth + tx]);
                Gravity(g);
                const int v = Value(g);
                if (v > best_value) {
                    best_value = v;
                    best.has = true;
                    best.x = x;
                    best.y = y;
                    best.dir = t.dir;
                }
            }
        }
    }
    // Ties the plan to this exact field, so Play can tell when blocks have changed since the
    // search.
    best.field = replay::FieldHash(b);
    return best;
}

int DirBit(int dir)
{
    switch (dir) {
    case MOVE_UP:
        return PadUp;
    case MOVE_DOWN:
        return PadDown;
    case MOVE_LEFT:
        return PadLeft;
    default:
        return PadRight;
    }
}

struct Script {
    int level = LevelEasy;
    int erase_target = 0;
    bool config = false;
    bool skip_logo = false;
};

// Decide must be called once per tick with the mask played in the tick before, since its calls
// advance the flags and the closing count.
class Bot {
  public:
    explicit Bot(const Script &s) : s_(s) {}

    bool Done() const
    {
        return done_;
    }

    uint32_t Decide(TGameMain *gm, uint32_t prev)
    {
        // A button wanted on two ticks running goes out as press, release, press. HoldMask is
        // exempt and may stay down.
        const uint32_t want = Want(gm);
        // A press needs the button up in the tick before.
        if ((want & prev & ~static_cast<uint32_t>(HoldMask)) != 0) {
            return 0;
        }
        return want;
    }

  private:
    static constexpr int HoldMask = PadButton3;

    uint32_t Want(TGameMain *gm)
    {
        // Tested before the switch; otherwise the title cases would start another game.
        if (played_ && gm->step != PuzzleMain) {
            // Back at the title: watch the logo fall a while, then stop.
            after_++;
            done_ = after_ >= 60;
            return 0;
        }
        switch (gm->step) {
        case TitleIn:
            return s_.skip_logo && gm->titletimer == 50 ? PadButton0 : 0;
        case TitleMain:
            // The config visit comes before the level choice and the start press, and config_done_
            // keeps it from being repeated.
            if (s_.config && !config_done_) {
                return PadButton7;
            }
            if (gm->level != s_.level) {
                return PadLeft;
            }
            return gm->titletimer >= 37 ? PadButton0 : 0;
        case ConfigMain:
            // Waits for the animation to finish, both before switching the layout and before
            // leaving.
            if (gm->control_anime != 0) {
                return 0;
            }
            if (!toggled_) {
                toggled_ = true;
                return PadButton7;
            }
            config_done_ = true;
            return PadButton6;
        case PuzzleMain:
            played_ = true;
            return Play(gm);
        default:
            return 0;
        }
    }

    uint32_t Play(TGameMain *gm)
    {
        TPuzzleTrial *t = gm->puzzle;
        if (t->step == TGameover) {
            return t->readytimer >= 200 ? PadButton0 : 0;
        }
        if (t->step != TGame) {
            return 0;
        }
        const TPuzzleBase *b = t->super->super;
        // From the erase target on, the bot presses nothing until the game is over.
        if (b->EraseBlock >= s_.erase_target || b->GameStep == STEP_SWAP) {
            return 0;
        }
        // New searches wait for a field at rest, but a plan already made keeps steering the cursor
        // while blocks move.
        const bool rest = b->GameStep == STEP_NORMAL && b->Animation == 0;
        if (rest && (!plan_.has || plan_.field != replay::FieldHash(b))) {
            plan_ = FindPlan(b);
        }
        if (!plan_.has) {
            return 0;
        }
        uint32_t move = 0;
        // Both axes can go into one mask: from (1, 5) to (3, 2) it is PadRight with PadDown.
        if (b->UA.X != plan_.x) {
            move |= b->UA.X < plan_.x ? PadRight : PadLeft;
        }
        if (b->UA.Y != plan_.y) {
            move |= b->UA.Y < plan_.y ? PadUp : PadDown;
        }
        if (move != 0) {
            return move;
        }
        if (!rest || plan_.field != replay::FieldHash(b)) {
            return 0;
        }
        // Used up even if Decide holds this press back for a tick; the next search on the same
        // field finds the same drag again.
        plan_.has = false;
        return HoldMask | static_cast<uint32_t>(DirBit(plan_.dir));
    }

    Script s_;
    Plan plan_;
    bool config_done_ = false;
    bool toggled_ = false;
    bool played_ = false;
    bool done_ = false;
    int after_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s NAME easy|hard ERASE_TARGET [config] [skiplogo] OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    Script s;
    s.level = std::strcmp(argv[2], "hard") == 0 ? LevelHard : LevelEasy;
    s.erase_target = std::atoi(argv[3]);
    // Stops short of the last argument, which is OUTDIR; the options may come in either order.
    for (int i = 4; i < argc - 1; i++) {
        s.config = s.config || std::strcmp(argv[i], "config") == 0;
        s.skip_logo = s.skip_logo || std::strcmp(argv[i], "skiplogo") == 0;
    }
    const std::string outdir = argv[argc - 1];

    std::vector<uint32_t> masks;
    std::string trace;
    int level = 0, erased = 0;
    {
        // The braces destroy this run before the second one is built.
        replay::Run run;
        if (!run.Ok()) {
            std::fprintf(stderr, "no headless screen\n");
            return 1;
        }
        Bot bot(s);
        uint32_t prev = 0;
        // Ends the recording if the bot never gets back to the title.
        constexpr int MaxTicks = 60000;
        while (!bot.Done() && run.Ticks() < MaxTicks) {
            const uint32_t m = bot.Decide(run.Game(), prev);
            masks.push_back(m);
            run.Tick(m);
            prev = m;
            // There is no base outside a game, so the last values seen survive for the summary.
            if (const TPuzzleBase *b = replay::BaseOf(run.Game())) {
                level = b->Level;
                erased = b->EraseBlock;
            }
        }
        // Both runs call Finish before their traces are read, so the two are compared in the same
        // state.
        run.Finish();
        trace = run.Trace();
        if (!bot.Done()) {
            std::fprintf(stderr, "the bot did not get back to the title in %d ticks\n", MaxTicks);
            return 1;
        }
    }
    {
        replay::Run again;
        for (uint32_t m : masks) {
            again.Tick(m);
        }
        again.Finish();
        if (again.Trace() != trace) {
            std::fprintf(stderr, "replaying the masks gave another trace:\n%s",
                         replay::Diff(trace, again.Trace()).c_str());
            return 1;
        }
    }
    char comment[200];
    std::snprintf(comment, sizeof comment, "%s: %s, %zu ticks, reached level %d with %d blocks erased",
                  name.c_str(), argv[2], masks.size(), level, erased);
    std::ofstream(outdir + "/" + name + ".replay") << replay::Encode(masks, comment);
    std::ofstream(outdir + "/" + name + ".trace") << trace;
    std::printf("%s\n", comment);
    return 0;
}
