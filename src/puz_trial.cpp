#include "puz_trial.h"
