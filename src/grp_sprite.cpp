#include "grp_sprite.h"
