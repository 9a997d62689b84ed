// The top-level step machine: title with its falling logo, the config
// screen, and the trial game in between. Owns the trial while it runs.
#include "gamemain.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <new>

#include "grp_screen.h"
#include "input.h"
#include "puz_base.h"
#include "puz_trial.h"
#include "sheet_map.h"
#include "sound.h"
#include "sound_ids.h"
#include "sprite_slots.h"
#include "texture_slots.h"

namespace {
// Each poll runs the one step held in self->step, and a step moves the game on by storing the
// next, which runs at the following poll. Title init leads through the logo's fall to the menu,
// and from there either to the trial steps or to the config steps; both ways come back to title
// init. The title and config init steps load a picture into the same texture slot and point
// sprites borrowed from the screen at it; the steps after them move those sprites, switch them or
// shift their source row. Level and button setting outlast these rounds.
constexpr int LogoX = 10;
constexpr int LogoRestY = 60;
constexpr int LogoFallEnd = 40;   // ticks of the straight fall
constexpr int LogoFallSpeed = 10; // pixels per tick
constexpr int LogoFallStart = -280;
constexpr int LogoBounceBase = 120;
constexpr int LogoBouncePeriod = 120; // ticks
constexpr double LogoTurn = 6.2831852;
constexpr int LogoSoundTick = 30;
constexpr int LogoLandTick = 76;
constexpr int TitleInTicks = 90;
constexpr int PushBlink = 8; // ticks shown, ticks hidden
constexpr int StartFlickerTicks = 20;

constexpr int PushX = 40, PushY = 180;
constexpr int ReleaseX = 40, ReleaseY = 210;
constexpr int LevelX = 120, LevelY = 160;
constexpr int PanelY = 48;
constexpr int PanelSlide = 8; // pixels per tick

// XOR with this mask turns either level into the other, which holds only while level is one of
// these two values.
constexpr int LevelToggle = LevelEasy ^ LevelHard;

constexpr int OpaqueAlpha = 255;
} // namespace

// A sprite slot may hold no sprite when its creation ran out of memory.
static void Show(TGameSprite *spr, int sw)
{
    if (spr) {
        spr->DispSw = sw;
    }
}

static void Place(TGameSprite *spr, int x, int y)
{
    if (spr) {
        spr->x = x;
        spr->y = y;
    }
}

// The source row ty is passed apart from the piece because some pieces have variants stacked below
// one another in the sheet: piece.y is the first, and callers add a multiple of the step height. A
// null tex is stored as it is, and the screen's drawing loop skips such a sprite even when sw is
// 1.
static void SetPiece(TGameSprite *spr, SDL_Surface *tex, int x, int y, const SheetRect &piece, int ty, int sw)
{
    if (!spr) {
        return;
    }
    spr->Texture = tex;
    spr->alpha = OpaqueAlpha;
    spr->x = x;
    spr->y = y;
    spr->w = piece.w;
    spr->h = piece.h;
    spr->tx = piece.x;
    spr->ty = ty;
    spr->DispSw = sw;
}

// Loads the title or config picture into slot 0 and keys it. A picture that
// could not be loaded leaves the slot empty: nothing to key, nothing drawn,
// and the screen's buttons work all the same.
static SDL_Surface *LoadScreenPicture(TGameMain *self, const char *file)
{
    TGameScreen_LoadTexture(self->screen, TextureScreen, file);
    SDL_Surface *pic = TGameScreen_GetTexture(self->screen, TextureScreen);
    if (pic) {
        // The key must be mapped through this picture's own pixel format, so it is set anew after
        // each load.
        SDL_SetColorKey(pic, SDL_SRCCOLORKEY, SDL_MapRGB(pic->format, TitleKeyR, TitleKeyG, TitleKeyB));
    }
    return pic;
}

int TGameMain_LogoY(int titletimer)
{
    if (titletimer <= LogoFallEnd) {
        // Tick 0 gives -280, tick 30 gives 20 and tick 40 gives 120, the height at which the sine
        // below takes over without a jump.
        return LogoFallSpeed * titletimer + LogoFallStart;
    }
    const double t = static_cast<double>(static_cast<float>(titletimer - LogoFallEnd));
    // The cast drops the fraction: at tick 45, t is 5, the sine of 15 degrees times 120 is 31.06,
    // and the logo stands at 120 - 31 = 89. At tick 90 the curve passes 60, which is LogoRestY, so
    // the menu step can hold the logo there with hardly a visible step.
    return LogoBounceBase - static_cast<int>(LogoBounceBase * std::sin(t / LogoBouncePeriod * LogoTurn));
}

TGameMain *TGameMain_Create(TGameScreen *mainscreen)
{
    // The parentheses zero every field, so the sprite pointers are null until title init fetches
    // them.
    TGameMain *self = new (std::nothrow) TGameMain();
    if (!self) {
        return nullptr;
    }
    self->sound_volume = 96;
    self->control_reverse = 0;
    self->screen = mainscreen;
    self->step = TitleInit;
    self->level = LevelEasy;
    self->puzzle = nullptr;
    return self;
}

void TGameMain_Destroy(TGameMain *self)
{
    if (!self) {
        return;
    }
    // A quit in the middle of a game still owns the trial.
    TPuzzleTrial_Destroy(self->puzzle);
    delete self;
}

static int StepTitleInit(TGameMain *self)
{
    SDL_Surface *pic = LoadScreenPicture(self, TitlePictureFile);
    self->bg = TGameScreen_GetSprite(self->screen, SpriteScreenBack);
    self->logo = TGameScreen_GetSprite(self->screen, SpriteTitleLogo);
    self->push = TGameScreen_GetSprite(self->screen, SpriteTitlePanel);
    self->release = TGameScreen_GetSprite(self->screen, SpriteTitleRelease);
    self->select_level = TGameScreen_GetSprite(self->screen, SpriteTitleLevel);
    SetPiece(self->bg, pic, 0, 0, TitleBackground, TitleBackground.y, 1);
    // The logo stays off here because its position is not set yet; the next step places it as it
    // switches it on.
    SetPiece(self->logo, pic, 0, 0, TitleLogo, TitleLogo.y, 0);
    SetPiece(self->push, pic, PushX, PushY, TitlePush, TitlePush.y, 0);
    SetPiece(self->release, pic, ReleaseX, ReleaseY, TitleRelease, TitleRelease.y, 0);
    // The row follows the kept level, so a return from the trial or the config screen shows the
    // last choice.
    SetPiece(self->select_level, pic, LevelX, LevelY, TitleLevelLabel,
             TitleLevelLabel.y + TitleLevelStep * self->level, 0);
    self->titletimer = 0;
    self->step = TitleIn;
    return 0;
}

static int StepTitleIn(TGameMain *self)
{
    if (self->titletimer == LogoSoundTick) {
        SoundSE(SeLogoLanding);
    }
    Show(self->logo, 1);
    Place(self->logo, LogoX, TGameMain_LogoY(self->titletimer));
    self->titletimer += 1;
    // Tested after the increment, unlike the sound above: this one plays in the poll that placed
    // the logo for tick 75.
    if (self->titletimer == LogoLandTick) {
        SoundSE(SePip);
    }
    if (self->titletimer == TitleInTicks) {
        SoundMusic(MusicTitle);
        self->step = TitleMain;
    }
    // Both may ask for the music in one tick; the track then simply restarts.
    if ((InputJoyKeyTriger(0) & PadButton0) != 0) {
        SoundMusic(MusicTitle);
        // A skip leaves titletimer where it stands, so landing sounds still to come are dropped
        // and the menu's blink goes on from that tick.
        self->step = TitleMain;
    }
    return 1;
}

static int StepTitleMain(TGameMain *self)
{
    Show(self->logo, 1);
    Place(self->logo, LogoX, LogoRestY);
    Show(self->release, 1);
    Show(self->select_level, 1);
    // Odd groups of eight ticks show the sprite. Coming from a full fall, tick 90 gives 90 / 8 =
    // 11, so it shows at once, goes off at 96 and returns at 104.
    Show(self->push, (self->titletimer / PushBlink) % 2 == 1 ? 1 : 0);
    self->titletimer += 1;
    const int trig = InputJoyKeyTriger(0);
    if ((trig & ConfirmButtons) != 0) {
        SoundSE(SeArpeggio);
        // The start step waits for the timer to equal StartFlickerTicks; without this reset a
        // count already past 20 would miss it.
        self->titletimer = 0;
        self->step = TitleStart;
    }
    // Tested after the confirm buttons, so when both come in one tick the config screen wins.
    if ((trig & PadButton7) != 0) {
        self->step = ConfigInit;
    }
    // With two levels, left and right do the same thing, and both in one tick cancel out. A change
    // made in the tick of a confirm still counts, since the trial reads the level later.
    if ((trig & PadLeft) != 0) {
        self->level ^= LevelToggle;
    }
    if ((trig & PadRight) != 0) {
        self->level ^= LevelToggle;
    }
    if (self->select_level) {
        self->select_level->ty = TitleLevelLabel.y + TitleLevelStep * self->level;
    }
    return 1;
}

static int StepTitleStart(TGameMain *self)
{
    Show(self->logo, 1);
    Place(self->logo, LogoX, LogoRestY);
    Show(self->release, 1);
    Show(self->push, self->titletimer % 2 == 1 ? 1 : 0);
    self->titletimer += 1;
    if (self->titletimer == StartFlickerTicks) {
        SoundMusicStop();
        self->step = TitleFree;
    }
    return 1;
}

static int StepTitleFree(TGameMain *self, int counter)
{
    // Seeding comes before the trial is created, so rand() there starts from the poll counter at
    // which the player left the title.
    srand(static_cast<unsigned>(counter));
    Show(self->bg, 0);
    Show(self->logo, 0);
    Show(self->push, 0);
    Show(self->release, 0);
    Show(self->select_level, 0);
    self->step = PuzzleInit;
    return 1;
}

static int StepPuzzleInit(TGameMain *self)
{
    self->puzzle = TPuzzleTrial_Create(self->screen, self->level);
    // No trial to run: back to the title rather than play a game that is not there.
    self->step = self->puzzle ? PuzzleMain : TitleInit;
    return 0;
}

static int StepPuzzleMain(TGameMain *self)
{
    TPuzzleTrial_GameMain(self->puzzle);
    if (TPuzzleTrial_GameStat(self->puzzle) == 0) {
        self->step = PuzzleFree;
    }
    return 1;
}

static int StepPuzzleFree(TGameMain *self)
{
    TPuzzleTrial_Destroy(self->puzzle);
    // TGameMain_Destroy also hands this pointer to TPuzzleTrial_Destroy, so it must not keep the
    // freed trial.
    self->puzzle = nullptr;
    // Every slot is switched off, not just those known here, so nothing the trial left on shows
    // over the title.
    for (int i = 0; i < SpriteMax; i++) {
        Show(TGameScreen_GetSprite(self->screen, i), 0);
    }
    self->step = TitleInit;
    return 1;
}

static int StepConfigInit(TGameMain *self)
{
    SDL_Surface *pic = LoadScreenPicture(self, ConfigPictureFile);
    self->bg = TGameScreen_GetSprite(self->screen, SpriteScreenBack);
    self->push = TGameScreen_GetSprite(self->screen, SpriteTitlePanel);
    SetPiece(self->bg, pic, 0, 0, ConfigBackground, ConfigBackground.y, 1);
    // Reverse 0 shows the panel one step down the sheet, reverse 1 shows its first row.
    // control_anime_y below starts from the same offset, so a slide begins where the panel stands.
    SetPiece(self->push, pic, 0, PanelY, ConfigPanel,
             ConfigPanel.y + ConfigPanelStep * (self->control_reverse ^ 1), 1);
    // These three still point at the title picture, whose slot was just loaded anew, so they must
    // be off before the next frame is drawn.
    Show(self->logo, 0);
    Show(self->release, 0);
    Show(self->select_level, 0);
    self->control_anime = 0;
    self->control_anime_y = ConfigPanelStep * (self->control_reverse ^ 1);
    self->step = ConfigMain;
    return 1;
}

static int StepConfigMain(TGameMain *self)
{
    // While the panel slides the buttons are not read, so a slide cannot be turned round halfway.
    if (self->control_anime != 0) {
        self->control_anime_y += self->control_anime;
        if (self->push) {
            self->push->ty = ConfigPanel.y + self->control_anime_y;
        }
        // Sliding up ends at 0 or below, sliding down at ConfigPanelStep or above. The panel stops
        // exactly on a row only if ConfigPanelStep is a multiple of PanelSlide.
        if (self->control_anime_y < 1 || self->control_anime_y > ConfigPanelStep - 1) {
            self->control_anime = 0;
        }
        return 1;
    }
    const int trig = InputJoyKeyTriger(0);
    if ((trig & PadButton7) != 0) {
        SoundSE(SePip);
        self->control_reverse ^= 1;
        self->control_anime = self->control_reverse == 1 ? -PanelSlide : PanelSlide;
    }
    if ((trig & PadButton6) != 0) {
        SoundSE(SeArpeggio);
        // If button 7 came in the same tick, the new setting is kept and its slide is cut off; the
        // next config init places the panel afresh.
        self->step = ConfigFree;
    }
    return 1;
}

static int StepConfigFree(TGameMain *self)
{
    // The setting reaches the input code only on leaving the screen, so the buttons keep their old
    // meaning while it is being changed.
    InputJoyKeySwap(self->control_reverse);
    self->step = TitleInit;
    return 1;
}

int TGameMain_Poll(TGameMain *self, int counter)
{
    if (!self) {
        return 0;
    }
    switch (self->step) {
    case TitleInit:
        return StepTitleInit(self);
    case TitleIn:
        return StepTitleIn(self);
    case TitleMain:
        return StepTitleMain(self);
    case TitleStart:
        return StepTitleStart(self);
    case TitleFree:
        return StepTitleFree(self, counter);
    case PuzzleInit:
        return StepPuzzleInit(self);
    case PuzzleMain:
        return StepPuzzleMain(self);
    case PuzzleFree:
        return StepPuzzleFree(self);
    case ConfigInit:
        return StepConfigInit(self);
    case ConfigMain:
        return StepConfigMain(self);
    case ConfigFree:
        return StepConfigFree(self);
    default:
        return 1;
    }
}
