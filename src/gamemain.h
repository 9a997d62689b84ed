// The top-level step machine: title, config screen and the trial game.
#pragma once

struct SDL_Surface;
struct TGameSprite;
struct TGameScreen;
struct TPuzzleTrial;

enum MainStep : int {
    TitleInit = 0,
    TitleIn = 1,
    TitleMain = 2,
    TitleStart = 3,
    TitleFree = 4,
    PuzzleInit = 5,
    PuzzleMain = 6,
    PuzzleFree = 7,
    ConfigInit = 8,
    ConfigMain = 9,
    ConfigFree = 10,
};

struct TGameMain {
    int titletimer;
    SDL_Surface *tex;
    TGameSprite *bg;
    TGameSprite *logo;
    TGameSprite *push;
    TGameSprite *release;
    TGameSprite *select_level;
    TGameScreen *screen;
    int sound_volume;
    int control_reverse;
    int control_anime;
    int control_anime_y;
    int level;
    int step;
    TPuzzleTrial *puzzle;
};

TGameMain *TGameMain_Create(TGameScreen *mainscreen); // nullptr when out of memory
void TGameMain_Destroy(TGameMain *self);              // accepts nullptr
int TGameMain_Poll(TGameMain *self, int counter);

// Height of the title logo at a tick of its fall and bounce; the title
// steps place the logo with it and the tests check its edge values.
int TGameMain_LogoY(int titletimer);
