#include "grp_texture.h"
