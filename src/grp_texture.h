// The bank of 16 picture slots. Every surface in a slot is owned here.
#pragma once

struct SDL_Surface;

constexpr int TextureMax = 16;

struct TGameTexture {
    int texture_id;
    SDL_Surface *bitmap[TextureMax];
};

TGameTexture *TGameTexture_Create();             // nullptr when out of memory
void TGameTexture_Destroy(TGameTexture *self);   // accepts nullptr
void TGameTexture_Load(TGameTexture *self, int num, const char *filename, SDL_Surface *GameScreen,
                       int preconv);
SDL_Surface *TGameTexture_GetTexture(TGameTexture *self, int index);  // nullptr outside 0-15
