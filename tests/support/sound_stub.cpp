// Stands in for the sound module in tests of the rules alone: it records
// every effect the rules ask for.
#include "sound_stub.h"

std::vector<int> g_effects;

void SoundSE(int n)
{
    g_effects.push_back(n);
}
