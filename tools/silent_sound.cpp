// The rules ask for effects; headless tools play none.
#include "sound.h"

void SoundSE(int) {}
