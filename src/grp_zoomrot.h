// The zoom-rotate renderer: a scaled or turned sprite drawn in software,
// through a square picture of its own, onto the screen.
#pragma once

struct SDL_Surface;
struct TGameSprite;

// Draws a switched-on sprite with a texture onto `screen`. The sprite is
// skipped, drawing nothing, when it cannot be drawn safely: a texture not
// of 32-bit words, a piece outside its texture, a scale below 1/1024, or
// a square too large for the platform or for 32-bit positions.
void ZoomRot_Draw(SDL_Surface *screen, const TGameSprite *spr);
