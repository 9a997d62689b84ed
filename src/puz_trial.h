// One single-player game, from the ready sequence to leaving the game-over screen.
#pragma once

struct TPuzzleDisp;
struct TGameScreen;
struct TGamePreload;

enum TrialStep : int { TInit = 0, TReady = 1, TGame = 2, TMiss = 3, TGameover = 4, TEnd = 5 };

struct TPuzzleTrial {
    TPuzzleDisp *super; // not a base class: this game's display, owned (its own super is the rules' state)
    int status;
    TGameScreen *screen;
    int step;
    int readytimer;
    int game_level;
    // Decodes the next character picture ahead of the level that brings
    // it; owned. nullptr when no decoding thread could be started.
    TGamePreload *chara_ahead;
};

TPuzzleTrial *TPuzzleTrial_Create(TGameScreen *scr, int level); // nullptr on failure
void TPuzzleTrial_Destroy(TPuzzleTrial *self);                  // accepts nullptr
void TPuzzleTrial_GameMain(TPuzzleTrial *self);
int TPuzzleTrial_GameStat(TPuzzleTrial *self);
void TPuzzleTrial_UserControl(TPuzzleTrial *self);
void TPuzzleTrial_LoadTexture(TPuzzleTrial *self);
void ChangeCharacter(TPuzzleTrial *self, int level);
