// The whole program headlessly, as main runs it, with a scripted player:
// title, the config screen, a hard game that climbs through every character
// picture, game over, back to the title, and Escape. Used by the broken
// data folder test and the memory check, in a prepared working folder.
//
//   headless_run [ticks [games]]    at least this many ticks (default 3000),
//                                   the game played this many times (default 1), then Escape
//
// Prints what it reached; exits 0 when the story was played to its end and
// the program quit on Escape, 3 when a step of it was never reached, 4 when
// the process held more descriptors after its last game than after its first.
#include "story.h"

#include <algorithm>

// The descriptor count, as the tests of damaged files take it.
#include "../tests/support/bad_files.h"

namespace {

int FdsAfterFirst = -1;
int FdsAfterLast = -1;

void CountFds()
{
    FdsAfterLast = badfile::FdCount();
    if (FdsAfterFirst < 0) {
        FdsAfterFirst = FdsAfterLast;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        story::MinTicks = std::atoi(argv[1]);
    }
    if (argc > 2) {
        story::Games = std::max(1, std::atoi(argv[2]));
    }
    story::GameDone = CountFds;
    SimBot_Init(&story::Bot, 7);
    story::Bot.Randomness = 10;
    const int rc = harness::Run(story::Script, story::After);
    const bool played = story::SawConfig && story::SawGame && story::MaxLevel >= story::LevelGoal &&
                        story::SawGameover && story::BackAtTitle;
    std::printf("headless_run: ticks=%d frames=%d config=%d game=%d level=%d score=%d gameover=%d "
                "title_again=%d escape=%d games=%d fds=%d/%d rc=%d\n",
                harness::g_tick, harness::g_frames, story::SawConfig, story::SawGame, story::MaxLevel,
                story::ScoreSeen, story::SawGameover, story::BackAtTitle, story::Quitting && !story::CapHit,
                story::GamesDone, FdsAfterFirst, FdsAfterLast, rc);
    if (rc != 0) {
        return rc;
    }
    if (FdsAfterLast > FdsAfterFirst) {
        return 4;
    }
    return played && !story::CapHit ? 0 : 3;
}
