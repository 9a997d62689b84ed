// The screen's sprite slots, by what they show. Slot order is drawing
// order: a higher slot is drawn over a lower one. The title and config
// screens and a game use the low slots in turn, never at once.
#pragma once

// The title and config screens.
constexpr int SpriteScreenBack = 0;   // the title or config background
constexpr int SpriteTitleLogo = 1;    // the falling logo
constexpr int SpriteTitlePanel = 2;   // the start prompt; the config screen's layout panel
constexpr int SpriteTitleRelease = 3; // the ribbon under the start prompt
constexpr int SpriteTitleLevel = 4;   // the difficulty label

// A game's display: its object k is sprite slot 1 + 2k (the odd slots 1 to
// 371), so its objects below are drawn in this order.
constexpr int DisplayFirstSprite = 1;
constexpr int DisplaySpriteStride = 2;
constexpr int ObjBack = 0;          // the play background and its two strips
constexpr int ObjTanuki = 2;        // four drifting objects behind the character
constexpr int ObjChara = 9;         // the character picture
constexpr int ObjBlock = 10;        // the 80 cells of the field, row 0 first
constexpr int ObjStripBottom = 115; // the strip over the incoming row
constexpr int ObjStripTop = 116;
constexpr int ObjNext = 120;      // the next-rise indicator
constexpr int ObjHeldFlash = 121; // the flash over a held block
constexpr int ObjCursor = 122;
constexpr int ObjKira = 128;  // 36 sparkles; their last four share the titles' sprites
constexpr int ObjTitle = 160; // the ready, start and game-over titles
constexpr int ObjScoreLabel = 168;
constexpr int ObjEraseLabel = 169;
constexpr int ObjLevelLabel = 170;
constexpr int ObjScoreDigits = 171;            // eight digits
constexpr int ObjEraseDigits = 179;            // five digits
constexpr int ObjLevelDigits = 184;            // two digits
constexpr int DispObjMax = ObjLevelDigits + 2; // 186 objects, the last sprite slot 371
static_assert(DispObjMax == 186, "a game's display has 186 objects");
constexpr int KiraMax = 36;
static_assert(ObjKira + KiraMax == ObjTitle + 4, "the last four sparkles share the titles' sprites");
