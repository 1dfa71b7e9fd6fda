#include "game/right/r.h"
#include "game/low/l.h"
