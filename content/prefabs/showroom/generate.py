#!/usr/bin/env python3
"""Writes the showroom models (prefabs in this folder) and content/scenes/Showroom.json.

Every model is a hierarchy of primitives with per-part colours: low-poly, flat-shaded. The
scene shows terrain, sky, fog, water, shadows, particles, the models and a UI sample.
Run it from anywhere: python3 content/prefabs/showroom/generate.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(os.path.dirname(HERE))


def part(name, mesh, pos, rot=None, color="#ffffff", **fields):
    """One node with one MeshRenderer. `fields` are further MeshRenderer fields."""
    node = {"name": name, "position": list(pos)}
    if rot:
        node["rotation"] = list(rot)
    comp = {"type": "MeshRenderer", "mesh": mesh, "color": color}
    comp.update(fields)
    node["components"] = [comp]
    return node


def group(name, pos, children, rot=None, **extra):
    node = {"name": name, "position": list(pos)}
    if rot:
        node["rotation"] = list(rot)
    node.update(extra)
    node["children"] = children
    return node


def box(name, pos, size, color, rot=None, **f):
    return part(name, "Box", pos, rot, color, size=list(size), **f)


def cyl(name, pos, radius, height, color, rot=None, axis="Y", segments=10, **f):
    return part(name, "Cylinder", pos, rot, color, radius=radius, height=height, axis=axis,
                segments=segments, **f)


def cone(name, pos, radius, height, color, rot=None, segments=7, **f):
    return part(name, "Cone", pos, rot, color, radius=radius, height=height, segments=segments, **f)


def sphere(name, pos, radius, color, segments=8, rings=5, **f):
    return part(name, "Sphere", pos, None, color, radius=radius, segments=segments, rings=rings, **f)


# --- models -----------------------------------------------------------------------------------

def deer():
    fur, dark, light, antler = "#94603a", "#5e3b22", "#dcc3a0", "#e0d5b8"
    legs = []
    for sx, side in ((-1, "L"), (1, "R")):
        for sz, end in ((1, "Front"), (-1, "Hind")):
            legs.append(group(f"{end}Leg{side}", (sx * 0.16, 0.92, sz * 0.52), [
                box("Upper", (0, -0.2, 0), (0.13, 0.42, 0.16), fur),
                box("Lower", (0, -0.63, 0.02), (0.08, 0.5, 0.09), dark),
                box("Hoof", (0, -0.88, 0.03), (0.09, 0.06, 0.11), "#2b2119"),
            ]))
    head = group("Head", (0, 1.86, 0.84), [
        box("Skull", (0, 0, 0), (0.24, 0.26, 0.44), fur, rot=(10, 0, 0)),
        box("Nose", (0, -0.06, 0.26), (0.12, 0.12, 0.12), "#2b2119"),
        box("EarL", (-0.15, 0.19, -0.08), (0.06, 0.16, 0.1), dark, rot=(0, 0, -35)),
        box("EarR", (0.15, 0.19, -0.08), (0.06, 0.16, 0.1), dark, rot=(0, 0, 35)),
        cone("AntlerL", (-0.14, 0.44, -0.04), 0.04, 0.6, antler, rot=(-10, 0, 25), segments=4),
        cone("AntlerR", (0.14, 0.44, -0.04), 0.04, 0.6, antler, rot=(-10, 0, -25), segments=4),
        cone("TineL", (-0.26, 0.56, 0.08), 0.03, 0.35, antler, rot=(30, 0, 45), segments=4),
        cone("TineR", (0.26, 0.56, 0.08), 0.03, 0.35, antler, rot=(30, 0, -45), segments=4),
    ])
    return group("Deer", (0, 0, 0), [
        box("Body", (0, 1.12, 0), (0.46, 0.52, 1.35), fur),
        box("Belly", (0, 0.9, 0), (0.3, 0.2, 1.0), light),
        box("Neck", (0, 1.55, 0.62), (0.22, 0.62, 0.26), fur, rot=(-30, 0, 0)),
        head,
        box("Tail", (0, 1.3, -0.7), (0.12, 0.18, 0.1), light, rot=(30, 0, 0)),
    ] + legs, tag="Untagged", layer=13)


def soldier():
    olive, dark, skin, boot, steel = "#5c6638", "#3c4428", "#cc9e7a", "#2e261f", "#383a40"
    limbs = []
    for sx, side in ((-1, "L"), (1, "R")):
        limbs.append(group(f"Leg{side}", (sx * 0.11, 0.87, 0), [
            box("Thigh", (0, -0.23, 0), (0.15, 0.46, 0.17), olive),
            box("Shin", (0, -0.63, 0.01), (0.13, 0.42, 0.15), olive),
            box("Boot", (0, -0.82, 0.04), (0.14, 0.1, 0.24), boot),
        ]))
        limbs.append(group(f"Arm{side}", (sx * 0.3, 1.6, 0), [
            box("Upper", (0, -0.15, 0.05), (0.12, 0.34, 0.13), olive, rot=(-35, 0, 0)),
            box("Fore", (-sx * 0.06, -0.32, 0.26), (0.1, 0.3, 0.11), olive, rot=(-80, 0, 0)),
            sphere("Hand", (-sx * 0.08, -0.33, 0.43), 0.055, skin, segments=6, rings=4),
        ]))
    rifle = group("Rifle", (0.1, 1.3, 0.45), [
        box("Receiver", (0, 0, 0), (0.06, 0.09, 0.5), steel),
        cyl("Barrel", (0, 0.01, 0.45), 0.015, 0.45, steel, axis="Z", segments=6),
        box("Stock", (0, -0.03, -0.35), (0.05, 0.12, 0.25), "#5a3d22"),
        box("Magazine", (0, -0.1, 0.08), (0.04, 0.12, 0.07), steel),
    ])
    return group("Soldier", (0, 0, 0), [
        box("Pelvis", (0, 0.98, 0), (0.38, 0.22, 0.22), dark),
        box("Torso", (0, 1.38, 0), (0.46, 0.58, 0.26), olive),
        box("Vest", (0, 1.45, 0.02), (0.5, 0.32, 0.3), dark),
        box("Pack", (0, 1.42, -0.2), (0.36, 0.4, 0.16), "#4a4a30"),
        group("Head", (0, 1.84, 0), [
            sphere("Face", (0, 0, 0), 0.14, skin),
            part("Helmet", "Sphere", (0, 0.07, 0), None, olive, radius=0.17, segments=8, rings=4),
            box("Brim", (0, 0.02, 0.1), (0.3, 0.03, 0.12), olive),
        ]),
        rifle,
    ] + limbs, layer=13)


def helicopter():
    body, dark, glass, metal = "#52613a", "#323a26", "#38607a", "#2a2c30"
    blades = [box(f"Blade{i}", (0, 0, 0), (0.28, 0.04, 9.0), metal, rot=(0, 45 + 90 * i, 0),
                  cast_shadows=True) for i in range(2)]
    return group("Helicopter", (0, 0, 0), [
        part("Fuselage", "Capsule", (0, 1.6, 0), None, body, radius=1.05, height=5.0, axis="Z",
             segments=10, rings=3),
        part("Canopy", "Sphere", (0, 1.85, 1.7), None, glass, radius=0.95, segments=10, rings=6,
             shading="Lit"),
        cyl("TailBoom", (0, 1.9, -4.0), 0.32, 5.0, body, axis="Z", segments=8),
        box("Fin", (0, 2.7, -6.3), (0.12, 1.5, 0.9), dark, rot=(-15, 0, 0)),
        box("Stabiliser", (0, 1.95, -5.8), (2.0, 0.08, 0.5), dark),
        group("TailRotor", (0.2, 2.8, -6.4), [
            box("BladeA", (0, 0, 0), (0.05, 1.8, 0.16), metal),
            box("BladeB", (0, 0, 0), (0.05, 0.16, 1.8), metal),
        ]),
        cyl("Mast", (0, 2.95, 0.2), 0.16, 0.6, metal, segments=8),
        group("Rotor", (0, 3.25, 0.2), [cyl("Hub", (0, 0, 0), 0.28, 0.22, dark, segments=8)] + blades),
        cyl("SkidL", (-1.05, 0.12, 0.3), 0.07, 4.2, metal, axis="Z", segments=6),
        cyl("SkidR", (1.05, 0.12, 0.3), 0.07, 4.2, metal, axis="Z", segments=6),
        box("StrutFL", (-0.8, 0.55, 1.2), (0.08, 0.9, 0.08), metal, rot=(0, 0, 25)),
        box("StrutFR", (0.8, 0.55, 1.2), (0.08, 0.9, 0.08), metal, rot=(0, 0, -25)),
        box("StrutBL", (-0.8, 0.55, -0.7), (0.08, 0.9, 0.08), metal, rot=(0, 0, 25)),
        box("StrutBR", (0.8, 0.55, -0.7), (0.08, 0.9, 0.08), metal, rot=(0, 0, -25)),
        box("Stripe", (0, 1.6, -0.2), (2.12, 0.22, 1.2), "#c9b458"),
    ], tag="Helicopter", layer=13)


def car():
    paint, dark, glass, tyre, chrome = "#b8452c", "#3a2a24", "#2a4456", "#1c1c1e", "#b8bcc2"
    wheels = []
    for sx, side in ((-1, "L"), (1, "R")):
        for sz, end in ((1, "Front"), (-1, "Back")):
            wheels.append(group(f"Wheel{end}{side}", (sx * 0.86, 0.38, sz * 1.35), [
                cyl("Tyre", (0, 0, 0), 0.38, 0.28, tyre, axis="X", segments=12),
                cyl("Rim", (sx * 0.1, 0, 0), 0.2, 0.1, chrome, axis="X", segments=8),
            ]))
    return group("Car", (0, 0, 0), [
        box("Chassis", (0, 0.62, 0), (1.8, 0.55, 4.2), paint),
        box("Cabin", (0, 1.17, -0.25), (1.6, 0.58, 2.1), paint),
        box("Windscreen", (0, 1.18, 0.83), (1.5, 0.5, 0.06), glass, rot=(-25, 0, 0)),
        box("RearWindow", (0, 1.18, -1.31), (1.5, 0.48, 0.06), glass, rot=(20, 0, 0)),
        box("WindowL", (-0.81, 1.2, -0.25), (0.02, 0.42, 1.8), glass),
        box("WindowR", (0.81, 1.2, -0.25), (0.02, 0.42, 1.8), glass),
        box("BumperF", (0, 0.45, 2.13), (1.84, 0.2, 0.12), chrome),
        box("BumperB", (0, 0.45, -2.13), (1.84, 0.2, 0.12), chrome),
        box("LampL", (-0.6, 0.72, 2.11), (0.32, 0.14, 0.04), "#fff4c0", emission=[0.9, 0.85, 0.5]),
        box("LampR", (0.6, 0.72, 2.11), (0.32, 0.14, 0.04), "#fff4c0", emission=[0.9, 0.85, 0.5]),
        box("Grille", (0, 0.66, 2.11), (0.7, 0.2, 0.03), dark),
    ] + wheels, tag="Car", layer=13)


def pine():
    return group("Pine", (0, 0, 0), [
        cyl("Trunk", (0, 1.0, 0), 0.22, 2.0, "#6b4729", segments=6),
        cone("Low", (0, 2.8, 0), 1.9, 2.8, "#29663a"),
        cone("Mid", (0, 4.1, 0), 1.45, 2.4, "#337a3a", rot=(0, 20, 0)),
        cone("Top", (0, 5.3, 0), 0.95, 2.0, "#428c40", rot=(0, 40, 0)),
    ])


def rock():
    return group("Rock", (0, 0, 0), [
        part("Stone", "Sphere", (0, 0.2, 0), None, "#8c8780", radius=1.0, segments=7, rings=4),
    ])


def fire_pit():
    stones = []
    import math
    for i in range(7):
        a = i / 7 * 2 * math.pi
        stones.append(part(f"Stone{i}", "Sphere", (round(math.sin(a) * 0.7, 3), 0.1,
                                                    round(math.cos(a) * 0.7, 3)), None, "#73706b",
                           radius=0.22, segments=5, rings=3))
    return group("FirePit", (0, 0, 0), stones + [
        cyl("Log1", (0, 0.15, 0), 0.08, 1.1, "#59381f", rot=(0, 30, 80), segments=5),
        cyl("Log2", (0, 0.2, 0), 0.08, 1.1, "#4d331a", rot=(0, -40, 80), segments=5),
        {"name": "Fire", "position": [0, 0.2, 0],
         "components": [{"type": "ParticleSystem", "preset": "Fire", "seed": 11}]},
        {"name": "Smoke", "position": [0, 1.2, 0],
         "components": [{"type": "ParticleSystem", "preset": "Smoke", "emission_rate": 6,
                         "lifetime": 4, "start_size": 0.4, "end_size": 2.6, "seed": 12}]},
        {"name": "Glow", "position": [0, 1.0, 0],
         "components": [{"type": "Light", "light_type": "Point", "color": "#ff8c33",
                         "intensity": 2.2, "range": 14}]},
    ])


def hut():
    wall, roof = "#9e7550", "#8c2e1f"
    return group("Hut", (0, 0, 0), [
        box("Walls", (0, 1.4, 0), (5, 2.8, 4), wall),
        box("RoofL", (0, 3.5, -1.05), (5.6, 0.15, 2.6), roof, rot=(-38, 0, 0)),
        box("RoofR", (0, 3.5, 1.05), (5.6, 0.15, 2.6), roof, rot=(38, 0, 0)),
        box("Door", (0, 0.95, -2.01), (1.0, 1.9, 0.1), "#4d331f"),
        box("Window", (1.6, 1.7, -2.01), (0.8, 0.7, 0.1), "#405973"),
    ])


def rifle_view():
    steel, wood, glass = "#292b30", "#73472a", "#264d66"
    return set_layer(group("Rifle", (0.17, -0.15, 0.5), [
        box("Receiver", (0, 0, 0.05), (0.07, 0.09, 0.34), steel),
        box("Stock", (0, -0.04, -0.28), (0.06, 0.12, 0.38), wood),
        box("Grip", (0, -0.1, -0.05), (0.05, 0.14, 0.06), wood, rot=(15, 0, 0)),
        cyl("Barrel", (0, 0.01, 0.56), 0.013, 0.7, steel, axis="Z", segments=8),
        box("ForeEnd", (0, -0.015, 0.35), (0.065, 0.07, 0.36), wood),
        cyl("Scope", (0, 0.085, 0.06), 0.028, 0.32, steel, axis="Z", segments=10),
        cyl("ScopeBell", (0, 0.085, 0.24), 0.036, 0.06, steel, axis="Z", segments=10),
        cyl("Lens", (0, 0.085, 0.272), 0.03, 0.01, glass, axis="Z", segments=10),
        box("Magazine", (0, -0.08, 0.12), (0.04, 0.1, 0.07), steel),
    ], rot=(-1, -5, 0), scale=0.42), 8)


# --- the scene ----------------------------------------------------------------------------------

def set_layer(node, layer):
    node["layer"] = layer
    for c in node.get("children", []):
        set_layer(c, layer)
    return node


def ui_node(name, rect, components=(), children=()):
    anchor_min, anchor_max, pivot, pos, size = rect
    node = {"name": name, "components": [
        {"type": "RectTransform", "anchor_min": anchor_min, "anchor_max": anchor_max, "pivot": pivot,
         "anchored_position": pos, "size_delta": size}] + list(components)}
    if children:
        node["children"] = list(children)
    return node


def text(value, size, color="#ffffffff", align="MiddleCenter", bold=True):
    return {"type": "Text", "text": value, "font_size": size, "bold": bold, "alignment": align,
            "color": color}


def image(color, radius=0, **f):
    c = {"type": "Image", "color": color, "corner_radius": radius}
    c.update(f)
    return c


FULL = ([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def ui():
    panel, accent = "#0f141ab8", "#ff9e1fff"
    crosshair = [ui_node(n, ([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], p, s), [image("#ffffffd9")])
                 for n, p, s in (("Left", [-17, 0], [16, 2]), ("Right", [17, 0], [16, 2]),
                                 ("Up", [0, 17], [2, 16]), ("Down", [0, -17], [2, 16]))]
    return {"name": "Showroom UI", "components": [
        {"type": "Canvas", "reference_resolution": [1280, 720], "match_width_or_height": 1, "sort_order": 1}],
        "children": [
            ui_node("Look Pad", ([0.5, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                    [{"type": "TouchPad", "sensitivity": 0.05}]),
            ui_node("Title", ([0, 1], [0, 1], [0, 1], [20, -20], [330, 66]), [image(panel, 14)], [
                ui_node("Accent", ([0, 0], [0, 1], [0, 0.5], [0, 0], [8, 0]), [image(accent, 4)]),
                ui_node("Label", ([0, 0], [1, 1], [0.5, 0.5], [10, 0], [-20, 0]),
                        [text("SHOWROOM", 30, align="MiddleLeft")]),
            ]),
            ui_node("Coins", ([1, 1], [1, 1], [1, 1], [-20, -20], [180, 50]), [image(panel, 25)], [
                ui_node("Coin", ([0, 0.5], [0, 0.5], [0, 0.5], [8, 0], [36, 36]), [image("#ffcc26ff", 18)]),
                ui_node("Value", ([0, 0], [1, 1], [0.5, 0.5], [10, 0], [-40, 0]),
                        [text("1250", 28, align="MiddleRight")]),
            ]),
            ui_node("Zoom", ([1, 0.5], [1, 0.5], [1, 0.5], [-40, 10], [22, 260]),
                    [image("#00000080", 11),
                     {"type": "Slider", "direction": "BottomToTop", "min_value": 0, "max_value": 1,
                      "value": 0.6, "fill_rect": "Showroom UI/Zoom/Fill"}],
                    [ui_node("Fill", FULL, [image(accent, 11)])]),
            ui_node("Health", ([0, 0], [0, 0], [0, 0], [20, 24], [300, 26]), [image(panel, 13)], [
                ui_node("Bar", ([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-8, -8]),
                        [image("#59d959ff", 9, fill_method="Horizontal", fill_amount=0.72)]),
            ]),
            ui_node("Health Label", ([0, 0], [0, 0], [0, 0], [24, 52], [200, 24]),
                    [text("HEALTH", 18, "#ffffffe6", "MiddleLeft", bold=False)]),
            ui_node("Stick", ([0, 0], [0, 0], [0, 0], [60, 110], [170, 170]),
                    [image("#ffffff30", 85), {"type": "Joystick", "dead_zone": 0.1,
                                              "handle": "Showroom UI/Stick/Knob"}],
                    [ui_node("Knob", ([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [70, 70]),
                             [image("#ffffffb0", 35)])]),
            ui_node("Fire Ring", ([1, 0], [1, 0], [1, 0], [-32, 32], [136, 136]),
                    [image("#ffffffd9", 68, fill_method="Radial360", fill_amount=0.75)]),
            ui_node("Fire", ([1, 0], [1, 0], [1, 0], [-40, 40], [120, 120]),
                    [image("#d93829ff", 60), {"type": "HoldButton"}],
                    [ui_node("Label", FULL, [text("FIRE", 28)])]),
            ui_node("Crosshair", ([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [60, 60]), [],
                    crosshair + [ui_node("Dot", ([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [5, 5]),
                                         [image(accent, 2.5)])]),
        ]}


def showroom():
    flat_y = 24.5  # the meadow: the terrain's flattened centre (0.35 of its 70 m height)
    terrain = {"name": "Terrain", "components": [
        {"type": "Terrain", "cells": 120, "size": 700, "height": 70, "seed": 11, "flatten_radius": 70,
         "colors": ["#5c8c38", "#4a7a2e", "#80786e", "#f0f2f7"], "color_heights": [0.3, 0.62, 0.86, 1.0],
         "steep_color": "#766d66", "steep_degrees": 32, "cast_shadows": False},
        {"type": "TerrainCollider", "cells": 120, "size": 700, "height": 70, "seed": 11, "flatten_radius": 70}],
        "children": [
            {"name": "Forest", "components": [
                {"type": "Scatter", "count": 650, "seed": 5, "min_radius": 78, "max_radius": 340,
                 "max_slope": 34, "max_height": 0.8, "min_scale": 0.8, "max_scale": 1.5, "sink": 0.15}],
             "children": pine()["children"]},
            {"name": "Meadow Trees", "components": [
                {"type": "Scatter", "count": 14, "seed": 8, "min_radius": 45, "max_radius": 68,
                 "min_scale": 0.9, "max_scale": 1.3}],
             "children": pine()["children"]},
            {"name": "Rocks", "components": [
                {"type": "Scatter", "count": 160, "seed": 9, "min_radius": 30, "max_radius": 340,
                 "max_slope": 45, "min_scale": 0.5, "max_scale": 2.2, "sink": 0.3}],
             "children": rock()["children"]},
        ]}
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [0, flat_y + 1.8, -54],
              "rotation": [5, 0, 0], "components": [
                  {"type": "Camera", "fov": 55, "near_clip": 0.3, "far_clip": 900, "culling_mask": -257}],
              "children": [
                  {"name": "Weapon Camera", "components": [
                      {"type": "Camera", "fov": 50, "near_clip": 0.02, "far_clip": 5, "depth": 1,
                       "clear_flags": "Depth", "culling_mask": 256}],
                   "children": [rifle_view()]}]}

    def at(prefab, name, x, z, yaw, y=flat_y):
        return {"prefab": f"showroom/{prefab}", "name": name, "position": [x, y, z], "rotation": [0, yaw, 0]}

    return {"nodes": [
        {"name": "Environment", "components": [
            {"type": "SceneEnvironment", "sky": "Day", "zenith_color": "#3373d9", "horizon_color": "#b8d6f2",
             "ground_color": "#5a614f", "sun_direction": [-0.55, -0.62, 0.56], "sun_color": "#fff0cc",
             "sun_intensity": 1.15, "fog": True, "fog_color": "#b8d6f2", "fog_start": 70, "fog_end": 520,
             "ambient_sky": "#7386a6", "ambient_ground": "#4d473a", "shadows": True,
             "shadow_distance": 70, "shadow_map_size": 1024}]},
        {"name": "Sun", "rotation": [38, -62, 0], "components": [
            {"type": "Light", "light_type": "Directional", "color": "#fff0cc", "intensity": 1.15}]},
        terrain,
        {"name": "Lake", "position": [0, 23.2, 0], "components": [
            {"type": "Water", "size": 700, "wave_height": 0.1}]},
        camera,
        at("Deer", "Deer", 3.8, -42, -120),
        at("Deer", "Deer 2", 0.5, -27, 60),
        at("Soldier", "Soldier", -2.5, -44, 150),
        at("Car", "Car", -10, -36, 40),
        at("Helicopter", "Helicopter", 12, -32, -55),
        at("Hut", "Hut", -20, -20, 20),
        at("FirePit", "Camp Fire", -7.5, -41, 0),
        ui(),
        {"prefab": "pause/PauseMenu", "name": "Pause Menu"},
    ]}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    for name, fn in (("Deer", deer), ("Soldier", soldier), ("Helicopter", helicopter), ("Car", car),
                     ("Pine", pine), ("Rock", rock), ("FirePit", fire_pit), ("Hut", hut)):
        write(os.path.join(HERE, name + ".json"), fn())
    write(os.path.join(CONTENT, "scenes", "Showroom.json"), showroom())


if __name__ == "__main__":
    main()
