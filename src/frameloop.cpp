// The frame loop: a fixed 16 ms logic tick, with up to six extra ticks per
// drawn frame when drawing falls behind, so the game keeps its pace.
#include "frameloop.h"

namespace {

int Now(const FrameLoop *self)
{
    return static_cast<int>(self->hooks.ticks());
}

// The tick counter wraps after 49 days; differences stay right across that.
int Since(int now, int before)
{
    return static_cast<int>(static_cast<uint32_t>(now) - static_cast<uint32_t>(before));
}

} // namespace

void FrameLoop_Start(FrameLoop *self, const FrameHooks &hooks, TGameScreen *screen)
{
    *self = FrameLoop{};
    self->hooks = hooks;
    self->screen = screen;
    self->BeforeTiming = Now(self);
}

void FrameLoop_Frame(FrameLoop *self)
{
    const FrameHooks &h = self->hooks;
    for (int i = 0; i <= self->FrameSkip; i++) {
        h.poll();
        self->FrameCounter++;
        // A 0 comes after a loading step: the time spent loading is not
        // caught up with extra ticks.
        if (h.game(self->game, self->FrameCounter) == 0 || h.quit()) {
            self->BeforeTiming = Now(self);
            break;
        }
    }
    self->NowTiming = Now(self);
    self->WorkTime = Since(self->NowTiming, self->BeforeTiming);
    h.refresh(self->screen);
    self->DispTime = Since(Now(self), self->BeforeTiming);
    // The wait comes from the time before drawing and is taken after it.
    if (self->WorkTime >= 0 && self->WorkTime < FrameTime) {
        h.delay(static_cast<uint32_t>(FrameTime - self->WorkTime));
    }
    self->endflag = h.quit();
    self->FrameSkip = self->DispTime / FrameTime;
    if (self->FrameSkip > FrameSkipMax) {
        self->FrameSkip = FrameSkipMax;
    } else if (self->FrameSkip < 0) {
        self->FrameSkip = 0;
    }
    self->BeforeTiming = Now(self);
}

void FrameLoop_Run(FrameLoop *self, TGameMain *game)
{
    self->game = game;
    while (self->endflag == 0) {
        FrameLoop_Frame(self);
    }
}
