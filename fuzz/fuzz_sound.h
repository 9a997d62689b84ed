// What the sound targets share: a folder of their own that the game's sound
// module reads its list and files from, and an audio device that mixes only
// when a target asks. The mixer opens the device as it would open SDL's, but
// nothing runs on a thread of its own: each input gets exactly the same
// mixing, with no thread to race and no device writing silence flat out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the folder (once) and sets the audio driver; call from LLVMFuzzerInitialize.
void FuzzSoundInit(const char *name);

// Writes a file into the folder; false when it cannot.
bool FuzzSoundWrite(const char *name, const std::string &bytes);

// While one lives, the working folder is the targets' own; the fuzzer's
// relative paths work again after it.
class FuzzSoundHere {
  public:
    FuzzSoundHere();
    ~FuzzSoundHere();
    FuzzSoundHere(const FuzzSoundHere &) = delete;
    FuzzSoundHere &operator=(const FuzzSoundHere &) = delete;

  private:
    int home_;
};

// Runs the mixer's callback, buffer by buffer, until `ms` of output are
// mixed or `more()` says there is nothing left to play; gives the sample
// frames mixed. Does nothing while no device is open.
std::uint64_t FuzzMix(int ms, bool (*more)());

// Gives every Ogg page of `bytes` that fits its own length the right
// checksum, so that mutations reach the decoder instead of stopping at the
// stream's checksum test.
void FuzzMendOggCrcs(std::string *bytes);
