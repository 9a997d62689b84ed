#include "puz_base.h"
