// One drawable piece of a texture; the screen owns 1024 of them.
#pragma once

struct SDL_Surface;

struct TGameSprite {
    int TextureId;
    int DispSw; // drawn only while exactly 1
    int x;
    int y;
    int w;
    int h;
    int tx;
    int ty;
    float zoomx;
    float zoomy;
    float rotation_z; // degrees
    unsigned char alpha;
    SDL_Surface *Texture; // borrowed from the texture bank
};

TGameSprite *TGameSprite_Create();           // nullptr when out of memory
void TGameSprite_Destroy(TGameSprite *self); // accepts nullptr
void TGameSprite_SetTextureDirect(TGameSprite *self, int texture_id, SDL_Surface *bitmap);

// Switches the sprite on, showing the w by h piece at (tx, ty) of `pic` at
// (x, y) of the screen; its scales and turn stay as they are.
inline void TGameSprite_Show(TGameSprite *self, SDL_Surface *pic, int x, int y, int w, int h, int tx, int ty,
                             unsigned char alpha = 255)
{
    self->DispSw = 1;
    self->x = x;
    self->y = y;
    self->w = w;
    self->h = h;
    self->tx = tx;
    self->ty = ty;
    self->alpha = alpha;
    self->Texture = pic;
}
