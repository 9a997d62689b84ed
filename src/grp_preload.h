// Pictures decoded ahead of the tick that shows them, on a thread of their
// own, so that the tick of a new picture costs about a frame instead of a
// whole decode. What is shown, and when, stays as a plain load has it: a
// picture goes into its slot only when asked, the ask waits for the decode
// to finish, and a file that no longer holds the bytes that were decoded is
// loaded afresh right then. The failure line of a load is written by the
// ask, on the caller's thread, as a plain load writes it.
#pragma once

struct TGameScreen;
struct TGamePreload;

// A decoder for the screen's display format, with its thread started. The
// thread is made here, once, because starting one waits for it to run: the
// ticks that ask for pictures later never pay that. nullptr when no thread
// could be started (and in the browser, which has none); every call below
// then does what a plain load does.
TGamePreload *TGamePreload_Create(TGameScreen *screen);
// Waits for a decode under way, ends the thread and frees everything;
// accepts nullptr.
void TGamePreload_Destroy(TGamePreload *self);
// Drops what was decoded before and starts decoding `filename`; returns at
// once (unless a decode is still under way, which it waits for).
void TGamePreload_Start(TGamePreload *self, const char *filename);
// Waits until nothing is being decoded.
void TGamePreload_Wait(TGamePreload *self);
// Waits for the decode and puts the picture into slot `num` exactly as
// TGameScreen_LoadTexture(screen, num, filename) would now; when `filename`
// is not what was decoded, or nothing was, it loads it. The decoder is idle
// afterwards.
void TGamePreload_Put(TGamePreload *self, TGameScreen *screen, int num, const char *filename);
