// Keyboard and joystick events folded into per-side button masks: what is
// held now, and what went down in the latest poll. Side 0 is the keyboard
// and the first joystick, side 1 the second joystick.
#include "input.h"

#include <SDL.h>

#include "debug.h"
#include "web_platform.h"

SDL_Event event;
_SDL_Joystick *JoyPtr[2];
uint32_t JoyKey[2];
uint32_t JoyStick[2];
uint32_t JoyKeyPast[2];
uint32_t JoyStickPast[2];
int JoyStickAxes[2];
int JoyStickButtons[2];
int AppExit;
int GpKeySwap;

namespace {

constexpr int SideMax = 2;
constexpr int StickDeadZone = 20000; // -20000..20000 is no direction
constexpr uint32_t QuitKey = 0;      // a key entry with no bit asks to quit

struct KeyBit {
    SDLKey sym;
    uint32_t bit;
};

// Keys of side 0. Two keys may share a bit; each sets and clears it on its own.
#if defined(EARLY_PROFILE) && EARLY_PROFILE
const KeyBit KeyMap[] = {
    {SDLK_UP, PadUp},         {SDLK_DOWN, PadDown}, {SDLK_LEFT, PadLeft}, {SDLK_RIGHT, PadRight},
    {SDLK_SPACE, PadButton0}, {SDLK_z, PadButton0}, {SDLK_x, PadButton1}, {SDLK_c, PadButton2},
    {SDLK_v, PadButton3},     {SDLK_a, PadButton6}, {SDLK_s, PadButton7}, {SDLK_ESCAPE, QuitKey},
    {SDLK_q, QuitKey},
};
#else
const KeyBit KeyMap[] = {
    {SDLK_UP, PadUp},        {SDLK_DOWN, PadDown},         {SDLK_LEFT, PadLeft},
    {SDLK_RIGHT, PadRight},  {SDLK_RETURN, PadButton0},    {SDLK_LCTRL, PadButton1},
    {SDLK_LALT, PadButton2}, {SDLK_SPACE, PadButton3},     {SDLK_LSHIFT, PadButton5},
    {SDLK_TAB, PadButton6},  {SDLK_BACKSPACE, PadButton7}, {SDLK_ESCAPE, QuitKey},
};
#endif

// Buttons of the psp pad; it sends its directions as buttons too.
const uint32_t PspButtonMap[] = {
    PadButton2, PadButton0, PadButton1, PadButton3, PadButton4, PadButton5, PadDown, PadLeft, PadUp, PadRight,
};
constexpr int PspButtons = sizeof(PspButtonMap) / sizeof(PspButtonMap[0]);
constexpr int PcButtons = 8;

// A browser lays every gamepad out the same way: the first eight buttons as
// the pc joystick's, then Back, Start, the two stick presses and the d-pad,
// which comes as buttons too.
const uint32_t WebButtonMap[] = {
    PadButton0, PadButton1, PadButton2, PadButton3, PadButton4, PadButton5, PadButton6, PadButton7,
    PadButton7, PadButton6, 0,          0,          PadUp,      PadDown,    PadLeft,    PadRight,
};
constexpr int WebButtons = sizeof(WebButtonMap) / sizeof(WebButtonMap[0]);

void WebButton(const SDL_JoyButtonEvent *button, Uint8 state)
{
    if (button->which >= SideMax || button->button >= WebButtons || button->state != state) {
        return;
    }
    if (state == SDL_PRESSED) {
        JoyKey[button->which] |= WebButtonMap[button->button];
    } else {
        JoyKey[button->which] &= ~WebButtonMap[button->button];
    }
}

void joy_read_button_down_web(SDL_JoyButtonEvent *button)
{
    WebButton(button, SDL_PRESSED);
}

void joy_read_button_up_web(SDL_JoyButtonEvent *button)
{
    WebButton(button, SDL_RELEASED);
}

// The button map in force; a handheld build picks its own at configure time.
#if defined(BUTTON_MAP_PSP) && BUTTON_MAP_PSP
constexpr void (*MapButtonDown)(SDL_JoyButtonEvent *) = joy_read_button_down_psp;
constexpr void (*MapButtonUp)(SDL_JoyButtonEvent *) = joy_read_button_up_psp;
#elif defined(BUTTON_MAP_GP2X) && BUTTON_MAP_GP2X
constexpr void (*MapButtonDown)(SDL_JoyButtonEvent *) = joy_read_button_down_gp2x;
constexpr void (*MapButtonUp)(SDL_JoyButtonEvent *) = joy_read_button_up_gp2x;
#elif defined(BUTTON_MAP_GP2X_REV) && BUTTON_MAP_GP2X_REV
constexpr void (*MapButtonDown)(SDL_JoyButtonEvent *) = joy_read_button_down_gp2x_rev;
constexpr void (*MapButtonUp)(SDL_JoyButtonEvent *) = joy_read_button_up_gp2x_rev;
#else
constexpr void (*MapButtonDown)(SDL_JoyButtonEvent *) = joy_read_button_down_pc;
constexpr void (*MapButtonUp)(SDL_JoyButtonEvent *) = joy_read_button_up_pc;
#endif
// A page's gamepads all have the browser's layout, whatever the device map.
void (*const ButtonDown)(SDL_JoyButtonEvent *) = WebPage ? joy_read_button_down_web : MapButtonDown;
void (*const ButtonUp)(SDL_JoyButtonEvent *) = WebPage ? joy_read_button_up_web : MapButtonUp;

} // namespace

void InputInit()
{
    for (int i = 0; i < SideMax; i++) {
        JoyKey[i] = 0;
        JoyStick[i] = 0;
        JoyKeyPast[i] = 0;
        JoyStickPast[i] = 0;
        JoyPtr[i] = nullptr;
        JoyStickAxes[i] = 0;
        JoyStickButtons[i] = 0;
    }
    AppExit = 0;
    GpKeySwap = 0;

    int JoyNum = SDL_NumJoysticks();
    if (JoyNum > SideMax) {
        JoyNum = SideMax;
    }
    for (int i = 0; i < JoyNum; i++) {
        JoyPtr[i] = SDL_JoystickOpen(i);
        if (!JoyPtr[i]) {
            Debugger("SDL_JoystickOpen failed: %s\n", SDL_GetError());
            continue;
        }
        JoyStickAxes[i] = SDL_JoystickNumAxes(JoyPtr[i]);
        JoyStickButtons[i] = SDL_JoystickNumButtons(JoyPtr[i]);
    }
}

void InputFree()
{
    for (int i = 0; i < SideMax; i++) {
        if (JoyPtr[i]) {
            SDL_JoystickClose(JoyPtr[i]);
            JoyPtr[i] = nullptr;
        }
    }
}

// A browser shows a gamepad to the page only once a button of it is pressed
// there, long after start, so a side with none looks again at every poll.
static void OpenLateJoysticks()
{
    for (int i = 0; i < SideMax; i++) {
        if (!JoyPtr[i] && (JoyPtr[i] = SDL_JoystickOpen(i)) != nullptr) {
            JoyStickAxes[i] = SDL_JoystickNumAxes(JoyPtr[i]);
            JoyStickButtons[i] = SDL_JoystickNumButtons(JoyPtr[i]);
        }
    }
}

int InputQuitPending(uint32_t *pumped)
{
    if (WebPage) {
        return 0; // the page's loads are quick, and a page is not quit
    }
    constexpr uint32_t PumpEvery = 50; // ms
    if (SDL_GetTicks() - *pumped >= PumpEvery) {
        *pumped = SDL_GetTicks();
        SDL_PumpEvents();
    }
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0 ? 1 : 0;
}

void InputPoll()
{
    if (WebPage) {
        OpenLateJoysticks();
    }
    // A quit request lives for exactly one poll.
    AppExit = 0;
    for (int i = 0; i < SideMax; i++) {
        JoyKeyPast[i] = JoyKey[i];
        JoyStickPast[i] = JoyStick[i];
    }
    // Drain the whole queue, unknown events included, so it never fills up.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            key_read_down(&event.key);
            break;
        case SDL_KEYUP:
            key_read_up(&event.key);
            break;
        case SDL_JOYAXISMOTION:
            joy_read_stick(&event.jaxis);
            break;
        case SDL_JOYBUTTONDOWN:
            ButtonDown(&event.jbutton);
            break;
        case SDL_JOYBUTTONUP:
            ButtonUp(&event.jbutton);
            break;
        case SDL_QUIT:
            AppExit = 1;
            break;
        default:
            break;
        }
    }
}

int InputExit()
{
    return AppExit;
}

int InputJoyKey(int side)
{
    if (side < 0 || side >= SideMax) {
        return 0;
    }
    return static_cast<int>(JoyKey[side] | JoyStick[side]);
}

int InputJoyKeyTriger(int side)
{
    if (side < 0 || side >= SideMax) {
        return 0;
    }
    // The stick and the keys are compared each with its own past, so a key
    // pressed while the stick already points the same way still counts as new.
    return static_cast<int>((JoyKey[side] & ~JoyKeyPast[side]) | (JoyStick[side] & ~JoyStickPast[side]));
}

void InputJoyKeySwap(int sw)
{
    GpKeySwap = sw;
}

void key_read_down(SDL_KeyboardEvent *key)
{
    for (const KeyBit &k : KeyMap) {
        if (k.sym != key->keysym.sym) {
            continue;
        }
        if (k.bit == QuitKey) {
            AppExit = 1;
        } else {
            JoyKey[0] |= k.bit;
        }
    }
}

void key_read_up(SDL_KeyboardEvent *key)
{
    for (const KeyBit &k : KeyMap) {
        if (k.sym == key->keysym.sym) {
            JoyKey[0] &= ~k.bit;
        }
    }
}

void joy_read_stick(SDL_JoyAxisEvent *axis)
{
    if (axis->which >= SideMax) {
        return;
    }
    uint32_t &stick = JoyStick[axis->which];
    if (axis->axis == 0) {
        stick &= ~static_cast<uint32_t>(PadLeft | PadRight);
        if (axis->value < -StickDeadZone) {
            stick |= PadLeft;
        } else if (axis->value > StickDeadZone) {
            stick |= PadRight;
        }
    } else if (axis->axis == 1) {
        stick &= ~static_cast<uint32_t>(PadUp | PadDown);
        if (axis->value < -StickDeadZone) {
            stick |= PadUp;
        } else if (axis->value > StickDeadZone) {
            stick |= PadDown;
        }
    }
}

void joy_read_button_down_pc(SDL_JoyButtonEvent *button)
{
    if (button->which >= SideMax || button->button >= PcButtons) {
        return;
    }
    if (button->state == SDL_PRESSED) {
        JoyKey[button->which] |= static_cast<uint32_t>(PadButton0) << button->button;
    }
}

void joy_read_button_up_pc(SDL_JoyButtonEvent *button)
{
    if (button->which >= SideMax || button->button >= PcButtons) {
        return;
    }
    if (button->state == SDL_RELEASED) {
        JoyKey[button->which] &= ~(static_cast<uint32_t>(PadButton0) << button->button);
    }
}

void joy_read_button_down_psp(SDL_JoyButtonEvent *button)
{
    if (button->which >= SideMax || button->button >= PspButtons) {
        return;
    }
    if (button->state == SDL_PRESSED) {
        JoyKey[button->which] |= PspButtonMap[button->button];
    }
}

void joy_read_button_up_psp(SDL_JoyButtonEvent *button)
{
    if (button->which >= SideMax || button->button >= PspButtons) {
        return;
    }
    if (button->state == SDL_RELEASED) {
        JoyKey[button->which] &= ~PspButtonMap[button->button];
    }
}

// The gp2x readers leave every mask as it is; those builds play on keys and stick.
void joy_read_button_down_gp2x(SDL_JoyButtonEvent *) {}

void joy_read_button_up_gp2x(SDL_JoyButtonEvent *) {}

void joy_read_button_down_gp2x_rev(SDL_JoyButtonEvent *) {}

void joy_read_button_up_gp2x_rev(SDL_JoyButtonEvent *) {}
