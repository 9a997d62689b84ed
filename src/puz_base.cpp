// The rules of one game: the block pool and field, levels, moves, rising
// rows, line erasure, drops and the step machine with its score and chains.
#include "puz_base.h"

#include <cstdlib>
#include <new>

#include "sound.h"
#include "sound_ids.h"

// Drives a match-four puzzle one frame per TPuzzleBase_GameExec call: GameStep picks the phase,
// and a change of phase takes effect on the next call. Blocks live in the Item pool, where Color 0
// means free, and Field points at them, with row 0 as the incoming row beneath the play area.
// Swaps, rises and falls change Field at once and leave timers and pixel offsets for later frames
// to count down. Swapped, fallen and new blocks carry a LineCheck flag, and the search for runs
// starts only from those. TPuzzleBase_GameInit has to set up the board before the first frame.
const int BlockColorSet[ColorMax] = {0, 5, 1, 3, 4, 2, 6};

// Indexed by level minus one: how many leading entries of BlockColor new blocks may draw from. A
// count of 3 allows the values 0, 5 and 1, stored in blocks as colours 1, 6 and 2.
const int LevelColor_easy[LevelMax] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4,
                                       4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5};
const int LevelColor_normal[LevelMax] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4,
                                         4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 6, 6};
const int LevelColor_hard[LevelMax] = {3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                       4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 7, 7};
// Half the number of frames between two rises, by level minus one; TPuzzleBase_GameLevel doubles
// it, so 240 means 480 frames.
const int LevelSpeed_easy[LevelMax] = {240, 220, 220, 200, 200, 200, 200, 240, 220, 220,
                                       200, 200, 200, 180, 180, 160, 160, 200, 200, 180,
                                       180, 160, 160, 140, 180, 160, 140, 140, 130, 120};
const int LevelSpeed_normal[LevelMax] = {220, 220, 200, 200, 200, 180, 180, 220, 220, 200,
                                         200, 180, 180, 180, 180, 160, 160, 200, 180, 180,
                                         180, 160, 140, 120, 180, 140, 140, 120, 120, 100};
const int LevelSpeed_hard[LevelMax] = {220, 200, 180, 160, 160, 140, 140, 200, 200, 180,
                                       180, 180, 160, 160, 140, 140, 120, 180, 160, 140,
                                       140, 120, 120, 100, 140, 120, 120, 100, 100, 80};
// Erased blocks that must be exceeded, not just reached, to leave a level: level 2 comes at 31
// blocks, not at 30.
const int LevelBlock[LevelMax] = {0,    30,   60,   100,  150,  200,  250,  300,  350,  400,
                                  500,  550,  600,  650,  700,  900,  950,  1000, 1050, 1100,
                                  1300, 1350, 1400, 1450, 1500, 1800, 1950, 2100, 2300, 2500};
// Vertical offset of the displaced block, indexed by its remaining SwapTimer. With three swap
// frames it reads entry 2, then entry 1, giving offsets of 4 and 6 pixels before the block settles
// at 0.
const int SwapTable[SwapTableSize] = {0, 6, 4, 0, 0};

namespace {

constexpr int CellPixels = 24;
constexpr int TopRow = FieldRows - 1;
constexpr int FirstPlayCell = FieldWidth; // row 1, column 0
constexpr int TopRowCell = TopRow * FieldWidth;

constexpr int InitColorNum = 3;
constexpr int InitNextInterval = 150; // frames
constexpr int MinRunLength = 4;
constexpr int FlashFrames = 15;
constexpr int FlashSoundTimer = 10; // LineTimer value of the 6th flash frame
constexpr int SwapFrames = 3;
// PopupFrames times PopupStep has to equal CellPixels (4 * 6 = 24), or a rising row would jump on
// its last frame.
constexpr int PopupFrames = 4;
constexpr int PopupStep = 6; // pixels per frame
// Likewise DropFramesPerRow times DropStep has to make one cell: 2 * 12 = 24.
constexpr int DropFramesPerRow = 2;
constexpr int DropStep = 12;  // pixels per frame
constexpr int WarnTimer = 10; // frames before a rise

} // namespace

// Row 0 is excluded: its blocks are still coming in, so they can neither be moved nor count
// towards a run.
static bool InPlay(int x, int y)
{
    return x >= 0 && x < FieldWidth && y >= 1 && y < FieldRows;
}

// Does no bounds check; callers test with InPlay or keep their loops within the field.
static Block *Cell(TPuzzleBase *self, int x, int y)
{
    return self->Field[y * FieldWidth + x];
}

// Sets only the difficulty; the board stays empty until TPuzzleBase_GameInit. Returns null when
// memory runs out.
TPuzzleBase *TPuzzleBase_Create(int difficult)
{
    // Value-initialised, so every Field cell starts null.
    TPuzzleBase *self = new (std::nothrow) TPuzzleBase();
    if (!self) {
        return nullptr;
    }
    self->Difficult = difficult;
    return self;
}

void TPuzzleBase_Destroy(TPuzzleBase *self)
{
    delete self;
}

// Finds a free pool entry but does not reserve it: the caller must give it a non-zero Color before
// asking again, or the same block is returned twice. Null means that the pool is used up.
Block *GetBlock(TPuzzleBase *self)
{
    if (!self) {
        return nullptr;
    }
    for (Block &b : self->Item) {
        if (b.Color == 0) {
            return &b;
        }
    }
    return nullptr;
}

int GetBlockColor(TPuzzleBase *self)
{
    if (!self) {
        return 0;
    }
    // A colour count outside the table would divide by zero or read past it.
    int n = self->ColorNum;
    if (n < 1) {
        n = 1;
    } else if (n > ColorMax) {
        n = ColorMax;
    }
    return self->BlockColor[std::rand() % n];
}

// Emptying the cells does not release their blocks, since only Color 0 does that.
// TPuzzleBase_GameInit therefore resets the pool before calling this.
void SetBlock(TPuzzleBase *self)
{
    if (!self) {
        return;
    }
    for (Block *&cell : self->Field) {
        cell = nullptr;
    }
    constexpr int StartCells = 4 * FieldWidth; // rows 0 to 3
    for (int i = 0; i < StartCells; i++) {
        Block *b = GetBlock(self);
        if (!b) {
            return;
        }
        self->Field[i] = b;
        // The added 1 keeps colour value 0 apart from the free mark, and storing it is what claims
        // the block.
        b->Color = GetBlockColor(self) + 1;
        b->LineCheck = 1;
        b->LineBlock = 0;
    }
}

void TPuzzleBase_GameInit(TPuzzleBase *self, int col)
{
    if (!self) {
        return;
    }
    for (Block *&cell : self->Field) {
        cell = nullptr;
    }
    for (Block &b : self->Item) {
        b = Block{};
    }
    self->GameStep = STEP_PAUSE;
    self->Animation = 0;
    self->CharaColor = col;
    self->Level = 1;
    // These two defaults remain in force only if TPuzzleBase_GameLevel does not recognise the
    // difficulty.
    self->ColorNum = InitColorNum;
    self->NextInterval = InitNextInterval;
    self->NextTimer = 0;
    self->EraseBlock = 0;
    self->EraseScore = 0;
    self->Score = 0;
    self->Combo = 1;
    self->GameOver = 0;
    TPuzzleBase_GameLevel(self, 1);
    // The palette has to be filled before SetBlock, which draws its colours from it.
    for (int i = 0; i < ColorMax; i++) {
        self->BlockColor[i] = BlockColorSet[i];
    }
    SetBlock(self);
    self->UA.X = 4;
    self->UA.Y = 4;
    self->UA.SwapTimer = 0;
    self->UA.SwapOffsetX = 0;
    self->UA.SwapOffsetY = 0;
    self->UA.PopupTimer = 0;
    self->UA.PopupOffset = 0;
}

// Turns a level, clamped to the table range, into a colour count and a rise interval. An unknown
// difficulty leaves both as they were. NextTimer is not touched, so a new interval starts with the
// next rise.
void TPuzzleBase_GameLevel(TPuzzleBase *self, int lset)
{
    if (!self) {
        return;
    }
    int i = lset - 1;
    if (i < 0) {
        i = 0;
    } else if (i > LevelMax - 1) {
        i = LevelMax - 1;
    }
    const int *colors = nullptr;
    const int *speed = nullptr;
    switch (self->Difficult) {
    case LevelEasy:
        colors = LevelColor_easy;
        speed = LevelSpeed_easy;
        break;
    case LevelNormal:
        colors = LevelColor_normal;
        speed = LevelSpeed_normal;
        break;
    case LevelHard:
        colors = LevelColor_hard;
        speed = LevelSpeed_hard;
        break;
    default:
        return;
    }
    self->ColorNum = colors[i];
    self->NextInterval = 2 * speed[i];
}

// Returns 1 when it has raised Level by one. It does not apply the new level's colours and speed;
// that takes a call to TPuzzleBase_GameLevel. With 65 blocks erased at level 1, lv is 2, so two
// calls lead to levels 2 and 3 and a third returns 0.
int TPuzzleBase_LevelCheck(TPuzzleBase *self)
{
    if (!self) {
        return 0;
    }
    int lv = 0;
    for (int i = 0; i < LevelMax; i++) {
        if (LevelBlock[i] < self->EraseBlock) {
            lv = i;
        }
    }
    // One erasure may pass two thresholds; stepping up whenever the level
    // lags lets successive calls catch up one level at a time.
    if (self->Level <= lv && self->Level < LevelMax) {
        self->Level += 1;
        return 1;
    }
    return 0;
}

// Writes whatever step it is given and does not remember the one it replaces, so the caller
// decides where play resumes.
void TPuzzleBase_GamePause(TPuzzleBase *self, int mode)
{
    if (!self) {
        return;
    }
    self->GameStep = mode;
}

// ---- moves and swaps ----

static void StartSwap(Block *b, int side, int offx, int offy)
{
    b->SwapSide = side;
    b->SwapTimer = SwapFrames;
    b->SwapOffsetX = offx;
    b->SwapOffsetY = offy;
    b->LineCheck = 1;
}

// Exchanges the block with its neighbour, or moves it into an empty cell, and returns 1 if the
// request was taken. Field changes immediately and only the offsets animate. UA receives the swap
// timer and offsets, while its X and Y stay as they are.
int TPuzzleBase_MoveRequest(TPuzzleBase *self, int posx, int posy, int dir)
{
    if (!self) {
        return 0;
    }
    // The cursor limits keep real requests inside the play area; anything
    // else would read or write outside the field.
    if (!InPlay(posx, posy)) {
        return 0;
    }
    // In the one frame after a flash or a fall has begun from rest the
    // player control can still ask; a swap then would freeze the marked or
    // falling blocks mid-way, so that frame refuses.
    if ((self->GameStep == STEP_LINEFLASH || self->GameStep == STEP_DROPWORK) && self->Animation == 0) {
        return 0;
    }
    const int from = posy * FieldWidth + posx;
    Block *master = self->Field[from];
    if (!master) {
        return 0;
    }
    if ((posx == 0 && dir == MOVE_LEFT) || (posx == FieldWidth - 1 && dir == MOVE_RIGHT)) {
        return 0;
    }
    if ((posy == 1 && dir == MOVE_DOWN) || (posy == TopRow && dir == MOVE_UP)) {
        return 0;
    }
    int tx = posx;
    int ty = posy;
    int offx = 0; // where the master came from, seen from its new cell
    int offy = 0;
    switch (dir) {
    case MOVE_UP:
        if (!Cell(self, posx, posy - 1)) {
            return 0; // nothing beneath it to lift it from
        }
        if (!Cell(self, posx, posy + 1)) {
            // A block is never pushed up into empty space.
            self->GameStep = STEP_SWAP;
            // Nothing is exchanged, but the request counts as taken: with no timers running, the
            // next STEP_SWAP frame goes straight on to drops and lines.
            return 1;
        }
        ty = posy + 1;
        offy = CellPixels;
        break;
    case MOVE_DOWN:
        ty = posy - 1;
        offy = -CellPixels;
        break;
    case MOVE_LEFT:
        tx = posx - 1;
        offx = CellPixels;
        break;
    case MOVE_RIGHT:
        tx = posx + 1;
        offx = -CellPixels;
        break;
    default:
        self->GameStep = STEP_SWAP;
        return 1;
    }
    const int to = ty * FieldWidth + tx;
    Block *slave = self->Field[to];
    self->Field[to] = master;
    self->Field[from] = slave;
    StartSwap(master, SWAP_MASTER, offx, offy);
    // An empty target has no partner to animate; the vacated cell is then null, and DropRequest
    // lets the blocks above it fall once the swap ends.
    if (slave) {
        StartSwap(slave, SWAP_SLAVE, -offx, -offy);
    }
    self->UA.SwapTimer = SwapFrames;
    self->UA.SwapOffsetX = offx;
    self->UA.SwapOffsetY = offy;
    self->GameStep = STEP_SWAP;
    return 1;
}

// Returns 1 while a swap is still under way and 0 on the very frame the last timer runs out, so
// STEP_SWAP goes on to drops and lines in that same frame.
int MoveWork(TPuzzleBase *self)
{
    if (!self) {
        return 0;
    }
    int working = 0;
    for (int i = FirstPlayCell; i < FieldCells; i++) {
        Block *b = self->Field[i];
        if (!b || b->SwapTimer <= 0) {
            continue;
        }
        b->SwapTimer -= 1;
        if (b->SwapTimer == 0) {
            b->SwapSide = SWAP_NONE;
            b->SwapOffsetX = 0;
            b->SwapOffsetY = 0;
            continue;
        }
        // Every start offset is even, so the block shows in its new cell at once.
        b->SwapOffsetX %= 2;
        b->SwapOffsetY %= 2;
        working = 1;
        if (b->SwapSide == SWAP_SLAVE && b->SwapTimer < SwapTableSize) {
            // The remainder above has already removed the previous table value, which is even, so
            // the offsets are 4 and then 6 rather than a growing sum.
            b->SwapOffsetY += SwapTable[b->SwapTimer];
        }
    }
    Cursor &ua = self->UA;
    if (ua.SwapTimer > 0) {
        ua.SwapTimer -= 1;
        if (ua.SwapTimer == 0) {
            ua.SwapOffsetX = 0;
            ua.SwapOffsetY = 0;
        } else {
            ua.SwapOffsetX %= 2;
            ua.SwapOffsetY %= 2;
        }
    }
    return working;
}

// ---- rising rows ----

int FieldHeight(TPuzzleBase *self)
{
    if (!self) {
        return 0;
    }
    for (int y = TopRow; y >= 0; y--) {
        for (int x = 0; x < FieldWidth; x++) {
            if (Cell(self, x, y)) {
                return TopRow - y;
            }
        }
    }
    return 0;
}

// Moves every row up by one and fills row 0 with new blocks. The old row 0 enters play with its
// LineCheck flag still set, so its runs are looked for after the rise.
void PopupNext(TPuzzleBase *self)
{
    if (!self) {
        return;
    }
    // The top row is overwritten; a block there would drop out of the field
    // while still holding its pool entry.
    for (int x = 0; x < FieldWidth; x++) {
        if (Cell(self, x, TopRow)) {
            return;
        }
    }
    // Runs from the top down so that each cell is copied upwards before the row beneath overwrites
    // it.
    for (int i = TopRowCell - 1; i >= 0; i--) {
        Block *b = self->Field[i];
        self->Field[i + FieldWidth] = b;
        if (b) {
            b->PopupTimer = PopupFrames;
            b->PopupOffset = CellPixels;
        }
    }
    for (int i = 0; i < FieldWidth; i++) {
        self->Field[i] = nullptr;
    }
    for (int i = 0; i < FieldWidth; i++) {
        Block *b = GetBlock(self);
        if (!b) {
            // With the pool used up, the rest of row 0 stays empty.
            break;
        }
        self->Field[i] = b;
        b->Color = GetBlockColor(self) + 1;
        b->PopupTimer = PopupFrames;
        b->PopupOffset = CellPixels;
        b->LineCheck = 1;
    }
    Cursor &ua = self->UA;
    // A cursor holding a block rises with it, so that it still points at the same block.
    if (ua.HaveBlock == 1 && ua.Y < TopRow) {
        ua.Y += 1;
        ua.PopupTimer = PopupFrames;
        ua.PopupOffset = CellPixels;
    }
}

// Animates a rise and counts down to the next one. Returns 1 on the frame a rise finishes: the
// offset goes 24, 18, 12, 6, 0, so on the fourth call. It goes through the pool rather than the
// play area because the blocks of row 0 rise as well.
int PopupWork(TPuzzleBase *self)
{
    if (!self) {
        return 0;
    }
    int r = 0;
    for (Block &b : self->Item) {
        if (b.Color == 0 || b.PopupTimer == 0) {
            continue;
        }
        b.PopupTimer -= 1;
        b.PopupOffset -= PopupStep;
        if (b.PopupOffset < 0 || b.PopupTimer == 0) {
            b.PopupOffset = 0;
            r = 1;
        }
    }
    Cursor &ua = self->UA;
    if (ua.PopupTimer > 0) {
        ua.PopupTimer -= 1;
        ua.PopupOffset -= PopupStep;
        if (ua.PopupOffset < 0 || ua.PopupTimer == 0) {
            ua.PopupOffset = 0;
        }
    }
    if (self->NextTimer > 0) {
        self->NextTimer -= 1;
    }
    // At 0 the timer waits for STEP_NORMAL, so no row is pushed in while blocks are swapping,
    // flashing or falling; an overdue rise comes on the first normal frame.
    if (self->NextTimer == 0 && self->GameStep == STEP_NORMAL) {
        self->NextTimer = self->NextInterval;
        if (FieldHeight(self) == 0) {
            self->GameOver = 1;
        } else {
            PopupNext(self);
        }
    }
    // The timer drops by one per call, so testing for equality sounds the warning once per
    // countdown.
    if (self->NextTimer == WarnTimer) {
        SoundSE(SeRiseWarning);
    }
    return r;
}

// ---- line erase and drop ----

// Whether the cell continues a run of colour: inside the play area and
// holding a block of that colour.
static bool Continues(TPuzzleBase *self, int x, int y, int color)
{
    if (!InPlay(x, y)) {
        return false;
    }
    const Block *b = Cell(self, x, y);
    return b && b->Color == color;
}

static void Mark(Block *b)
{
    b->LineBlock = 1;
    b->LineTimer = FlashFrames;
}

// Returns how many blocks of the run through this cell are newly marked for erasure. Callers pass
// layer 0, which finds one end; layer 1 measures back from there, and layer 2 marks on the way
// forward again. Each pass ends at the opposite end of the run, so the direction is negated each
// time.
int LineCount(TPuzzleBase *self, int x, int y, int dx, int dy, int layer)
{
    if (!self || !InPlay(x, y) || (dx == 0 && dy == 0)) {
        return 0;
    }
    Block *start = Cell(self, x, y);
    if (!start) {
        return 0;
    }
    const int color = start->Color;
    switch (layer) {
    case 0:
        // Walk to the far end, then count back from there.
        while (Continues(self, x + dx, y + dy, color)) {
            x += dx;
            y += dy;
        }
        return LineCount(self, x, y, -dx, -dy, 1);
    case 1: {
        int count = 0;
        int ready = start->LineBlock ? 1 : 0;
        for (;;) {
            count += 1;
            if (!Continues(self, x + dx, y + dy, color)) {
                break;
            }
            x += dx;
            y += dy;
            if (Cell(self, x, y)->LineBlock) {
                ready += 1;
            }
        }
        // A run whose blocks are all marked was already found from another of its flagged blocks,
        // and must not score again.
        if (count < MinRunLength || ready >= count) {
            return 0;
        }
        return LineCount(self, x, y, -dx, -dy, 2);
    }
    case 2: {
        int count = 0;
        // Read before Mark sets the flag, or the first block would seem to have been marked
        // earlier.
        int ready = start->LineBlock ? 1 : 0;
        Mark(start);
        for (;;) {
            count += 1;
            if (!Continues(self, x + dx, y + dy, color)) {
                break;
            }
            x += dx;
            y += dy;
            Block *b = Cell(self, x, y);
            if (b->LineBlock) {
                ready += 1;
            }
            Mark(b);
        }
        // Blocks shared with a crossing run count once: a row of four and a column of four meeting
        // in one block give 4 + 3 = 7.
        return count - ready;
    }
    default:
        return 0;
    }
}

// Searches both axes from each flagged block and clears the flag. A new run needs at least one
// block that has moved or arrived, so unflagged blocks need no search of their own. The scan skips
// row 0, whose blocks keep their flags until they rise.
int LineCheck(TPuzzleBase *self)
{
    if (!self) {
        return 0;
    }
    int n = 0;
    for (int y = 1; y < FieldRows; y++) {
        for (int x = 0; x < FieldWidth; x++) {
            Block *b = Cell(self, x, y);
            if (!b || b->LineCheck != 1) {
                continue;
            }
            b->LineCheck = 0;
            n += LineCount(self, x, y, 1, 0, 0);
            n += LineCount(self, x, y, 0, 1, 0);
        }
    }
    return n;
}

// Counts down the flash and removes blocks when it ends. The removing frame still returns 1, so a
// 15-frame flash is reported as over on the 16th call, when the cells are already empty.
int LineWork(TPuzzleBase *self)
{
    if (!self) {
        return 0;
    }
    int working = 0;
    int sound = 0;
    for (int i = FirstPlayCell; i < FieldCells; i++) {
        Block *b = self->Field[i];
        if (!b || b->LineTimer <= 0) {
            continue;
        }
        working = 1;
        if (b->LineTimer == FlashSoundTimer) {
            sound = 1;
        }
        b->LineTimer -= 1;
        if (b->LineTimer == 0) {
            // Color 0 returns the block to the pool, so its cell has to be cleared in the same
            // pass; otherwise GetBlock could hand out a block that the field still holds.
            b->Color = 0;
            b->LineBlock = 0;
            b->LineCheck = 0;
            self->Field[i] = nullptr;
        }
    }
    if (sound) {
        SoundSE(SePip);
    }
    return working;
}

// Moves each unsupported block to its landing cell at once and returns 1 if any moved. The scan
// goes upwards, so a block whose support has just fallen finds the cell below empty and follows in
// the same pass.
int DropRequest(TPuzzleBase *self)
{
    if (!self) {
        return 0;
    }
    int moved = 0;
    // Row 1 stands on the incoming row, which is always full; nothing ever
    // falls into it.
    for (int c = 2 * FieldWidth; c < FieldCells; c++) {
        Block *b = self->Field[c];
        if (!b || self->Field[c - FieldWidth]) {
            continue;
        }
        int land = c - FieldWidth;
        while (land - FieldWidth >= FirstPlayCell && !self->Field[land - FieldWidth]) {
            land -= FieldWidth;
        }
        // Rows fallen: from row 5 to row 3, t is 2, giving 4 frames and a 48-pixel offset, which
        // DropWork uses up at 12 per frame.
        const int t = (c - land) / FieldWidth;
        b->LineCheck = 1;
        b->DropCheck = 1;
        b->DropTimer = DropFramesPerRow * t;
        b->DropOffset = CellPixels * t;
        self->Field[land] = b;
        self->Field[c] = nullptr;
        moved = 1;
    }
    return moved;
}

// Unlike MoveWork, it still returns 1 on the frame a block lands, so the line check is requested
// one call later.
int DropWork(TPuzzleBase *self)
{
    if (!self) {
        return 0;
    }
    int working = 0;
    for (int i = FirstPlayCell; i < FieldCells; i++) {
        Block *b = self->Field[i];
        if (!b || b->DropTimer <= 0) {
            continue;
        }
        b->DropTimer -= 1;
        working = 1;
        if (b->DropTimer == 0) {
            b->DropOffset = 0;
        } else {
            b->DropOffset -= DropStep;
        }
    }
    return working;
}

// ---- step machine ----

static void ScoreLines(TPuzzleBase *self, int n)
{
    // Four blocks score 40, five score 80 and seven score 160, times Combo: four blocks at Combo 2
    // give 80.
    self->EraseScore = (40 * n - 120) * self->Combo;
    self->EraseBlock += n;
    self->Score += self->EraseScore;
    SoundSE(SeDing);
}

// Runs one frame of the current step. A typical chain goes from line check to flash, drop check,
// drop and back to line check, until no run is found and play returns to normal.
void TPuzzleBase_GameExec(TPuzzleBase *self)
{
    if (!self) {
        return;
    }
    switch (self->GameStep) {
    case STEP_PAUSE:
        // Reloading the timer on every paused frame gives the player a full interval before the
        // next rise once play goes on.
        self->NextTimer = self->NextInterval;
        break;
    case STEP_NORMAL:
        // Animation stays 0 until the first frame of a flash or fall has run, which is how
        // TPuzzleBase_MoveRequest recognises one that has only just been set.
        self->Animation = 0;
        self->Combo = 1;
        if (PopupWork(self)) {
            self->GameStep = STEP_LINECHECK;
        }
        break;
    case STEP_SWAP: {
        PopupWork(self);
        if (MoveWork(self)) {
            break;
        }
        if (DropRequest(self)) {
            self->GameStep = STEP_DROPWORK;
            break;
        }
        const int watch = LineCheck(self);
        if (watch > 0) {
            ScoreLines(self, watch);
            self->GameStep = STEP_LINEFLASH;
        } else {
            self->GameStep = STEP_DROPCHECK;
        }
        break;
    }
    case STEP_LINECHECK: {
        const int watch = LineCheck(self);
        if (watch > 0) {
            ScoreLines(self, watch);
            self->GameStep = STEP_LINEFLASH;
        } else {
            self->GameStep = STEP_NORMAL;
        }
        break;
    }
    case STEP_LINEFLASH:
        self->Animation = 1;
        PopupWork(self);
        if (!LineWork(self)) {
            // Raised after each flash and reset only in STEP_NORMAL, so lines formed by the
            // falling blocks score at a higher multiple.
            self->Combo += 1;
            self->GameStep = STEP_DROPCHECK;
        }
        break;
    case STEP_DROPCHECK:
        // Even when nothing falls, lines are checked once more before play returns to normal.
        self->GameStep = DropRequest(self) ? STEP_DROPWORK : STEP_LINECHECK;
        break;
    case STEP_DROPWORK:
        self->Animation = 1;
        PopupWork(self);
        if (!DropWork(self)) {
            self->GameStep = STEP_LINECHECK;
        }
        break;
    case STEP_LINEERASE:
    case STEP_END:
    default:
        break;
    }
}
