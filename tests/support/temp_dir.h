// A fresh folder of a test's own, made the working directory while the
// object lives: ctest may run a program's tests side by side in one
// folder, and the game reads and writes relative to where it runs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempWorkDir {
  public:
    // Makes `<prefix>_XXXXXX` in the current folder and moves into it;
    // path() is empty when it could not be made.
    explicit TempWorkDir(const char *prefix) : home_(std::filesystem::current_path())
    {
        std::string name = std::string(prefix) + "_XXXXXX";
        if (mkdtemp(name.data()) != nullptr) {
            dir_ = home_ / name;
            std::filesystem::current_path(dir_);
        }
    }
    ~TempWorkDir()
    {
        std::filesystem::current_path(home_);
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    TempWorkDir(const TempWorkDir &) = delete;
    TempWorkDir &operator=(const TempWorkDir &) = delete;

    const std::filesystem::path &path() const
    {
        return dir_;
    }

  private:
    std::filesystem::path home_;
    std::filesystem::path dir_;
};
