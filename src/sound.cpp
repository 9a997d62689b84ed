// Music tracks and effects by number: the list "snd.lst" says which file
// stands behind each number. Effects are loaded at start, music when played.
#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "datafile.h"
#include "debug.h"
#include "input.h"
#include "sound_pool.h"
#include "web_platform.h"

char BGMPool[BGMMax][BGMNameSize];
Mix_Chunk *SEPool[SEMax];
_Mix_Music *SoundTrack;
int SoundEnable;
int track;

namespace {

constexpr int MixRate = 22050;  // samples per second
constexpr int MixChannels = 2;  // stereo
constexpr int MixBuffer = 1024; // samples
constexpr int EffectChannels = 8;
constexpr int VolumeMax = 128;
constexpr int ListLineSize = 255;    // fgets keeps 254 characters of a line
constexpr size_t EntryMinLength = 6; // kind, three digits, separator, one more
constexpr int NameStart = 5;

// The device can be open while SoundEnable is 0 (no list), and it still
// has to be closed at the end.
int AudioOpen = 0;

// Data files reach the mixer only from memory, after the gate. The bytes and
// the reader of the track being played live as long as the track.
DataFile MusicData;
SDL_RWops *MusicRw = nullptr;
// A track that failed once is not asked of the mixer again for the run: the
// title, each game and each game over would otherwise reload (and relog) it.
bool MusicFailed[BGMMax];

void FreeMusic()
{
    if (SoundTrack) {
        Mix_HaltMusic();
        Mix_FreeMusic(SoundTrack);
        SoundTrack = nullptr;
    }
    if (MusicRw) {
        SDL_RWclose(MusicRw);
        MusicRw = nullptr;
    }
    DataFile_Free(&MusicData);
}

// Not called on a page (LoadTrack).
[[maybe_unused]] Mix_Music *LoadMusic(const char *name, DataRefusal *why)
{
    if (!DataFile_Load(name, DataKind::Music, &MusicData, why)) {
        return nullptr;
    }
    // Named as the form the gate found, so the mixer guesses at nothing;
    // the reader stays ours (freesrc 0) and is closed with the track.
    Mix_MusicType type = MUS_NONE;
    switch (MusicData.music) {
    case MusicForm::Module:
        type = MUS_MOD;
        break;
    case MusicForm::Ogg:
        type = MUS_OGG;
        break;
    case MusicForm::Wav:
        type = MUS_WAV;
        break;
    }
    MusicRw = SDL_RWFromConstMem(MusicData.data, static_cast<int>(MusicData.size));
    Mix_Music *music = MusicRw && type != MUS_NONE ? Mix_LoadMUSType_RW(MusicRw, type, 0) : nullptr;
    if (!music) {
        DataRefusal_Say(why, "the mixer refused it: %s", Mix_GetError());
        FreeMusic();
    }
    return music;
}

// The chunk gets its own converted copy of the samples. A page's mixer
// decodes a copy of the bytes too, but leaves its reader to be freed.
Mix_Chunk *DecodeEffect(const char *, const DataFile &file)
{
    SDL_RWops *rw = SDL_RWFromConstMem(file.data, static_cast<int>(file.size));
    Mix_Chunk *chunk = Mix_LoadWAV_RW(rw, 1);
    if (WebPage) {
        SDL_FreeRW(rw);
    }
    return chunk;
}

// A page's tracks and its mixer are its own (web_platform).
Mix_Music *LoadTrack(const char *name, DataRefusal *why)
{
    if constexpr (WebPage) {
        return WebLoadMusic(name, why);
    } else {
        return LoadMusic(name, why);
    }
}

// All effects loaded together may hold at most this much after conversion
// to the mixer's format; the shipped seven hold 320 KB. One 4 MB effect at
// 8 kHz becomes 32 MB, so 64 lines naming it once took 2 GB.
constexpr int EffectsMegabytes = 32;
constexpr std::size_t EffectsBytesMax = std::size_t{EffectsMegabytes} * 1024 * 1024;

// What the list's reading knows of each file it has tried: a file is decoded
// once, however many lines (or names) lead to it; a later line gets the same
// chunk, or the same failure.
struct EffectTried {
    DataFileId id;
    Mix_Chunk *chunk; // nullptr: it failed
    DataRefusal why;
};

struct EffectsRead {
    std::vector<EffectTried> tried;
    std::size_t bytes = 0; // of every chunk decoded, until the reading ends
};

bool SameFile(const DataFileId &a, const DataFileId &b)
{
    return a.dev == b.dev && a.ino == b.ino;
}

// At least what the mixer's converter makes of `frames` at `rate`: 16-bit
// stereo at the mixer's rate, with room for its rounding.
std::uint64_t ConvertedAtLeast(const DataFile &file)
{
    constexpr std::uint64_t BytesPerFrame = 4;
    return file.rate > 0 ? file.frames * BytesPerFrame * MixRate / file.rate / 2 : 0;
}

Mix_Chunk *LoadEffect(const char *name, EffectsRead *read, DataRefusal *why)
{
    DataFileId id{};
    const bool known = DataFile_Identify(name, &id) == 1;
    if (known) {
        for (const EffectTried &t : read->tried) {
            if (SameFile(t.id, id)) {
                *why = t.why;
                return t.chunk;
            }
        }
    }
    DataFile file{};
    Mix_Chunk *chunk = nullptr;
    if (DataFile_Load(name, DataKind::Effect, &file, why)) {
        // Refused before any work when even the least it can become is too much.
        if (read->bytes + ConvertedAtLeast(file) > EffectsBytesMax) {
            DataRefusal_Say(why, "over the %d MB of effects", EffectsMegabytes);
        } else {
            chunk = DecodeEffect(name, file);
            if (!chunk) {
                DataRefusal_Say(why, "the mixer refused it: %s", Mix_GetError());
            } else if (read->bytes + chunk->alen > EffectsBytesMax) {
                Mix_FreeChunk(chunk);
                chunk = nullptr;
                DataRefusal_Say(why, "over the %d MB of effects", EffectsMegabytes);
            } else {
                read->bytes += chunk->alen;
            }
        }
    }
    DataFile_Free(&file);
    // A file that cannot even be opened costs nothing to try again.
    if (known) {
        read->tried.push_back(EffectTried{id, chunk, *why});
    }
    return chunk;
}

// Still held by a slot? Callers empty the slot they take a chunk from
// first, so this asks about every other line naming its file.
bool HeldByASlot(const Mix_Chunk *chunk)
{
    for (int i = 0; i < SEMax; i++) {
        if (SEPool[i] == chunk) {
            return true;
        }
    }
    return false;
}

bool Tried(const EffectsRead &read, const Mix_Chunk *chunk)
{
    for (const EffectTried &t : read.tried) {
        if (t.chunk == chunk) {
            return true;
        }
    }
    return false;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void PlayMusic(int req, int loops)
{
    if (SoundEnable == 0 || req < 0 || req >= BGMMax || BGMPool[req][0] == '\0') {
        return;
    }
    // The earlier track goes even when the new one will not load.
    FreeMusic();
    if (MusicFailed[req]) {
        return;
    }
    DataRefusal why{};
    SoundTrack = LoadTrack(BGMPool[req], &why);
    if (!SoundTrack) {
        MusicFailed[req] = true;
        Debugger("Mix_LoadMUS failed: Cannot open %s\n", BGMPool[req]);
        DebugReason(BGMPool[req], why.text);
        return;
    }
    Mix_PlayMusic(SoundTrack, loops);
}

} // namespace

int SoundParseLine(const char *line, char *kind, int *num, char *name, size_t namesize)
{
    const size_t length = std::strlen(line);
    if (length < EntryMinLength || (line[0] != 'M' && line[0] != 'S')) {
        return 0;
    }
    // A number that is not three digits, or has no slot, names nothing.
    if (!IsDigit(line[1]) || !IsDigit(line[2]) || !IsDigit(line[3])) {
        return 0;
    }
    const int n = 100 * (line[1] - '0') + 10 * (line[2] - '0') + (line[3] - '0');
    if (n >= (line[0] == 'M' ? BGMMax : SEMax)) {
        return 0;
    }

    size_t end = length;
    if (line[end - 1] == '\n' || line[end - 1] == '\r') {
        end--;
        if (line[end - 1] == '\n' || line[end - 1] == '\r') {
            end--;
        }
    }
    size_t namelength = end > NameStart ? end - NameStart : 0;
    if (namesize == 0) {
        return 0;
    }
    if (namelength > namesize - 1) {
        namelength = namesize - 1;
    }
    std::memcpy(name, line + NameStart, namelength);
    name[namelength] = '\0';
    *kind = line[0];
    *num = n;
    return 1;
}

void SoundReadList(FILE *fp)
{
    char line[ListLineSize];
    char name[BGMNameSize];
    char kind = 0;
    int num = 0;
    EffectsRead read;
    // A quit stops the reading of a long list; the frame loop then sees it.
    uint32_t pumped = SDL_GetTicks();
    while (!InputQuitPending(&pumped) && std::fgets(line, sizeof(line), fp)) {
        if (!SoundParseLine(line, &kind, &num, name, sizeof(name))) {
            continue;
        }
        if (kind == 'M') {
            std::snprintf(BGMPool[num], BGMNameSize, "%s", name);
            MusicFailed[num] = false;
            continue;
        }
        // A second line for the same effect replaces the first one's sample;
        // the sample itself stays until the list is read, as a later line
        // may name its file again.
        Mix_Chunk *old = SEPool[num];
        SEPool[num] = nullptr;
        if (old && !HeldByASlot(old) && !Tried(read, old)) {
            Mix_FreeChunk(old); // from before this list
        }
        DataRefusal why{};
        SEPool[num] = LoadEffect(name, &read, &why);
        if (!SEPool[num]) {
            Debugger("Mix_LoadWAV failed: Cannot open %s\n", name);
            DebugReason(name, why.text);
        }
    }
    for (const EffectTried &t : read.tried) {
        if (t.chunk && !HeldByASlot(t.chunk)) {
            Mix_FreeChunk(t.chunk);
        }
    }
}

void SoundInit()
{
    track = 0;
    SoundEnable = 1;
    if (Mix_OpenAudio(MixRate, AUDIO_S16LSB, MixChannels, MixBuffer) != 0) {
        SoundEnable = 0;
        Debugger("Mix_OpenAudio failed: %s\n", SDL_GetError());
        return;
    }
    AudioOpen = 1;
    for (int ch = 0; ch < EffectChannels; ch++) {
        Mix_Volume(ch, VolumeMax);
    }
    Mix_VolumeMusic(VolumeMax);
    for (int i = 0; i < BGMMax; i++) {
        BGMPool[i][0] = '\0';
        MusicFailed[i] = false;
    }
    for (int i = 0; i < SEMax; i++) {
        SEPool[i] = nullptr;
    }

    // The list too is read through the gate: a FIFO or a device in its place
    // would block or never end.
    DataFile list{};
    DataRefusal why{};
    const bool read = DataFile_Load("snd.lst", DataKind::SoundList, &list, &why) == 1;
    // An empty list names nothing (and fmemopen takes no empty buffer).
    FILE *fp = read && list.size > 0 ? fmemopen(list.data, list.size, "r") : nullptr;
    if (!read || (list.size > 0 && !fp)) {
        DataFile_Free(&list);
        Debugger("fopen failed: Cannot open %s\n", "snd.lst");
        DebugReason("snd.lst", why.text);
        SoundEnable = 0;
        return;
    }
    if (fp) {
        SoundReadList(fp);
        std::fclose(fp);
    }
    DataFile_Free(&list);
}

void SoundFree()
{
    if (SoundEnable == 1) {
        FreeMusic();
        for (int ch = 0; ch < EffectChannels; ch++) {
            Mix_HaltChannel(ch);
        }
        // Lines naming one file share its chunk: each is freed once.
        for (int i = 0; i < SEMax; i++) {
            if (SEPool[i]) {
                Mix_Chunk *chunk = SEPool[i];
                SEPool[i] = nullptr;
                if (!HeldByASlot(chunk)) {
                    Mix_FreeChunk(chunk);
                }
            }
        }
    }
    // Closed also when the list was missing: the device was opened all the same.
    if (AudioOpen) {
        Mix_CloseAudio();
        AudioOpen = 0;
    }
    // No request after this may reach the closed mixer.
    SoundEnable = 0;
}

void SoundMusic(int req)
{
    PlayMusic(req, -1);
}

void SoundMusicOneshot(int req)
{
    PlayMusic(req, 1);
}

void SoundSE(int req)
{
    if (SoundEnable == 0 || req < 0 || req >= SEMax || !SEPool[req]) {
        return;
    }
    Mix_PlayChannelTimed(track, SEPool[req], 0, -1);
    track = (track + 1) % EffectChannels;
}

void SoundMusicStop()
{
    if (SoundEnable == 1) {
        Mix_HaltMusic();
    }
}

void SoundSEStop()
{
    if (SoundEnable == 1) {
        for (int ch = 0; ch < EffectChannels; ch++) {
            Mix_HaltChannel(ch);
        }
    }
}

void SoundVolume(int value)
{
    const int v = value <= VolumeMax ? value : VolumeMax;
    for (int ch = 0; ch < EffectChannels; ch++) {
        Mix_Volume(ch, v);
    }
    Mix_VolumeMusic(v);
}
