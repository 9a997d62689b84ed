#include "gamemain.h"
