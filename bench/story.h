// The scripted player of the whole-program runs: title, the config screen,
// a hard game that climbs through every character picture, game over, back
// to the title, and Escape. Included by exactly one .cpp per program.
#pragma once

#include "harness.h"

#include <cstring>

// The bot plays with the real input path, the simulator's own.
#include "sim_bot.h"

namespace story {

constexpr int LevelGoal = 26;  // the last character picture is loaded here
constexpr int LevelEvery = 12; // ticks between credited level raises
constexpr int HardCap = 30000; // ticks: give up, something is stuck

int MinTicks = 3000;
bool SawConfig, SawGame, SawGameover, BackAtTitle, Quitting, CapHit;
bool Toggled, ConfigDone, HardChosen;
int MaxLevel;
int ScoreSeen;
int Games = 1; // games to play before going back to the title for good
int GamesDone;
void (*GameDone)() = nullptr; // called at the title after each game
SimBot Bot;

bool Fresh(uint32_t bit)
{
    return (harness::g_held & bit) == 0;
}

// Presses bit in this tick if it was up in the last one.
uint32_t Pulse(uint32_t bit, bool *sent = nullptr)
{
    if (Fresh(bit)) {
        if (sent) {
            *sent = true;
        }
        return bit;
    }
    return 0;
}

uint32_t Title(int tick, bool *quit)
{
    switch (gamemain->step) {
    case TitleIn:
        // Let the logo fall far enough for its first effect, then skip.
        return gamemain->titletimer > 32 ? Pulse(PadButton0) : 0;
    case TitleMain:
        if (BackAtTitle) {
            if (tick >= MinTicks) {
                Quitting = true;
                *quit = true;
            }
            return 0;
        }
        if (!ConfigDone) {
            return Pulse(PadButton7);
        }
        if (!HardChosen) {
            return Pulse(PadLeft, &HardChosen);
        }
        return Pulse(PadButton0);
    case ConfigMain:
        SawConfig = true;
        if (gamemain->control_anime != 0) {
            return 0;
        }
        if (!Toggled) {
            return Pulse(PadButton7, &Toggled);
        }
        return Pulse(PadButton6, &ConfigDone);
    default:
        return 0;
    }
}

uint32_t Play(TPuzzleTrial *trial)
{
    TPuzzleBase *base = trial->super ? trial->super->super : nullptr;
    switch (trial->step) {
    case TGame: {
        SawGame = true;
        if (!base || base->Level >= LevelGoal) {
            return 0; // stand still and let the stack rise to the top
        }
        int held = 0;
        int pressed = 0;
        SimBot_Decide(&Bot, base, &held, &pressed);
        // A press must follow a release to count as new.
        const uint32_t press = static_cast<uint32_t>(pressed) & ~harness::g_held;
        return static_cast<uint32_t>(held) | press;
    }
    case TGameover:
        SawGameover = true;
        return trial->readytimer > 165 ? Pulse(PadButton0) : 0;
    default:
        return 0;
    }
}

uint32_t Script(int tick, bool *quit)
{
    if (!gamemain) {
        *quit = tick > MinTicks;
        return 0;
    }
    if (tick > HardCap * Games && !Quitting) {
        CapHit = true;
        Quitting = true;
        *quit = true;
        return 0;
    }
    if (gamemain->step == PuzzleMain && gamemain->puzzle) {
        return Play(gamemain->puzzle);
    }
    if (SawGameover && !BackAtTitle && gamemain->step <= TitleMain) {
        GamesDone++;
        SawGameover = GamesDone < Games ? false : SawGameover;
        BackAtTitle = GamesDone >= Games;
        if (GameDone) {
            GameDone();
        }
    }
    return Title(tick, quit);
}

// Credits the erased blocks of the next level now and then, so that one game
// walks through every character picture; the rules still make each raise.
void After(int tick)
{
    TPuzzleBase *base = harness::Base();
    TPuzzleTrial *trial = harness::Trial();
    if (!base || !trial || trial->step != TGame) {
        return;
    }
    if (base->Level > MaxLevel) {
        MaxLevel = base->Level;
    }
    if (base->Score > ScoreSeen) {
        ScoreSeen = base->Score;
    }
    if (tick % LevelEvery == 0 && base->Level < LevelGoal && base->Level >= 1 && base->Level < LevelMax) {
        const int need = LevelBlock[base->Level] + 1;
        if (base->EraseBlock < need) {
            base->EraseBlock = need;
        }
    }
}

} // namespace story
