// The rules of one game: field, blocks, cursor, levels, score. Plain code:
// no drawing, no input, no platform headers.
#pragma once

constexpr int FieldWidth = 8;
constexpr int FieldRows = 10; // row 0, the incoming row, at the bottom
constexpr int FieldCells = FieldWidth * FieldRows;
constexpr int LevelMax = 30;
constexpr int ColorMax = 7;
constexpr int SwapTableSize = 5;

enum GameLevel : int { LevelEasy = 0, LevelNormal = 1, LevelHard = 2 };

enum GamePhase : int {
    STEP_PAUSE = 0,
    STEP_NORMAL = 1,
    STEP_SWAP = 2,
    STEP_LINECHECK = 3,
    STEP_LINEFLASH = 4,
    STEP_LINEERASE = 5,
    STEP_DROPCHECK = 6,
    STEP_DROPWORK = 7,
    STEP_END = 8,
};

enum MoveDir : int { MOVE_UP = 0, MOVE_DOWN = 1, MOVE_LEFT = 2, MOVE_RIGHT = 3 };

enum SwapFlag : int { SWAP_NONE = 0, SWAP_MASTER = 1, SWAP_SLAVE = 2 };

struct Block {
    int Color;
    int LineCheck;
    int LineBlock;
    int LineTimer;
    int PopupTimer;
    int PopupOffset;
    int DropCheck;
    int DropTimer;
    int DropOffset;
    int SwapSide;
    int SwapTimer;
    int SwapOffsetX;
    int SwapOffsetY;
};

struct Cursor {
    int X;
    int Y;
    int HaveBlock;
    int SwapTimer;
    int SwapOffsetX;
    int SwapOffsetY;
    int PopupTimer;
    int PopupOffset;
};

struct TPuzzleBase {
    int GameTimer;
    int GameStep;
    Cursor UA;
    Block Item[FieldCells];
    Block *Field[FieldCells];
    int BlockColor[ColorMax];
    int ColorNum;
    int NextInterval;
    int NextTimer;
    int Level;
    int CharaColor;
    int Animation;
    int EraseBlock;
    int EraseScore;
    int Score;
    int Combo;
    int GameOver;
    int Difficult;
};

extern const int BlockColorSet[ColorMax];
extern const int LevelColor_easy[LevelMax];
extern const int LevelColor_normal[LevelMax];
extern const int LevelColor_hard[LevelMax];
extern const int LevelSpeed_easy[LevelMax];
extern const int LevelSpeed_normal[LevelMax];
extern const int LevelSpeed_hard[LevelMax];
extern const int LevelBlock[LevelMax];
extern const int SwapTable[SwapTableSize]; // pixels a displaced block dips, by SwapTimer

TPuzzleBase *TPuzzleBase_Create(int difficult); // nullptr when out of memory
void TPuzzleBase_Destroy(TPuzzleBase *self);    // accepts nullptr
void TPuzzleBase_GameInit(TPuzzleBase *self, int col);
void TPuzzleBase_GameLevel(TPuzzleBase *self, int lset);
int TPuzzleBase_LevelCheck(TPuzzleBase *self);
void TPuzzleBase_GamePause(TPuzzleBase *self, int mode);
int TPuzzleBase_MoveRequest(TPuzzleBase *self, int posx, int posy, int dir);
void TPuzzleBase_GameExec(TPuzzleBase *self); // one frame

// The pieces the step machine strings together; public so that each can be
// tested on a field laid by hand.
Block *GetBlock(TPuzzleBase *self);
int GetBlockColor(TPuzzleBase *self);
void SetBlock(TPuzzleBase *self);
int MoveWork(TPuzzleBase *self);
int PopupWork(TPuzzleBase *self);
void PopupNext(TPuzzleBase *self);
// Not the field's height (that is FieldRows): the free rows above the
// stack, counted down from the top row; 0 when the top row holds a block.
int FieldHeight(TPuzzleBase *self);
int LineCheck(TPuzzleBase *self);
int LineCount(TPuzzleBase *self, int x, int y, int dx, int dy, int layer);
int LineWork(TPuzzleBase *self);
int DropRequest(TPuzzleBase *self);
int DropWork(TPuzzleBase *self);
