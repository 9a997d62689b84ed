// The fixed 16 ms logic tick with frame skipping, driven by main. The loop
// reaches the clock, input, game and screen only through FrameHooks, so a
// test can run it on a clock of its own.
#pragma once

#include <cstdint>

struct TGameMain;
struct TGameScreen;

// The signatures are those of the real calls, so main wires SDL_GetTicks,
// SDL_Delay, InputPoll, TGameMain_Poll, TGameScreen_RefreshScreen and
// InputExit in directly.
struct FrameHooks {
    uint32_t (*ticks)(); // milliseconds
    void (*delay)(uint32_t ms);
    void (*poll)();
    int (*game)(TGameMain *game, int counter); // 0 ends the run of ticks
    void (*refresh)(TGameScreen *screen);
    int (*quit)(); // non-zero: quit requested
};

constexpr int FrameTime = 16;   // ms; one logic tick stands for this long
constexpr int FrameSkipMax = 6; // extra ticks before a frame is drawn

struct FrameLoop {
    FrameHooks hooks;
    TGameMain *game;
    TGameScreen *screen;
    int BeforeTiming; // ms: the current frame's time budget started here
    int NowTiming;    // ms: just before drawing
    int WorkTime;     // ms: logic of this frame
    int DispTime;     // ms: logic and drawing, without the wait
    int FrameSkip;    // 0 to FrameSkipMax
    int FrameCounter; // ticks run since start
    int endflag;      // quit request as read at the end of the frame
};

// Sets up the loop and starts the first frame's time budget; the game flow
// object comes later (FrameLoop_Run), since it is created after this point.
void FrameLoop_Start(FrameLoop *self, const FrameHooks &hooks, TGameScreen *screen);
// One drawn frame: up to FrameSkip + 1 ticks, the drawing and the wait.
void FrameLoop_Frame(FrameLoop *self);
// Frames with this game flow object until a quit request.
void FrameLoop_Run(FrameLoop *self, TGameMain *game);
