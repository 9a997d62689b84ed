// The texture bank slots the game loads its pictures into, by what they
// hold. Title and game never hold their pictures at the same time.
#pragma once

// The title picture, or the config picture while the config screen is open.
constexpr int TextureScreen = 0;
// The parts sheet of a game: blocks, cursor, strips, digits, labels, titles.
constexpr int TextureParts = 2;
// The character picture behind the field; a new one every five levels.
constexpr int TextureCharacter = 8;

// A game's display takes every second slot from its layout's first one
// into its own picture table (slots 2, 4, 6, 8, 10 in a one-player game):
// entry 0 is the parts sheet and entry 3 the character picture.
constexpr int DisplayTextureStride = 2;
constexpr int DisplayTextureCharacter = (TextureCharacter - TextureParts) / DisplayTextureStride;
static_assert(TextureParts + DisplayTextureStride * DisplayTextureCharacter == TextureCharacter,
              "the character picture must lie on the display's stride");
// The display's picture table: parts sheet to the last slot it takes.
constexpr int DispTextureMax = 5;
static_assert(DisplayTextureCharacter < DispTextureMax,
              "the character picture must be in the display's table");
