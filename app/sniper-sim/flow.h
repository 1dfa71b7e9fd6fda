// `sniper-sim --flow [--data-dir D] [--seed S]`: plays the whole front-end flow through the UI,
// the way a player does it, by finding buttons by name and touching them through the input
// service; the bot plays the missions.
//
// Run 1 (a fresh data directory): consent dialog -> accept -> Play -> Mountain -> pick the
// newest Mountain level -> win it -> Next, winning each level, up to the first level with an
// animal that charges -> that one is lost (the player stands still and lets it come) -> Home ->
// back in the menu the coins earned buy a weapon in the gun shop -> quit through the exit
// question (closing an advertisement first if one shows; an advertisement over any button is
// closed the same way, as a player closes it). Run 2 (same data directory): the
// menu starts without the consent dialog and the level list shows the levels unlocked in run 1.
// Without --data-dir a temporary directory is used, removed when the flow passes.
//
// Prints one JSON line per step and one summary line; exit code 0 when every step happened as a
// player would see it, 1 otherwise, 2 for bad arguments.
#pragma once

// True when the arguments ask for the flow; `exit_code` is then set and the caller returns it.
bool run_flow_if_asked(int argc, char** argv, int& exit_code);
