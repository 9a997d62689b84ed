// Where every piece the game draws lies in its pictures. The drawing code
// and the data checks both read these, so the art and the code cannot drift.
#pragma once

struct SheetRect {
    int x;
    int y;
    int w;
    int h;
};

// ---- parts sheet, "gfx/trial_parts_320.png", keyed black ----
constexpr SheetRect PartsBackground = {0, 0, 480, 360}; // only 320x240 reach the screen
constexpr int BlockTileSize = 24;
constexpr int BlockTileY = 272;    // colour c (1-15) at x (c - 1) * 24
constexpr int GameoverTileY = 296; // colour c (17-31) at x (c - 17) * 24
constexpr int BlockColorLast = 15;
constexpr int GameoverColorFirst = 17;
constexpr int GameoverColorLast = 31;
constexpr SheetRect PartsFlashTile = {96, 48, 24, 24};
constexpr SheetRect PartsBurstTile = {120, 48, 24, 24};
constexpr SheetRect PartsHeldFlash[2] = {{0, 320, 24, 24}, {24, 320, 24, 24}};
constexpr SheetRect PartsCursorFree = {48, 320, 24, 24};
constexpr SheetRect PartsCursorHolding = {72, 320, 24, 24};
constexpr SheetRect PartsNextIndicator[2] = {{0, 344, 32, 16}, {32, 344, 32, 16}};
constexpr SheetRect PartsTanuki = {72, 344, 36, 22};
constexpr SheetRect PartsSparkle = {144, 320, 11, 11};
constexpr int DigitX = 368; // digit d at x 368 + 8d
constexpr int DigitY = 272;
constexpr int DigitW = 8;
constexpr int DigitH = 16;
constexpr SheetRect PartsScoreLabel = {368, 288, 48, 18};
constexpr SheetRect PartsEraseLabel = {368, 306, 100, 18};
constexpr SheetRect PartsLevelLabel = {368, 324, 43, 18};
constexpr SheetRect PartsReadyTitle = {192, 272, 170, 44};
constexpr SheetRect PartsStartTitle = {192, 317, 114, 44};
constexpr int GameoverLetters = 8;
constexpr int GameoverLetterY = 362;
constexpr int GameoverLetterH = 52;
constexpr int GameoverLetterSourceX[GameoverLetters] = {192, 230, 267, 322, 353, 398, 434, 466};
constexpr int GameoverLetterW[GameoverLetters] = {38, 37, 55, 31, 45, 36, 32, 34};
constexpr int PartsKeyR = 0, PartsKeyG = 0, PartsKeyB = 0;

// ---- character pictures, "gfx/chara01_1.png" to "gfx/chara01_6.png", keyed grey ----
constexpr int CharaW = 192;
constexpr int CharaH = 217;
constexpr SheetRect CharaFrames[3] = {{0, 16, 192, 217}, {192, 16, 192, 217}, {0, 272, 192, 217}};
constexpr int CharaPictures = 6;
constexpr int CharaKeyR = 102, CharaKeyG = 102, CharaKeyB = 102;

// ---- title picture "gfx/title_320.png" and config picture "gfx/control.png" ----
constexpr SheetRect TitleBackground = {0, 0, 320, 240};
constexpr SheetRect TitleLogo = {0, 240, 300, 84};
constexpr SheetRect TitlePush = {0, 325, 240, 23};
constexpr SheetRect TitleRelease = {0, 349, 240, 10};
constexpr SheetRect TitleLevelLabel = {300, 240, 80, 18}; // difficulty d at y 240 + 24d
constexpr int TitleLevelStep = 24;
constexpr SheetRect ConfigBackground = {0, 0, 320, 240};
constexpr SheetRect ConfigPanel = {0, 240, 320, 112}; // reversed at y 240, standard at 352
constexpr int ConfigPanelStep = 112;
constexpr int TitleKeyR = 32, TitleKeyG = 64, TitleKeyB = 128;

// ---- file names ----
constexpr const char *TitlePictureFile = "gfx/title_320.png";
constexpr const char *ConfigPictureFile = "gfx/control.png";
constexpr const char *PartsPictureFile = "gfx/trial_parts_320.png";
constexpr const char *CharaPictureFiles[CharaPictures] = {"gfx/chara01_1.png", "gfx/chara01_2.png",
                                                          "gfx/chara01_3.png", "gfx/chara01_4.png",
                                                          "gfx/chara01_5.png", "gfx/chara01_6.png"};
