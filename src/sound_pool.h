// What sound holds for the effects and the music playing, in the mixer's
// own types. Only the sound module and the tests that look inside it include
// this; the game requests sounds by number through sound.h.
#pragma once

#include "sound.h"

struct Mix_Chunk;
struct _Mix_Music;

extern Mix_Chunk *SEPool[SEMax];
extern _Mix_Music *SoundTrack;
