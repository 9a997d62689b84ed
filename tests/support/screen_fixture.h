// A test with the game's screen on the dummy driver: SDL's video part and
// the screen with its texture bank and sprites, freed again after the test.
// A fixture that adds its own set-up calls ScreenFixture::SetUp() first.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include "grp_screen.h"
#include "grp_sprite.h"

class ScreenFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        scr = TGameScreen_Create(ScreenWidth, ScreenHeight, ScreenDepth);
        ASSERT_NE(nullptr, scr);
        ASSERT_NE(nullptr, scr->Screen);
    }
    void TearDown() override
    {
        TGameScreen_Destroy(scr);
        scr = nullptr;
        SDL_Quit();
    }
    TGameScreen *scr = nullptr;
};
