#include "game/low/l.h"
#include "game/right/r.h"
