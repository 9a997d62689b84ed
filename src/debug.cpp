#include "debug.h"
