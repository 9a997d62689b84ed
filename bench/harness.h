// A stand-in for main that starts and stops as main does (Boot_Start), with
// the frame loop on a clock of its own and the player's buttons scripted. The
// buttons go in as SDL events (arrows on the keyboard, the eight buttons on
// joystick 0, Escape to quit), so the input module's own path is used.
// Included by exactly one .cpp per program.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "boot.h"
#include "frameloop.h"
#include "gamemain.h"
#include "grp_screen.h"
#include "input.h"
#include "puz_base.h"
#include "puz_disp.h"
#include "puz_trial.h"
#include "sound.h"

TGameScreen *scr;
TGameMain *gamemain;

namespace harness {

// Called once per tick before the poll: the side-0 mask to hold in this tick;
// set *quit to press Escape.
using ScriptFn = uint32_t (*)(int tick, bool *quit);
// Called after every tick of the game flow.
using AfterFn = void (*)(int tick);

inline ScriptFn g_script;
inline AfterFn g_after;
inline uint32_t g_clock; // ms, the harness's own clock
inline uint32_t g_held;
inline int g_tick;
inline int g_frames;

inline uint32_t Ticks()
{
    return g_clock;
}

// Time passes only while the loop waits, so every frame runs one tick.
inline void Delay(uint32_t ms)
{
    g_clock += ms;
}

inline void PushKey(SDLKey sym, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

inline void PushJoyButton(int button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = 0;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

inline void PushChanges(uint32_t before, uint32_t after)
{
    static const SDLKey Arrows[4] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
    for (int i = 0; i < 4; i++) {
        const uint32_t bit = 1u << i;
        if ((before ^ after) & bit) {
            PushKey(Arrows[i], (after & bit) != 0);
        }
    }
    for (int b = 0; b < 8; b++) {
        const uint32_t bit = static_cast<uint32_t>(PadButton0) << b;
        if ((before ^ after) & bit) {
            PushJoyButton(b, (after & bit) != 0);
        }
    }
}

inline void Poll()
{
    g_tick++;
    bool quit = false;
    const uint32_t mask = g_script ? g_script(g_tick, &quit) & 0xFFFu : 0;
    PushChanges(g_held, mask);
    g_held = mask;
    if (quit) {
        PushKey(SDLK_ESCAPE, true);
        PushKey(SDLK_ESCAPE, false);
    }
    InputPoll();
}

inline int Game(TGameMain *game, int counter)
{
    const int r = TGameMain_Poll(game, counter);
    if (g_after) {
        g_after(g_tick);
    }
    return r;
}

inline void Refresh(TGameScreen *screen)
{
    g_frames++;
    TGameScreen_RefreshScreen(screen);
}

// What main does, start-up to shut-down. Returns main's exit status.
inline int Run(ScriptFn script, AfterFn after)
{
    g_script = script;
    g_after = after;
    const FrameHooks hooks = {Ticks, Delay, Poll, Game, Refresh, InputExit};
    FrameLoop loop;
    if (!Boot_Start(&scr, &gamemain, &loop, &hooks)) {
        return -1;
    }
    FrameLoop_Run(&loop, gamemain);
    Boot_Stop(&scr, &gamemain);
    return 0;
}

// The game in play, or null outside one.
inline TPuzzleTrial *Trial()
{
    if (!gamemain || gamemain->step != PuzzleMain) {
        return nullptr;
    }
    return gamemain->puzzle;
}

inline TPuzzleBase *Base()
{
    TPuzzleTrial *t = Trial();
    if (!t || !t->super) {
        return nullptr;
    }
    return t->super->super;
}

// Resident memory in KiB.
inline long ResidentKiB()
{
    long pages = 0;
    long resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f) {
        return -1;
    }
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
        resident = -1;
    }
    std::fclose(f);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace harness
