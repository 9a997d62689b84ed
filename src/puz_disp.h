// The sprites of one game, set anew every tick from the rules' state.
#pragma once

#include "sprite_slots.h"
#include "texture_slots.h"

struct TPuzzleBase;
struct TGameSprite;
struct TGameScreen;
struct SDL_Surface;

enum GameMode : int { MODE_CHALLENGE = 0, MODE_1P = 1, MODE_2P = 2 };

constexpr int TanukiMax = 4;

struct Kira {
    int DispSw;
    TGameSprite *obj;
    int timer;
    int timer_end;
    int x;  // 16.16
    int y;  // 16.16
    int dx; // 16.16 per frame
    int dy; // 16.16 per frame
};

struct TanuPos {
    int x;
    int y;
};

struct TPuzzleDisp {
    TPuzzleBase *super; // not a base class: the rules' state of this game, owned
    int puz_mode;
    int fieldpos_x;
    TGameSprite *obj[DispObjMax];
    SDL_Surface *texture[DispTextureMax];
    Kira kirakira[KiraMax];
    TanuPos tanuki[TanukiMax];
    TGameScreen *screen;
    int disptimer;
};

extern const int disp_sin[360];
extern const int disp_cos[360];

TPuzzleDisp *TPuzzleDisp_Create(int mode, int level, TGameScreen *scr); // nullptr on failure
void TPuzzleDisp_Destroy(TPuzzleDisp *self);                            // accepts nullptr
void TPuzzleDisp_DispField(TPuzzleDisp *self);
void TPuzzleDisp_DispReady(TPuzzleDisp *self, int time);
void TPuzzleDisp_DispGameover(TPuzzleDisp *self, int time);
void TPuzzleDisp_DispClear(TPuzzleDisp *self);
void TPuzzleDisp_KiraRequest(TPuzzleDisp *self, int x, int y, int l);
