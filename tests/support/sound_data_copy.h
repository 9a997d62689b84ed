// A private copy of the committed sound data (the list, the effects and the
// music) to work in while it lives: the game's sound module reads "snd.lst"
// from the working folder, and its log lands in the copy, not in data/.
#pragma once

#include <filesystem>
#include <string>

class SoundDataCopy {
  public:
    explicit SoundDataCopy(const std::string &data_dir)
        : work_(std::filesystem::current_path() / "data_copy"), old_(std::filesystem::current_path())
    {
        namespace fs = std::filesystem;
        fs::remove_all(work_);
        fs::create_directories(work_);
        for (const char *entry : {"snd.lst", "sound", "music"}) {
            fs::copy(fs::path(data_dir) / entry, work_ / entry, fs::copy_options::recursive);
        }
        fs::current_path(work_);
    }
    ~SoundDataCopy()
    {
        std::filesystem::current_path(old_);
    }
    SoundDataCopy(const SoundDataCopy &) = delete;
    SoundDataCopy &operator=(const SoundDataCopy &) = delete;

  private:
    std::filesystem::path work_;
    std::filesystem::path old_;
};
