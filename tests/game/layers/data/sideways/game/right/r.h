#include "game/low/l.h"
