#!/usr/bin/env python3
"""Writes the zombie scene content/scenes/GamePlayZombie.json (a ruined town and a farm at night,
levels 0 to 19) and its props in this folder.

The scene holds one gameplay screen (SceneUIManager with the mission HUD of mission/generate.py,
worded for the undead, and a tutorial panel), the player rig on a raised post in the middle,
the barricade round it with its breach and three gates (Toll1..3, opened by ZombiesHandler as
later cover groups come), the two environment sets (town, farm; ZombieGamePlayHandler shows the
one the level's row names, and the tutorial on the first level) and the level controller:
ZombiesHandler reads content/levels/zombie.json (levels/generate_zombie.py, which also holds
the shared layout numbers: cover spots, barricade radius, openings) and builds the chosen
level's cover groups of zombies.

Run with: python3 generate.py (deterministic).
"""
import importlib.util
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PREFABS = os.path.dirname(HERE)
SCENES = os.path.join(PREFABS, "..", "scenes")
LEVELS = os.path.join(PREFABS, "..", "levels")
sys.path.insert(0, PREFABS)
from prefabgen import mesh, node  # noqa: E402
from generate_player_rig import TOUCH_CONTROLS  # noqa: E402


def _load(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


mission = _load("mission_generate", os.path.join(PREFABS, "mission", "generate.py"))
desert = _load("desert_generate", os.path.join(PREFABS, "desert", "generate.py"))
world = _load("zombie_levels", os.path.join(LEVELS, "generate_zombie.py"))
box, solid, cyl, placed, inline = desert.box, desert.solid, desert.cyl, desert.placed, desert.inline

WOOD, WOOD_DARK, PLANK, BRICK, BRICK_DARK, ASH = "#5a4430", "#3a2c20", "#6e5840", "#6a4a3c", "#4a342c", "#2a2a2c"
EARTH, STRAW, RUST, IRON = "#3e3a2e", "#b89a52", "#6a3a22", "#3a3c40"


# --- props --------------------------------------------------------------------------------------

def post():
    """The player's post: a plank platform on timber legs, 4 m across, sandbags round its edge (low
    enough, and with no collider, that the zombies clawing at its foot stay in sight)."""
    h = world.POST_HEIGHT
    legs = [box("Leg %d" % i, [x, h / 2, z], [0.3, h, 0.3], WOOD_DARK)
            for i, (x, z) in enumerate(((-1.6, -1.6), (1.6, -1.6), (-1.6, 1.6), (1.6, 1.6)))]
    braces = [node("Brace %d" % i, [0, h / 2, s * 1.6], rot=[0, 0, 32 * (1 if i % 2 else -1)],
                   comps=[mesh("Box", WOOD, size=[3.8, 0.16, 0.16])]) for i, s in enumerate((1, -1))]
    bags = []
    for side in range(4):
        for k in range(4):
            along = -1.35 + 0.9 * k
            if side == 0 and abs(along) < 1.0:
                continue  # the front stays open below the rifle's line
            x, z = ((along, 1.85), (along, -1.85), (1.85, along), (-1.85, along))[side]
            bags.append(node("Sandbag %d %d" % (side, k), [x, h + 0.2, z], rot=[0, 90 if side >= 2 else 0, 0],
                             scale=[1, 0.6, 1], comps=[mesh("Capsule", "#8a7a5a", radius=0.26, height=0.9, axis="X", segments=8)]))
    floor = node("Floor", [0, h - 0.15, 0], comps=[mesh("Box", PLANK, size=[4, 0.3, 4]), {"type": "BoxCollider", "size": [4, 0.3, 4]}])
    lamp = node("Lantern", [-1.7, h + 1.1, -1.7], comps=[mesh("Sphere", "#ffcf7a", radius=0.12, emission="#ffb040", cast_shadows=False),
                                                        {"type": "Light", "light_type": "Point", "intensity": 1.2, "range": 9,
                                                         "color": "#ffc070ff", "shadows": False}])
    ladder = [box("Rail %d" % i, [x, h / 2, -2.15], [0.08, h, 0.08], WOOD) for i, x in enumerate((-0.35, 0.35))]
    ladder += [box("Rung %d" % i, [0, 0.4 + i * 0.45, -2.15], [0.7, 0.06, 0.06], WOOD) for i in range(int(h / 0.45))]
    return {"comment": "The player's raised post in the zombie town.", **node("Post", children=legs + braces + [floor, lamp] + bags + ladder)}


def barricade_piece(kind, rng):
    if kind == "planks":
        return [box("Plank %d" % i, [0, 0.3 + i * 0.42, 0], [5.6, 0.36, 0.12], PLANK if i % 2 else WOOD,
                    rot=[0, 0, rng.uniform(-6, 6)]) for i in range(5)] + \
               [box("Post L", [-2.7, 1.1, 0.1], [0.2, 2.4, 0.2], WOOD_DARK), box("Post R", [2.7, 1.1, 0.1], [0.2, 2.4, 0.2], WOOD_DARK)]
    if kind == "car":
        return [box("Wreck", [0, 0.65, 0], [4.2, 1.0, 1.8], RUST), box("Cabin", [-0.3, 1.4, 0], [2.2, 0.6, 1.6], "#4a2a1c"),
                box("Tyres", [0, 0.25, 0], [3.6, 0.5, 1.9], "#151515")]
    return [node("Bag %d" % i, [-2.4 + 0.95 * (i % 6), 0.3 + 0.45 * (i // 6), 0], scale=[1, 0.8, 1],
                 comps=[mesh("Capsule", "#7a6c50", radius=0.3, height=1.0, axis="X", segments=8)]) for i in range(12)]


def gate(name):
    """A two-leaf gate in the barricade; its "Open" clip swings both leaves outward."""
    leaf = lambda side: node("Leaf " + side, [-1.6 if side == "L" else 1.6, 0, 0], children=[
        box("Boards", [0.8 if side == "L" else -0.8, 1.2, 0], [1.6, 2.4, 0.12], PLANK),
        box("Brace", [0.8 if side == "L" else -0.8, 1.2, -0.08], [1.5, 0.14, 0.05], WOOD_DARK, rot=[0, 0, 45 if side == "L" else -45])])
    clip = {"clips": [{"name": "Open", "wrap": "once", "tracks": [
        {"path": "Leaf L", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0], "ease": "smooth"}, {"t": 1.6, "v": [0, -100, 0]}]},
        {"path": "Leaf R", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0], "ease": "smooth"}, {"t": 1.6, "v": [0, 100, 0]}]}]}]}
    return node(name, comps=[{"type": "Animation", "enabled": False, "clips_json": json.dumps(clip, separators=(",", ":")),
                              "clip": "Open", "play_automatically": False}],
                children=[leaf("L"), leaf("R"), box("Post L", [-1.7, 1.4, 0], [0.25, 2.8, 0.25], WOOD_DARK),
                          box("Post R", [1.7, 1.4, 0], [0.25, 2.8, 0.25], WOOD_DARK),
                          box("Lintel", [0, 2.75, 0], [3.6, 0.2, 0.25], WOOD_DARK)])


def fire(name, pos, big=False):
    return node(name, pos, children=[
        cyl("Barrel", [0, 0.45, 0], 0.3, 0.9, RUST) if not big else box("Embers", [0, 0.2, 0], [2.0, 0.4, 1.6], ASH),
        node("Flames", [0, 1.0 if not big else 0.5, 0], comps=[{"type": "ParticleSystem", "preset": "Fire", "play_on_awake": True, "loop": True}]),
        node("Glow", [0, 1.5, 0], comps=[{"type": "Light", "light_type": "Point", "intensity": 2.4 if big else 1.6,
                                           "range": 16 if big else 11, "color": "#ff7a30ff", "shadows": False}])])


def street_light(name, pos, yaw):
    return node(name, pos, [0, yaw, 0], children=[
        cyl("Pole", [0, 2.8, 0], 0.08, 5.6, IRON), box("Arm", [0, 5.5, 0.5], [0.1, 0.1, 1.1], IRON),
        node("Lamp", [0, 5.35, 1.0], comps=[mesh("Sphere", "#fff2c0", radius=0.18, emission="#ffe08a", cast_shadows=False),
                                            {"type": "Light", "light_type": "Point", "intensity": 2.0, "range": 20,
                                             "color": "#ffdc9aff", "shadows": False}])])


def unit_box(name, pos, size, color, rot=None, tag=None, collider=False):
    """A box of any size drawn as the one unit box scaled by its node: every ruin's walls then
    share one mesh and are drawn together (a box mesh of its own size per wall is a draw each).
    The collider, if any, scales with the node too."""
    comps = [mesh("Box", color, size=[1, 1, 1])]
    if collider:
        comps.append({"type": "BoxCollider", "size": [1, 1, 1]})
    return node(name, pos, rot, tag=tag, scale=[round(v, 4) for v in size], comps=comps)


def ruin(rng, w, d, h):
    """A burnt-out house: broken walls of uneven height, no roof, rubble."""
    parts = []
    for i, (x, z, sx, sz) in enumerate(((0, d / 2, w, 0.35), (0, -d / 2, w, 0.35), (w / 2, 0, 0.35, d), (-w / 2, 0, 0.35, d))):
        top = h * rng.uniform(0.45, 1.0)
        parts.append(unit_box("Wall %d" % i, [x, top / 2, z], [sx, top, sz], BRICK if i % 2 else BRICK_DARK, tag="Stone", collider=True))
    parts.append(unit_box("Rubble", [rng.uniform(-1, 1), 0.3, rng.uniform(-1, 1)], [w * 0.5, 0.6, d * 0.4], "#3a3430", rot=[0, rng.uniform(0, 90), 8]))
    parts.append(unit_box("Beam", [0, h * 0.6, 0], [w * 1.1, 0.2, 0.2], "#1c1612", rot=[0, rng.uniform(0, 180), 20]))
    return parts


def barn():
    return [solid("Walls", [0, 2.5, 0], [9, 5, 7], "#5a2020", tag="Wood"),
            box("Roof L", [-2.4, 5.9, 0], [5.4, 0.2, 7.4], "#2a2222", rot=[0, 0, 32]),
            box("Roof R", [2.4, 5.9, 0], [5.4, 0.2, 7.4], "#2a2222", rot=[0, 0, -32]),
            box("Door", [0, 1.6, -3.52], [3, 3.2, 0.05], "#3a1414")]


def hay(rng):
    return [node("Bale %d" % i, [rng.uniform(-1.5, 1.5), 0.55 + 1.0 * (i // 3), rng.uniform(-1, 1)], rot=[0, rng.uniform(0, 180), 90],
                 comps=[mesh("Cylinder", STRAW, radius=0.55, height=1.2, segments=12), {"type": "BoxCollider", "size": [1.1, 1.2, 1.1]}])
            for i in range(5)]


def dead_tree(name, pos, rng):
    return node(name, pos, [0, rng.uniform(0, 360), 0], children=[
        cyl("Trunk", [0, 3, 0], 0.25, 6, "#231c16"),
        box("Branch 1", [0.8, 4.6, 0], [1.8, 0.12, 0.12], "#231c16", rot=[0, 0, 35]),
        box("Branch 2", [-0.7, 5.2, 0.2], [1.5, 0.1, 0.1], "#231c16", rot=[0, 30, -40])])


# --- the HUD ------------------------------------------------------------------------------------

def hud():
    wording = {"Hunt the animals from your post": "Headshots only: stop them before they reach you",
               "Hunt the marked animals from your sniper post.": "They are coming. Only a shot to the head stops them.",
               "The wild got you this time.": "They got you this time.",
               "ENJOYING THE HUNT?": "ENJOYING THE GAME?"}
    h = mission.reworded_hud(wording)
    h["comment"] = "Zombie missions' HUD: the mission HUD with the tutorial panel (written by zombie/generate.py)."
    lines = ["Zombies come out of cover and head for your post.",
             "Only a head shot kills one; a body hit only staggers it.",
             "When a group falls, the next one breaks through a gate.",
             "If they reach the post they claw at you: do not let them."]
    tutorial = {"name": "Tutorial Panel", "active": False,
                "components": [mission.rect((0.5, 0.5), None, None, (0, -287), (620, 136)),
                               {"type": "Image", "color": mission.PANEL, "corner_radius": 16, "raycast_target": False}],
                "children": [mission.label("Title", "HOW TO SURVIVE", (0.5, 1), (0, -20), (600, 28), 22, color=mission.ACCENT)] +
                            [mission.label("Line %d" % i, t, (0.5, 1), (0, -50 - 24 * i), (600, 24), 17) for i, t in enumerate(lines)]}
    # Shown for the wave's second of bullet time, below the crosshair.
    wave = {"name": "Wave Banner", "active": False,
            "components": [mission.rect((0.5, 0.5), None, None, (0, -150), (460, 64)),
                           {"type": "Image", "color": "#0d1424d9", "corner_radius": 14, "raycast_target": False}],
            "children": [mission.label("Label", "HERE THEY COME!", (0, 0), (0, 0), (0, 0), 34, color=mission.ACCENT, amax=(1, 1))]}
    h["children"].insert(len(h["children"]) - 1, tutorial)
    h["children"].insert(len(h["children"]) - 1, wave)
    return h


# --- the scene ----------------------------------------------------------------------------------

def opening_at(angle, r=None):
    x, z = world.opening(angle, r or world.BARRICADE_RADIUS)
    return [x, 0, z], angle


def barricade(rng):
    """Pieces on an arc round the post, leaving the breach and the three gates open."""
    openings = [world.BREACH] + world.GATES
    pieces = []
    angle = -100.0
    i = 0
    while angle <= 100.0:
        if all(abs(angle - o) > 7.5 for o in openings):
            (x, _, z), _ = opening_at(angle)
            kind = rng.choice(("planks", "planks", "car", "bags"))
            pieces.append(inline("Barricade %d" % i, [x, 0, z], barricade_piece(kind, rng), angle + 90 + 90))
            i += 1
        angle += 12.5
    gates = []
    for k, g in enumerate(world.GATES):
        (x, _, z), _ = opening_at(g)
        n = gate("Toll%d" % (k + 1))
        n["position"] = [round(x, 3), 0, round(z, 3)]
        n["rotation"] = [0, round(g + 180, 2), 0]
        gates.append(n)
    (bx, _, bz), _ = opening_at(world.BREACH)
    breach = inline("Breach", [bx, 0, bz], [box("Fallen Planks", [0.6, 0.1, 0.4], [4.0, 0.2, 1.2], PLANK, rot=[0, 25, 0])])
    return {"name": "Barricade", "children": pieces + gates + [breach]}


def town(rng):
    parts = []
    for i, (x, z) in enumerate(world.COVER["town"]):
        yaw = math.degrees(math.atan2(x, z)) + rng.uniform(-15, 15)
        parts.append(inline("Ruin %d" % i, [x, 0, z], ruin(rng, rng.uniform(6, 9), rng.uniform(5, 8), rng.uniform(3.5, 6)), yaw))
    lights = [street_light("Street Light %d" % i, [x, 0, z], yaw) for i, (x, z, yaw) in
              enumerate(((-12, 30, 160), (12, 34, 200), (-40, 56, 130), (40, 60, 230), (0, 70, 180)))]
    fires = [fire("Fire %d" % i, [x, 0, z], big) for i, (x, z, big) in
             enumerate(((-20, 40, False), (24, 44, False), (-46, 46, True), (48, 32, True), (6, 78, True)))]
    cars = [inline("Wreck %d" % i, [x, 0, z], barricade_piece("car", rng), yaw) for i, (x, z, yaw) in
            enumerate(((-6, 40, 30), (30, 66, 110), (-36, 72, -20)))]
    trees = [dead_tree("Dead Tree %d" % i, [x, 0, z], rng) for i, (x, z) in enumerate(((-70, 40), (72, 44), (-30, 100), (40, 100)))]
    return {"name": "Town", "children": parts + lights + fires + cars + trees}


def farm(rng):
    parts = []
    for i, (x, z) in enumerate(world.COVER["farm"]):
        yaw = math.degrees(math.atan2(x, z))
        parts.append(inline(("Barn %d" if i % 3 == 1 else "Hay %d") % i, [x, 0, z], barn() if i % 3 == 1 else hay(rng), yaw))
    fences = [inline("Fence %d" % i, [x, 0, z], desert.fence(10), yaw) for i, (x, z, yaw) in
              enumerate(((-20, 36, 90), (20, 36, 90), (-44, 60, 40), (44, 60, -40)))]
    fires = [fire("Fire %d" % i, [x, 0, z], True) for i, (x, z) in enumerate(((-26, 58), (36, 40)))]
    lights = [street_light("Yard Light %d" % i, [x, 0, z], yaw) for i, (x, z, yaw) in enumerate(((-10, 44, 170), (14, 54, 190)))]
    trees = [dead_tree("Dead Tree %d" % i, [x, 0, z], rng) for i, (x, z) in enumerate(((-70, 50), (70, 50), (0, 110)))]
    return {"name": "Farm", "active": False, "children": parts + fences + fires + lights + trees}


def scene():
    rng = random.Random(13)
    night = {"type": "SceneEnvironment", "sky": "Night", "fog": True, "shadows": True, "shadow_distance": 90,
             "fog_start": 35, "fog_end": 190, "zenith_color": "#05070fff", "horizon_color": "#0d1424ff",
             "fog_color": "#0d1220ff", "ambient_sky": "#1a1f33ff", "ambient_ground": "#0a0a0fff", "star_density": 1.4}
    nodes = [
        {"name": "Game State", "components": [{"type": "Constants"}]},
        {"name": "Environment", "components": [night]},
        # The night sky the screen puts up in the Zombie mode.
        {"name": "Night Sky", "active": False, "components": [dict(night)]},
        {"name": "Moon", "rotation": [50, 20, 0], "components": [{"type": "Light", "light_type": "Directional", "intensity": 0.45,
                                                                   "shadows": True, "color": "#8ca6f0ff"}]},
        {"name": "Ground", "position": [0, -0.5, 0], "tag": "Dirt",
         # Nothing lies below the ground for it to shadow.
         "components": [mesh("Box", EARTH, size=[900, 1, 900], cast_shadows=False), {"type": "BoxCollider", "size": [900, 1, 900]}]},
        {"name": "Road", "position": [0, 0.01, 40], "components": [mesh("Box", "#1e1e20", size=[8, 0.02, 120], cast_shadows=False)]},
        {"prefab": "zombie/Post", "name": "Post", "position": [0, 0, 0]},
        barricade(rng),
        town(rng),
        farm(rng),
        {"prefab": "PlayerRig", "name": "FPS Player", "position": [0, world.POST_HEIGHT, 0],
         "overrides": {"": {"FPSRigidBodyWalker": {"postRadius": 1.8}},
                       "HUD": {"TouchControlsSwitch": {"controls": ["FPS Player/" + c for c in TOUCH_CONTROLS]}}}},
        {"prefab": "zombie/GameplayHud", "name": "Gameplay HUD",
         "overrides": {"": {"SceneUIManager": {"playerUi": "FPS Player/HUD", "joystickObj": "FPS Player/HUD/Move Stick",
                                               "zoomImage": "FPS Player/HUD/Scope", "nightSkybox": "Night Sky"}}}},
        # Last: it opens the objective panel after the screen has hidden its dialogs.
        {"name": "Level", "components": [
            {"type": "LevelHandler", "fpsPlayer": "FPS Player"},
            {"type": "ZombiesHandler", "levelsFile": "levels/zombie.json", "levelHandler": "Level", "groupsRoot": "Level",
             "environment": "Environment", "objectivePanel": "Gameplay HUD/Objective Dialogue",
             "objectiveText": "Gameplay HUD/Objective Dialogue/Panel/Text",
             "Toll1": "Barricade/Toll1", "Toll2": "Barricade/Toll2", "Toll3": "Barricade/Toll3",
             "waveBanner": "Gameplay HUD/Wave Banner"},
            # The environment set of the level's row and the tutorial on the first level.
            {"type": "ZombieGamePlayHandler", "objectivePanel": "Gameplay HUD/Objective Dialogue",
             "objectiveText": "Gameplay HUD/Objective Dialogue/Panel/Text", "tutorialPanel": "Gameplay HUD/Tutorial Panel",
             "Level1_2_Env": "Town", "Level3_4_Env": "Farm"}]},
    ]
    return {"comment": "Zombie mode, levels 0 to 19: a ruined town and a farm at night round the player's post (written "
                       "by prefabs/zombie/generate.py; the levels are content/levels/zombie.json).",
            "nodes": nodes}


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    write(os.path.join(HERE, "Post.json"), post())
    write(os.path.join(HERE, "GameplayHud.json"), hud())
    write(os.path.join(SCENES, "GamePlayZombie.json"), scene())


if __name__ == "__main__":
    main()
