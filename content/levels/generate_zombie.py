#!/usr/bin/env python3
"""Writes zombie.json, the level table of the zombie scene "GamePlayZombie" (run it again after a
change; the output is deterministic).

The world (shared with prefabs/zombie/generate.py, which builds the scene from the same
numbers): the player's post stands at the origin, 2.6 m up, looking along +Z. A barricade
arcs round it at BARRICADE_RADIUS with a breach straight ahead and three gates (Toll1..3).
Beyond it lie the cover spots of the two environment sets, ruined houses of the town and
the barn, sheds and hay of the farm; zombies wait behind them.

One entry per level index 0..19:
  kills       the mission's total (the listed rows for 0..17, and rows for 18 and 19); it
              equals the number of zombies of its cover groups
  objective   the objective panel's line
  start, height, light, fog
  env         the environment set ZombieGamePlayHandler shows: the town is its "Level1_2_Env",
              the farm its "Level3_4_Env"
  ambush      (some levels) zombies that come from behind the post with the last cover group: a
              MonsterTrigger round the post, shown with that group, spawns one at each point
  covers      cover groups in order; group 0 comes out at the start, group k when the one
              before it is cleared, through gate k (k = 1..3; later groups through the breach).
              Each zombie: "at" behind its cover spot, a "route" out from cover, through its
              opening and on toward the post, a "delay" after its group shows, "speed",
              "runSpeed" and "damage" (per blow, a blow each 1.2 s)
"""
import json
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))

BARRICADE_RADIUS = 24.0
POST_HEIGHT = 2.6
# Openings of the barricade, by angle from +Z (degrees, +: toward +X): the breach, then the gates.
BREACH = 0.0
GATES = [-42.0, 42.0, -78.0]

# Cover spots [x, z] of each environment set: what a zombie hides behind.
COVER = {
    "town": [(-30, 46), (-8, 58), (16, 50), (38, 40), (-52, 30), (56, 22), (-22, 78), (28, 80), (0, 92), (-60, 62), (62, 60)],
    "farm": [(-34, 50), (0, 64), (30, 48), (-56, 34), (54, 30), (-18, 86), (22, 90), (-62, 70), (64, 68)],
}

# The scene's environment set of each kind of place (a field of ZombieGamePlayHandler).
ENV_SETS = {"town": "Level1_2_Env", "farm": "Level3_4_Env"}

# Levels whose objective warns of zombies behind the player: one of the last group's zombies
# comes from behind instead, out of the dark beyond the post's back.
AMBUSH_LEVELS = (5, 14)
AMBUSH_BEHIND = [(-7.0, -30.0), (8.0, -34.0)]

TOTALS = [2, 2, 2, 3, 3, 4, 6, 7, 6, 8, 2, 2, 2, 4, 4, 6, 7, 6, 8, 10]
OBJECTIVES = [
    "Eliminate Animals to clear the Second Entrance!",
    "Animals behind you and watching your activity, Be Carefull to kill all!!",
    "Headshot the Animals and get max reward!",
    "Animals behind you and watching your activity, Be Carefull to kill all!",
    "Headshot the Animals and get max reward!",
    "Animals behind you and watching your activity, Be Carefull to kill all!!",
    "Headshot the Animals and get max reward!",
    "Headshot the Animals and get max reward!",
    "Headshot the Animals and get max reward!",
    "Eliminate all Animals and exit the jungle!",
    "Headshot the Animals and get max reward!",
    "Animals behind you and watching your activity, Be Carefull to kill all!",
    "Headshot the Animals and get max reward!",
    "Kill all the Animals",
    "Animals behind you and watching your activity, Be Carefull to kill all!",
    "Headshot the Animals and get max reward!",
    "Headshot the Animals and get max reward!",
    "Time to leave! Eliminate All Animals, Leave no one Alive and Reach the Escape Point!",
    # Rows of their own for the last two levels.
    "Hold the barricade! Headshot every one of them before they reach you!",
    "The last night: leave no one standing!",
]


def xz(x, z):
    return [round(x, 1), round(z, 1)]


def opening(angle, r=BARRICADE_RADIUS):
    a = math.radians(angle)
    return r * math.sin(a), r * math.cos(a)


def groups_of(total):
    n = 1 if total <= 2 else 2 if total <= 4 else 3 if total <= 7 else 4
    sizes = [total // n + (1 if i < total % n else 0) for i in range(n)]
    return sizes


def level(index):
    rng = random.Random(9000 + index)
    env = "farm" if 10 <= index <= 13 else "town"
    total = TOTALS[index]
    spots = COVER[env]
    covers = []
    sizes = groups_of(total)
    ambush = index in AMBUSH_LEVELS
    if ambush:
        sizes[-1] -= 1
        assert sizes[-1] >= 1, index
    for g, size in enumerate(sizes):
        gate = GATES[g - 1] if 1 <= g <= len(GATES) else BREACH
        gx, gz = opening(gate)
        ix, iz = opening(gate, BARRICADE_RADIUS - 4)   # just inside the opening
        ox, oz = opening(gate, BARRICADE_RADIUS + 6)   # just outside it
        # The group's cover: the spots nearest its opening, a different one per zombie.
        near = sorted(spots, key=lambda s: (s[0] - ox) ** 2 + (s[1] - oz) ** 2 + rng.uniform(0, 300))
        zombies = []
        for k in range(size):
            cx, cz = near[k % len(near)]
            d = math.hypot(cx, cz)
            ux, uz = cx / d, cz / d        # away from the post
            side = rng.choice((-1, 1))
            sx, sz = cx + uz * side * 4.0, cz - ux * side * 4.0  # round the cover's side
            step = min(index, 19)
            zombies.append({
                "at": xz(cx + ux * 3.5 + rng.uniform(-1, 1), cz + uz * 3.5 + rng.uniform(-1, 1)),
                "route": [xz(sx, sz), xz(ox + rng.uniform(-1.5, 1.5), oz), xz(gx, gz), xz(ix, iz)],
                "delay": round(k * rng.uniform(1.8, 3.2), 1),
                "speed": round(1.0 + 0.03 * step + rng.uniform(0, 0.2), 2),
                "runSpeed": round(2.8 + 0.03 * step, 2),
                "damage": round(6 + 0.3 * step, 1)})
        covers.append({"zombies": zombies})
    light = "night_fires" if index >= 14 else "night"
    fog = [25.0, 150.0] if index >= 14 else [35.0, 190.0]
    row = {"index": index, "kills": total, "objective": OBJECTIVES[index],
           "start": [0.0, 0.0, 0.0], "height": POST_HEIGHT, "light": light, "fog": fog, "env": ENV_SETS[env],
           "covers": covers}
    if ambush:
        row["ambush"] = {"group": len(covers) - 1, "at": [xz(*AMBUSH_BEHIND[index % 2])]}
    return row


def main():
    doc = {"comment": "Zombie levels 0..19 (written by generate_zombie.py; the format is described there and in "
                      "game/mission/ZombiesHandler.h).",
           "levels": [level(i) for i in range(20)]}
    for e in doc["levels"]:
        ambush = len(e["ambush"]["at"]) if "ambush" in e else 0
        assert sum(len(c["zombies"]) for c in e["covers"]) + ambush == e["kills"], e["index"]
    with open(os.path.join(HERE, "zombie.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
