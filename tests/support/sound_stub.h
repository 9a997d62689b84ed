#pragma once

#include <vector>

#include "sound.h"

extern std::vector<int> g_effects; // every SoundSE request, in order
