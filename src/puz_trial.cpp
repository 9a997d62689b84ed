// One trial game: ready sequence, play, miss and game-over screen, and the
// player's hold-and-drag control. Owns its display, which owns the rules.
#include "puz_trial.h"

#include <SDL.h>

#include <new>

#include "grp_preload.h"
#include "grp_screen.h"
#include "input.h"
#include "puz_base.h"
#include "puz_disp.h"
#include "sheet_map.h"
#include "sound.h"
#include "sound_ids.h"
#include "texture_slots.h"

namespace {
// The ready screen is drawn with times 0 to 168, one per tick, and play takes over on the tick
// after that.
constexpr int ReadyTicks = 169;
// Two ticks for each of rows 1 to 9. This has to change together with the row formula in StepMiss,
// or the recolouring stops short of the top or idles after it.
constexpr int MissTicks = 18;
constexpr int GameoverButtonDelay = 161; // first tick on which a press counts
constexpr int GameoverMusicStop = 321;   // from here on, leaving stops the music
constexpr int GameoverTileShift = 16;    // Color + 16 draws the game-over tile
constexpr int LevelSparkles = 16;
constexpr int LevelSparkleX = 292;
constexpr int LevelSparkleY = 152;
constexpr int LevelSparkleSpeed = 80;
constexpr int CursorTopRow = 9;
constexpr int CursorBottomRow = 1;
constexpr int CursorRightColumn = FieldWidth - 1;
} // namespace

static TPuzzleBase *Base(TPuzzleTrial *self)
{
    // Two hops: the trial's super is the display, and the display's super is the rules' state.
    // Gives nullptr when there is no display, so callers test the result once.
    return self->super ? self->super->super : nullptr;
}

// A picture that failed to load leaves its slot empty; keying it would
// dereference nothing, and the game draws on without it.
static void KeySlot(TGameScreen *screen, int slot, int r, int g, int b)
{
    SDL_Surface *pic = TGameScreen_GetTexture(screen, slot);
    if (!pic) {
        return;
    }
    // The key must be a pixel value in this picture's own format, hence the mapping from RGB. It
    // belongs to the surface, so a slot that gets a new picture has to be keyed again.
    SDL_SetColorKey(
        pic, SDL_SRCCOLORKEY,
        SDL_MapRGB(pic->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)));
}

TPuzzleTrial *TPuzzleTrial_Create(TGameScreen *scr, int level)
{
    // The empty parentheses zero every field. TPuzzleTrial_LoadTexture relies on chara_ahead
    // starting as nullptr to know that it must create the preloader.
    TPuzzleTrial *self = new (std::nothrow) TPuzzleTrial();
    if (!self) {
        return nullptr;
    }
    self->step = TInit;
    self->status = 1;
    self->screen = scr;
    self->game_level = level;
    self->readytimer = 0;
    TPuzzleTrial_LoadTexture(self);
    self->super = TPuzzleDisp_Create(MODE_CHALLENGE, level, scr);
    // Without its display or rules a trial cannot run a single tick.
    if (!self->super || !self->super->super) {
        TPuzzleTrial_Destroy(self);
        return nullptr;
    }
    return self;
}

// Also cleans up a half-built trial from TPuzzleTrial_Create, where super may still be nullptr.
// The screen was passed in and is not freed here.
void TPuzzleTrial_Destroy(TPuzzleTrial *self)
{
    if (!self) {
        return;
    }
    TPuzzleDisp_Destroy(self->super);
    TGamePreload_Destroy(self->chara_ahead);
    delete self;
}

static void StepInit(TPuzzleTrial *self, TPuzzleBase *base)
{
    TPuzzleBase_GameInit(base, 1);
    // The rules stay in this step through the whole ready sequence, although StepReady runs them
    // every tick. StepReady releases them by switching to STEP_LINECHECK.
    TPuzzleBase_GamePause(base, STEP_PAUSE);
    SoundSE(SeLaidOut);
    self->readytimer = 0;
    self->step = TReady;
}

static void StepReady(TPuzzleTrial *self, TPuzzleBase *base)
{
    TPuzzleBase_GameExec(base);
    TPuzzleDisp_DispField(self->super);
    TPuzzleDisp_DispReady(self->super, self->readytimer);
    self->readytimer += 1;
    if (self->readytimer >= ReadyTicks) {
        SoundMusic(MusicPlay);
        TPuzzleBase_GamePause(base, STEP_LINECHECK);
        self->step = TGame;
    }
}

static void StepGame(TPuzzleTrial *self, TPuzzleBase *base)
{
    // Controls come first so that a swap requested now is seen by the rules in the same tick.
    // Drawing follows the rules, so the field is shown as they left it, including on the tick that
    // ends the game.
    TPuzzleTrial_UserControl(self);
    TPuzzleBase_GameExec(base);
    if (TPuzzleBase_LevelCheck(base) == 1) {
        TPuzzleBase_GameLevel(base, base->Level);
        ChangeCharacter(self, base->Level);
        SoundSE(SeArpeggio);
        for (int i = 0; i < LevelSparkles; i++) {
            TPuzzleDisp_KiraRequest(self->super, LevelSparkleX, LevelSparkleY, LevelSparkleSpeed);
        }
    }
    TPuzzleDisp_DispField(self->super);
    if (base->GameOver == 1) {
        SoundMusicStop();
        SoundSE(SeGameOver);
        // The ready, miss and game-over steps share this counter. It still holds 169 from the
        // ready sequence, and StepMiss needs it to start at 0.
        self->readytimer = 0;
        self->step = TMiss;
    }
}

// The rules are not run here, so the field stays still while its tiles change. Timer 0 and 1 give
// row 1, and 16 and 17 give row 9.
static void StepMiss(TPuzzleTrial *self, TPuzzleBase *base)
{
    // Two ticks per row, bottom up; the incoming row 0 keeps its look.
    const int row = self->readytimer / 2 + 1;
    if (row < FieldRows) {
        for (int i = row * FieldWidth; i < (row + 1) * FieldWidth; i++) {
            Block *b = base->Field[i];
            // Each row is visited on two ticks, and this test keeps the second from shifting it
            // again. Colour 3 becomes 19, which is drawn from the same column of the game-over
            // tiles; another shift would give 35, past the last tile colour, 31.
            if (b && b->Color < GameoverTileShift) {
                b->Color += GameoverTileShift;
            }
        }
    }
    TPuzzleDisp_DispField(self->super);
    self->readytimer += 1;
    if (self->readytimer >= MissTicks) {
        SoundMusicOneshot(MusicGameOver);
        self->readytimer = 0;
        self->step = TGameover;
    }
}

static void StepGameover(TPuzzleTrial *self)
{
    TPuzzleDisp_DispGameover(self->super, self->readytimer);
    const int trig = InputJoyKeyTriger(0);
    self->readytimer += 1;
    // The timer has already been raised, so the first accepted press falls on the 161st tick,
    // drawn with time 160. Earlier presses are dropped, not remembered. Leaving before tick 321
    // lets the music play on.
    if (self->readytimer >= GameoverButtonDelay && (trig & ConfirmButtons) != 0) {
        if (self->readytimer >= GameoverMusicStop) {
            SoundMusicStop();
        }
        self->step = TEnd;
    }
}

// Runs one step per call, once a tick. A step that sets the next one takes effect on the following
// call, and after TEnd further calls do nothing.
void TPuzzleTrial_GameMain(TPuzzleTrial *self)
{
    if (!self) {
        return;
    }
    TPuzzleBase *base = Base(self);
    if (!base) {
        return;
    }
    switch (self->step) {
    case TInit:
        StepInit(self, base);
        break;
    case TReady:
        StepReady(self, base);
        break;
    case TGame:
        StepGame(self, base);
        break;
    case TMiss:
        StepMiss(self, base);
        break;
    case TGameover:
        StepGameover(self);
        break;
    default:
        break;
    }
}

// Gives 1 while the game is running and 0 once it has ended or when there is no trial.
int TPuzzleTrial_GameStat(TPuzzleTrial *self)
{
    if (!self) {
        return 0;
    }
    return self->step != TEnd ? 1 : 0;
}

void TPuzzleTrial_UserControl(TPuzzleTrial *self)
{
    if (!self) {
        return;
    }
    TPuzzleBase *base = Base(self);
    if (!base) {
        return;
    }
    // A swap under way swallows this tick's presses; they are not queued.
    if (base->GameStep == STEP_SWAP) {
        return;
    }
    Cursor &ua = base->UA;
    // Worked out afresh each tick: holding needs the button down, no animation running and a block
    // under the cursor. Letting go of the button therefore drops the block at once.
    ua.HaveBlock = 0;
    if ((InputJoyKey(0) & HoldButtons) != 0 && base->Animation == 0 &&
        base->Field[ua.Y * FieldWidth + ua.X] != nullptr) {
        ua.HaveBlock = 1;
    }
    const int trig = InputJoyKeyTriger(0);
    // Each direction starts from where the earlier ones left the cursor.
    if ((trig & PadUp) != 0 && ua.Y < CursorTopRow) {
        if (ua.HaveBlock == 1) {
            // The request must go out before the cursor moves, because it names the cell the block
            // leaves. With up and right pressed together at (2, 3), the requests are (2, 3) up,
            // then (2, 4) right, and the cursor ends at (3, 4).
            TPuzzleBase_MoveRequest(base, ua.X, ua.Y, MOVE_UP);
        }
        ua.Y += 1;
    }
    if ((trig & PadDown) != 0 && ua.Y > CursorBottomRow) {
        if (ua.HaveBlock == 1) {
            TPuzzleBase_MoveRequest(base, ua.X, ua.Y, MOVE_DOWN);
        }
        ua.Y -= 1;
    }
    if ((trig & PadLeft) != 0 && ua.X > 0) {
        if (ua.HaveBlock == 1) {
            TPuzzleBase_MoveRequest(base, ua.X, ua.Y, MOVE_LEFT);
        }
        ua.X -= 1;
    }
    if ((trig & PadRight) != 0 && ua.X < CursorRightColumn) {
        if (ua.HaveBlock == 1) {
            TPuzzleBase_MoveRequest(base, ua.X, ua.Y, MOVE_RIGHT);
        }
        ua.X += 1;
    }
}

void TPuzzleTrial_LoadTexture(TPuzzleTrial *self)
{
    if (!self) {
        return;
    }
    TGameScreen_LoadTexture(self->screen, TextureParts, PartsPictureFile);
    KeySlot(self->screen, TextureParts, PartsKeyR, PartsKeyG, PartsKeyB);
    TGameScreen_LoadTexture(self->screen, TextureCharacter, CharaPictureFiles[0]);
    KeySlot(self->screen, TextureCharacter, CharaKeyR, CharaKeyG, CharaKeyB);
    // Created once, so loading the textures again reuses the same preloader instead of leaking it.
    if (!self->chara_ahead) {
        self->chara_ahead = TGamePreload_Create(self->screen);
    }
    TGamePreload_Start(self->chara_ahead, CharaPictureFiles[1]);
}

void ChangeCharacter(TPuzzleTrial *self, int level)
{
    if (!self) {
        return;
    }
    // A new picture every five levels, from level 6 to 26.
    constexpr int FirstChange = 6;
    constexpr int LevelsPerPicture = 5;
    // Level 6 gives picture 1 and level 26 gives picture 5. Level 31 would give 6, which the
    // bounds test below rejects. Only the exact level triggers a change: going straight from 5 to
    // 7 would keep the old picture.
    if (level >= FirstChange && (level - 1) % LevelsPerPicture == 0) {
        const int picture = (level - 1) / LevelsPerPicture;
        if (picture < CharaPictures) {
            // Decoded ahead since the last change (or the game's start): only
            // the swap is left for this tick, and the next picture starts.
            TGamePreload_Put(self->chara_ahead, self->screen, TextureCharacter, CharaPictureFiles[picture]);
            if (picture + 1 < CharaPictures) {
                TGamePreload_Start(self->chara_ahead, CharaPictureFiles[picture + 1]);
            }
        }
    }
    // A picture just put into the slot needs its key set. On levels without a change this merely
    // sets the same key again.
    KeySlot(self->screen, TextureCharacter, CharaKeyR, CharaKeyG, CharaKeyB);
}
