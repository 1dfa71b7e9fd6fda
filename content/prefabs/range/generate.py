#!/usr/bin/env python3
"""Writes the shooting range: its prefabs (content/prefabs/range/*.json) and the scene
content/scenes/Range.json.

Run from anywhere: python3 content/prefabs/range/generate.py
Edit this file, not the JSON.

The range runs along +Z from the firing line at z = 0. Terrain is flat (ground level 0)
for 190 m around the lane's middle and rises into wooded hills beyond. Distance boards stand
left of the lane at 25, 50, 100, 200 and 300 m with their numbers built from boxes. Targets
fall back when hit (RangeTarget) and stand up again; two rails carry targets across the lane
on PathFollowers.
"""
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from generate_player_rig import TOUCH_CONTROLS  # noqa: E402
SCENES = os.path.normpath(os.path.join(HERE, "..", "..", "scenes"))

# Palette: summer range, warm low sun.
GRASS = "#6f9440"
GRASS_DARK = "#5a7d34"
DIRT = "#8c6c48"
DIRT_DARK = "#73573a"
ROCK = "#857c72"
WOOD = "#8a5f38"
WOOD_DARK = "#6b4527"
CONCRETE = "#b5b1a8"
STEEL = "#4f5861"
STEEL_LIGHT = "#7d8791"
PLATE = "#f2f0ea"
ORANGE = "#e2742a"
PAPER = "#eadfc4"
PAPER_INK = "#2b2622"
BOARD = "#f4f1e8"
INK = "#1d1f22"
RED = "#c8402f"
OLIVE = "#59633a"
CRATE = "#4d5a32"
BRASS = "#c9a046"
PINE = ["#2f6b38", "#3a7a3f", "#468a46"]
TRUNK = "#5e3f25"

TERRAIN = {"cells": 160, "size": 1000, "height": 60, "seed": 23, "octaves": 5, "feature_size": 220,
           "flatten_radius": 190}
TERRAIN_CENTRE_Z = 160
GROUND_Y = -0.35 * TERRAIN["height"]  # puts the flattened area at y = 0


def mr(mesh="Box", color=INK, **kw):
    c = {"type": "MeshRenderer", "mesh": mesh, "color": color}
    c.update(kw)
    return c


def part(name, pos, comps, rot=None, children=None, **extra):
    n = {"name": name, "position": [round(v, 4) for v in pos], "components": comps}
    if rot:
        n["rotation"] = rot
    if children:
        n["children"] = children
    n.update(extra)
    return n


def cube(name, pos, size, color, rot=None, shadows=True, **extra):
    c = mr("Box", color, size=[round(v, 4) for v in size])
    if not shadows:
        c["cast_shadows"] = False
    return part(name, pos, [c], rot, **extra)


# ------------------------------------------------------------------ digits from boxes

# Seven segments: a top, b top-right, c bottom-right, d bottom, e bottom-left, f top-left, g middle.
SEGMENTS = {"0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd",
            "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg"}


def digit(ch, x, h, z, color):
    """Boxes for one digit of height h centred at x (board-local), in front of the face at z."""
    w, t = 0.56 * h, 0.15 * h
    half = h / 2
    boxes = {
        "a": ((0, half - t / 2), (w, t)), "d": ((0, -half + t / 2), (w, t)), "g": ((0, 0), (w, t)),
        "b": ((w / 2 - t / 2, h / 4), (t, half)), "c": ((w / 2 - t / 2, -h / 4), (t, half)),
        "f": ((-w / 2 + t / 2, h / 4), (t, half)), "e": ((-w / 2 + t / 2, -h / 4), (t, half)),
    }
    out = []
    for s in SEGMENTS[ch]:
        (cx, cy), (sx, sy) = boxes[s]
        out.append(cube("%s%s" % (ch, s), (x + cx, cy, z), (sx, sy, 0.04), color, shadows=False))
    return out


def board(metres):
    """A distance board: white face on two posts, the number in black, an orange top band."""
    text = str(metres)
    h = 0.7 + metres / 300.0 * 0.9        # digit height, metres: bigger the farther it stands
    gap = 0.22 * h
    width = len(text) * 0.56 * h + (len(text) - 1) * gap
    face_w, face_h = width + 0.9 * h, h * 1.7
    post_h = 1.0 + face_h / 2
    digits = []
    x = -width / 2 + 0.28 * h
    for i, ch in enumerate(text):
        for d in digit(ch, x, h, -0.06, INK):
            d["name"] = "Digit %d %s" % (i, d["name"])
            digits.append(d)
        x += 0.56 * h + gap
    face = [cube("Frame", (0, 0, 0.02), (face_w + 0.12, face_h + 0.12, 0.06), WOOD_DARK),
            cube("Face", (0, 0, -0.02), (face_w, face_h, 0.04), BOARD),
            cube("Band", (0, face_h / 2 - 0.09, -0.045), (face_w, 0.12, 0.02), ORANGE, shadows=False)] + digits
    return {
        "name": "Board %d m" % metres,
        "components": [],
        "children": [
            cube("Post L", (-face_w / 2 + 0.2, post_h / 2, 0.08), (0.14, post_h, 0.14), WOOD),
            cube("Post R", (face_w / 2 - 0.2, post_h / 2, 0.08), (0.14, post_h, 0.14), WOOD),
            {"name": "Sign", "position": [0, post_h, 0],
             "components": [{"type": "BoxCollider", "size": [face_w, face_h, 0.1]}], "children": face},
        ]}


# ------------------------------------------------------------------ targets

def knock(children, travel=0, speed=2, reset=2.5, angle=80):
    """The part of a target that falls: its pivot is at the foot, it tips away from the shooter."""
    return {"name": "Target", "tag": "Metal",
            "components": [{"type": "RangeTarget", "knockAngle": angle, "resetSeconds": reset,
                            "travel": travel, "speed": speed}],
            "children": children}


def steel_plate():
    r = 0.3
    return {"name": "SteelPlate", "children": [
        cube("Base", (0, 0.05, 0), (0.7, 0.1, 0.5), STEEL),
        knock([
            part("Stem", (0, 0.45, 0.02), [mr("Box", STEEL, size=[0.08, 0.9, 0.06])]),
            part("Plate", (0, 0.9 + r, 0), [mr("Cylinder", PLATE, radius=r, height=0.03, axis="Z", segments=16),
                                            {"type": "SphereCollider", "radius": r}], tag="Metal"),
            part("Bull", (0, 0.9 + r, -0.02), [mr("Cylinder", ORANGE, radius=r * 0.35, height=0.01, axis="Z",
                                                   segments=12, cast_shadows=False)]),
        ], reset=2.0),
    ]}


def silhouette(name, scale, face, ink, stand_color, tag):
    """A torso-and-head silhouette (paper or steel) on a stand. Head zone tagged "Head"."""
    s = scale
    body = [
        part("Torso", (0, 0.55 * s, 0), [mr("Box", face, size=[0.46 * s, 0.62 * s, 0.03]),
                                          {"type": "BoxCollider", "size": [0.46 * s, 0.62 * s, 0.06]}], tag=tag),
        part("Shoulders", (0, 0.9 * s, 0), [mr("Box", face, size=[0.36 * s, 0.12 * s, 0.03])]),
        part("Neck", (0, 0.99 * s, 0), [mr("Box", face, size=[0.12 * s, 0.08 * s, 0.03])]),
        part("Head", (0, 1.12 * s, 0), [mr("Box", face, size=[0.2 * s, 0.22 * s, 0.03]),
                                         {"type": "BoxCollider", "size": [0.2 * s, 0.22 * s, 0.06]}], tag="Head"),
        # Scoring rings on the chest and a small one on the head.
        part("Ring", (0, 0.6 * s, -0.018), [mr("Cylinder", ink, radius=0.13 * s, height=0.005, axis="Z",
                                                segments=14, cast_shadows=False)]),
        part("Ring Inner", (0, 0.6 * s, -0.022), [mr("Cylinder", face, radius=0.09 * s, height=0.005, axis="Z",
                                                      segments=14, cast_shadows=False)]),
        part("X", (0, 0.6 * s, -0.026), [mr("Cylinder", ink, radius=0.04 * s, height=0.005, axis="Z",
                                             segments=10, cast_shadows=False)]),
        part("Head Ring", (0, 1.12 * s, -0.018), [mr("Cylinder", ink, radius=0.05 * s, height=0.005, axis="Z",
                                                      segments=10, cast_shadows=False)]),
    ]
    lifted = [dict(b, position=[b["position"][0], b["position"][1] + 0.5, b["position"][2]]) for b in body]
    stakes = [part("Stake L", (-0.2 * s, 0.3, 0.03), [mr("Box", stand_color, size=[0.05, 0.6 + 0.3 * s, 0.05])]),
              part("Stake R", (0.2 * s, 0.3, 0.03), [mr("Box", stand_color, size=[0.05, 0.6 + 0.3 * s, 0.05])])]
    return {"name": name, "children": [
        cube("Foot", (0, 0.04, 0.03), (0.6 * s + 0.2, 0.08, 0.3), stand_color),
        knock(stakes + lifted, reset=2.5)]}


def rail_target(name, half_width, speed):
    """A rail across the lane with a carriage that runs end to end, carrying a silhouette."""
    return {"name": name, "children": [
        cube("Rail", (0, 0.12, 0), (2 * half_width + 1, 0.08, 0.12), STEEL_LIGHT),
        cube("Sleeper L", (-half_width - 0.4, 0.05, 0), (0.3, 0.1, 0.6), WOOD_DARK),
        cube("Sleeper R", (half_width + 0.4, 0.05, 0), (0.3, 0.1, 0.6), WOOD_DARK),
        cube("Stop L", (-half_width - 0.3, 0.3, 0), (0.2, 0.5, 0.3), ORANGE),
        cube("Stop R", (half_width + 0.3, 0.3, 0), (0.2, 0.5, 0.3), ORANGE),
        {"name": "Track", "children": [
            {"name": "West", "position": [-half_width, 0, 0]},
            {"name": "East", "position": [half_width, 0, 0]}]},
        {"name": "Carriage", "position": [-half_width, 0, 0],
         "components": [{"type": "PathFollower", "path": "Track", "speed": speed, "loop": "pingpong",
                         "orient": "none", "closed_loop": False}],
         "children": [cube("Sled", (0, 0.22, 0), (0.7, 0.14, 0.3), STEEL),
                      dict(silhouette("Silhouette", 1.0, PAPER, PAPER_INK, WOOD, "Wood"), position=[0, 0.25, 0])]},
    ]}


# ------------------------------------------------------------------ firing line furniture

def bench():
    """A shooting bench: a heavy top on four legs, a sandbag rest and a seat."""
    return {"name": "Bench", "components": [{"type": "BoxCollider", "size": [1.6, 0.9, 0.8], "center": [0, 0.45, 0]}],
            "children": [
                cube("Top", (0, 0.86, 0), (1.6, 0.08, 0.8), WOOD),
                cube("Leg FL", (-0.7, 0.41, 0.32), (0.08, 0.82, 0.08), WOOD_DARK),
                cube("Leg FR", (0.7, 0.41, 0.32), (0.08, 0.82, 0.08), WOOD_DARK),
                cube("Leg BL", (-0.7, 0.41, -0.32), (0.08, 0.82, 0.08), WOOD_DARK),
                cube("Leg BR", (0.7, 0.41, -0.32), (0.08, 0.82, 0.08), WOOD_DARK),
                part("Sandbag", (0.0, 0.96, 0.2), [mr("Capsule", "#b39a6b", radius=0.09, height=0.5, axis="X",
                                                        segments=10, rings=3)]),
                part("Sandbag 2", (0.0, 0.96, 0.02), [mr("Capsule", "#a68d60", radius=0.09, height=0.45, axis="X",
                                                          segments=10, rings=3)]),
                cube("Spotting Scope", (-0.55, 0.97, 0.05), (0.08, 0.1, 0.3), INK),
                cube("Seat", (0, 0.45, -0.75), (0.5, 0.06, 0.35), WOOD),
                cube("Seat Post", (0, 0.22, -0.75), (0.1, 0.44, 0.1), WOOD_DARK),
            ]}


def ammo_table():
    """The ammunition table: olive crates and open boxes of brass on a trestle table."""
    kids = [cube("Top", (0, 0.78, 0), (1.6, 0.06, 0.8), WOOD),
            cube("Trestle L", (-0.65, 0.38, 0), (0.08, 0.76, 0.7), WOOD_DARK),
            cube("Trestle R", (0.65, 0.38, 0), (0.08, 0.76, 0.7), WOOD_DARK),
            cube("Crate", (-0.45, 0.95, 0.05), (0.5, 0.28, 0.34), CRATE),
            cube("Crate Lid", (-0.45, 1.1, 0.05), (0.52, 0.03, 0.36), "#3f4a29"),
            cube("Crate Stencil", (-0.45, 0.95, -0.125), (0.3, 0.06, 0.01), "#d9c88a", shadows=False),
            cube("Box", (0.25, 0.86, -0.1), (0.3, 0.1, 0.2), "#7a2e22"),
            cube("Box 2", (0.55, 0.86, 0.15), (0.3, 0.1, 0.2), "#7a2e22")]
    for i in range(10):
        x, z = 0.15 + (i % 5) * 0.05, -0.16 + (i // 5) * 0.08
        kids.append(part("Round %d" % i, (x, 0.94, z), [mr("Cylinder", BRASS, radius=0.012, height=0.07, segments=6,
                                                           cast_shadows=False)]))
    kids.append(cube("Sign", (0, 0.95, 0.42), (0.6, 0.3, 0.03), ORANGE))
    kids.append(cube("Sign Mark", (0, 0.95, 0.44), (0.4, 0.06, 0.01), INK, shadows=False))
    return {"name": "AmmoTable", "children": kids}


def shelter():
    """The firing-line shelter: a concrete slab, four posts and a sloped roof."""
    kids = [cube("Slab", (0, 0.05, 0), (14, 0.1, 5), CONCRETE),
            cube("Line", (0, 0.105, 2.4), (14, 0.01, 0.12), "#e6c34a", shadows=False)]
    for i, x in enumerate((-6.8, -2.3, 2.3, 6.8)):
        kids.append(cube("Post F%d" % i, (x, 1.45, 2.2), (0.18, 2.9, 0.18), WOOD_DARK))
        kids.append(cube("Post B%d" % i, (x, 1.3, -2.2), (0.18, 2.6, 0.18), WOOD_DARK))
    kids.append(cube("Roof", (0, 2.95, 0), (14.6, 0.12, 5.6), "#6b3a2a", rot=[-3.5, 0, 0]))
    kids.append(cube("Fascia", (0, 2.82, 2.75), (14.6, 0.3, 0.06), "#a25b3a"))
    kids.append(cube("Back Wall", (0, 0.9, -2.3), (14, 1.8, 0.12), "#a49a86"))
    return {"name": "Shelter", "children": kids}


def pine():
    return {"name": "Pine", "children": [
        part("Trunk", (0, 1.0, 0), [mr("Cylinder", TRUNK, radius=0.22, height=2.0, segments=6)]),
        part("Low", (0, 2.8, 0), [mr("Cone", PINE[0], radius=1.9, height=2.8, segments=7)]),
        part("Mid", (0, 4.1, 0), [mr("Cone", PINE[1], radius=1.45, height=2.4, segments=7)], rot=[0, 20, 0]),
        part("Top", (0, 5.3, 0), [mr("Cone", PINE[2], radius=0.95, height=2.0, segments=7)], rot=[0, 40, 0]),
    ]}


def bush():
    return {"name": "Bush", "children": [
        part("Ball", (0, 0.35, 0), [mr("Sphere", GRASS_DARK, radius=0.6, segments=7, rings=4)]),
        part("Ball 2", (0.45, 0.25, 0.1), [mr("Sphere", "#4f7030", radius=0.42, segments=6, rings=4)]),
    ]}


def rock():
    return {"name": "Rock", "children": [
        part("Stone", (0, 0.2, 0), [mr("Sphere", ROCK, radius=1.0, segments=6, rings=4)], rot=[10, 0, 15])]}


# ------------------------------------------------------------------ scene

def berm(name, pos, length, height, width, rot=None):
    """An earth berm: a wide dirt bank with a grassy cap."""
    return {"name": name, "position": pos, "rotation": rot or [0, 0, 0],
            "components": [{"type": "BoxCollider", "size": [width, height, length], "center": [0, height / 2, 0]}],
            "children": [
                cube("Bank", (0, height * 0.4, 0), (width, height * 0.8, length), DIRT),
                cube("Cap", (0, height * 0.9, 0), (width * 0.7, height * 0.2, length), GRASS_DARK),
                cube("Toe", (0, height * 0.12, 0), (width * 1.35, height * 0.24, length), DIRT_DARK),
            ]}


def place(prefab, name, pos, rot=None, **extra):
    n = {"prefab": prefab, "name": name, "position": [round(v, 3) for v in pos]}
    if rot:
        n["rotation"] = rot
    n.update(extra)
    return n


def scene():
    rnd = random.Random(7)
    nodes = [
        {"name": "Game State", "components": [{"type": "Constants"}]},
        {"name": "Environment", "components": [{
            "type": "SceneEnvironment", "sky": "Day", "zenith_color": "#3a74cf", "horizon_color": "#c9dcec",
            "ground_color": "#5d6a48", "sun_color": "#ffe9c4", "fog": True, "fog_color": "#c6d7e4",
            "fog_start": 140, "fog_end": 1100, "ambient_sky": "#7a8fae", "ambient_ground": "#5a5040",
            "shadows": True, "shadow_distance": 90, "shadow_map_size": 2048}]},
        # Late-afternoon sun from behind the shooter's left: the target faces are lit.
        {"name": "Sun", "rotation": [38, 28, 0], "components": [
            {"type": "Light", "light_type": "Directional", "color": "#ffe9c4", "intensity": 1.2, "shadows": True}]},
        {"name": "Terrain", "position": [0, GROUND_Y, TERRAIN_CENTRE_Z], "components": [
            dict({"type": "Terrain", "colors": [GRASS, GRASS_DARK, "#7d7566", "#eef1f4"],
                  "color_heights": [0.37, 0.62, 0.88, 1.0], "steep_color": "#7a6f63", "steep_degrees": 30,
                  "jitter": 0.07}, **TERRAIN),
            dict({"type": "TerrainCollider"}, **TERRAIN),
            {"type": "MeshRenderer", "mesh": "Terrain"}],
         "children": [
             {"name": "Forest", "components": [{
                 "type": "Scatter", "prefab": "range/Pine", "count": 700, "seed": 5, "min_radius": 150,
                 "max_radius": 480, "max_slope": 34, "min_height": 0.355, "max_height": 0.8, "min_scale": 0.9,
                 "max_scale": 1.7, "sink": 0.15}]},
             {"name": "Rocks", "components": [{
                 "type": "Scatter", "prefab": "range/Rock", "count": 140, "seed": 9, "min_radius": 120,
                 "max_radius": 480, "max_slope": 45, "min_height": 0.352, "min_scale": 0.5, "max_scale": 2.4,
                 "sink": 0.3}]},
         ]},
        place("range/Shelter", "Shelter", (0, 0, -0.6)),
        # The zoom slider is a touch control like the rig's own.
        place("PlayerRig", "FPS Player", (0, 0.12, 0), overrides={"HUD": {"TouchControlsSwitch": {"controls": [
            "FPS Player/" + c for c in TOUCH_CONTROLS] + ["Range HUD/Zoom Slider"]}}}),
        {"prefab": "pause/PauseMenu", "name": "Pause Menu"},
        place("range/Bench", "Bench", (0, 0.1, 1.25)),
        # The trigger spans the table and the floor in front of it: walking up to it refills.
        {"name": "Ammo Table", "position": [3.2, 0.1, 0.6], "rotation": [0, -15, 0],
         "components": [{"type": "BoxCollider", "size": [2.0, 2.0, 1.8], "center": [0, 1, -0.3], "is_trigger": True},
                        {"type": "AmmoTable"}],
         "children": [place("range/AmmoTable", "Table", (0, 0, 0))]},
    ]

    # Berms: along both sides of the lane and a high backstop behind the last targets.
    nodes.append(berm("Berm West", [-30, 0, 165], 340, 4, 8))
    nodes.append(berm("Berm East", [30, 0, 165], 340, 4, 8))
    nodes.append(berm("Backstop", [0, 0, 340], 68, 12, 16, [0, 90, 0]))
    for i, z in enumerate((60, 130, 250)):
        nodes.append(berm("Baffle %d" % i, [-16 if i % 2 else 16, 0, z], 10, 1.4, 2.5, [0, 90, 0]))

    # Distance boards, left of the lane.
    for m in (25, 50, 100, 200, 300):
        nodes.append(place("range/Board%d" % m, "Board %d m" % m, (-9 - m / 60.0, 0, m)))

    # Standing targets: paper up close, steel plates and silhouettes farther out.
    t = []
    t.append(place("range/PaperSilhouette", "Paper 25 m A", (-2.5, 0, 25)))
    t.append(place("range/PaperSilhouette", "Paper 25 m B", (2.5, 0, 25)))
    for i, x in enumerate((-3, -1, 1, 3)):
        t.append(place("range/SteelPlate", "Plate 50 m %d" % i, (x, 0, 50)))
    t.append(place("range/PaperSilhouette", "Paper 100 m", (-3, 0, 100)))
    t.append(place("range/SteelSilhouette", "Steel 100 m", (3, 0, 100)))
    t.append(place("range/SteelSilhouette", "Steel 200 m A", (-4, 0, 200)))
    t.append(place("range/SteelPlate", "Plate 200 m", (4, 0, 200)))
    t.append(place("range/BigSteel", "Steel 300 m", (0, 0, 300)))
    t.append(place("range/BigSteel", "Steel 300 m B", (7, 0, 300)))
    # Rails: a slow one at 75 m, a fast one at 150 m.
    t.append(place("range/Rail8", "Mover 75 m", (0, 0, 75), overrides={"Carriage": {"PathFollower": {"speed": 1.6}}}))
    t.append(place("range/Rail10", "Mover 150 m", (0, 0, 150), overrides={"Carriage": {"PathFollower": {"speed": 2.8}}}))
    nodes.append({"name": "Targets", "children": t})

    # Trees and bushes along the lane's outer sides, thinned near the firing line.
    scenery = []
    for side in (-1, 1):
        for i in range(26):
            z = 20 + i * 12 + rnd.uniform(-4, 4)
            x = side * rnd.uniform(40, 75)
            scenery.append(place("range/Pine", "Pine %s%d" % ("W" if side < 0 else "E", i), (x, 0, z),
                                 [0, rnd.uniform(0, 360), 0], scale=round(rnd.uniform(0.9, 1.6), 2)))
        for i in range(14):
            z = 10 + i * 22 + rnd.uniform(-6, 6)
            x = side * rnd.uniform(34, 38)
            scenery.append(place("range/Bush", "Bush %s%d" % ("W" if side < 0 else "E", i), (x, 4, z),
                                 [0, rnd.uniform(0, 360), 0], scale=round(rnd.uniform(0.8, 1.4), 2)))
    nodes.append({"name": "Scenery", "children": scenery})

    # The range's own screen: tally, zoom slider while the scope is up.
    nodes.append(range_hud())
    return {"comment": "Generated by content/prefabs/range/generate.py; edit that file, not this one. "
                       "Shooting range: distance boards from 25 to 300 m, standing and moving targets that fall "
                       "when hit and stand up again, and an ammunition table by the firing line.",
            "nodes": nodes}


def rt(anchor_min, anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchor_min": list(anchor_min), "anchor_max": list(anchor_max or anchor_min),
            "pivot": list(pivot), "anchored_position": list(pos), "size_delta": list(size)}


def range_hud():
    return {"name": "Range HUD", "components": [
        {"type": "Canvas", "reference_resolution": [1280, 720], "match_width_or_height": 1, "sort_order": 3},
        {"type": "RangeScreen", "zoomSlider": "Range HUD/Zoom Slider", "tallyText": "Range HUD/Tally/Value"}],
        "children": [
            {"name": "Tally", "components": [rt((0.5, 1), pivot=(0.5, 1), pos=(0, -16), size=(300, 44)),
                                             {"type": "Image", "color": "#0d141bb3", "corner_radius": 12,
                                              "raycast_target": False}],
             "children": [{"name": "Value", "components": [rt((0, 0), (1, 1), size=(0, 0)),
                                                           {"type": "Text", "font_size": 22, "bold": True,
                                                            "alignment": "MiddleCenter", "color": "#f4f1e8ff",
                                                            "text": "HITS 0   HEAD 0"}]}]},
            {"name": "Zoom Slider", "active": False, "components": [
                rt((1, 0.5), pivot=(1, 0.5), pos=(-40, 50), size=(44, 320)),
                {"type": "Image", "color": "#0d141bb3", "corner_radius": 22},
                {"type": "Slider", "direction": "TopToBottom", "fill_rect": "Range HUD/Zoom Slider/Fill",
                 "handle_rect": "Range HUD/Zoom Slider/Handle", "min_value": 4, "max_value": 20, "value": 20},
                {"type": "ZoomSliderManager", "sd": "Range HUD/Zoom Slider"},
                {"type": "UiCall", "event": "ValueChanged", "target": "Range HUD/Zoom Slider",
                 "component": "ZoomSliderManager", "operation": "OnZoomValueChange", "arg_kind": "None"}],
             "children": [
                 {"name": "Fill", "components": [rt((0, 0), (1, 1), size=(0, 0)),
                                                 {"type": "Image", "color": "#e0a52633", "corner_radius": 22,
                                                  "raycast_target": False}]},
                 {"name": "Handle", "components": [rt((0.5, 0.5), pivot=(0.5, 0.5), size=(56, 56)),
                                                   {"type": "Image", "color": "#e0a526ff", "corner_radius": 28,
                                                    "raycast_target": False}]},
                 {"name": "Plus", "components": [rt((0.5, 0), pivot=(0.5, 1), pos=(0, -6), size=(44, 30)),
                                                 {"type": "Text", "font_size": 26, "bold": True,
                                                  "alignment": "MiddleCenter", "color": "#f4f1e8ff", "text": "+"}]},
                 {"name": "Minus", "components": [rt((0.5, 1), pivot=(0.5, 0), pos=(0, 6), size=(44, 30)),
                                                  {"type": "Text", "font_size": 26, "bold": True,
                                                   "alignment": "MiddleCenter", "color": "#f4f1e8ff", "text": "-"}]},
             ]},
        ]}


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


PREFABS = {
    "SteelPlate": steel_plate(),
    "PaperSilhouette": silhouette("PaperSilhouette", 1.0, PAPER, PAPER_INK, WOOD, "Wood"),
    "SteelSilhouette": silhouette("SteelSilhouette", 1.25, PLATE, ORANGE, STEEL, "Metal"),
    "BigSteel": silhouette("BigSteel", 1.6, PLATE, ORANGE, STEEL, "Metal"),
    "Rail8": rail_target("Rail8", 8, 2),
    "Rail10": rail_target("Rail10", 10, 3),
    "Bench": bench(),
    "AmmoTable": ammo_table(),
    "Shelter": shelter(),
    "Pine": pine(),
    "Bush": bush(),
    "Rock": rock(),
}
for _m in (25, 50, 100, 200, 300):
    PREFABS["Board%d" % _m] = board(_m)

if __name__ == "__main__":
    for name, doc in PREFABS.items():
        doc = dict(doc)
        doc["comment"] = "Generated by content/prefabs/range/generate.py; edit that file, not this one."
        write(os.path.join(HERE, name + ".json"), doc)
    write(os.path.join(SCENES, "Range.json"), scene())
