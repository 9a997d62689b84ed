// Keyboard and joystick events folded into per-side button masks.
#pragma once

#include <cstdint>

union SDL_Event;
struct _SDL_Joystick;
struct SDL_KeyboardEvent;
struct SDL_JoyAxisEvent;
struct SDL_JoyButtonEvent;

constexpr int PadUp = 0x001;
constexpr int PadDown = 0x002;
constexpr int PadLeft = 0x004;
constexpr int PadRight = 0x008;
constexpr int PadButton0 = 0x010;
constexpr int PadButton1 = 0x020;
constexpr int PadButton2 = 0x040;
constexpr int PadButton3 = 0x080;
constexpr int PadButton4 = 0x100;
constexpr int PadButton5 = 0x200;
constexpr int PadButton6 = 0x400;
constexpr int PadButton7 = 0x800;

// The buttons that confirm: start a game from the title, and leave the
// game-over screen.
constexpr int ConfirmButtons = PadButton0 | PadButton1 | PadButton2 | PadButton3 | PadButton6;
// The buttons that hold the block under the cursor while they are down.
constexpr int HoldButtons = PadButton0 | PadButton1 | PadButton2 | PadButton3 | PadButton4 | PadButton5;

extern SDL_Event event;
extern _SDL_Joystick *JoyPtr[2];
extern uint32_t JoyKey[2];
extern uint32_t JoyStick[2];
extern uint32_t JoyKeyPast[2];
extern uint32_t JoyStickPast[2];
extern int JoyStickAxes[2];
extern int JoyStickButtons[2];
extern int AppExit;
extern int GpKeySwap;

void InputInit();
void InputFree();
void InputPoll();
// Has a quit come (the window closed, or a SIGTERM or SIGINT, which SDL makes
// a quit event) while a long load runs? The event is only looked at and
// stays for InputPoll. `*pumped` (ticks, start it at SDL_GetTicks()) paces
// the fetching of the window's own events. Main thread only.
int InputQuitPending(uint32_t *pumped);
int InputExit();
int InputJoyKey(int side);
int InputJoyKeyTriger(int side);
void InputJoyKeySwap(int sw);

// The readers InputPoll hands each event to; the device maps other than the
// pc one are here for handheld builds.
void key_read_down(SDL_KeyboardEvent *key);
void key_read_up(SDL_KeyboardEvent *key);
void joy_read_stick(SDL_JoyAxisEvent *axis);
void joy_read_button_down_pc(SDL_JoyButtonEvent *button);
void joy_read_button_up_pc(SDL_JoyButtonEvent *button);
void joy_read_button_down_psp(SDL_JoyButtonEvent *button);
void joy_read_button_up_psp(SDL_JoyButtonEvent *button);
void joy_read_button_down_gp2x(SDL_JoyButtonEvent *button);
void joy_read_button_up_gp2x(SDL_JoyButtonEvent *button);
void joy_read_button_down_gp2x_rev(SDL_JoyButtonEvent *button);
void joy_read_button_up_gp2x_rev(SDL_JoyButtonEvent *button);
