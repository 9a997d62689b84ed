// The sprites of one game: background, character, field, cursor, numbers,
// sparkles and the opening and closing titles, set anew every tick from the
// rules' state. The display owns its TPuzzleBase and borrows everything else.
#include "puz_disp.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "grp_screen.h"
#include "grp_sprite.h"
#include "puz_base.h"
#include "sheet_map.h"
#include "sprite_slots.h"
#include "texture_slots.h"

// ---- offset sine and cosine tables ----

// The constant is the game's own rounded pi, not M_PI: the tables, and so the
// sparkle directions and the letter bounce, are made from this value.
static constexpr double DispPi = 3.1415926;
static constexpr int WaveZero = 32768;  // table value standing for 0
static constexpr int WaveScale = 32768; // table value - WaveZero = function x 32768
static constexpr int WaveDegrees = 360;

// Only the scaled function is truncated, so a negative swing rounds toward
// the zero line: the sine bottoms out at 1 (270 degrees), never at 0.
static int WaveEntry(double f)
{
    return WaveZero + static_cast<int>(WaveScale * f);
}
static int SinEntry(int d)
{
    return WaveEntry(std::sin(d * DispPi / 180.0));
}
static int CosEntry(int d)
{
    return WaveEntry(std::cos(d * DispPi / 180.0));
}

#define DISP_R10(F, b)                                                                                       \
    F((b) + 0), F((b) + 1), F((b) + 2), F((b) + 3), F((b) + 4), F((b) + 5), F((b) + 6), F((b) + 7),          \
        F((b) + 8), F((b) + 9)
#define DISP_R60(F, b)                                                                                       \
    DISP_R10(F, (b) + 0), DISP_R10(F, (b) + 10), DISP_R10(F, (b) + 20), DISP_R10(F, (b) + 30),               \
        DISP_R10(F, (b) + 40), DISP_R10(F, (b) + 50)
#define DISP_R360(F)                                                                                         \
    DISP_R60(F, 0), DISP_R60(F, 60), DISP_R60(F, 120), DISP_R60(F, 180), DISP_R60(F, 240), DISP_R60(F, 300)

// Filled once at start-up from the formula itself, so the tables cannot drift
// from it; nothing reads them before main runs.
const int disp_sin[360] = {DISP_R360(SinEntry)};
const int disp_cos[360] = {DISP_R360(CosEntry)};

#undef DISP_R360
#undef DISP_R60
#undef DISP_R10

// Every angle the display computes goes through here, so a negative or
// oversized value still picks an entry of the table.
static int Wrap(int v, int n)
{
    int r = v % n;
    return r < 0 ? r + n : r;
}

// ---- layout ----

struct ModeLayout {
    int fieldpos_x;
    int first_texture;
    int first_sprite;
};
// The second player's layout starts one stride on in both, its pictures
// and its sprites interleaved with the first one's.
static constexpr ModeLayout ModeTable[3] = {
    {4, TextureParts, DisplayFirstSprite},                                                // MODE_CHALLENGE
    {0, TextureParts, DisplayFirstSprite},                                                // MODE_1P
    {240, TextureParts + DisplayTextureStride, DisplayFirstSprite + DisplaySpriteStride}, // MODE_2P
};
// Every layout's table stays inside the screen's slots.
static_assert(ModeTable[MODE_2P].first_texture + DisplayTextureStride * (DispTextureMax - 1) < TextureMax,
              "the display's pictures must fit the texture bank");
static_assert(ModeTable[MODE_2P].first_sprite + DisplaySpriteStride * (DispObjMax - 1) < SpriteMax,
              "the display's objects must fit the sprite slots");
static constexpr int Opaque = 255;

// field geometry
static constexpr int CellSize = 24;
static constexpr int RowTopBase = 220;     // row r >= 1 has its top at 220 - 24r
static constexpr int IncomingRowTop = 224; // row 0 sits 4 pixels lower, under the strip
static constexpr int CursorFrameShift = 4;

// Stands in for any sprite slot the screen could not create, so that drawing
// needs no check per sprite. It is in no screen list and is never drawn.
static TGameSprite SpareSprite;

static void ShowRect(TPuzzleDisp *self, TGameSprite *spr, int x, int y, const SheetRect &r)
{
    TGameSprite_Show(spr, self->texture[0], x, y, r.w, r.h, r.x, r.y);
}

static void Hide(TGameSprite *spr)
{
    spr->DispSw = 0;
}

// ---- create / destroy ----

TPuzzleDisp *TPuzzleDisp_Create(int mode, int level, TGameScreen *scr)
{
    // The layout table has no row for any other mode, and without a screen
    // there are no sprites to draw with.
    if (mode < MODE_CHALLENGE || mode > MODE_2P || !scr) {
        return nullptr;
    }
    auto *self = new (std::nothrow) TPuzzleDisp();
    if (!self) {
        return nullptr;
    }
    const ModeLayout &lay = ModeTable[mode];
    self->puz_mode = mode;
    self->screen = scr;
    self->disptimer = 0;
    self->fieldpos_x = lay.fieldpos_x;
    for (int i = 0; i < DispTextureMax; i++) {
        self->texture[i] = TGameScreen_GetTexture(scr, lay.first_texture + DisplayTextureStride * i);
    }
    for (int k = 0; k < DispObjMax; k++) {
        TGameSprite *spr = TGameScreen_GetSprite(scr, lay.first_sprite + DisplaySpriteStride * k);
        self->obj[k] = spr ? spr : &SpareSprite;
    }
    for (int k = 0; k < KiraMax; k++) {
        self->kirakira[k].DispSw = 0;
        self->kirakira[k].obj = self->obj[ObjKira + k];
    }
    static constexpr int TanukiStartY[TanukiMax] = {400, 500, 600, 700};
    static constexpr int TanukiXRange = 132;
    for (int i = 0; i < TanukiMax; i++) {
        self->tanuki[i].y = TanukiStartY[i];
    }
    for (int i = 0; i < TanukiMax; i++) {
        self->tanuki[i].x = rand() % TanukiXRange;
    }
    self->super = TPuzzleBase_Create(level);
    if (!self->super) {
        delete self;
        return nullptr;
    }
    return self;
}

void TPuzzleDisp_Destroy(TPuzzleDisp *self)
{
    if (!self) {
        return;
    }
    TPuzzleDisp_DispClear(self);
    TPuzzleBase_Destroy(self->super);
    delete self;
}

void TPuzzleDisp_DispClear(TPuzzleDisp *self)
{
    if (!self) {
        return;
    }
    for (int k = 0; k < DispObjMax; k++) {
        Hide(self->obj[k]);
    }
}

// ---- background, blocks, cursor, next-rise indicator ----

static void DispBack(TPuzzleDisp *self)
{
    static constexpr SheetRect StripBottom = {4, 220, 192, 4};
    static constexpr SheetRect StripTop = {81, 0, 192, 4};
    const SheetRect &bg = PartsBackground;
    ShowRect(self, self->obj[ObjBack], 0, 0, bg);
    // Each strip copies the background from under itself.
    ShowRect(self, self->obj[ObjStripBottom], StripBottom.x, StripBottom.y, StripBottom);
    ShowRect(self, self->obj[ObjStripTop], StripTop.x, StripTop.y, StripTop);
}

static void DispEraseBlock(TPuzzleDisp *self, TGameSprite *obj, Block *bl)
{
    static constexpr int BurstFrom = 2; // LineTimer 2 and 1 show the burst tile
    static constexpr int SparkleAt = 3; // LineTimer at which the block bursts
    static constexpr int SparkleCount = 3;
    static constexpr int SparkleSpeed = 60;
    const int v = bl->LineTimer;
    if (v <= BurstFrom) {
        obj->tx = PartsBurstTile.x;
        obj->ty = PartsBurstTile.y;
    } else if (v % 2 == 0) {
        obj->tx = PartsFlashTile.x;
        obj->ty = PartsFlashTile.y;
    }
    if (v == SparkleAt) {
        const int cx = obj->x + CellSize / 2;
        const int cy = obj->y + CellSize / 2;
        for (int n = 0; n < SparkleCount; n++) {
            TPuzzleDisp_KiraRequest(self, cx, cy, SparkleSpeed);
        }
    }
}

static void DispBlock(TPuzzleDisp *self)
{
    TPuzzleBase *base = self->super;
    for (int i = 0; i < FieldCells; i++) {
        TGameSprite *obj = self->obj[ObjBlock + i];
        Block *bl = base->Field[i];
        if (!bl) {
            Hide(obj);
            continue;
        }
        const int row = i / FieldWidth;
        const int col = i % FieldWidth;
        const int top = row == 0 ? IncomingRowTop : RowTopBase - CellSize * row;
        const int x = self->fieldpos_x + CellSize * col + bl->SwapOffsetX;
        const int y = top + bl->SwapOffsetY + bl->PopupOffset - bl->DropOffset;
        const int c = bl->Color;
        if (c >= 1 && c <= BlockColorLast) {
            TGameSprite_Show(obj, self->texture[0], x, y, BlockTileSize, BlockTileSize,
                             (c - 1) * BlockTileSize, BlockTileY);
        } else if (c >= GameoverColorFirst && c <= GameoverColorLast) {
            TGameSprite_Show(obj, self->texture[0], x, y, BlockTileSize, BlockTileSize,
                             (c - GameoverColorFirst) * BlockTileSize, GameoverTileY);
        } else {
            // A colour the sheet has no tile for would read from outside
            // the tile rows, so the block is not drawn. Its erase still
            // bursts, so the random sequence stays that of any block.
            TGameSprite_Show(obj, self->texture[0], x, y, BlockTileSize, BlockTileSize, PartsBurstTile.x,
                             PartsBurstTile.y);
            Hide(obj);
        }
        if (bl->LineTimer > 0) {
            DispEraseBlock(self, obj, bl);
        }
    }
}

static void DispCursor(TPuzzleDisp *self)
{
    const Cursor &ua = self->super->UA;
    const int x = self->fieldpos_x + CellSize * ua.X + ua.SwapOffsetX;
    const int y = RowTopBase - CellSize * ua.Y + ua.SwapOffsetY + ua.PopupOffset;
    const SheetRect &frame = ua.HaveBlock == 0 ? PartsCursorFree : PartsCursorHolding;
    ShowRect(self, self->obj[ObjCursor], x + CursorFrameShift, y + CursorFrameShift, frame);
    if (ua.HaveBlock == 1) {
        ShowRect(self, self->obj[ObjHeldFlash], x, y, PartsHeldFlash[self->disptimer % 2 != 0 ? 1 : 0]);
    } else {
        Hide(self->obj[ObjHeldFlash]);
    }
}

static void DispNext(TPuzzleDisp *self)
{
    static constexpr int NextWarn = 48; // ticks before a rise the indicator starts to blink
    static constexpr int NextX = 80;
    static constexpr int NextY = 212;
    const int t = self->super->NextTimer;
    const int frame = (t < NextWarn && t % 2 != 0) ? 1 : 0;
    ShowRect(self, self->obj[ObjNext], self->fieldpos_x + NextX, NextY, PartsNextIndicator[frame]);
}

// ---- character and drifting objects ----

static constexpr int animekoma_x[8] = {0, 0, 0, 0, 0, 1, 0, 1};
static constexpr int animekoma_y[8] = {0, 0, 0, 0, 0, 0, 256, 0};

static void DispChara(TPuzzleDisp *self)
{
    static constexpr int StepFrames = 8;
    static constexpr int Steps = 8;
    static constexpr int CharaTop = 4;
    static constexpr int CharaSourceY = 16;
    static constexpr int TanukiRespawnY = 340;
    static constexpr int TanukiRespawnRange = 40;
    static constexpr int TanukiXRange = 132;
    static constexpr int TanukiLeft = 20;
    static constexpr int SwayPeriod = 120; // pixels of rising per sway
    static constexpr int SwayDiv = 8192;   // 0..65535 down to 0..7 pixels

    // Fetched anew every frame: the trial game reloads this slot mid-game,
    // which frees the picture we saw last frame.
    SDL_Surface *pic = TGameScreen_GetTexture(self->screen, TextureCharacter);
    self->texture[DisplayTextureCharacter] = pic; // the same slot in every layout
    const int step = Wrap(self->disptimer / StepFrames, Steps);
    TGameSprite_Show(self->obj[ObjChara], pic, self->fieldpos_x, CharaTop, CharaW, CharaH,
                     CharaW * animekoma_x[step], animekoma_y[step] + CharaSourceY);

    for (int i = 0; i < TanukiMax; i++) {
        TanuPos &tp = self->tanuki[i];
        tp.y -= 1;
        if (tp.y < 0) {
            tp.y = rand() % TanukiRespawnRange + TanukiRespawnY;
            tp.x = rand() % TanukiXRange;
        }
        const int sway = disp_sin[Wrap(3 * Wrap(tp.y, SwayPeriod), WaveDegrees)] / SwayDiv;
        ShowRect(self, self->obj[ObjTanuki + i], self->fieldpos_x + TanukiLeft + tp.x + sway, tp.y,
                 PartsTanuki);
    }
}

// ---- labels and numbers ----

static void DispNum(TPuzzleDisp *self, int x, int y, int n, int o, int num)
{
    static constexpr int MaxDigits = 9; // 10^9 still fits a signed 32-bit number
    if (n <= 0 || n > MaxDigits || o < 0 || o + n > DispObjMax) {
        return;
    }
    int limit = 1;
    for (int j = 0; j < n; j++) {
        limit *= 10;
    }
    // Counts are never negative in play; should one be, it shows as 0
    // rather than pick a digit left of the sheet's digit row.
    if (num < 0) {
        num = 0;
    }
    if (num >= limit) {
        num = limit - 1;
    }
    int div = limit / 10;
    bool shown = false;
    for (int j = 0; j < n; j++, div /= 10) {
        const int digit = num / div;
        num %= div;
        TGameSprite *spr = self->obj[o + j];
        if (j == n - 1 || digit != 0 || shown) {
            TGameSprite_Show(spr, self->texture[0], x + DigitW * j, y, DigitW, DigitH,
                             DigitX + DigitW * digit, DigitY);
            shown = true;
        } else {
            Hide(spr);
        }
    }
}

static void DispScore(TPuzzleDisp *self)
{
    const TPuzzleBase *base = self->super;
    ShowRect(self, self->obj[ObjScoreLabel], 264, 27, PartsScoreLabel);
    ShowRect(self, self->obj[ObjEraseLabel], 212, 75, PartsEraseLabel);
    ShowRect(self, self->obj[ObjLevelLabel], 269, 123, PartsLevelLabel);
    DispNum(self, 248, 48, 8, ObjScoreDigits, base->Score);
    DispNum(self, 272, 96, 5, ObjEraseDigits, base->EraseBlock);
    DispNum(self, 284, 144, 2, ObjLevelDigits, base->Level);
}

// ---- sparkles ----

static constexpr int KiraLife = 22;    // ticks
static constexpr int FixedOne = 65536; // 16.16

// Keeps an absurd launch speed from overflowing the 16.16 field.
static int ClampToInt(double v)
{
    static constexpr double Lim = 2147483647.0;
    if (v > Lim) {
        return INT32_MAX;
    }
    if (v < -Lim) {
        return -INT32_MAX;
    }
    return static_cast<int>(v);
}

void TPuzzleDisp_KiraRequest(TPuzzleDisp *self, int x, int y, int l)
{
    if (!self) {
        return;
    }
    Kira *k = nullptr;
    for (Kira &slot : self->kirakira) {
        if (slot.DispSw == 0) {
            k = &slot;
            break;
        }
    }
    if (!k) {
        return;
    }
    k->DispSw = 1;
    k->timer_end = KiraLife;
    k->timer = 0;
    k->x = static_cast<int>(static_cast<uint32_t>(x) * FixedOne);
    k->y = static_cast<int>(static_cast<uint32_t>(y) * FixedOne);
    const double f = l / 15.0;
    // Two separate angles, cosine for x first: replays depend on this order.
    const int ax = Wrap(rand(), WaveDegrees);
    k->dx = ClampToInt((disp_cos[ax] - WaveZero) * f);
    const int ay = Wrap(rand(), WaveDegrees);
    k->dy = ClampToInt((disp_sin[ay] - WaveZero) * f);
}

static void DispKira(TPuzzleDisp *self)
{
    static constexpr int SlowNum = 192; // each later move is 3/4 of the one before
    static constexpr int SlowDen = 256;
    for (Kira &k : self->kirakira) {
        if (k.DispSw != 1) {
            continue;
        }
        k.x = static_cast<int>(static_cast<uint32_t>(k.x) + static_cast<uint32_t>(k.dx));
        k.y = static_cast<int>(static_cast<uint32_t>(k.y) + static_cast<uint32_t>(k.dy));
        int alpha = Opaque;
        if (k.timer > k.timer_end / 4) {
            k.dx = static_cast<int>(static_cast<int64_t>(k.dx) * SlowNum / SlowDen);
            k.dy = static_cast<int>(static_cast<int64_t>(k.dy) * SlowNum / SlowDen);
            const int h = k.timer_end / 2;
            if (h > 0) {
                alpha = Opaque - ((k.timer - h) * Opaque) / h;
            }
            alpha = alpha < 0 ? 0 : (alpha > Opaque ? Opaque : alpha);
        }
        TGameSprite_Show(k.obj, self->texture[0], k.x / FixedOne, k.y / FixedOne, PartsSparkle.w,
                         PartsSparkle.h, PartsSparkle.x, PartsSparkle.y, static_cast<unsigned char>(alpha));
        k.timer += 1;
        if (k.timer >= k.timer_end) {
            Hide(k.obj);
            k.DispSw = 0;
        }
    }
}

// ---- one frame of play ----

void TPuzzleDisp_DispField(TPuzzleDisp *self)
{
    if (!self) {
        return;
    }
    // Wraps instead of overflowing after a very long session; the parity the
    // held-block flash reads keeps alternating across the wrap.
    self->disptimer = static_cast<int>(static_cast<uint32_t>(self->disptimer) + 1u);
    DispBack(self);
    DispBlock(self);
    DispCursor(self);
    DispChara(self);
    DispNext(self);
    DispScore(self);
    DispKira(self);
}

// ---- opening and closing titles ----

void TPuzzleDisp_DispReady(TPuzzleDisp *self, int time)
{
    static constexpr int RiseEnd = 30;
    static constexpr int StartAt = 76;
    static constexpr int TitleEnd = 150;
    static constexpr int RiseFrom = 460;
    static constexpr int RiseStep = 20; // pixels every second tick
    static constexpr int TitleY = 160;
    static constexpr int ReadyX = 8;
    static constexpr int StartX = 40;
    static constexpr int BurstDX = 97; // centre of the start title
    static constexpr int BurstY = 182;
    static constexpr int BurstSpeed = 200;
    if (!self) {
        return;
    }
    TGameSprite *spr = self->obj[ObjTitle];
    if (time < RiseEnd) {
        ShowRect(self, spr, self->fieldpos_x + ReadyX, RiseFrom - RiseStep * (time / 2), PartsReadyTitle);
    } else if (time < StartAt) {
        ShowRect(self, spr, self->fieldpos_x + ReadyX, TitleY, PartsReadyTitle);
    } else if (time < TitleEnd) {
        ShowRect(self, spr, self->fieldpos_x + StartX, TitleY, PartsStartTitle);
    } else {
        Hide(spr);
    }
    if (time == StartAt) {
        for (int n = 0; n < KiraMax; n++) {
            TPuzzleDisp_KiraRequest(self, self->fieldpos_x + BurstDX, BurstY, BurstSpeed);
        }
    }
}

void TPuzzleDisp_DispGameover(TPuzzleDisp *self, int time)
{
    struct Letter {
        int rx, ry, e, phase;
    };
    static constexpr Letter Letters[GameoverLetters] = {
        {28, 40, 40, 0},  {66, 40, 45, 7},  {103, 40, 50, 2},  {158, 40, 55, 6},
        {28, 120, 60, 4}, {73, 120, 65, 2}, {109, 120, 70, 6}, {141, 120, 75, 1},
    };
    static constexpr int StepX = 12;       // pixels left per step of t
    static constexpr int StepDegrees = 18; // bounce advance per step of t
    static constexpr int Amplitude = 6;    // pixels of bounce per step still to go
    if (!self) {
        return;
    }
    const int t = time / 2;
    for (int n = 0; n < GameoverLetters; n++) {
        const Letter &L = Letters[n];
        int x = L.rx;
        int y = L.ry;
        if (t <= L.e) {
            // 64-bit so that a far-off time cannot overflow the bounce.
            const int64_t d = static_cast<int64_t>(L.e) - t;
            const int ang = static_cast<int>((StepDegrees * d + L.phase) % WaveDegrees);
            x = static_cast<int>(L.rx + StepX * d);
            const int64_t swing =
                static_cast<int64_t>(Amplitude) * (disp_sin[Wrap(ang, WaveDegrees)] - WaveZero);
            y = static_cast<int>(L.ry + swing * d / WaveScale);
        }
        TGameSprite_Show(self->obj[ObjTitle + n], self->texture[0], x, y, GameoverLetterW[n], GameoverLetterH,
                         GameoverLetterSourceX[n], GameoverLetterY);
    }
}
