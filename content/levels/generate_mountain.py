#!/usr/bin/env python3
"""Writes mountain.json, the "Mountain" level table, from a few rules (run it again after a
change; the output is deterministic).

Per level: the kill total, the sniper position, the light and fog, and the group of animals.
Distances grow with the level; early levels are deer standing or grazing, the middle ones add
deer that flee along paths when shot at, later ones add chargers (boar, wolves, bears) that
come at the post after a delay, with wind-blown fog and dusk light at the end.
"""
import json
import os
import math
import random

# Kills per level index: 0..9 as the soldier missions have them, the rest chosen to grow.
KILLS = [2, 2, 3, 4, 4, 4, 5, 6, 6, 5,
         6, 6, 7, 6, 7, 7, 8, 7, 8, 8,
         8, 9, 8, 9, 9, 10, 9, 10, 10, 11]

# Sniper posts on a ring round the valley; each looks toward the valley's middle.
POST_RING = 170.0


def light_for(level):
    if level >= 24:
        return "dusk"
    if level >= 14:
        return "afternoon"
    return "day"


def fog_for(level):
    # Thicker with the level, but never closer than the farthest shot needs.
    near = max(90.0, 260.0 - level * 5.0)
    far = max(520.0, 1000.0 - level * 12.0)
    return [round(near, 1), round(far, 1)]


def kinds_for(level, n, rng):
    kinds = []
    chargers = 0
    if level >= 10:
        chargers = 1
    if level >= 18:
        chargers = 2
    if level >= 25:
        chargers = 3
    for i in range(n):
        if i < chargers:
            if level >= 22 and i == 0:
                kinds.append(("Bear", "charge"))
            elif level >= 15:
                kinds.append(("Wolf", "charge"))
            else:
                kinds.append(("Boar", "charge"))
        elif level >= 6 and i % 2 == 1:
            kinds.append(("Deer", "flee"))
        else:
            kinds.append(("Deer", "graze" if rng.random() < 0.5 else "stand"))
    rng.shuffle(kinds)
    return kinds


def main():
    levels = []
    for level, kills in enumerate(KILLS):
        rng = random.Random(1000 + level)
        post_angle = (level * 137.5) % 360.0
        pa = math.radians(post_angle)
        sx, sz = POST_RING * math.cos(pa), POST_RING * math.sin(pa)
        # Facing the valley's middle: yaw 0 looks along +Z, 90 along +X.
        to_mid = math.degrees(math.atan2(-sx, -sz))
        # From about 50-75 m on the first level to 140-165 m from level 20 on: the rifle's
        # kick scatters a scoped shot by a fraction of a degree and a mission has 45 rounds,
        # so the last levels get harder by their mix (chargers, flight, fog, dusk), not range.
        step = min(level, 20)
        near = 50.0 + step * 4.5
        far = 75.0 + step * 4.5
        extra = (1 if level >= 12 and level % 3 == 0 else 0) + (1 if level >= 25 else 0)
        n = kills + extra
        animals = []
        for i, (kind, behaviour) in enumerate(kinds_for(level, n, rng)):
            spread = 34.0
            bearing = to_mid + (i - (n - 1) / 2.0) * (2 * spread / max(1, n - 1) if n > 1 else 0) + rng.uniform(-4, 4)
            dist = rng.uniform(near, far)
            if behaviour == "charge":
                dist = max(dist, 110.0)
            b = math.radians(bearing)
            ax, az = sx + dist * math.sin(b), sz + dist * math.cos(b)
            a = {"kind": kind, "at": [round(ax, 1), round(az, 1)],
                 "yaw": round(rng.uniform(0, 360), 1), "behaviour": behaviour}
            if behaviour == "flee":
                # Away from the post and to one side, in three legs.
                side = 1 if rng.random() < 0.5 else -1
                path = []
                px, pz = ax, az
                for leg in range(3):
                    lb = b + side * math.radians(50 + 15 * leg)
                    step = 18.0 + 4 * leg
                    px, pz = px + step * math.sin(lb), pz + step * math.cos(lb)
                    path.append([round(px, 1), round(pz, 1)])
                a["path"] = path
            if behaviour == "charge":
                a["delay"] = round(6.0 + 4.0 * i + rng.uniform(0, 3), 1)
            animals.append(a)
        entry = {"level": level + 1, "kills": kills,
                 "start": [round(sx, 1), round(sz, 1), round(to_mid, 1)],
                 "light": light_for(level), "fog": fog_for(level), "animals": animals}
        if level >= 16 and level % 2 == 0:
            w = math.radians(rng.uniform(0, 360))
            entry["wind"] = [round(3.0 * math.cos(w), 2), round(3.0 * math.sin(w), 2)]
        levels.append(entry)
    doc = {"comment": "Mountain levels (written by generate_mountain.py): kills, sniper post [x, z, yaw], "
                      "light, fog [start, end] metres, wind [x, z] m/s, animals.",
           "levels": levels}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "mountain.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
