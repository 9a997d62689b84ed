#include "frameloop.h"
