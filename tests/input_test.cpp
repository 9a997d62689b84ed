// Input masks fed through real SDL events and the readers, current profile.
#include "input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Builds for a handheld route joystick buttons to another map; the tests of
// the pc map through polling then have nothing to look at.
#if (defined(BUTTON_MAP_PSP) && BUTTON_MAP_PSP) || (defined(BUTTON_MAP_GP2X) && BUTTON_MAP_GP2X) ||          \
    (defined(BUTTON_MAP_GP2X_REV) && BUTTON_MAP_GP2X_REV)
#define NEEDS_PC_MAP() GTEST_SKIP() << "joystick buttons go to another map in this build"
#else
// The other form returns from the test function at once, so it belongs at the start of a test
// body, before events are queued. This one does nothing and only takes the semicolon.
#define NEEDS_PC_MAP() (void)0
#endif

// Tests put events into SDL's queue, let InputPoll turn them into masks and then ask the query
// functions. No device is needed, as an event carries its own joystick number.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK)) << SDL_GetError();
        InputInit();
        InputPoll(); // whatever the driver queued at start
        // Bits set by those first events would show up in the tests, so the masks are cleared
        // again.
        InputInit();
    }
    void TearDown() override
    {
        InputFree();
        SDL_Quit();
    }

    // Each key carries the same character 'A', so only a lookup by key symbol can tell the keys
    // apart.
    static void PushKey(SDLKey sym, bool down, SDLMod mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.type = e.type;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.keysym.unicode = 'A';
        ASSERT_EQ(0, SDL_PushEvent(&e));
    }
    // The value has to fit 16 signed bits, -32768 to 32767, and the joystick number one byte.
    static void PushAxis(int which, int axis, int value)
    {
        SDL_Event e{};
        e.type = SDL_JOYAXISMOTION;
        e.jaxis.type = e.type;
        e.jaxis.which = static_cast<Uint8>(which);
        e.jaxis.axis = static_cast<Uint8>(axis);
        e.jaxis.value = static_cast<Sint16>(value);
        ASSERT_EQ(0, SDL_PushEvent(&e));
    }
    static void PushButton(int which, int button, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        e.jbutton.type = e.type;
        e.jbutton.which = static_cast<Uint8>(which);
        e.jbutton.button = static_cast<Uint8>(button);
        e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(0, SDL_PushEvent(&e));
    }
    // A bit counts as new only until the next poll, so after several polls the queries speak of
    // the last one.
    static void Poll(int times = 1)
    {
        for (int i = 0; i < times; i++) {
            InputPoll();
        }
    }
};

struct KeyCase {
    SDLKey sym;
    int bit;
};

// No key here gives PadButton4; the other seven buttons and the four directions each have one.
const KeyCase CurrentKeys[] = {
    {SDLK_UP, PadUp},        {SDLK_DOWN, PadDown},         {SDLK_LEFT, PadLeft},
    {SDLK_RIGHT, PadRight},  {SDLK_RETURN, PadButton0},    {SDLK_LCTRL, PadButton1},
    {SDLK_LALT, PadButton2}, {SDLK_SPACE, PadButton3},     {SDLK_LSHIFT, PadButton5},
    {SDLK_TAB, PadButton6},  {SDLK_BACKSPACE, PadButton7},
};

// Takes each key through press, hold and release. The release is polled before the next key, or
// its bit would spill into that case.
TEST_F(InputTest, KeyboardMapHeldAndNew)
{
    for (const KeyCase &c : CurrentKeys) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        PushKey(c.sym, true);
        Poll();
        EXPECT_EQ(c.bit, InputJoyKey(0));
        EXPECT_EQ(c.bit, InputJoyKeyTriger(0));
        EXPECT_EQ(0, InputJoyKey(1));
        EXPECT_EQ(0, InputExit());
        // Held over more polls: new only in the first.
        Poll(3);
        EXPECT_EQ(c.bit, InputJoyKey(0));
        EXPECT_EQ(0, InputJoyKeyTriger(0));
        PushKey(c.sym, false);
        Poll();
        EXPECT_EQ(0, InputJoyKey(0));
        EXPECT_EQ(0, InputJoyKeyTriger(0));
    }
}

TEST_F(InputTest, OtherKeysChangeNothing)
{
    // q quits only in the earlier build; z, x and the right-hand modifiers
    // belong to no bit here.
    const SDLKey others[] = {SDLK_q,     SDLK_z,      SDLK_x,    SDLK_c,        SDLK_a, SDLK_s,
                             SDLK_RCTRL, SDLK_RSHIFT, SDLK_RALT, SDLK_KP_ENTER, SDLK_F1};
    for (SDLKey sym : others) {
        SCOPED_TRACE(SDL_GetKeyName(sym));
        PushKey(sym, true);
        // Polled before the release is queued, since a press and release in one poll would hide a
        // wrongly set bit.
        Poll();
        EXPECT_EQ(0, InputJoyKey(0));
        EXPECT_EQ(0, InputJoyKeyTriger(0));
        EXPECT_EQ(0, InputExit());
        PushKey(sym, false);
        Poll();
        EXPECT_EQ(0, InputJoyKey(0));
    }
}

// The press comes with shift and caps lock and the release without them, so both must be matched
// by the key symbol alone.
TEST_F(InputTest, ModifiersPlayNoPart)
{
    PushKey(SDLK_RETURN, true, static_cast<SDLMod>(KMOD_LSHIFT | KMOD_CAPS));
    Poll();
    EXPECT_EQ(PadButton0, InputJoyKey(0));
    PushKey(SDLK_RETURN, false, KMOD_NONE);
    Poll();
    EXPECT_EQ(0, InputJoyKey(0));
}

// A poll applies events in order to the held mask, and "new" is judged from the outcome. A set
// followed by a clear ends at 0, and a tap that short is not reported. This holds for any button
// map.
TEST_F(InputTest, PressAndReleaseBetweenPollsLeavesNoTrace)
{
    PushKey(SDLK_SPACE, true);
    PushKey(SDLK_SPACE, false);
    PushButton(0, 2, true);
    PushButton(0, 2, false);
    Poll();
    EXPECT_EQ(0, InputJoyKey(0));
    EXPECT_EQ(0, InputJoyKeyTriger(0));
}

// New bits are those held now but not at the previous poll, so adding Tab to two held keys reports
// PadButton6 alone.
TEST_F(InputTest, SeveralKeysInOnePoll)
{
    PushKey(SDLK_UP, true);
    PushKey(SDLK_LCTRL, true);
    Poll();
    EXPECT_EQ(PadUp | PadButton1, InputJoyKeyTriger(0));
    PushKey(SDLK_TAB, true);
    Poll();
    EXPECT_EQ(PadUp | PadButton1 | PadButton6, InputJoyKey(0));
    EXPECT_EQ(PadButton6, InputJoyKeyTriger(0));
}

// Keys and joystick buttons write into the same mask, which keeps bits and not a count of who
// holds them.
TEST_F(InputTest, ReturnAndButtonZeroShareOneBit)
{
    NEEDS_PC_MAP();
    PushKey(SDLK_RETURN, true);
    PushButton(0, 0, true);
    Poll();
    EXPECT_EQ(PadButton0, InputJoyKey(0));
    // Releasing either clears the bit, though the other is still held.
    PushButton(0, 0, false);
    Poll();
    EXPECT_EQ(0, InputJoyKey(0));
    // The bit was cleared while Return stayed down, so pressing the button again counts as new.
    PushButton(0, 0, true);
    Poll();
    EXPECT_EQ(PadButton0, InputJoyKeyTriger(0));
    PushKey(SDLK_RETURN, false);
    Poll();
    EXPECT_EQ(0, InputJoyKey(0));
}

TEST_F(InputTest, PcButtonMap)
{
    NEEDS_PC_MAP();
    for (int side = 0; side < 2; side++) {
        for (int n = 0; n < 12; n++) {
            SCOPED_TRACE(std::to_string(side) + " button " + std::to_string(n));
            // Buttons 0 to 7 follow the bit order, so button 3 gives PadButton0 shifted by 3.
            // Buttons 8 to 11 give nothing.
            const int bit = n < 8 ? PadButton0 << n : 0;
            PushButton(side, n, true);
            Poll();
            EXPECT_EQ(bit, InputJoyKey(side));
            EXPECT_EQ(bit, InputJoyKeyTriger(side));
            // The joystick number selects the side, and the other side must stay empty.
            EXPECT_EQ(0, InputJoyKey(1 - side));
            PushButton(side, n, false);
            Poll();
            EXPECT_EQ(0, InputJoyKey(side));
        }
    }
}

// Calls the readers directly, without queue or poll, so it runs whatever map the build uses and
// looks at JoyKey itself.
TEST_F(InputTest, PcReadersLookAtTheState)
{
    // A down event carrying the released state sets nothing, and an up event
    // carrying the pressed state clears nothing.
    SDL_JoyButtonEvent e{};
    e.type = SDL_JOYBUTTONDOWN;
    e.which = 0;
    e.button = 3;
    e.state = SDL_RELEASED;
    joy_read_button_down_pc(&e);
    EXPECT_EQ(0u, JoyKey[0]);
    e.state = SDL_PRESSED;
    joy_read_button_down_pc(&e);
    EXPECT_EQ(static_cast<uint32_t>(PadButton3), JoyKey[0]);
    e.type = SDL_JOYBUTTONUP;
    joy_read_button_up_pc(&e);
    EXPECT_EQ(static_cast<uint32_t>(PadButton3), JoyKey[0]);
    e.state = SDL_RELEASED;
    joy_read_button_up_pc(&e);
    EXPECT_EQ(0u, JoyKey[0]);
}

// The threshold is exclusive: 20000 is still centre and 20001 is a direction. Negative values mean
// left on axis 0 and up on axis 1, and higher axes are ignored.
TEST_F(InputTest, StickDeadZone)
{
    struct Case {
        int axis;
        int value;
        int bits;
    };
    const Case cases[] = {
        {0, -20000, 0},       {0, -20001, PadLeft}, {0, 20000, 0}, {0, 20001, PadRight},
        {0, -32768, PadLeft}, {0, 32767, PadRight}, {0, 0, 0},     {1, -20000, 0},
        {1, -20001, PadUp},   {1, 20001, PadDown},  {1, 20000, 0}, {2, -32768, 0},
        {3, 32767, 0},
    };
    for (int side = 0; side < 2; side++) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(side) + " axis " + std::to_string(c.axis) + " value " +
                         std::to_string(c.value));
            PushAxis(side, c.axis, c.value);
            Poll();
            EXPECT_EQ(c.bits, InputJoyKey(side));
            EXPECT_EQ(c.bits, InputJoyKeyTriger(side));
            EXPECT_EQ(0, InputJoyKey(1 - side));
            // Both axes return to centre so that the next case starts from an empty mask and its
            // bit can be new again.
            PushAxis(side, 0, 0);
            PushAxis(side, 1, 0);
            Poll();
            EXPECT_EQ(0, InputJoyKey(side));
        }
    }
}

// An event replaces only the pair of bits of its own axis, so Down survives the move from left to
// right and is not reported as new.
TEST_F(InputTest, StickAxesAreIndependent)
{
    PushAxis(0, 0, -30000);
    PushAxis(0, 1, 30000);
    Poll();
    EXPECT_EQ(PadLeft | PadDown, InputJoyKey(0));
    // Far left straight to far right: one event clears one and sets the other.
    PushAxis(0, 0, 30000);
    Poll();
    EXPECT_EQ(PadRight | PadDown, InputJoyKey(0));
    EXPECT_EQ(PadRight, InputJoyKeyTriger(0));
    PushAxis(0, 1, -30000);
    Poll();
    EXPECT_EQ(PadRight | PadUp, InputJoyKey(0));
    EXPECT_EQ(PadUp, InputJoyKeyTriger(0));
}

// The held query joins the key and stick masks, but new bits are found for each mask on its own
// and then joined. A direction can therefore be new twice while it is held without a break.
TEST_F(InputTest, StickAndArrowsAreSeparateMasks)
{
    PushAxis(0, 0, -30000);
    Poll();
    EXPECT_EQ(PadLeft, InputJoyKeyTriger(0));
    Poll();
    EXPECT_EQ(0, InputJoyKeyTriger(0));
    // The key mask gains PadLeft, so it is new although the stick holds it.
    PushKey(SDLK_LEFT, true);
    Poll();
    EXPECT_EQ(PadLeft, InputJoyKey(0));
    EXPECT_EQ(PadLeft, InputJoyKeyTriger(0));
    // Centring the stick leaves the key's bit.
    PushAxis(0, 0, 0);
    Poll();
    EXPECT_EQ(PadLeft, InputJoyKey(0));
    PushKey(SDLK_LEFT, false);
    Poll();
    EXPECT_EQ(0, InputJoyKey(0));
    // The released key was the last holder, and the stick mask had already been emptied by
    // centring.
    EXPECT_EQ(0u, JoyStick[0]);
}

// The request lasts for the poll that saw the key go down and is gone after the next one, even
// with the key still held. A caller has to ask after each poll.
TEST_F(InputTest, EscapeQuitsForOnePoll)
{
    PushKey(SDLK_ESCAPE, true);
    Poll();
    EXPECT_NE(0, InputExit());
    EXPECT_EQ(0, InputJoyKey(0));
    Poll();
    EXPECT_EQ(0, InputExit());
    // Its release asks for nothing.
    PushKey(SDLK_ESCAPE, false);
    Poll();
    EXPECT_EQ(0, InputExit());
}

// The same one-poll request as for Escape, raised by SDL's quit event.
TEST_F(InputTest, ClosingTheWindowQuits)
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(0, SDL_PushEvent(&e));
    Poll();
    EXPECT_NE(0, InputExit());
    Poll();
    EXPECT_EQ(0, InputExit());
}

TEST_F(InputTest, OtherEventsAreDrained)
{
    // Far more than the queue holds: each poll must take them all.
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 100; i++) {
            SDL_Event e{};
            e.type = SDL_USEREVENT;
            // The result is not checked, because a push that finds the queue full only drops an
            // event of no interest here.
            SDL_PushEvent(&e);
        }
        Poll();
        // With a null pointer SDL only reports whether an event is waiting, so 0 means that the
        // poll left nothing behind.
        EXPECT_EQ(0, SDL_PollEvent(nullptr));
    }
    // A real key still gets through after the flood.
    PushKey(SDLK_DOWN, true);
    Poll();
    EXPECT_EQ(PadDown, InputJoyKey(0));
}

// Both sides hold bits first, so an index that was wrapped or clamped into range would return
// something other than 0.
TEST_F(InputTest, SidesOutsideRangeGiveNothing)
{
    NEEDS_PC_MAP();
    PushKey(SDLK_UP, true);
    PushButton(1, 7, true);
    PushAxis(1, 0, 30000);
    Poll();
    ASSERT_EQ(PadUp, InputJoyKey(0));
    ASSERT_EQ(PadButton7 | PadRight, InputJoyKey(1));
    for (int side : {2, 3, -1, -2, 1000}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(0, InputJoyKey(side));
        EXPECT_EQ(0, InputJoyKeyTriger(side));
    }
}

// Joystick numbers 0 and 1 are the two sides. Higher ones, up to the largest a byte can hold, must
// not be folded onto them.
TEST_F(InputTest, ThirdJoystickIsIgnored)
{
    for (int which : {2, 3, 255}) {
        SCOPED_TRACE(which);
        PushButton(which, 0, true);
        PushAxis(which, 0, -30000);
        PushAxis(which, 1, 30000);
        Poll();
        EXPECT_EQ(0, InputJoyKey(0));
        EXPECT_EQ(0, InputJoyKey(1));
        PushButton(which, 0, false);
        Poll();
    }
    // Nothing beyond the two sides was written either.
    SDL_JoyButtonEvent b{};
    b.which = 2;
    b.state = SDL_PRESSED;
    // Calls the readers without a poll, so each one has to check the joystick number for itself.
    joy_read_button_down_psp(&b);
    joy_read_button_down_pc(&b);
    EXPECT_EQ(0u, JoyKey[0] | JoyKey[1]);
}

// The swap is only stored in GpKeySwap for others to read; the masks are the same with 0 and 1.
TEST_F(InputTest, KeySwapChangesNoMask)
{
    NEEDS_PC_MAP();
    for (int sw : {0, 1}) {
        SCOPED_TRACE(sw);
        // Init sets the swap back to 0, so it has to come before the call that sets it.
        InputInit();
        InputJoyKeySwap(sw);
        EXPECT_EQ(sw, GpKeySwap);
        PushKey(SDLK_RETURN, true);
        PushButton(0, 1, true);
        PushAxis(1, 1, -30000);
        Poll();
        EXPECT_EQ(PadButton0 | PadButton1, InputJoyKey(0));
        EXPECT_EQ(PadUp, InputJoyKey(1));
        PushKey(SDLK_RETURN, false);
        PushButton(0, 1, false);
        PushAxis(1, 1, 0);
        Poll();
    }
}

// Asking does not use up a new bit; only the next poll ends it.
TEST_F(InputTest, QueriesAreStableBetweenPolls)
{
    PushKey(SDLK_RIGHT, true);
    Poll();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(PadRight, InputJoyKey(0));
        EXPECT_EQ(PadRight, InputJoyKeyTriger(0));
    }
}

// Init drops the key mask, the stick mask and the swap setting, even though the key, button and
// stick were never released.
TEST_F(InputTest, InitClearsTheState)
{
    PushKey(SDLK_UP, true);
    PushButton(1, 4, true);
    PushAxis(0, 0, 30000);
    Poll();
    InputJoyKeySwap(1);
    InputInit();
    EXPECT_EQ(0, InputJoyKey(0));
    EXPECT_EQ(0, InputJoyKey(1));
    EXPECT_EQ(0, GpKeySwap);
    // No joystick in a headless run: nothing opened, nothing recorded.
    if (SDL_NumJoysticks() == 0) {
        EXPECT_EQ(nullptr, JoyPtr[0]);
        EXPECT_EQ(nullptr, JoyPtr[1]);
        EXPECT_EQ(0, JoyStickAxes[0]);
        EXPECT_EQ(0, JoyStickButtons[0]);
    }
}

// The psp map, through its readers with real button event records.
TEST_F(InputTest, PspButtonMap)
{
    // Indexed by the joystick's button number: button 0 gives PadButton2 and button 6 gives
    // PadDown. Numbers 10 and 11 lie past the end and must give 0.
    const int bits[] = {PadButton2, PadButton0, PadButton1, PadButton3, PadButton4,
                        PadButton5, PadDown,    PadLeft,    PadUp,      PadRight};
    for (int side = 0; side < 2; side++) {
        for (int n = 0; n < 12; n++) {
            SCOPED_TRACE(std::to_string(side) + " button " + std::to_string(n));
            const uint32_t bit = n < 10 ? static_cast<uint32_t>(bits[n]) : 0u;
            SDL_JoyButtonEvent e{};
            e.type = SDL_JOYBUTTONDOWN;
            e.which = static_cast<Uint8>(side);
            e.button = static_cast<Uint8>(n);
            // A down event with the released state does nothing.
            e.state = SDL_RELEASED;
            joy_read_button_down_psp(&e);
            EXPECT_EQ(0u, JoyKey[side]);
            e.state = SDL_PRESSED;
            joy_read_button_down_psp(&e);
            EXPECT_EQ(bit, JoyKey[side]);
            EXPECT_EQ(0u, JoyKey[1 - side]);
            // Buttons 6 to 9 are directions, but they go into the key mask and leave the stick
            // mask alone.
            EXPECT_EQ(0u, JoyStick[side]);
            // An up event with the pressed state does nothing either.
            e.type = SDL_JOYBUTTONUP;
            joy_read_button_up_psp(&e);
            EXPECT_EQ(bit, JoyKey[side]);
            e.state = SDL_RELEASED;
            joy_read_button_up_psp(&e);
            EXPECT_EQ(0u, JoyKey[side]);
        }
    }
}

// The event's joystick number stays 0 from the initialiser, which makes this side 0.
TEST_F(InputTest, PspUpButtonIsNewInOnePollOnly)
{
    SDL_JoyButtonEvent e{};
    e.type = SDL_JOYBUTTONDOWN;
    e.button = 8;
    e.state = SDL_PRESSED;
    // The poll stores the previous mask, which is empty here. The reader then changes the current
    // mask, and the query compares the two when asked, so the bit is new until the next poll
    // stores it as previous.
    Poll();
    joy_read_button_down_psp(&e); // as if it came in this poll
    EXPECT_EQ(PadUp, InputJoyKey(0));
    EXPECT_EQ(PadUp, InputJoyKeyTriger(0));
    Poll();
    EXPECT_EQ(PadUp, InputJoyKey(0));
    EXPECT_EQ(0, InputJoyKeyTriger(0));
}

// These four readers accept events but leave the masks as they are, whatever the button or state.
TEST_F(InputTest, Gp2xReadersDoNothing)
{
    void (*const readers[])(SDL_JoyButtonEvent *) = {joy_read_button_down_gp2x, joy_read_button_up_gp2x,
                                                     joy_read_button_down_gp2x_rev,
                                                     joy_read_button_up_gp2x_rev};
    // Filled beforehand so that a wrongly cleared bit would show as well as a wrongly set one.
    JoyKey[0] = PadButton0 | PadLeft;
    JoyKey[1] = PadButton7;
    for (auto reader : readers) {
        for (int n = 0; n < 12; n++) {
            for (Uint8 state : {SDL_PRESSED, SDL_RELEASED}) {
                SDL_JoyButtonEvent e{};
                e.type = state == SDL_PRESSED ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
                // Even button numbers go to side 0 and odd ones to side 1, so both masks are
                // tried.
                e.which = static_cast<Uint8>(n % 2);
                e.button = static_cast<Uint8>(n);
                e.state = state;
                reader(&e);
            }
        }
    }
    EXPECT_EQ(static_cast<uint32_t>(PadButton0 | PadLeft), JoyKey[0]);
    EXPECT_EQ(static_cast<uint32_t>(PadButton7), JoyKey[1]);
}

// Polling routes button events to the map this build was configured with.
TEST_F(InputTest, PollUsesTheBuildsButtonMap)
{
    // Buttons 1 and 8 tell the maps apart: the psp map gives PadButton0 and PadUp, the pc map
    // gives PadButton1 and nothing for 8, and the gp2x maps give nothing at all.
    PushButton(0, 1, true);
    PushButton(0, 8, true);
    PushKey(SDLK_DOWN, true);
    PushAxis(0, 0, 30000);
    Poll();
#if defined(BUTTON_MAP_PSP) && BUTTON_MAP_PSP
    const int buttons = PadButton0 | PadUp;
#elif (defined(BUTTON_MAP_GP2X) && BUTTON_MAP_GP2X) || (defined(BUTTON_MAP_GP2X_REV) && BUTTON_MAP_GP2X_REV)
    const int buttons = 0;
#else
    const int buttons = PadButton1;
#endif
    // Keyboard and stick work whatever the button map.
    EXPECT_EQ(buttons | PadDown | PadRight, InputJoyKey(0));
}

} // namespace
