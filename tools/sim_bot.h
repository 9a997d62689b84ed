#pragma once
#include "puz_base.h"
