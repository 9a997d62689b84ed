// A bot that plays the rules headlessly, through the same control step the
// player has; shared by brushwag-sim, the property test and the benchmark.
#pragma once

#include "puz_base.h"

// The player control of one tick, fed with button masks instead of the
// input module: the held buttons and those newly pressed in this tick.
void SimBot_Control(TPuzzleBase *base, int held, int pressed);

struct SimBot {
    unsigned State; // the bot's own generator, apart from the rules' rand()
    int Randomness; // percent of decisions made at random
    int HasPlan;
    int PlanX;
    int PlanY;
    int PlanDir;
};

struct SimGameResult {
    int Frames; // frames of play survived
    int Score;
    int EraseBlock;
    int Level;
    int LongestChain; // highest Combo an erasure was scored with
    int GameOver;
};

constexpr int SimReadyFrames = 169; // the ready sequence before play
constexpr int SimDefaultFrames = 20000;

void SimBot_Init(SimBot *bot, unsigned seed);
// Chooses this tick's buttons for the field as it stands.
void SimBot_Decide(SimBot *bot, const TPuzzleBase *base, int *held, int *pressed);

// Lays out a game as the trial does: a fresh field, the rules held for the
// ready sequence (which fills the rise timer), then play from a line check.
void SimGame_Start(TPuzzleBase *base);
// The bookkeeping after one frame of the rules: the level step the trial
// makes and the result's counts. Returns 0 once the game is lost.
int SimGame_AfterFrame(TPuzzleBase *base, SimGameResult *res);

// Called after every frame of play with the frame number (1 on).
using SimFrameHook = void (*)(const TPuzzleBase *base, int frame, void *ctx);

// Plays one whole game; srand is seeded with seed for the rules' colours.
SimGameResult SimGame_Play(int difficult, unsigned seed, int maxFrames, SimFrameHook hook, void *ctx);
