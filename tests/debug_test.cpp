// The settings and the diagnostic log "debug.log".
#include "debug.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "common.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every test works in a fresh directory of its own: ctest may run the tests
// of this program side by side in one working directory.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        work_.emplace("logtest");
        ASSERT_FALSE(work_->path().empty());
        sys_debug = 0;
    }
    void TearDown() override
    {
        sys_debug = 0;
        work_.reset();
    }

    static std::string ReadLog()
    {
        std::ifstream in("debug.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::optional<TempWorkDir> work_;
};

TEST_F(LogTest, InitialSettings)
{
    // Fresh values of a program that has not read its environment.
    EXPECT_EQ(0, sys_fullscreen);
    EXPECT_EQ(0, sys_scale);
    EXPECT_EQ(1, sys_sound);
    EXPECT_EQ(0, sys_bgm_volume);
    EXPECT_EQ(0, sys_se_volume);
}

TEST_F(LogTest, OnlyDebugOneWrites)
{
    struct Case {
        int debug;
        const char *expected;
    };
    const Case cases[] = {{0, ""}, {1, "SDL_Init failed: no video 7\n"}, {2, ""}, {-1, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.debug);
        fs::remove("debug.log");
        sys_debug = c.debug;
        Debugger("SDL_Init failed: %s %d\n", "no video", 7);
        // The file appears even when nothing is written into it.
        EXPECT_TRUE(fs::is_regular_file("debug.log"));
        EXPECT_EQ(c.expected, ReadLog());
    }
}

TEST_F(LogTest, AppendsAcrossRuns)
{
    sys_debug = 1;
    {
        std::ofstream older("debug.log", std::ios::binary);
        older << "IMG_Load failed: Cannot open gfx/old.png\n";
    }
    // Each call is a run of its own as far as the file is concerned: it is
    // opened and closed every time.
    Debugger("fopen failed: Cannot open %s\n", "snd.lst");
    EXPECT_EQ("IMG_Load failed: Cannot open gfx/old.png\nfopen failed: Cannot open snd.lst\n", ReadLog());
    Debugger("Mix_LoadWAV failed: Cannot open %s\n", "se/a.wav");
    EXPECT_EQ("IMG_Load failed: Cannot open gfx/old.png\nfopen failed: Cannot open snd.lst\n"
              "Mix_LoadWAV failed: Cannot open se/a.wav\n",
              ReadLog());
}

TEST_F(LogTest, LongMessageIsWrittenWhole)
{
    sys_debug = 1;
    const std::string name(3000, 'n');
    Debugger("Mix_LoadMUS failed: Cannot open %s\n", name.c_str());
    EXPECT_EQ("Mix_LoadMUS failed: Cannot open " + name + "\n", ReadLog());
}

TEST_F(LogTest, UnopenableLogPrintsFallbackLine)
{
    // A directory in the way stops root too, unlike file permissions.
    ASSERT_TRUE(fs::create_directory("debug.log"));
    const std::string line = "Debugger failed: Cannot open debug.log\n";
    ASSERT_EQ(39u, line.size());
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        sys_debug = debug;
        testing::internal::CaptureStdout();
        Debugger("SDL_Init failed: %s\n", "x");
        Debugger("SDL_Init failed: %s\n", "y");
        EXPECT_EQ(line + line, testing::internal::GetCapturedStdout());
    }
    EXPECT_TRUE(fs::is_empty("debug.log"));
}

// The log is written only as a plain file of its own: never through a link
// (to any file of the player's), never into a FIFO (which blocked the game
// even with the log off) or a device. Each says so on standard output.
TEST_F(LogTest, LogThatIsNoPlainFileIsNotWritten)
{
    struct Case {
        const char *name;
        void (*make)();
    };
    const Case cases[] = {
        {"link to a file",
         [] {
             std::ofstream("player.txt") << "mine\n";
             fs::create_symlink("player.txt", "debug.log");
         }},
        {"dangling link", [] { fs::create_symlink("nowhere.txt", "debug.log"); }},
        {"FIFO", [] { ASSERT_EQ(0, mkfifo("debug.log", 0644)); }},
        {"link to /dev/null", [] { fs::create_symlink("/dev/null", "debug.log"); }},
    };
    sys_debug = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("debug.log");
        fs::remove("player.txt");
        c.make();
        testing::internal::CaptureStdout();
        Debugger("IMG_Load failed: Cannot open %s\n", "gfx/x.png");
        EXPECT_EQ("Debugger failed: Cannot open debug.log\n", testing::internal::GetCapturedStdout());
        EXPECT_FALSE(fs::exists("nowhere.txt"));
        if (fs::exists("player.txt")) {
            std::ifstream in("player.txt");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ("mine\n", text);
        }
    }
}

// A write that fails (the disk is full) is reported like a failed open,
// instead of the line vanishing. A file size limit stands in for the full
// disk; it is set in a child so that this process keeps writing.
TEST_F(LogTest, FailedWriteSaysSo)
{
    int out[2];
    ASSERT_EQ(0, pipe(out));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        dup2(out[1], 1);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        sys_debug = 1;
        Debugger("IMG_Load failed: Cannot open %s\n", "gfx/x.png");
        std::fflush(stdout);
        _exit(0);
    }
    close(out[1]);
    std::string said;
    char buf[256];
    ssize_t n = 0;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        said.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ("Debugger failed: Cannot open debug.log\n", said);
    EXPECT_EQ("IMG_", ReadLog()); // as much as the limit let through
}

TEST_F(LogTest, EnvironmentSwitchesOnlyOnExactOne)
{
    struct Case {
        const char *value; // nullptr: not set
        int expected;
    };
    const Case cases[] = {{nullptr, 0}, {"1", 1},  {"0", 0}, {"", 0},
                          {"01", 0},    {"1 ", 0}, {"2", 0}, {"yes", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            setenv("BRUSHWAG_DEBUG", c.value, 1);
        } else {
            unsetenv("BRUSHWAG_DEBUG");
        }
        sys_debug = 0;
        SettingsFromEnvironment();
        EXPECT_EQ(c.expected, sys_debug);
        // Nothing else follows the environment.
        EXPECT_EQ(0, sys_fullscreen);
        EXPECT_EQ(0, sys_scale);
        EXPECT_EQ(1, sys_sound);
        EXPECT_EQ(0, sys_bgm_volume);
        EXPECT_EQ(0, sys_se_volume);
    }
    unsetenv("BRUSHWAG_DEBUG");
}

} // namespace
