// A picture decoded ahead of the tick that shows it, on a thread of its own,
// so that the tick of a new picture costs about a frame instead of a whole
// decode. What is shown, and when, stays as a plain load has it: the picture
// goes into its slot only when asked, the ask waits for the decode to
// finish, and a file that no longer holds the bytes that were decoded is
// loaded afresh right then. The failure line of a load is written by the
// ask, on the caller's thread, as a plain load writes it.
#pragma once

struct TGameScreen;
struct TGamePreload;

// Starts decoding `filename` for the screen's display format. nullptr when
// no thread could be started (and in the browser, which has none); the ask
// then simply loads.
TGamePreload *TGamePreload_Start(TGameScreen *screen, const char *filename);
// Waits for the decode and puts the picture into slot `num` exactly as
// TGameScreen_LoadTexture(screen, num, filename) would now; a preload of
// another name, or none, is dropped and the file loaded. Frees `self`.
void TGamePreload_Put(TGamePreload *self, TGameScreen *screen, int num, const char *filename);
// Waits for the decode and frees everything; accepts nullptr.
void TGamePreload_Destroy(TGamePreload *self);
