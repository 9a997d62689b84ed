/*
 * Keeps the audio device as a plain record: SDL_OpenAudio stores the wanted spec in Device, and
 * FuzzMix later calls the callback in that spec on the caller's own thread. FuzzSoundInit has to
 * run first, since it fills the folder name that FuzzSoundHere changes into. FuzzMendOggCrcs
 * shares none of this state and works only on the bytes it is given.
 */
#include "fuzz_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {
std::string Dir;

SDL_AudioSpec Device;
bool DeviceOpen = false;
} // namespace

// The device calls. Defined in the program, they take the place of SDL's for
// the mixer as well (a program's own definitions come first when the
// libraries' calls are bound).
extern "C" int SDL_OpenAudio(SDL_AudioSpec *desired, SDL_AudioSpec *obtained)
{
    if (DeviceOpen) {
        SDL_SetError("Audio device is already opened");
        return -1;
    }
    Device = *desired;
    // The format's low byte is its bit width and 0x8000 marks signed samples, so only unsigned
    // 8-bit sound rests at 0x80.
    Device.silence = (Device.format & 0xff) == 8 && (Device.format & 0x8000) == 0 ? 0x80 : 0;
    // Bytes in one buffer: 1024 samples of 16-bit stereo give 1024 * 2 * 2 = 4096.
    Device.size = static_cast<Uint32>(Device.samples) * Device.channels * ((Device.format & 0xff) / 8);
    if (obtained) {
        *obtained = Device;
    }
    DeviceOpen = true;
    return 0;
}

extern "C" void SDL_CloseAudio(void)
{
    DeviceOpen = false;
}

extern "C" void SDL_PauseAudio(int) {}

extern "C" SDL_audiostatus SDL_GetAudioStatus(void)
{
    return DeviceOpen ? SDL_AUDIO_PLAYING : SDL_AUDIO_STOPPED;
}

// One thread mixes and asks: nothing to lock against.
extern "C" void SDL_LockAudio(void) {}

extern "C" void SDL_UnlockAudio(void) {}

std::uint64_t FuzzMix(int ms, bool (*more)())
{
    if (!DeviceOpen || Device.size == 0 || !Device.callback) {
        return 0;
    }
    const std::uint64_t frame_bytes = Device.size / Device.samples;
    const std::uint64_t want = static_cast<std::uint64_t>(Device.freq) * ms / 1000;
    std::vector<Uint8> buffer(Device.size);
    std::uint64_t frames = 0;
    // Only whole buffers are mixed, so the count can pass `want`: 1000 ms at 22050 Hz with
    // 1024-frame buffers takes 22 calls and returns 22528.
    while (frames < want && more()) {
        // SDL hands the callback a buffer of silence.
        std::fill(buffer.begin(), buffer.end(), Device.silence);
        Device.callback(Device.userdata, buffer.data(), static_cast<int>(buffer.size()));
        frames += buffer.size() / frame_bytes;
    }
    return frames;
}

void FuzzSoundInit(const char *name)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_AUDIO);
    std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
    // mkdtemp writes the final name over the X's in place, so `pattern` must be writable.
    if (!mkdtemp(&pattern[0])) {
        std::abort();
    }
    Dir = pattern;
}

bool FuzzSoundWrite(const char *name, const std::string &bytes)
{
    // A bare name lands in the working folder, so a FuzzSoundHere must be alive here.
    FILE *f = std::fopen(name, "wb");
    if (!f) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

// The old folder is held open as a descriptor, which lets the destructor return without knowing
// its path.
FuzzSoundHere::FuzzSoundHere() : home_(open(".", O_RDONLY | O_DIRECTORY))
{
    if (home_ < 0 || chdir(Dir.c_str()) != 0) {
        std::abort();
    }
}

FuzzSoundHere::~FuzzSoundHere()
{
    if (fchdir(home_) != 0) {
        std::abort();
    }
    close(home_);
}

void FuzzMendOggCrcs(std::string *bytes)
{
    constexpr std::size_t HeaderSize = 27; // before the segment table
    constexpr std::size_t CrcAt = 22;
    std::string &b = *bytes;
    for (std::size_t pos = b.find("OggS"); pos != std::string::npos; pos = b.find("OggS", pos + 1)) {
        if (b.size() - pos < HeaderSize) {
            break;
        }
        const auto *u = reinterpret_cast<const unsigned char *>(b.data()) + pos;
        const std::size_t segments = u[HeaderSize - 1];
        if (b.size() - pos < HeaderSize + segments) {
            break;
        }
        std::size_t length = HeaderSize + segments;
        for (std::size_t s = 0; s < segments; s++) {
            length += u[HeaderSize + s];
        }
        if (b.size() - pos < length) {
            break;
        }
        // The checksum is taken with its own field zeroed; `u` sees these writes because it points
        // into the same string.
        for (std::size_t i = 0; i < 4; i++) {
            b[pos + CrcAt + i] = '\0';
        }
        // The stream's checksum: CRC-32, polynomial 0x04c11db7, first bit highest, no inversion.
        std::uint32_t crc = 0;
        for (std::size_t i = 0; i < length; i++) {
            crc ^= static_cast<std::uint32_t>(u[i]) << 24;
            for (int bit = 0; bit < 8; bit++) {
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
            }
        }
        for (std::size_t i = 0; i < 4; i++) {
            b[pos + CrcAt + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
        }
        // With the loop's pos + 1 the search resumes right after this page, so an "OggS" inside
        // its body is not taken for a page.
        pos += length - 1;
    }
}
