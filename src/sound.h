// The sound list "snd.lst", music tracks and effects played by number.
// No SDL here: the rules request effects through this header.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr int BGMMax = 32;
constexpr int SEMax = 64;
constexpr int BGMNameSize = 256;

extern char BGMPool[BGMMax][BGMNameSize];
extern int SoundEnable;
extern int track; // not a music track: the mixing channel the next effect plays on, 0 to 7

void SoundInit();
void SoundFree();
void SoundMusic(int req);
void SoundMusicOneshot(int req);
void SoundSE(int req);
void SoundMusicStop();
void SoundSEStop();
void SoundVolume(int value);

// One line of the sound list as read (line end included, if any). Gives 1 and
// fills kind ('M' or 'S'), num (in range for its kind) and name (at most
// namesize - 1 characters, line end cut off) for an entry; 0 for a line to skip.
int SoundParseLine(const char *line, char *kind, int *num, char *name, size_t namesize);

// Reads a whole list into BGMPool and SEPool, loading each effect it names.
void SoundReadList(FILE *fp);
