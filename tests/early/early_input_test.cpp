// The earlier build's keyboard map, through real SDL events.
#include "input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Checks how key, joystick axis and joystick button events become pad masks and a quit flag. Each
// test pushes made-up events into SDL's own queue, calls InputPoll to take them in, and then reads
// the result through InputJoyKey, InputJoyKeyTriger or InputExit. A pushed event shows in those
// readings only after the next poll, so the order is push, poll, read. SetUp and TearDown start
// and stop SDL around each test, so that no key held in one test reaches the next.
class EarlyInputTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK)) << SDL_GetError();
        InputInit();
        // Takes up whatever is queued already, so that a test's first poll deals with the events
        // it pushed itself.
        InputPoll();
        InputInit();
    }
    void TearDown() override
    {
        InputFree();
        SDL_Quit();
    }
    static void PushKey(SDLKey sym, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.type = e.type;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        // SDL copies the event, so the local may go out of scope. A failed ASSERT returns from
        // this helper only; the calling test runs on.
        ASSERT_EQ(0, SDL_PushEvent(&e));
    }
};

TEST_F(EarlyInputTest, KeyboardMap)
{
    struct Case {
        SDLKey sym;
        int bit;
    };
    const Case cases[] = {
        {SDLK_UP, PadUp},
        {SDLK_DOWN, PadDown},
        {SDLK_LEFT, PadLeft},
        {SDLK_RIGHT, PadRight},
        {SDLK_SPACE, PadButton0},
        {SDLK_z, PadButton0},
        {SDLK_x, PadButton1},
        {SDLK_c, PadButton2},
        {SDLK_v, PadButton3},
        {SDLK_a, PadButton6},
        {SDLK_s, PadButton7},
        // The current build's buttons are no keys here.
        {SDLK_RETURN, 0},
        {SDLK_LCTRL, 0},
        {SDLK_LALT, 0},
        {SDLK_LSHIFT, 0},
        {SDLK_TAB, 0},
        {SDLK_BACKSPACE, 0},
        {SDLK_b, 0},
        {SDLK_d, 0},
        {SDLK_RCTRL, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        PushKey(c.sym, true);
        InputPoll();
        EXPECT_EQ(c.bit, InputJoyKey(0));
        EXPECT_EQ(c.bit, InputJoyKeyTriger(0));
        EXPECT_EQ(0, InputExit());
        // With no new event the key is still down, yet the trigger must drop: it marks the press,
        // not the hold.
        InputPoll();
        EXPECT_EQ(0, InputJoyKeyTriger(0));
        PushKey(c.sym, false);
        InputPoll();
        EXPECT_EQ(0, InputJoyKey(0));
    }
}

TEST_F(EarlyInputTest, SpaceAndZShareOneBit)
{
    PushKey(SDLK_SPACE, true);
    PushKey(SDLK_z, true);
    InputPoll();
    EXPECT_EQ(PadButton0, InputJoyKey(0));
    // Releasing either clears it.
    PushKey(SDLK_z, false);
    InputPoll();
    EXPECT_EQ(0, InputJoyKey(0));
    // Space is still held, but the release of Z cleared the shared bit, so this press counts as a
    // new one and triggers again.
    PushKey(SDLK_z, true);
    InputPoll();
    EXPECT_EQ(PadButton0, InputJoyKeyTriger(0));
    PushKey(SDLK_SPACE, false);
    InputPoll();
    EXPECT_EQ(0, InputJoyKey(0));
}

TEST_F(EarlyInputTest, EscapeAndQQuitForOnePoll)
{
    for (SDLKey sym : {SDLK_ESCAPE, SDLK_q}) {
        SCOPED_TRACE(SDL_GetKeyName(sym));
        PushKey(sym, true);
        InputPoll();
        EXPECT_NE(0, InputExit());
        EXPECT_EQ(0, InputJoyKey(0));
        PushKey(sym, false);
        InputPoll();
        EXPECT_EQ(0, InputExit());
    }
}

TEST_F(EarlyInputTest, StickAndButtonsAsInTheCurrentBuild)
{
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = 0;
    e.jaxis.axis = 1;
    // Negative on axis 1 is up.
    e.jaxis.value = -20001;
    ASSERT_EQ(0, SDL_PushEvent(&e));
    SDL_Event b{};
    b.type = SDL_JOYBUTTONDOWN;
    b.jbutton.which = 1;
    b.jbutton.button = 4;
    b.jbutton.state = SDL_PRESSED;
    ASSERT_EQ(0, SDL_PushEvent(&b));
    InputPoll();
    EXPECT_EQ(PadUp, InputJoyKey(0));
#if defined(BUTTON_MAP_PC) && BUTTON_MAP_PC
    EXPECT_EQ(PadButton4, InputJoyKey(1));
#endif
    // Neither event names device 2, so its mask stays empty.
    EXPECT_EQ(0, InputJoyKey(2));
}

} // namespace
