// Music tracks and effects by number: the list "snd.lst" says which file
// stands behind each number. Effects are loaded at start, music when played.
#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "datafile.h"
#include "debug.h"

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

#ifdef __EMSCRIPTEN__
// The browser build ships its tracks rendered to OGG under the same numbers,
// and its mixer loads neither from memory nor by type: there the checked
// file is handed on by name, from the page's own preloaded folder.
Mix_Music *LoadMusic(const char *name)
{
    DataFile file{};
    const int ok = DataFile_Load(name, DataMusicOgg, &file);
    DataFile_Free(&file);
    return ok ? Mix_LoadMUS(name) : nullptr;
}

Mix_Chunk *LoadEffect(const char *name)
{
    DataFile file{};
    const int ok = DataFile_Load(name, DataEffect, &file);
    DataFile_Free(&file);
    return ok ? Mix_LoadWAV_RW(SDL_RWFromFile(name, "rb"), 1) : nullptr;
}
#else
Mix_Music *LoadMusic(const char *name)
{
    if (!DataFile_Load(name, DataMusic, &MusicData)) {
        return nullptr;
    }
    MusicRw = SDL_RWFromConstMem(MusicData.data, static_cast<int>(MusicData.size));
    // Named as the one kind the game ships, so the mixer guesses at nothing;
    // the reader stays ours (freesrc 0) and is closed with the track.
    Mix_Music *music = MusicRw ? Mix_LoadMUSType_RW(MusicRw, MUS_MOD, 0) : nullptr;
    if (!music) {
        FreeMusic();
    }
    return music;
}

Mix_Chunk *LoadEffect(const char *name)
{
    DataFile file{};
    if (!DataFile_Load(name, DataEffect, &file)) {
        return nullptr;
    }
    // The chunk gets its own converted copy of the samples.
    Mix_Chunk *chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data, static_cast<int>(file.size)), 1);
    DataFile_Free(&file);
    return chunk;
}
#endif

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
    SoundTrack = LoadMusic(BGMPool[req]);
    if (!SoundTrack) {
        MusicFailed[req] = true;
        Debugger("Mix_LoadMUS failed: Cannot open %s\n", BGMPool[req]);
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
    while (std::fgets(line, sizeof(line), fp)) {
        if (!SoundParseLine(line, &kind, &num, name, sizeof(name))) {
            continue;
        }
        if (kind == 'M') {
            std::snprintf(BGMPool[num], BGMNameSize, "%s", name);
            MusicFailed[num] = false;
            continue;
        }
        // A second line for the same effect replaces the first one's sample.
        if (SEPool[num]) {
            Mix_FreeChunk(SEPool[num]);
            SEPool[num] = nullptr;
        }
        SEPool[num] = LoadEffect(name);
        if (!SEPool[num]) {
            Debugger("Mix_LoadWAV failed: Cannot open %s\n", name);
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
    const bool read = DataFile_Load("snd.lst", DataSoundList, &list) == 1;
    // An empty list names nothing (and fmemopen takes no empty buffer).
    FILE *fp = read && list.size > 0 ? fmemopen(list.data, list.size, "r") : nullptr;
    if (!read || (list.size > 0 && !fp)) {
        DataFile_Free(&list);
        Debugger("fopen failed: Cannot open %s\n", "snd.lst");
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
        for (int i = 0; i < SEMax; i++) {
            if (SEPool[i]) {
                Mix_FreeChunk(SEPool[i]);
                SEPool[i] = nullptr;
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
