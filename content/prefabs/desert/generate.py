#!/usr/bin/env python3
"""Writes the soldier scenes and their models: content/scenes/GamePlayDesert.json (a walled
compound in the dunes at day, levels 0 to 20), content/scenes/GamePlayMilitary.json (a base at
dusk, levels 21 to 29), the props in this folder and the HUD both share.

Both scenes hold one gameplay screen (SceneUIManager, the mission HUD of mission/generate.py
plus the hack bar), the player rig, and the level controller: EnemiesHandler with the
DesertLevelBuilder that builds the chosen level from content/levels/desert.json (written by
levels/generate_desert.py). What is fixed per scene (terrain, walls, buildings, towers,
fences, parked vehicles, floodlights) is here; what changes per level is in the table.

Run with: python3 generate.py (deterministic).
"""
import copy
import importlib.util
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PREFABS = os.path.dirname(HERE)
SCENES = os.path.join(PREFABS, "..", "scenes")
sys.path.insert(0, PREFABS)
from prefabgen import mesh, node  # noqa: E402
from generate_player_rig import TOUCH_CONTROLS  # noqa: E402

_spec = importlib.util.spec_from_file_location("mission_generate", os.path.join(PREFABS, "mission", "generate.py"))
mission = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(mission)

# Terrain shared by the scene's look and its collider; the middle is flat (the compound and
# the base stand on it) at 0.35 x height.
DESERT_TERRAIN = {"cells": 160, "size": 1400, "height": 55, "seed": 31, "octaves": 4, "feature_size": 120,
                  "flatten_radius": 135}
BASE_TERRAIN = {"cells": 128, "size": 1400, "height": 30, "seed": 57, "octaves": 4, "feature_size": 220,
                "flatten_radius": 170}

SAND, SAND_DARK, MUD, MUD_DARK, ROOF = "#d6b27a", "#b58c57", "#c49a6c", "#9c7650", "#a88761"
CONCRETE, CONCRETE_DARK, STEEL, OLIVE, RUST = "#8f9091", "#6d6f71", "#5a6066", "#505a38", "#8a5532"


def box(name, pos, size, color, rot=None, **kw):
    return node(name, pos, rot, comps=[mesh("Box", color, size=size, **kw)])


def solid(name, pos, size, color, rot=None, tag=None, **kw):
    """A box that stops bullets and the view."""
    n = node(name, pos, rot, tag=tag, comps=[mesh("Box", color, size=size, **kw), {"type": "BoxCollider", "size": size}])
    return n


def cyl(name, pos, radius, height, color, rot=None, axis="Y", segments=10, **kw):
    return node(name, pos, rot, comps=[mesh("Cylinder", color, radius=radius, height=height, axis=axis, segments=segments, **kw)])


# --- props --------------------------------------------------------------------------------------

def sniper_tower():
    """The player's post: legs scaled with the level's height, a floor ("Top") that is not."""
    wood, dark, bag = "#7a5a3a", "#4e3a26", "#b9a27a"
    legs = [node("Leg %d" % i, [x, 6, z], comps=[mesh("Box", wood, size=[0.3, 12, 0.3])])
            for i, (x, z) in enumerate(((-1.8, -1.8), (1.8, -1.8), (-1.8, 1.8), (1.8, 1.8)))]
    braces = [node("Brace %d" % i, [0, y, s * 1.8], rot=[0, 0, 38 * (1 if i % 2 else -1)],
                   comps=[mesh("Box", dark, size=[4.6, 0.16, 0.16])])
              for i, (y, s) in enumerate(((3, 1), (3, -1), (8, 1), (8, -1)))]
    bags = []
    for side in range(4):
        for k in range(5):
            along = -1.8 + 0.9 * k
            x, z = ((along, 2.3), (along, -2.3), (2.3, along), (-2.3, along))[side]
            if side == 0 and abs(along) < 1.0:
                continue  # the front stays open below the rifle's line
            bags.append(node("Sandbag %d %d" % (side, k), [x, 0.28, z], rot=[0, 90 if side >= 2 else 0, 0],
                             scale=[1, 0.8, 1], comps=[mesh("Capsule", bag, radius=0.28, height=0.95, axis="X", segments=8)]))
    roof = [node("Post %d" % i, [x, 1.6, z], comps=[mesh("Box", dark, size=[0.14, 3.2, 0.14])])
            for i, (x, z) in enumerate(((-2.3, -2.3), (2.3, -2.3), (-2.3, 2.3), (2.3, 2.3)))]
    roof.append(node("Roof", [0, 3.25, 0], comps=[mesh("Box", "#8c6f4a", size=[5.4, 0.12, 5.4])]))
    top = node("Top", [0, 12, 0], children=[
        node("Floor", [0, -0.15, 0], comps=[mesh("Box", wood, size=[5, 0.3, 5]), {"type": "BoxCollider", "size": [5, 0.3, 5]}])]
        + bags + roof)
    return {"comment": "Sniper tower: the player's post (height set per level).",
            **node("SniperTower", children=legs + braces + [top])}


def hack_station():
    return {"comment": "Computer on a crate: walk into its volume and hold still until the bar is full.",
            **node("HackStation", children=[
                box("Crate", [0, 0.4, 0.9], [1.2, 0.8, 0.7], "#6e5434"),
                box("Laptop", [0, 0.82, 0.85], [0.5, 0.04, 0.36], "#202326"),
                box("Screen", [0, 1.0, 1.04], [0.5, 0.34, 0.03], "#2ee86a", rot=[-15, 0, 0], shading="Unlit", emission="#1a9a40"),
                node("Pad", [0, 0.02, 0], comps=[mesh("Cylinder", "#2ee86a", radius=0.8, height=0.04, segments=16,
                                                       shading="Additive", tint=[0.4, 1, 0.5, 0.35], cast_shadows=False)])])}


def chip():
    return {"comment": "Data chip on a crate: picked up by walking into it.",
            **node("Chip", children=[
                box("Crate", [0, 0.35, 0], [0.7, 0.7, 0.7], "#6e5434"),
                box("Chip", [0, 0.76, 0], [0.26, 0.04, 0.18], "#31c4ff", shading="Unlit", emission="#1880c0"),
                node("Glow", [0, 0.02, 0], comps=[mesh("Cylinder", "#31c4ff", radius=0.8, height=0.04, segments=16,
                                                        shading="Additive", tint=[0.4, 0.8, 1, 0.35], cast_shadows=False)])])}


def marker():
    return {"comment": "A scripted volume's marker on the ground.",
            **node("Marker", children=[node("Ring", [0, 0.02, 0], comps=[mesh("Cylinder", "#f0b429", radius=1.0, height=0.04, segments=16,
                                                                            shading="Additive", tint=[1, 0.8, 0.3, 0.35], cast_shadows=False)])])}


def escape_point():
    """Where a freed prisoner runs to: a green ring on the ground and a flag seen from afar."""
    green = "#3ddc6a"
    return {"comment": "A prisoner's escape point (the level's \"Escape\" volume): a green ring and a flag.",
            **node("EscapePoint", children=[
                node("Ring", [0, 0.02, 0], comps=[mesh("Cylinder", green, radius=1.6, height=0.04, segments=20,
                                                        shading="Additive", tint=[0.4, 1, 0.5, 0.4], cast_shadows=False)]),
                cyl("Pole", [1.4, 2.0, 0], 0.04, 4.0, "#d8d8d0"),
                box("Flag", [1.95, 3.6, 0], [1.1, 0.7, 0.03], green, shading="Unlit", emission="#1f8a3c")])}


def wall(length=10.0, height=3.0, color=MUD, cap=MUD_DARK):
    return [solid("Wall", [0, height / 2, 0], [length, height, 0.6], color),
            box("Cap", [0, height + 0.08, 0], [length + 0.1, 0.16, 0.75], cap)]


def house(w, d, h, color=MUD, roof=ROOF, floors=1):
    parts = [solid("Body", [0, h / 2, 0], [w, h, d], color),
             box("Parapet", [0, h + 0.25, 0], [w + 0.2, 0.5, d + 0.2], roof),
             box("Roof", [0, h + 0.05, 0], [w - 0.4, 0.1, d - 0.4], "#8c7152")]
    for f in range(floors):
        y = 1.6 + f * (h / floors)
        for i in range(max(1, int(w // 3.5))):
            x = -w / 2 + 1.8 + i * 3.5
            if x > w / 2 - 1:
                break
            parts.append(box("Window %d %d" % (f, i), [x, y, -d / 2 - 0.02], [0.9, 0.9, 0.06], "#2a2118"))
    parts.append(box("Door", [w / 2 - 1.5, 1.05, -d / 2 - 0.03], [1.1, 2.1, 0.08], "#5a3c22"))
    return parts


def watchtower():
    wood, dark = "#7a5a3a", "#4e3a26"
    legs = [node("Leg %d" % i, [x, 4, z], comps=[mesh("Box", wood, size=[0.25, 8, 0.25])])
            for i, (x, z) in enumerate(((-1.3, -1.3), (1.3, -1.3), (-1.3, 1.3), (1.3, 1.3)))]
    return {"comment": "Compound watchtower.", **node("Watchtower", children=legs + [
        solid("Cabin", [0, 9, 0], [3.2, 2, 3.2], "#8a6a45"),
        box("Slit", [0, 9.4, -1.62], [2.6, 0.5, 0.05], "#1a140e"),
        box("Roof", [0, 10.2, 0], [3.8, 0.2, 3.8], dark)])}


def fence(length=12.0):
    posts = [node("Post %d" % i, [-length / 2 + i * length / 4, 1.1, 0], comps=[mesh("Cylinder", STEEL, radius=0.05, height=2.2, segments=6)])
             for i in range(5)]
    return posts + [node("Mesh", [0, 1.05, 0], comps=[mesh("Box", "#9aa0a4", size=[length, 1.9, 0.02], shading="Transparent",
                                                             tint=[1, 1, 1, 0.35], cast_shadows=False)]),
                    node("Wire", [0, 2.25, 0], comps=[mesh("Cylinder", "#6d7175", radius=0.03, height=length, axis="X", segments=5)])]


def truck(color="#6b5a3a"):
    wheels = [node("Wheel %d" % i, [x, 0.5, z], comps=[mesh("Cylinder", "#1b1b1b", radius=0.5, height=0.35, axis="X", segments=12)])
              for i, (x, z) in enumerate(((-1.1, 2.0), (1.1, 2.0), (-1.1, -1.2), (1.1, -1.2), (-1.1, -2.4), (1.1, -2.4)))]
    return {"comment": "Parked truck.", **node("Truck", children=[
        solid("Cab", [0, 1.55, 2.2], [2.3, 1.7, 1.9], color),
        box("Windscreen", [0, 1.95, 3.16], [2.0, 0.7, 0.04], "#23313d"),
        solid("Bed", [0, 1.2, -1.0], [2.4, 1.0, 4.4], color),
        box("Canvas", [0, 2.35, -1.0], [2.4, 1.3, 4.4], "#7d7350")] + wheels)}


def jeep():
    wheels = [node("Wheel %d" % i, [x, 0.4, z], comps=[mesh("Cylinder", "#1b1b1b", radius=0.4, height=0.3, axis="X", segments=12)])
              for i, (x, z) in enumerate(((-0.9, 1.3), (0.9, 1.3), (-0.9, -1.3), (0.9, -1.3)))]
    return {"comment": "Parked jeep.", **node("Jeep", children=[
        solid("Body", [0, 0.9, 0], [1.8, 0.8, 3.8], OLIVE),
        box("Screen", [0, 1.55, 0.6], [1.7, 0.5, 0.05], "#23313d"),
        box("Spare", [0, 1.0, -1.95], [0.8, 0.8, 0.2], "#1b1b1b")] + wheels)}


def tank():
    return {"comment": "Parked tank.", **node("Tank", children=[
        solid("Hull", [0, 1.0, 0], [3.4, 1.2, 6.4], "#5d6540"),
        box("Track L", [-1.75, 0.55, 0], [0.6, 1.0, 6.6], "#2a2a26"),
        box("Track R", [1.75, 0.55, 0], [0.6, 1.0, 6.6], "#2a2a26"),
        node("Turret", [0, 1.95, -0.3], comps=[mesh("Cylinder", "#566038", radius=1.3, height=0.8, segments=10)]),
        node("Gun", [0, 2.0, 2.3], comps=[mesh("Cylinder", "#3f4630", radius=0.12, height=4.2, axis="Z", segments=8)])])}


def drum_stack():
    drums = []
    for i, (x, z) in enumerate(((0, 0), (0.65, 0.1), (0.3, 0.6), (-0.5, 0.5))):
        drums.append(node("Drum %d" % i, [x, 0.45, z], comps=[mesh("Cylinder", ["#2f5a8a", "#3a6b3a", "#8a3a2a", "#2f5a8a"][i], radius=0.3,
                                                                     height=0.9, segments=12)]))
    return {"comment": "Drums (scenery: the explosive ones are targets/ExplosiveDrum).", **node("DrumStack", children=drums)}


def crates():
    return {"comment": "Stacked crates.", **node("Crates", children=[
        solid("Crate A", [0, 0.5, 0], [1, 1, 1], "#7a5c36"), solid("Crate B", [1.05, 0.5, 0.1], [1, 1, 1], "#6e5330"),
        solid("Crate C", [0.5, 1.5, 0.05], [1, 1, 1], "#82623a")])}


def rock():
    return {"comment": "Sandstone rock: flattened, layered boulders.", **node("Rock", children=[
        node("Boulder", scale=[1.7, 0.9, 1.3], comps=[mesh("Sphere", "#b07a4e", radius=1, rings=4, segments=6)]),
        node("Layer", [0.4, 0.55, 0.2], scale=[1.2, 0.45, 1.0], comps=[mesh("Sphere", "#c48c5a", radius=1, rings=3, segments=6)]),
        node("Chip", [1.3, -0.2, 0.6], scale=[0.7, 0.5, 0.6], comps=[mesh("Sphere", "#9c6a42", radius=1, rings=3, segments=5)])])}


def shrub():
    return {"comment": "Dry desert shrub.", **node("Shrub", children=[
        node("Crown", [0, 0.35, 0], scale=[1, 0.6, 1], comps=[mesh("Sphere", "#7d7a45", radius=0.7, rings=3, segments=6)]),
        node("Crown 2", [0.5, 0.25, 0.2], scale=[1, 0.6, 1], comps=[mesh("Sphere", "#6a6a3a", radius=0.45, rings=3, segments=5)])])}


def palm():
    leaves = [node("Leaf %d" % i, [0, 7.2, 0], rot=[0, i * 60, 0],
                   children=[node("Blade", [0, 0, 1.6], rot=[25, 0, 0], comps=[mesh("Box", "#4f7a32", size=[0.7, 0.06, 3.4])])])
              for i in range(6)]
    return {"comment": "Date palm.", **node("Palm", children=[
        node("Trunk", [0, 3.6, 0], rot=[4, 0, 3], comps=[mesh("Cylinder", "#8a6a45", radius=0.25, height=7.4, segments=7)])] + leaves)}


def floodlight():
    return {"comment": "Floodlight mast with a lit head.", **node("Floodlight", children=[
        node("Mast", [0, 5, 0], comps=[mesh("Cylinder", STEEL, radius=0.14, height=10, segments=8)]),
        box("Frame", [0, 10.1, 0.2], [1.8, 0.7, 0.3], "#3b3f44"),
        box("Lamps", [0, 10.1, 0.37], [1.6, 0.5, 0.04], "#fff4cc", shading="Unlit", emission="#fff0b0"),
        node("Light", [0, 9.8, 1.0], comps=[{"type": "Light", "light_type": "Point", "intensity": 2.2, "range": 28,
                                             "color": "#ffe9b8ff", "shadows": False}])])}


def hangar():
    ribs = [node("Rib %d" % i, [0, 0, -12 + i * 6], comps=[mesh("Cylinder", "#4d5257", radius=9.1, height=0.3, axis="Z", segments=20)])
            for i in range(5)]
    return {"comment": "Hangar: a half-cylinder shell with a dark door.", **node("Hangar", children=[
        node("Shell", [0, 0, 0], comps=[mesh("Cylinder", "#7c8287", radius=9, height=24, axis="Z", segments=20),
                                        {"type": "BoxCollider", "size": [17, 9, 24], "center": [0, 4.5, 0]}]),
        box("Floor Skirt", [0, -4.5, 0], [18.5, 9, 24.2], "#6a6f74"),
        box("Door", [0, 3, -12.05], [10, 6, 0.1], "#2a2d30")] + ribs)}


def helipad():
    return {"comment": "Helicopter pad with its H.", **node("HeliPad", children=[
        node("Pad", [0, 0.1, 0], comps=[mesh("Cylinder", "#7d7f80", radius=9, height=0.2, segments=24)]),
        node("Ring", [0, 0.21, 0], comps=[mesh("Cylinder", "#e8e0c8", radius=7.2, height=0.02, segments=24)]),
        node("Inner", [0, 0.22, 0], comps=[mesh("Cylinder", "#7d7f80", radius=6.6, height=0.02, segments=24)]),
        box("H Left", [-1.8, 0.24, 0], [0.8, 0.02, 6], "#e8e0c8"), box("H Right", [1.8, 0.24, 0], [0.8, 0.02, 6], "#e8e0c8"),
        box("H Bar", [0, 0.24, 0], [3, 0.02, 0.8], "#e8e0c8")])}


def hud():
    """The mission HUD of the Mountain scene with soldier wording and the hack bar."""
    wording = {"Hunt the animals from your post": "Eliminate the hostiles",
               "Hunt the marked animals from your sniper post.": "Clear the compound from your tower.",
               "The wild got you this time.": "You were taken down.",
               "ENJOYING THE HUNT?": "ENJOYING THE GAME?"}
    h = mission.reworded_hud(wording)
    h["name"] = "Gameplay HUD"
    h["comment"] = "Soldier missions' HUD: the mission HUD with the hack bar (written by desert/generate.py)."
    # The hack bar and the hint panel are the mission HUD's own.
    return h


# --- scenes -------------------------------------------------------------------------------------

def placed(prefab, name, pos, yaw=0):
    n = {"prefab": prefab, "name": name, "position": [round(v, 3) for v in pos]}
    if yaw:
        n["rotation"] = [0, round(yaw, 2), 0]
    return n


def inline(name, pos, children, yaw=0):
    return node(name, [round(v, 3) for v in pos], [0, yaw, 0] if yaw else None, children=children)


def common_nodes(terrain, look, sky_fog, scene_name, first, last, extra_static):
    rifle = mission.RIFLE
    return [
        {"name": "Game State", "components": [{"type": "Constants"}]},
        {"name": "Environment", "components": [dict({"type": "SceneEnvironment", "sky": "Day", "fog": True, "shadows": True,
                                                     "shadow_distance": 140}, **sky_fog)]},
        {"name": "Sun", "rotation": [45, -35, 0], "components": [{"type": "Light", "light_type": "Directional", "intensity": 1.1,
                                                                   "shadows": True, "color": "#fff0d0ff"}]},
        {"name": "Terrain", "components": [dict({"type": "Terrain"}, **dict(terrain, **look)),
                                           dict({"type": "TerrainCollider"}, **terrain)]},
    ] + extra_static + [
        {"prefab": "PlayerRig", "name": "FPS Player", "position": [0, 60, 0],
         # The tower's floor is 5 m across: the player can reach what lies on it.
         "overrides": {"": {"TriggerHandler": mission.TRIGGER_HANDLER,
                            "FPSRigidBodyWalker": {"postRadius": 2.2}},
                       "HUD": {"TouchControlsSwitch": {"controls": ["FPS Player/" + c for c in TOUCH_CONTROLS]}}}},
        {"prefab": "desert/GameplayHud", "name": "Gameplay HUD",
         "overrides": {"": {"SceneUIManager": {"playerUi": "FPS Player/HUD", "joystickObj": "FPS Player/HUD/Move Stick",
                                               "zoomImage": "FPS Player/HUD/Scope"}}}},
    ] + mission.mission_sound_nodes() + [
        # Last, so the level's sight checks see every wall and building of the scene.
        {"name": "Level", "components": [
            {"type": "LevelHandler", "fpsPlayer": "FPS Player"},
            {"type": "EnemiesHandler", "enemiesModel": "targets/Soldier"},
            {"type": "DesertLevelBuilder", "levelsFile": "levels/desert.json", "firstLevel": first, "lastLevel": last,
             "terrain": "Terrain", "levelHandler": "Level", "enemiesHandler": "Level", "environment": "Environment",
             "groupsRoot": "Level"}]},
    ]


def flat_y(terrain):
    return 0.35 * terrain["height"]


def desert_scene():
    y = flat_y(DESERT_TERRAIN)
    rng = random.Random(5)
    statics = []
    # The compound: 90 x 70 m of walls, a gate to the south, a tower on each corner.
    W, D = 90.0, 70.0
    segs = []
    for i in range(9):
        x = -W / 2 + 5 + i * 10
        segs.append(inline("North %d" % i, [x, y, D / 2], wall()))
        if abs(x) > 6:
            segs.append(inline("South %d" % i, [x, y, -D / 2], wall()))
    for i in range(7):
        z = -D / 2 + 5 + i * 10
        segs.append(inline("East %d" % i, [W / 2, y, z], wall(), 90))
        segs.append(inline("West %d" % i, [-W / 2, y, z], wall(), 90))
    statics.append({"name": "Compound Walls", "children": segs})
    towers = [placed("desert/Watchtower", "Watchtower %d" % i, [sx * (W / 2 - 2), y, sz * (D / 2 - 2)], 45)
              for i, (sx, sz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
    statics.append({"name": "Watchtowers", "children": towers})
    houses = [inline("House %d" % i, [x, y, z], house(w, d, h, floors=f), yaw)
              for i, (x, z, w, d, h, f, yaw) in enumerate((
                  (-28, 20, 14, 10, 4.5, 1, 0), (-6, 24, 10, 8, 7.5, 2, 0), (16, 22, 12, 9, 4.5, 1, 0),
                  (32, 6, 9, 12, 4.0, 1, 90), (-32, -4, 8, 10, 4.0, 1, 90), (24, -20, 10, 7, 3.8, 1, 0)))]
    statics.append({"name": "Buildings", "children": houses})
    props = [placed("desert/Truck", "Truck 1", [-14, y, -42], 12), placed("desert/Truck", "Truck 2", [-22, y, -46], -8),
             placed("desert/Jeep", "Jeep 1", [8, y, -8], 70), placed("desert/DrumStack", "Drums 1", [-18, y, 8]),
             placed("desert/DrumStack", "Drums 2", [36, y, -28]), placed("desert/Crates", "Crates 1", [4, y, 10], 20),
             placed("desert/Crates", "Crates 2", [-36, y, 14], -15), placed("desert/HeliPad", "Heli Pad", [70, y, 10])]
    statics.append({"name": "Yard", "children": props})
    # Fences along the approach road and round the pad.
    fences = [inline("Road Fence %d" % i, [s * 9, y, -52 - i * 12], fence(), 90) for i in range(4) for s in (-1, 1)]
    fences += [inline("Pad Fence %d" % i, [70 + 12 * math.cos(a), y, 10 + 12 * math.sin(a)], fence(8), -math.degrees(a) + 90)
               for i, a in enumerate([k * math.pi / 4 for k in range(8)]) if i != 4]
    statics.append({"name": "Fences", "children": fences})
    palms = [placed("desert/Palm", "Palm %d" % i, [x, y, z], rng.uniform(0, 360))
             for i, (x, z) in enumerate(((-52, -40), (-56, -30), (52, -42), (-4, 44), (10, 46), (60, -8)))]
    statics.append({"name": "Palms", "children": palms})
    statics.append({"name": "Rocks", "components": [{"type": "Scatter", "terrain": "Terrain", "prefab": "desert/Rock", "count": 260,
                                                      "seed": 23, "min_radius": 150, "max_radius": 690, "min_scale": 0.8, "max_scale": 4.5,
                                                      "max_slope": 60, "min_height": 0.0, "max_height": 1.0, "sink": 0.4, "random_yaw": True}]})
    statics.append({"name": "Shrubs", "components": [{"type": "Scatter", "terrain": "Terrain", "prefab": "desert/Shrub", "count": 500,
                                                       "seed": 29, "min_radius": 60, "max_radius": 680, "min_scale": 0.6, "max_scale": 1.6,
                                                       "max_slope": 25, "min_height": 0.0, "max_height": 0.9, "sink": 0.1, "random_yaw": True}]})
    look = {"colors": ["#a8703cff", "#bf864cff", "#cf9a5cff", "#dcb078ff"], "color_heights": [0.3, 0.42, 0.62, 1.0],
            "steep_color": "#94603aff", "steep_degrees": 22}
    return {"comment": "Desert mode, levels 0 to 20: a walled compound in the dunes at day (written by "
                       "prefabs/desert/generate.py; the levels are content/levels/desert.json).",
            "nodes": common_nodes(DESERT_TERRAIN, look, {"fog_start": 220, "fog_end": 1100}, "GamePlayDesert", 0, 20, statics)}


def military_scene():
    y = flat_y(BASE_TERRAIN)
    statics = []
    # Perimeter fence round a 160 x 120 m base.
    fences = []
    for i in range(14):
        x = -78 + i * 12
        fences.append(inline("North Fence %d" % i, [x, y, 60], fence()))
        if abs(x) > 10:
            fences.append(inline("South Fence %d" % i, [x, y, -60], fence()))
    for i in range(10):
        z = -54 + i * 12
        fences.append(inline("East Fence %d" % i, [84, y, z], fence(), 90))
        fences.append(inline("West Fence %d" % i, [-84, y, z], fence(), 90))
    statics.append({"name": "Perimeter", "children": fences})
    barracks = [inline("Barracks %d" % i, [x, y, z], house(24, 9, 4.2, CONCRETE, CONCRETE_DARK), yaw)
                for i, (x, z, yaw) in enumerate(((-50, 30, 0), (-50, 10, 0), (-50, -10, 0), (40, -36, 0), (-20, 44, 0)))]
    statics.append({"name": "Barracks", "children": barracks})
    hangars = [placed("desert/Hangar", "Hangar %d" % i, [x, y, z], yaw) for i, (x, z, yaw) in enumerate(((50, 24, 180), (22, 30, 180)))]
    statics.append({"name": "Hangars", "children": hangars})
    vehicles = [placed("desert/Tank", "Tank 1", [0, y, 6], 30), placed("desert/Tank", "Tank 2", [10, y, 2], 20),
                placed("desert/Truck", "Truck 1", [-24, y, -30], 90), placed("desert/Truck", "Truck 2", [-24, y, -38], 90),
                placed("desert/Jeep", "Jeep 1", [-6, y, -22], 10), placed("desert/Jeep", "Jeep 2", [60, y, -10], -40),
                placed("desert/Crates", "Crates 1", [30, y, -14]), placed("desert/DrumStack", "Drums 1", [-34, y, 0]),
                placed("desert/HeliPad", "Heli Pad", [-10, y, 26])]
    statics.append({"name": "Motor Pool", "children": vehicles})
    lights = [placed("desert/Floodlight", "Floodlight %d" % i, [x, y, z], yaw)
              for i, (x, z, yaw) in enumerate(((-78, -54, 45), (78, -54, -45), (-78, 54, 135), (78, 54, -135),
                                                (0, -20, 0), (-30, 20, 90), (36, 0, -90)))]
    statics.append({"name": "Floodlights", "children": lights})
    towers = [placed("desert/Watchtower", "Guard Tower %d" % i, [x, y, z], 45) for i, (x, z) in enumerate(((-80, 0), (80, 20), (0, 58)))]
    statics.append({"name": "Guard Towers", "children": towers})
    statics.append({"name": "Rocks", "components": [{"type": "Scatter", "terrain": "Terrain", "prefab": "desert/Rock", "count": 200,
                                                      "seed": 41, "min_radius": 180, "max_radius": 690, "min_scale": 0.8, "max_scale": 4.0,
                                                      "max_slope": 60, "min_height": 0.0, "max_height": 1.0, "sink": 0.4, "random_yaw": True}]})
    statics.append({"name": "Shrubs", "components": [{"type": "Scatter", "terrain": "Terrain", "prefab": "desert/Shrub", "count": 400,
                                                       "seed": 43, "min_radius": 100, "max_radius": 680, "min_scale": 0.6, "max_scale": 1.5,
                                                       "max_slope": 25, "min_height": 0.0, "max_height": 0.9, "sink": 0.1, "random_yaw": True}]})
    look = {"colors": ["#747150ff", "#827d58ff", "#938b66ff", "#a49a78ff"], "color_heights": [0.3, 0.55, 0.8, 1.0],
            "steep_color": "#6e6450ff", "steep_degrees": 28}
    return {"comment": "Desert mode, levels 21 to 29: a military base at dusk (written by prefabs/desert/generate.py; "
                       "the levels are content/levels/desert.json).",
            "nodes": common_nodes(BASE_TERRAIN, look, {"fog_start": 160, "fog_end": 900}, "GamePlayMilitary", 21, 29, statics)}


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    for name, fn in (("SniperTower", sniper_tower), ("HackStation", hack_station), ("Chip", chip), ("Marker", marker), ("EscapePoint", escape_point),
                     ("Watchtower", watchtower), ("Truck", truck), ("Jeep", jeep), ("Tank", tank), ("DrumStack", drum_stack),
                     ("Crates", crates), ("Rock", rock), ("Shrub", shrub), ("Palm", palm), ("Floodlight", floodlight),
                     ("Hangar", hangar), ("HeliPad", helipad), ("GameplayHud", hud)):
        write(os.path.join(HERE, name + ".json"), fn())
    write(os.path.join(SCENES, "GamePlayDesert.json"), desert_scene())
    write(os.path.join(SCENES, "GamePlayMilitary.json"), military_scene())


if __name__ == "__main__":
    main()
