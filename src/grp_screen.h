// The display surface, the texture bank and the 1024 sprite slots, drawn
// in slot order once per frame.
#pragma once

#include "grp_sprite.h"
#include "grp_texture.h"

struct SDL_Surface;
struct TGameScreenCache;

constexpr int SpriteMax = 1024;

// The one screen the game is laid out for: every picture, position and
// window is this size.
constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;
constexpr int ScreenDepth = 32; // bits per pixel

struct TGameScreen {
    SDL_Surface *Screen;
    TGameTexture *Texture;
    TGameSprite *Sprites[SpriteMax];
    int Width;
    int Height;
    int Depth;
    unsigned char *current_buffer_ptr;
    unsigned int *packet;
    TGameScreenCache *cache; // kept between frames to draw the next cheaper; nullptr: none
};

TGameScreen *TGameScreen_Create(int width, int height, int depth); // nullptr when out of memory
void TGameScreen_Destroy(TGameScreen *self);                       // accepts nullptr
void TGameScreen_SetWMName(TGameScreen *self, const char *name);
void TGameScreen_LoadTexture(TGameScreen *self, int num, const char *filename);
void TGameScreen_LoadTexturePure(TGameScreen *self, int num, const char *filename);
TGameSprite *TGameScreen_GetSprite(TGameScreen *self, int id); // nullptr outside 0-1023
SDL_Surface *TGameScreen_GetTexture(TGameScreen *self, int id);
void TGameScreen_DispScreen(TGameScreen *self);
void TGameScreen_RefreshScreen(TGameScreen *self);
void Render(TGameScreen *self, TGameSprite *spr);
void RenderZoomRot(TGameScreen *self, TGameSprite *spr);
