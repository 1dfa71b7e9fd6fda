#include "game/high/up.h"
