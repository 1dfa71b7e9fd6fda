#!/usr/bin/env python3
"""Writes PlayerRig.json and PlayerRigAmmoHud.json: the player's rig, its cameras and its HUD.

Run from anywhere: python3 content/prefabs/generate_player_rig.py
Edit this file, not the JSON. Node names and paths that game code looks up stay fixed:
"FPS Player", Look/Main Camera(/Weapons), HUD/Scope, HUD/Hit Marker, HUD/Health(/Value),
"Crosshair(Clone)", HUD/Fire, the button names, and the weapon objects by index
(1 = the scoped sniper rifle).
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

WEAPON_LAYER = 8
INK = "#f4f1e8ff"       # HUD text and marks
PANEL = "#0d141bb3"     # flat dark panels
BUTTON = "#1b242dcc"    # round buttons
ACCENT = "#e0a526ff"    # amber accents
FIRE = "#c8402fdd"
HEALTH = "#d23c3cff"


def rt(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchor_min": list(anchor_min),
            "anchor_max": list(anchor_max if anchor_max is not None else anchor_min),
            "pivot": list(pivot), "anchored_position": [round(pos[0], 2), round(pos[1], 2)],
            "size_delta": [round(size[0], 2), round(size[1], 2)]}


def fill(inset=0):
    return rt((0, 0), (1, 1), size=(-inset, -inset))


def image(color, radius=0, raycast=False):
    c = {"type": "Image", "color": color, "raycast_target": raycast}
    if radius:
        c["corner_radius"] = radius
    return c


def text(size, align="MiddleCenter", color=INK, value=None, bold=True):
    c = {"type": "Text", "font_size": size, "bold": bold, "alignment": align, "color": color}
    if value is not None:
        c["text"] = value
    return c


def box(name, color, pos, size, radius=0, rot=None, anchor=(0.5, 0.5)):
    n = {"name": name, "components": [rt(anchor, pos=pos, size=size), image(color, radius)]}
    if rot:
        n["rotation"] = [0, 0, rot]
    return n


def label(name, value, size, color=INK, inset=0):
    return {"name": name, "components": [fill(inset), text(size, color=color, value=value)]}


# ------------------------------------------------------------------ crosshair and hit marker

def outlined_bar(name, pos, size, color="#ffffffee"):
    """A thin bar with a dark rim, readable on sky and on grass."""
    return [box(name + " Rim", "#00000080", pos, (size[0] + 2, size[1] + 2)),
            box(name, color, pos, size)]


def crosshair():
    # The weapon tints the first Image under the crosshair when it points at a target: that
    # is the centre dot, so the whole cross does not turn red.
    parts = [box("Dot", "#ffffffff", (0, 0), (3, 3), 1.5), ]
    gap, length, thick = 7, 10, 2
    for name, (dx, dy) in (("Right", (1, 0)), ("Left", (-1, 0)), ("Up", (0, 1)), ("Down", (0, -1))):
        c = (dx * (gap + length / 2), dy * (gap + length / 2))
        size = (length, thick) if dx else (thick, length)
        parts += outlined_bar(name, c, size)
    return {"name": "Crosshair(Clone)", "components": [rt(size=(48, 48))], "children": parts}


def hit_marker():
    parts = []
    for i, (dx, dy) in enumerate(((1, 1), (-1, 1), (-1, -1), (1, -1))):
        c = (dx * 13, dy * 13)
        parts += outlined_bar("Tick %d" % i, c, (11, 2.5), "#ffffffff")
        for p in parts[-2:]:
            p["rotation"] = [0, 0, 45 if dx * dy > 0 else -45]
    return {"name": "Hit Marker", "active": False, "components": [rt(size=(48, 48))], "children": parts}


def target_marker():
    """The cross a hit on a target shows at the crosshair: four red ticks, outlined."""
    parts = []
    for i, (dx, dy) in enumerate(((1, 1), (-1, 1), (-1, -1), (1, -1))):
        parts += outlined_bar("Tick %d" % i, (dx * 15, dy * 15), (14, 3), "#ff4a3aff")
        for p in parts[-2:]:
            p["rotation"] = [0, 0, 45 if dx * dy > 0 else -45]
    return {"name": "Target Marker", "active": False, "components": [rt(size=(56, 56))], "children": parts}


# ------------------------------------------------------------------ scope picture

def scope():
    """Black vignette with a round field of view, a fine duplex reticle and range marks.

    The round hole is cut with straight edges: four black bars outside the lens's bounding
    square, and in the corners between square and lens a ring of narrow black rectangles,
    each with its inner edge tangent to the lens. With 48 of them the edge is a 48-gon that
    stays within a pixel of the circle. A translucent band made the same way darkens the
    lens's rim.
    """
    R = 338.0   # lens radius, canvas units (the canvas is 720 high)
    N = 48
    nodes = [
        {"name": "Top", "components": [rt((0, 0.5), (1, 1), pivot=(0.5, 0), pos=(0, R), size=(0, -R)), image("#000000ff")]},
        {"name": "Bottom", "components": [rt((0, 0), (1, 0.5), pivot=(0.5, 1), pos=(0, -R), size=(0, -R)), image("#000000ff")]},
        {"name": "Left", "components": [rt((0, 0), (0.5, 1), pivot=(1, 0.5), pos=(-R, 0), size=(-R, 0)), image("#000000ff")]},
        {"name": "Right", "components": [rt((0.5, 0), (1, 1), pivot=(0, 0.5), pos=(R, 0), size=(-R, 0)), image("#000000ff")]},
    ]

    def tangent_ring(tag, inner, depth, color, overlap):
        out = []
        outer = inner + depth
        width = 2 * outer * math.tan(math.pi / N) + overlap
        for i in range(N):
            a = 2 * math.pi * (i + 0.5) / N
            d = inner + depth / 2
            n = box("%s %d" % (tag, i), color, (d * math.cos(a), d * math.sin(a)), (depth, width))
            n["rotation"] = [0, 0, round(math.degrees(a), 3)]
            out.append(n)
        return out

    nodes += tangent_ring("Edge", R, R * math.sqrt(2) - R + 8, "#000000ff", 4)
    nodes += tangent_ring("Rim", R - 14, 14, "#00000066", 0)

    reticle = []
    fine, post = 1.5, 5.0
    ink = "#050505ff"
    # Fine cross through the centre, heavy posts toward the edge (left, right, bottom).
    reticle.append(box("Fine H", ink, (0, 0), (2 * R * 0.56, fine)))
    reticle.append(box("Fine V", ink, (0, 0), (fine, 2 * R * 0.56)))
    inner = R * 0.56
    for name, (dx, dy) in (("Post Right", (1, 0)), ("Post Left", (-1, 0)), ("Post Down", (0, -1)), ("Post Up", (0, 1))):
        length = R - inner + 4
        c = (dx * (inner + length / 2), dy * (inner + length / 2))
        reticle.append(box(name, ink, c, (length, post) if dx else (post, length)))
    # Mil marks on the fine lines; every second one longer.
    step = R * 0.56 / 5
    for i in range(1, 5):
        for s in (-1, 1):
            big = i % 2 == 0
            reticle.append(box("Mark H%d%s" % (i, "+" if s > 0 else "-"), ink, (s * i * step, 0), (fine, 14 if big else 8)))
            reticle.append(box("Mark V%d%s" % (i, "+" if s > 0 else "-"), ink, (0, s * i * step), (14 if big else 8, fine)))
    # Holdover bars below the centre for 200, 300 and 400 metres, with their numbers.
    for i, (metres, drop) in enumerate(((2, 0.55), (3, 1.35), (4, 2.4))):
        y = -drop * step
        width = 34 - i * 6
        reticle.append(box("Hold %d" % metres, "#b3261eff", (0, y), (width, 2)))
        reticle.append({"name": "Hold %d Label" % metres, "components": [
            rt(pos=(width / 2 + 14, y), size=(24, 18)), text(13, "MiddleLeft", "#1a1a1aff", str(metres))]})
    nodes.append({"name": "Reticle", "components": [rt(size=(2 * R, 2 * R))], "children": reticle})
    return {"name": "Scope", "active": False, "components": [fill()], "children": nodes}


# ------------------------------------------------------------------ panels and controls

def health():
    return {"name": "Health", "components": [
        # Below the top-left banner slot (320x50 pixels: at most 50 canvas units).
        rt((0, 1), pivot=(0, 1), pos=(24, -62), size=(300, 40)), image(PANEL, 12),
        {"type": "Slider", "fill_rect": "HUD/Health/Bar/Fill", "max_value": 100, "value": 100, "interactable": False},
        {"type": "playerHealth", "player": "."}],
        "children": [
            {"name": "Cross", "components": [rt((0, 0.5), pivot=(0, 0.5), pos=(12, 0), size=(24, 24))], "children": [
                box("Bar H", HEALTH, (0, 0), (22, 7), 2), box("Bar V", HEALTH, (0, 0), (7, 22), 2)]},
            {"name": "Bar", "components": [rt((0, 0), (1, 1), pivot=(0, 0.5), pos=(46, 0), size=(-112, -20)),
                                           image("#ffffff26", 5)],
             "children": [{"name": "Fill", "components": [fill(), image(HEALTH, 5)]}]},
            {"name": "Value", "components": [rt((1, 0), (1, 1), pivot=(1, 0.5), pos=(-10, 0), size=(56, 0)),
                                             text(22, "MiddleRight")]},
        ]}


def hold_button(name, anchor, centre, diameter, color, caption, calls, pivot=(0.5, 0.5), caption_size=18):
    comps = [rt(anchor, pivot=pivot, pos=centre, size=(diameter, diameter)),
             image(color, diameter / 2, True), {"type": "HoldButton"}] + calls
    children = [box("Ring", "#ffffff1f", (0, 0), (diameter - 8, diameter - 8), (diameter - 8) / 2)]
    children[0]["components"][1]["raycast_target"] = False
    children.append(label("Label", caption, caption_size))
    return {"name": name, "components": comps, "children": children}


def input_call(event, op, kind="Value", **extra):
    c = {"type": "UiCall", "event": event, "target": ".", "component": "InputControl", "operation": op, "arg_kind": kind}
    c.update(extra)
    return c


def controls():
    BR = (1, 0)
    fire = hold_button("Fire", BR, (-120, 120), 150, FIRE, "FIRE",
                       [input_call("Press", "Fire"), input_call("Release", "Fire")], caption_size=26)
    scope_btn = hold_button("Scope Button", BR, (-290, 82), 104, BUTTON, "SCOPE",
                            [input_call("Press", "Zoom"), input_call("Release", "Zoom")])
    reload_btn = hold_button("Reload Button", BR, (-275, 228), 88, BUTTON, "RELOAD",
                             [input_call("Press", "Reload"), input_call("Release", "Reload")], caption_size=15)
    switch = hold_button("Switch Button", BR, (-150, 278), 80, BUTTON, "SWAP",
                         [input_call("Press", "GunChange", "Float", float_arg=1),
                          {"type": "UiCall", "event": "Release", "target": "Look/Main Camera/Weapons",
                           "component": "PlayerWeapons", "operation": "stopGunChange"}], caption_size=16)
    stick = {"name": "Move Stick", "components": [
        rt((0, 0), pivot=(0, 0), pos=(40, 40), size=(220, 220)), image("#1b242d80", 110, True),
        {"type": "Joystick", "handle": "HUD/Move Stick/Knob"}],
        "children": [box("Ring", "#ffffff26", (0, 0), (150, 150), 75),
                     box("Inner", "#1b242d80", (0, 0), (146, 146), 73),
                     {"name": "Knob", "components": [rt(size=(84, 84)), image("#f4f1e8b3", 42)],
                      "children": [box("Grip", "#1b242d4d", (0, 0), (52, 52), 26)]}]}
    for n in stick["children"]:
        for c in n["components"]:
            if c["type"] == "Image":
                c["raycast_target"] = False
    pad = {"name": "Look Pad", "components": [fill(), image("#ffffff00", 0, True), {"type": "TouchPad", "sensitivity": 1}]}
    pad["components"][0] = rt((0.35, 0), (1, 1), size=(0, 0))
    return pad, stick, fire, scope_btn, reload_btn, switch


TOUCH_CONTROLS = ["HUD/Look Pad", "HUD/Move Stick", "HUD/Fire", "HUD/Scope Button", "HUD/Reload Button",
                  "HUD/Switch Button"]


def hud():
    pad, stick, fire, scope_btn, reload_btn, switch = controls()
    return {"name": "HUD", "components": [
        {"type": "Canvas", "reference_resolution": [1280, 720], "match_width_or_height": 1, "sort_order": 1},
        {"type": "TouchLayout", "fireButton": "HUD/Fire", "mirrored": TOUCH_CONTROLS},
        # Shown after a touch, hidden after mouse, keys or a gamepad (scenes add their zoom
        # slider to the list).
        {"type": "TouchControlsSwitch", "controls": TOUCH_CONTROLS},
        {"type": "HitMarker", "marker": "HUD/Target Marker", "sound": "hit_marker"}],
        # Later siblings draw on top and take touches first: the look pad lies under the buttons,
        # the scope picture over the crosshair.
        "children": [pad, crosshair(), hit_marker(), scope(), target_marker(), health(), stick, fire, scope_btn, reload_btn, switch]}


def ammo_hud():
    return {"name": "Ammo HUD", "components": [
        {"type": "Canvas", "reference_resolution": [1280, 720], "match_width_or_height": 1, "sort_order": 2},
        {"type": "AmmoText", "guiTextComponent": "Magazine", "showMags": True}],
        "children": [
            # "30 / 180" needs about 125 units at 30: its box starts clear of the divider.
            {"name": "Panel", "components": [rt((1, 1), pivot=(1, 1), pos=(-24, -96), size=(240, 64)), image(PANEL, 12)],
             "children": [
                 {"name": "Caption", "components": [rt((0, 0), (0, 1), pivot=(0, 0.5), pos=(14, 0), size=(50, 0)),
                                                     text(14, "MiddleLeft", ACCENT, "AMMO")]},
                 {"name": "Rounds", "components": [rt((0, 0.5), pivot=(0, 0.5), pos=(64, 0), size=(4, 30)), image(ACCENT, 2)]}]},
            {"name": "Magazine", "components": [rt((1, 1), pivot=(1, 1), pos=(-36, -96), size=(152, 64)),
                                                text(30, "MiddleRight")]},
            # The weapon fills two ammunition lines; this second one (the magazine alone) is
            # kept for that contract but not shown, the line above says it all.
            {"name": "Reserve", "active": False, "components": [rt((1, 1), pivot=(1, 1), pos=(-38, -160), size=(120, 30)),
                                                                text(18, "MiddleRight"), {"type": "AmmoText", "showMags": False}]}]}


# ------------------------------------------------------------------ the rig

WEAPONS = [("Pistol", "weapons/Pistol"), ("Sniper Rifle", "weapons/SniperRifle"),
           ("Assault Rifle", "weapons/AssaultRifle"), ("Burst Rifle", "weapons/BurstRifle"),
           ("Pump Shotgun", "weapons/PumpShotgun")]

CAMERA_SWITCH = json.dumps({"clips": [{"name": "CameraSwitch", "wrap": "once", "tracks": [
    {"path": "", "property": "position",
     "keys": [[0, [0, 0, 0]], [0.2, [0, -0.04, 0], "smooth"], [0.5, [0, 0, 0], "smooth"]]}]}]})


def rig():
    # Each weapon's "Flash Disc" renderer is never switched off by the weapon (only the
    # muzzle's own renderer is), so it would glow in front of the barrel all the time.
    weapons = [{"prefab": p, "name": n,
                "overrides": {("Sniper" if n == "Sniper Rifle" else "Model") + "/Muzzle/Flash Disc":
                              {"MeshRenderer": {"enabled": False}}}} for n, p in WEAPONS]
    main_camera = {
        "name": "Main Camera", "tag": "MainCamera",
        "components": [
            {"type": "CameraControl", "playerObj": ".", "weaponObj": "Look/Main Camera/Weapons",
             "weaponCamera": "Look/Main Camera/Weapon Camera", "weaponLayer": WEAPON_LAYER},
            {"type": "Animation", "play_automatically": False, "clips_json": CAMERA_SWITCH},
            {"type": "Camera", "fov": 60, "near_clip": 0.1, "far_clip": 1200, "depth": 0, "clear_flags": "Sky",
             "culling_mask": -1 & ~(1 << WEAPON_LAYER)},
            {"type": "AudioListener"}],
        "children": [
            {"name": "Weapon Camera", "components": [
                {"type": "Camera", "fov": 45, "near_clip": 0.01, "far_clip": 20, "depth": 1, "clear_flags": "Depth",
                 "culling_mask": 1 << WEAPON_LAYER}]},
            {"name": "Weapons", "components": [
                {"type": "WeaponPivot"},
                {"type": "PlayerWeapons", "firstWeapon": 0, "changesnd": "player_switch",
                 "weaponOrder": ["Look/Main Camera/Weapons/" + n for n, _ in WEAPONS]}],
             "children": weapons}]}
    return {
        "comment": "Generated by content/prefabs/generate_player_rig.py; edit that file, not this one.",
        "name": "FPS Player", "tag": "Player", "layer": 11,
        "components": [
            {"type": "CapsuleCollider", "radius": 0.4, "height": 2.0, "center": [0, 1, 0]},
            {"type": "InputControl"},
            {"type": "FPSRigidBodyWalker", "VisibleBody": "Visible Body", "standingCamHeight": 1.62,
             "crouchCamHeight": 1.0},
            {"type": "HorizontalBob"},
            {"type": "Ironsights", "defaultFov": 60, "weaponObj": "Look/Main Camera/Weapons",
             # hip: low and to the right; aim: the sights on the eye line (the weapons add their own offsets)
             "hipPosition": [0.16, -0.17, 0.32], "aimPosition": [0.07, -0.1, 0.26]},
            {"type": "LeanColliderDamage"},
            {"type": "DesktopControls"},
            {"type": "FPSPlayer", "hitPoints": 100, "maximumHitPoints": 100, "zoomImage": "HUD/Scope",
             "hitmarkerGuiTexture": "HUD/Hit Marker", "HealthText": "HUD/Health/Value",
             "painLittle": "player_pain", "painBig": "player_pain_big", "die": "player_die",
             "hitMarker": "hit_marker", "ammoGuiObj": "PlayerRigAmmoHud"}],
        "children": [
            {"name": "Look", "position": [0, 1.62, 0], "components": [
                {"type": "SmoothMouseLook", "playerObj": ".", "XSensitivity": 0.04, "YSensitivity": 0.04}],
             "children": [main_camera]},
            {"name": "Visible Body", "components": [{"type": "VisibleBody"}]},
            {"prefab": "weapons/WeaponEffects", "name": "Weapon Effects"},
            {"prefab": "weapons/WeaponPool", "name": "Weapon Pool"},
            hud()]}


def write(name, doc):
    with open(os.path.join(HERE, name + ".json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("PlayerRig", rig())
    a = ammo_hud()
    a["comment"] = "Generated by content/prefabs/generate_player_rig.py; edit that file, not this one."
    write("PlayerRigAmmoHud", a)
