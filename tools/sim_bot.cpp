#include "sim_bot.h"
