// The sound list "snd.lst", music tracks and effects played by number.
// No SDL here: the rules request effects through this header.
#pragma once

struct Mix_Chunk;
struct _Mix_Music;

constexpr int BGMMax = 32;
constexpr int SEMax = 64;
constexpr int BGMNameSize = 256;

extern char BGMPool[BGMMax][BGMNameSize];
extern Mix_Chunk *SEPool[SEMax];
extern _Mix_Music *SoundTrack;
extern int SoundEnable;
extern int track;

void SoundInit();
void SoundFree();
void SoundMusic(int req);
void SoundMusicOneshot(int req);
void SoundSE(int req);
void SoundMusicStop();
void SoundSEStop();
void SoundVolume(int value);
