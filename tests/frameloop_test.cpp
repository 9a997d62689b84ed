// The frame loop on a clock of the test's own: tick counts, frame skipping,
// the wait, and when the quit request is read.
#include "frameloop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamemain.h"

namespace {

// What the hooks see and do; each call advances the fake clock by its cost.
struct Sim {
    uint32_t now = 0;
    int tickCost = 0;         // ms per logic tick
    int drawCost = 0;         // ms per drawing
    std::vector<int> results; // TGameMain_Poll answers by tick number; 1 past the end
    int quitAtTick = 0;       // the poll of this tick sees a quit request; 0: never
    int exitFlag = 0;
    std::vector<std::string> calls;
    std::vector<int> counters;
    TGameMain *gameSeen = nullptr;
    TGameScreen *screenSeen = nullptr;
    int polls = 0;
};
Sim sim;

uint32_t FakeTicks()
{
    return sim.now;
}
void FakeDelay(uint32_t ms)
{
    sim.calls.push_back("wait " + std::to_string(ms));
    sim.now += ms;
}
void FakePoll()
{
    sim.polls++;
    sim.exitFlag = (sim.quitAtTick != 0 && sim.polls >= sim.quitAtTick) ? 1 : 0;
    sim.calls.push_back("poll");
}
int FakeGame(TGameMain *game, int counter)
{
    sim.gameSeen = game;
    sim.counters.push_back(counter);
    sim.calls.push_back("tick " + std::to_string(counter));
    sim.now += static_cast<uint32_t>(sim.tickCost);
    const size_t i = sim.counters.size() - 1;
    return i < sim.results.size() ? sim.results[i] : 1;
}
void FakeRefresh(TGameScreen *screen)
{
    sim.screenSeen = screen;
    sim.calls.push_back("draw");
    sim.now += static_cast<uint32_t>(sim.drawCost);
}
int FakeQuit()
{
    sim.calls.push_back("quit?");
    return sim.exitFlag;
}

const FrameHooks Hooks = {FakeTicks, FakeDelay, FakePoll, FakeGame, FakeRefresh, FakeQuit};

class FrameLoopTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        sim = Sim{};
        sim.now = 1000;
        FrameLoop_Start(&loop, Hooks, nullptr);
    }
    // Runs one frame and gives the calls it made.
    std::vector<std::string> Frame()
    {
        sim.calls.clear();
        FrameLoop_Frame(&loop);
        return sim.calls;
    }
    // Frame calls that are ticks.
    static int Ticks(const std::vector<std::string> &calls)
    {
        int n = 0;
        for (const std::string &c : calls) {
            n += c.compare(0, 5, "tick ") == 0 ? 1 : 0;
        }
        return n;
    }
    static int Count(const std::vector<std::string> &calls, const std::string &what)
    {
        int n = 0;
        for (const std::string &c : calls) {
            n += c == what ? 1 : 0;
        }
        return n;
    }
    // A slow frame so that the next one may run seven ticks.
    void AllowSevenTicks()
    {
        sim.drawCost = 200;
        Frame();
        sim.drawCost = 0;
        ASSERT_EQ(FrameSkipMax, loop.FrameSkip);
    }

    FrameLoop loop;
};

TEST_F(FrameLoopTest, FirstFrameRunsOneTickNumberedOne)
{
    sim.tickCost = 3;
    sim.drawCost = 2;
    const std::vector<std::string> expected = {"poll", "tick 1", "quit?", "draw", "wait 13", "quit?"};
    EXPECT_EQ(expected, Frame());
    EXPECT_EQ(1, loop.FrameCounter);
    EXPECT_EQ(3, loop.WorkTime);
    EXPECT_EQ(5, loop.DispTime);
    EXPECT_EQ(0, loop.FrameSkip);
    EXPECT_EQ(0, loop.endflag);
    // The next budget starts after the wait.
    EXPECT_EQ(1018, loop.BeforeTiming);
}

TEST_F(FrameLoopTest, DispTimeSetsTheNextFramesTicks)
{
    struct Case {
        int drawCost;
        int frameSkip;
    };
    const Case cases[] = {{0, 0},  {15, 0}, {16, 1},  {31, 1},  {32, 2},
                          {95, 5}, {96, 6}, {111, 6}, {250, 6}, {100000, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drawCost);
        SetUp();
        sim.drawCost = c.drawCost;
        Frame();
        EXPECT_EQ(c.drawCost, loop.DispTime);
        EXPECT_EQ(c.frameSkip, loop.FrameSkip);
        sim.drawCost = 0;
        EXPECT_EQ(c.frameSkip + 1, Ticks(Frame()));
    }
}

TEST_F(FrameLoopTest, WaitComesFromTheTimeBeforeDrawing)
{
    struct Case {
        int tickCost;
        int drawCost;
        int wait; // 0: none
    };
    const Case cases[] = {{0, 0, 16},  {0, 40, 16}, {1, 0, 15}, {15, 0, 1},
                          {15, 30, 1}, {16, 0, 0},  {40, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tickCost) + "+" + std::to_string(c.drawCost));
        SetUp();
        sim.tickCost = c.tickCost;
        sim.drawCost = c.drawCost;
        const std::vector<std::string> calls = Frame();
        EXPECT_EQ(c.tickCost, loop.WorkTime);
        if (c.wait == 0) {
            EXPECT_EQ(0, Count(calls, "wait 0"));
            for (const std::string &s : calls) {
                EXPECT_NE(0, s.compare(0, 4, "wait")) << s;
            }
        } else {
            ASSERT_EQ(6u, calls.size());
            EXPECT_EQ("draw", calls[3]);
            EXPECT_EQ("wait " + std::to_string(c.wait), calls[4]);
        }
        // The wait is no part of the time that sets the frame skip.
        EXPECT_EQ(c.tickCost + c.drawCost, loop.DispTime);
    }
}

TEST_F(FrameLoopTest, ZeroFromTheGameEndsTheRunAndRestartsTheBudget)
{
    AllowSevenTicks();
    sim.tickCost = 10;
    sim.drawCost = 5;
    sim.results.assign(sim.counters.size(), 1);
    sim.results.push_back(1); // tick 2
    sim.results.push_back(0); // tick 3: a loading step
    const std::vector<std::string> calls = Frame();
    const std::vector<std::string> expected = {"poll",   "tick 2", "quit?",   "poll",
                                               "tick 3", "draw",   "wait 16", "quit?"};
    EXPECT_EQ(expected, calls);
    // The 20 ms of ticks no longer count: full wait, and the next frame's
    // skip comes from the drawing alone.
    EXPECT_EQ(0, loop.WorkTime);
    EXPECT_EQ(5, loop.DispTime);
    EXPECT_EQ(0, loop.FrameSkip);
    EXPECT_EQ(0, loop.endflag);
    EXPECT_EQ(1, Ticks(Frame()));
}

TEST_F(FrameLoopTest, ZeroOnEveryTickKeepsTheLoopGoing)
{
    // No game flow object: every poll answers 0; one tick per frame, for ever.
    sim.results.assign(100, 0);
    sim.drawCost = 50;
    for (int f = 1; f <= 5; f++) {
        SCOPED_TRACE(f);
        const std::vector<std::string> calls = Frame();
        EXPECT_EQ(1, Ticks(calls));
        EXPECT_EQ(1, Count(calls, "quit?"));
        EXPECT_EQ(1, Count(calls, "draw"));
        EXPECT_EQ(f, loop.FrameCounter);
        EXPECT_EQ(3, loop.FrameSkip);
    }
}

TEST_F(FrameLoopTest, QuitAfterATickEndsTheRunButTheFrameIsFinished)
{
    AllowSevenTicks();
    sim.tickCost = 2;
    sim.quitAtTick = sim.polls + 2; // the second tick of this frame
    const std::vector<std::string> calls = Frame();
    const std::vector<std::string> expected = {"poll",  "tick 2", "quit?",   "poll", "tick 3",
                                               "quit?", "draw",   "wait 16", "quit?"};
    EXPECT_EQ(expected, calls);
    EXPECT_EQ(1, loop.endflag);
}

TEST_F(FrameLoopTest, QuitIsReadAfterEachGoodTickAndAtFrameEnd)
{
    AllowSevenTicks();
    sim.calls.clear();
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(7, Ticks(calls));
    EXPECT_EQ(8, Count(calls, "quit?"));
    // Never between a poll and its tick, nor between drawing and the wait.
    for (size_t i = 0; i + 1 < calls.size(); i++) {
        if (calls[i] == "poll") {
            EXPECT_EQ(0, calls[i + 1].compare(0, 5, "tick "));
        }
    }
    EXPECT_EQ("quit?", calls.back());
}

TEST_F(FrameLoopTest, CountersRunOnAcrossFrames)
{
    sim.drawCost = 40; // two extra ticks after every frame
    for (int f = 0; f < 4; f++) {
        Frame();
    }
    ASSERT_EQ(1u + 3u * 3u, sim.counters.size());
    for (size_t i = 0; i < sim.counters.size(); i++) {
        EXPECT_EQ(static_cast<int>(i) + 1, sim.counters[i]);
    }
}

TEST_F(FrameLoopTest, RunStopsAfterTheFrameThatSawTheQuit)
{
    TGameMain game{};
    TGameScreen *screen = reinterpret_cast<TGameScreen *>(&game); // only passed through
    FrameLoop_Start(&loop, Hooks, screen);
    sim.quitAtTick = 5;
    FrameLoop_Run(&loop, &game);
    EXPECT_EQ(5, loop.FrameCounter);
    EXPECT_EQ(1, loop.endflag);
    EXPECT_EQ(&game, sim.gameSeen);
    EXPECT_EQ(screen, sim.screenSeen);
    EXPECT_EQ("quit?", sim.calls.back());
    EXPECT_EQ(5, Count(sim.calls, "draw"));
}

TEST_F(FrameLoopTest, ClockWrapKeepsTheTimesRight)
{
    sim.now = 0xFFFFFFF8u;
    FrameLoop_Start(&loop, Hooks, nullptr);
    sim.tickCost = 4;
    sim.drawCost = 30; // crosses the wrap
    const std::vector<std::string> calls = Frame();
    EXPECT_EQ(4, loop.WorkTime);
    EXPECT_EQ(34, loop.DispTime);
    EXPECT_EQ(2, loop.FrameSkip);
    EXPECT_EQ("wait 12", calls[4]);
}

} // namespace
