// The earlier build has no log: its failure paths end in the same state as
// the current build's, with no "debug.log" and nothing on standard output.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "../support/temp_dir.h"
#include "input.h"
#include "sound.h"

namespace {

namespace fs = std::filesystem;

class EarlyLogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        work_.emplace("earlylog");
        ASSERT_FALSE(work_->path().empty());
    }
    void TearDown() override
    {
        work_.reset();
    }
    std::optional<TempWorkDir> work_;
};

TEST_F(EarlyLogTest, SoundFailuresLeaveNoLog)
{
    ASSERT_EQ(0, SDL_Init(SDL_INIT_AUDIO | SDL_INIT_JOYSTICK));
    testing::internal::CaptureStdout();
    InputInit();
    // No list at all.
    SoundInit();
    EXPECT_EQ(0, SoundEnable);
    SoundFree();
    // A list naming files that are not there.
    std::ofstream("snd.lst") << "S001 none.wav\nM001 none.ogg\n";
    SoundInit();
    EXPECT_EQ(1, SoundEnable);
    EXPECT_EQ(nullptr, SEPool[1]);
    SoundMusic(1);
    EXPECT_EQ(nullptr, SoundTrack);
    SoundFree();
    InputFree();
    SDL_Quit();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(fs::exists("debug.log"));
}

TEST_F(EarlyLogTest, NoAudioDeviceLeavesNoLog)
{
    const std::string driver = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    std::ofstream("snd.lst") << "S001 none.wav\n";
    testing::internal::CaptureStdout();
    SoundInit();
    EXPECT_EQ(0, SoundEnable);
    SoundFree();
    SDL_Quit();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(fs::exists("debug.log"));
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
}

} // namespace
