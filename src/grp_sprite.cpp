// One drawable piece of a texture. The screen creates all 1024 at start-up;
// game code then sets their fields directly.
#include "grp_sprite.h"

#include <new>

TGameSprite *TGameSprite_Create()
{
    TGameSprite *self = new (std::nothrow) TGameSprite;
    if (!self) {
        return nullptr;
    }
    self->TextureId = -1;
    self->DispSw = 0;
    // Callers set these before switching the sprite on; zero keeps a stray
    // early draw harmless and repeatable.
    self->x = 0;
    self->y = 0;
    self->w = 0;
    self->h = 0;
    self->tx = 0;
    self->ty = 0;
    self->zoomx = 1.0f;
    self->zoomy = 1.0f;
    self->rotation_z = 0.0f;
    self->alpha = 255;
    self->Texture = nullptr;
    return self;
}

void TGameSprite_Destroy(TGameSprite *self)
{
    delete self;
}

void TGameSprite_SetTextureDirect(TGameSprite *self, int texture_id, SDL_Surface *bitmap)
{
    if (!self) {
        return;
    }
    self->TextureId = texture_id;
    self->Texture = bitmap;
}
