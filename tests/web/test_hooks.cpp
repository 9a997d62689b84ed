// Entry points of the browser test build only: the page's test runs the game
// tick by tick with given side-0 button masks, the way the native frame dump
// does, and reads back the state of the game flow.
#include <emscripten.h>

#include <cstring>

#include "gamemain.h"
#include "grp_screen.h"
#include "input.h"
#include "puz_base.h"
#include "puz_disp.h"
#include "puz_trial.h"

extern TGameScreen *scr;
extern TGameMain *gamemain;

namespace {

int Counter;

} // namespace

// Started as "brushwag step", the program registers no frame loop.
bool WebTestStepping(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "step") == 0;
}

extern "C" {

// `ticks` ticks with `mask` held, as main runs them, then one frame drawn.
EMSCRIPTEN_KEEPALIVE void brushwag_test_step(int ticks, unsigned mask)
{
    for (int i = 0; i < ticks; i++) {
        InputPoll();
        JoyKey[0] = mask;
        Counter++;
        TGameMain_Poll(gamemain, Counter);
    }
    TGameScreen_RefreshScreen(scr);
}

// Main step, trial step (-1: none), cursor x and y, score, then the colour
// of every field cell (0: empty); the cursor, score and field are -1 while
// no trial is laid out.
EMSCRIPTEN_KEEPALIVE const int *brushwag_test_state()
{
    static int state[5 + FieldCells];
    for (int &v : state) {
        v = -1;
    }
    if (!gamemain) {
        return state;
    }
    state[0] = gamemain->step;
    const TPuzzleTrial *trial = gamemain->puzzle;
    if (!trial) {
        return state;
    }
    state[1] = trial->step;
    const TPuzzleBase *base = trial->super ? trial->super->super : nullptr;
    if (!base || trial->step == TInit) {
        return state;
    }
    state[2] = base->UA.X;
    state[3] = base->UA.Y;
    state[4] = base->Score;
    for (int i = 0; i < FieldCells; i++) {
        state[5 + i] = base->Field[i] ? base->Field[i]->Color : 0;
    }
    return state;
}

// The side-0 mask the keyboard and first gamepad hold right now.
EMSCRIPTEN_KEEPALIVE unsigned brushwag_test_held()
{
    return static_cast<unsigned>(InputJoyKey(0));
}

} // extern "C"
