#include "grp_screen.h"
