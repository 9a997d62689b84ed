// Start-up and shut-down in their one fixed order. The game's main, the
// benchmarks and the tests all start through here, so each runs the program
// the players run.
#pragma once

struct FrameHooks;
struct FrameLoop;
struct TGameMain;
struct TGameScreen;

// "Brushwag - Mofuri no Puzzle": handed to the screen, which sets no caption.
extern const char *WindowName;

// The platform library (its timer part shut again), input, sound, the
// screen into *screen, the frame loop's first time budget (when `loop` is
// given, started with `hooks`), the seed and the standard button layout,
// then the game flow object into *game. With `game` null it stops before
// the game flow, for a test that builds its own game on the screen.
// False when the platform library cannot start: that is logged, whatever
// part of it had come up is shut again, and none of the game's modules has
// been started.
bool Boot_Start(TGameScreen **screen, TGameMain **game, FrameLoop *loop, const FrameHooks *hooks);

// Shut-down in the reverse order; both objects may be null, and both
// pointers are left null.
void Boot_Stop(TGameScreen **screen, TGameMain **game);

// The two halves that a page closes and opens again after a quit, while it
// keeps the platform library and the sound device open (the browser would
// not open sound again without a fresh press). Suspend is Boot_Stop short
// of those two: the game flow, the screen, the music and effects stopped,
// input. Resume is Boot_Start after them: input, then the screen up to the
// game flow object.
void Boot_Suspend(TGameScreen **screen, TGameMain **game);
void Boot_Resume(TGameScreen **screen, TGameMain **game, FrameLoop *loop, const FrameHooks *hooks);
