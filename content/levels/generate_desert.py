#!/usr/bin/env python3
"""Writes desert.json, the level table of the soldier scenes, from a few rules (run it again
after a change; the output is deterministic).

One entry per level index 0..29, each naming its index and scene ("GamePlayDesert" up to 20,
"GamePlayMilitary" from 21) and giving explicitly:
  kills        the mission's total (levels 0..9: 2, 2, 3, 4, 4, 4, 5, 6, 6, 5)
  start        the sniper tower [x, z, yaw] and its "height" (metres, degrees; yaw 0 looks
               along +Z, 90 along +X)
  light, fog   the look ("desert_day", "desert_evening", "base_dusk") and fog [start, end]
  attackEvery  seconds between path-soldier attacks on the player (0: they never shoot)
  objective    the HUD's objective line on the task levels (the others keep the HUD's own)
  soldiers     "path" soldiers walk their points (EnemyAi), "npc" soldiers patrol them (AI)
  spawns       replacement spawn points in order, at least "kills" of them, each with a path
  vehicles     "Car" (counts on its first hit) and "Helicopter" (counts when it explodes);
               a "path" makes it drive or fly a loop, "altitude" lifts a helicopter
  explosives   fuel drums [x, z]; one shot sets them off and the blast kills soldiers near
  volumes      scripted volumes {"tag", "at", "size", "floor": "post" | "ground"} with the level
               scripts' tags ("ComputerHackTrigger" ... "Attack") or "Chip" (a chip to pick up)
  prisoners    captives {"at", "yaw", "guards": [{"at", "yaw"}], "route", "speed"} kneeling among
               their guards (NPC soldiers); once the guards are down a prisoner runs his route to
               the escape point at its end, and his escape counts toward "kills"
All coordinates are [x, z] metres on the scene's terrain; heights come from the ground.

How levels end: by kills (the last one a vehicle or a blast, so the last target always has a
way to fall), except level 10, which also needs the chip lying on the tower, and level 11,
which ends when the computer on the tower is hacked (walk into its volume, stay until the bar
is full). On the prisoner levels (PRISONER_LEVELS) the total is the targets and the escape:
their soldiers are NPCs, which bring no replacements, so he must get away for the level to end;
no drum or car comes near him or his route.
"""
import json
import os
import math
import random

KILLS = [2, 2, 3, 4, 4, 4, 5, 6, 6, 5,
         5, 5, 6, 6, 7, 6, 7, 7, 8, 7, 8,
         6, 7, 7, 8, 8, 9, 8, 9, 10]
LAST_DESERT = 20
# Levels with a prisoner to free: three guards kneel him down in the open, his escape point is
# off to the left of the tower's view.
PRISONER_LEVELS = (12, 25)
GUARDS = 3


def xz(x, z):
    return [round(x, 1), round(z, 1)]


def prisoner(spot, near, yaw, military):
    """A captive kneeling in the open facing the tower, three guards round him; his route runs
    left across the tower's view to the escape point (at the base, outside its perimeter fence,
    which he could not run through)."""
    d, side = near + (-14 if military else 8), -10
    px, pz = spot(d, side)
    guards = []
    # To his sides as the tower sees them, so none stands in line with him.
    for gd, gs in ((1.2, -2.6), (-0.8, 2.7), (2.4, 3.2)):
        gx, gz = spot(d + gd, side + gs)
        # Each faces him.
        guards.append({"at": xz(gx, gz), "yaw": round(math.degrees(math.atan2(px - gx, pz - gz)), 1)})
    route = [xz(*spot(d - 3, side - 10)), xz(*spot(d + 2, side - 22)), xz(*spot(d - 1, side - 34))]
    return {"at": xz(px, pz), "yaw": round(yaw + 150, 1), "guards": guards, "route": route, "speed": 4.5}


def level(index):
    rng = random.Random(4000 + index)
    military = index > LAST_DESERT
    kills = KILLS[index]
    # Towers on a ring round the compound (base), each looking at its middle.
    ring = 190.0 if military else 165.0
    a = math.radians((index * 137.5 + (40 if military else 0)) % 360.0)
    sx, sz = ring * math.cos(a), ring * math.sin(a)
    yaw = math.degrees(math.atan2(-sx, -sz))
    fx, fz = -sx / ring, -sz / ring   # toward the middle
    rx, rz = fz, -fx                   # to the right of the view

    def spot(dist, side):
        return sx + fx * dist + rx * side, sz + fz * dist + rz * side

    step = min(index, 20)
    near, far = 60.0 + step * 2.0, 95.0 + step * 2.5

    def path_from(x, z, legs=2, length=14.0):
        pts, px, pz = [], x, z
        heading = rng.uniform(0, 2 * math.pi)
        for _ in range(legs):
            heading += rng.uniform(-1.2, 1.2)
            px, pz = px + length * math.cos(heading), pz + length * math.sin(heading)
            pts.append(xz(px, pz))
        return pts

    # What makes up the total: soldiers first; the last kill is a vehicle (or, on the chip and
    # hack levels, which have none, a soldier beside a fuel drum).
    prisoners = []
    if index in (10, 11):
        n_path, n_npc, n_cars, n_heli = 0, kills, 0, 0
    elif index in PRISONER_LEVELS:
        # The guards, a patrol or two, one vehicle for the last kill and the escape.
        n_heli = 1 if index >= 16 else 0
        n_path, n_cars = 0, 1
        n_npc = kills - 1 - n_cars - n_heli - GUARDS
    elif index < 10:
        n_path, n_npc, n_cars, n_heli = kills - 1, 0, 1, 0
    else:
        n_heli = 1 if index >= 16 else 0
        n_cars = 1 if index < 24 else 2
        n_npc = min(3, (index - 10) // 3) if not military else min(4, 1 + (index - 21) // 2)
        n_path = max(1, kills - n_heli - n_cars - n_npc)
        n_npc = kills - n_heli - n_cars - n_path

    soldiers, explosives = [], []
    for i in range(n_path):
        x, z = spot(rng.uniform(near, far), rng.uniform(-30, 30))
        soldiers.append({"kind": "path", "at": xz(x, z), "yaw": round(rng.uniform(0, 360), 1),
                         "path": path_from(x, z), "speed": round(1.2 + 0.03 * index, 2)})
    for i in range(n_npc):
        # Beyond their sight of the tower, so they keep to their rounds until shot at (on a
        # prisoner level to the right, clear of him and his way out).
        dist = rng.uniform(max(near, 92.0), far + 15.0)
        side = rng.uniform(-28, 28)
        if index in PRISONER_LEVELS:
            dist, side = near + (dist - near) * 0.3, 14 + (side + 28) * 0.3
        x, z = spot(dist, side)
        s = {"kind": "npc", "at": xz(x, z), "yaw": round(yaw + 180 + rng.uniform(-40, 40), 1)}
        if index not in (10, 11):
            s["path"] = path_from(x, z, 1, 8.0)
            s["speed"] = 1.2
        soldiers.append(s)
        if index in (10, 11) and i < 2:
            explosives.append(xz(x + 1.2, z + 0.8))
    if index in PRISONER_LEVELS:
        prisoners.append(prisoner(spot, near, yaw, military))
    for i in range(1 + index // 8):
        s = soldiers[rng.randrange(len(soldiers))]
        explosives.append(xz(s["at"][0] + rng.uniform(-3, 3), s["at"][1] + rng.uniform(-3, 3)))

    spawns = []
    for i in range(kills + 1):
        x, z = spot(rng.uniform(near, far), rng.uniform(-35, 35))
        spawns.append({"at": xz(x, z), "path": path_from(x, z)})

    vehicles = []
    for i in range(n_cars):
        dist = rng.uniform(near + 10, far + 10)
        side = rng.uniform(-40, 40) if index not in PRISONER_LEVELS else rng.uniform(28, 40)
        x, z = spot(dist, side)
        v = {"kind": "Car", "at": xz(x, z), "yaw": round(rng.uniform(0, 360), 1)}
        if index >= 4:
            # A slow loop across the tower's view.
            r = 12.0 + rng.uniform(0, 6)
            v["path"] = [xz(x + r * math.cos(k * math.pi / 2), z + r * math.sin(k * math.pi / 2)) for k in range(1, 4)]
            v["speed"] = round(3.0 + 0.08 * index, 2)
        vehicles.append(v)
    for i in range(n_heli):
        x, z = spot(far + 20, rng.uniform(-30, 30))
        vehicles.append({"kind": "Helicopter", "at": xz(x, z), "yaw": round(yaw + 90, 1),
                         "altitude": round(18 + rng.uniform(0, 8), 1)})

    volumes = []
    if index in (10, 11):
        # On the tower's floor, a step to the player's left.
        vx, vz = sx - rx * 1.7, sz - rz * 1.7
        volumes.append({"tag": "Chip" if index == 10 else "ComputerHackTrigger", "at": xz(vx, vz),
                        "size": [1.4, 2.0, 1.4], "floor": "post"})

    if military:
        light, fog = "base_dusk", [150.0, 850.0]
    elif index >= 15:
        light, fog = "desert_evening", [200.0, 1000.0]
    else:
        light, fog = "desert_day", [240.0, 1150.0]
    entry = {"index": index, "level": index + 1,
             "scene": "GamePlayMilitary" if military else "GamePlayDesert",
             "kills": kills, "start": [round(sx, 1), round(sz, 1), round(yaw, 1)],
             "height": 12.0 if not military else 14.0, "light": light, "fog": fog,
             "attackEvery": 0 if index < 5 else (30 if not military else 26),
             "soldiers": soldiers, "spawns": spawns, "vehicles": vehicles, "explosives": explosives}
    if volumes:
        entry["volumes"] = volumes
    if prisoners:
        entry["prisoners"] = prisoners
        entry["objective"] = "Free the prisoner: shoot his guards, never him"
        blasts = [(d, 12) for d in explosives] + [(q, 16) for v in vehicles for q in [v["at"]] + v.get("path", [])]
        for p in prisoners:
            for q in [p["at"]] + p["route"]:
                assert all(math.dist(b, q) > r for b, r in blasts), (index, "a blast by the prisoner")
    if index == 10:
        entry["objective"] = "Take the chip on your tower and clear the hostiles"
    if index == 11:
        entry["objective"] = "Hack the computer on your tower"
    assert n_path + n_npc + n_cars + n_heli + sum(len(p["guards"]) + 1 for p in prisoners) == kills, index
    return entry


def main():
    doc = {"comment": "Soldier levels 0..29 (written by generate_desert.py; the format is described there and in "
                      "game/mission/DesertLevelBuilder.h).",
           "levels": [level(i) for i in range(30)]}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "desert.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
