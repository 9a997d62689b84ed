#include "puz_disp.h"
