// `sniper-sim --analytics [--data-dir D]`: prints the analytics events stored in the data
// directory, one JSON object per line, oldest first.
#pragma once

// True when the arguments ask for the analytics listing; `exit_code` is then set (0 listed,
// 1 the store cannot be read, 2 bad arguments) and the caller returns it.
bool run_analytics_dump_if_asked(int argc, char** argv, int& exit_code);
