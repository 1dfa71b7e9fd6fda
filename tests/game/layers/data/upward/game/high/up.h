#include "game/low/down.h"
