#!/usr/bin/env python3
"""Writes content/scenes/MainMenu.json and the menu prefabs in this folder.

The menu is mostly repetition (29 level buttons, six weapon cards per panel, a label per
text in eleven languages), so it is generated: edit this file or content/localization/
labels.json, then run `python3 content/prefabs/menu/generate.py`.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", ".."))
LABELS = json.load(open(os.path.join(CONTENT, "localization", "labels.json"), encoding="utf-8"))["labels"]
FIELDS = ["englishText", "germanText", "arabicText", "ChineseText", "PortugueseText", "SpanishText",
          "RussianText", "JapaneseText", "hindiText", "FrenchText", "koreanText"]

# Palette: flat panels, high contrast.
INK = "#f4f1e8ff"
PANEL = "#18222cdd"
DARK = "#0d141bf0"
ACCENT = "#e0a526ff"
GREEN = "#4e8c3aff"
OCHRE = "#c58a3aff"
RED = "#b8402fff"
GREY = "#5b6670ff"

# The top-left banner slot: a smart banner is the full window width by up to 90 pixels, which
# on a 4:3 window is 97 canvas units. Nothing the player reads or presses goes above this line.
TOP = 104


def rt(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchor_min": amin, "anchor_max": amax, "pivot": pivot,
            "anchored_position": pos, "size_delta": size}


def at(anchor, pos, size, pivot=None):
    return rt(anchor, anchor, pivot or anchor, pos, size)


def fill(inset=0):
    return rt([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-2 * inset, -2 * inset])


def image(color, radius=0, raycast=True, **extra):
    d = {"type": "Image", "color": color, "corner_radius": radius, "raycast_target": raycast}
    d.update(extra)
    return d


def text(size, color=INK, align="MiddleCenter", bold=True, value=""):
    return {"type": "Text", "text": value, "font_size": size, "bold": bold, "alignment": align, "color": color}


def loc(key):
    tr = LABELS[key]
    d = {"type": "LocalizationGeneric"}
    for f, t in zip(FIELDS, tr):
        d[f] = t
    return d


def label(name, key, size, layout, color=INK, align="MiddleCenter", bold=True):
    return {"name": name, "components": [layout, text(size, color, align, bold, LABELS[key][0]), loc(key)]}


def value_text(name, size, layout, value="", color=INK, align="MiddleCenter"):
    return {"name": name, "components": [layout, text(size, color, align, True, value)]}


def call(target, component, op, kind="None", arg=None, event="Click"):
    d = {"type": "UiCall", "event": event, "target": target, "component": component, "operation": op,
         "arg_kind": kind}
    if kind == "Int":
        d["int_arg"] = arg
    if kind == "String":
        d["string_arg"] = arg
    return d


MENU = "Menu Manager"


def menu_call(op):
    return call(MENU, "MainMenuScene", op)


def button(name, key, layout, calls, color=ACCENT, size=26, ink="#1a1a1aff", children=None, active=True):
    kids = [label("Label", key, size, fill(4), ink)] if key else []
    kids += children or []
    n = {"name": name, "components": [layout, image(color, 14), {"type": "Button"}] + calls, "children": kids}
    if not active:
        n["active"] = False
    return n


def panel(name, children, active=False, color=PANEL, layout=None):
    return {"name": name, "active": active,
            "components": [layout or fill(), image(color, 0)], "children": children}


# ------------------------------------------------------------------ 3D backdrop and models

def mesh(**kw):
    d = {"type": "MeshRenderer"}
    d.update(kw)
    return d


def tree(name, x, z, s):
    return {"name": name, "position": [x, 0, z], "scale": s, "children": [
        {"name": "Trunk", "position": [0, 1, 0], "components": [mesh(mesh="Cylinder", radius=0.25, height=2, color="#5a3b22ff")]},
        {"name": "Crown", "position": [0, 3.2, 0], "components": [mesh(mesh="Cone", radius=1.4, height=3.6, color="#2f6b34ff")]},
        {"name": "Top", "position": [0, 4.9, 0], "components": [mesh(mesh="Cone", radius=0.9, height=2.2, color="#3b7e3fff")]}]}


def backdrop():
    trees = [tree("Pine %d" % i, x, z, s) for i, (x, z, s) in enumerate(
        [(-14, 18, 1.2), (-9, 26, 1.5), (-4, 34, 1.1), (6, 22, 1.3), (12, 30, 1.6), (17, 16, 1.0),
         (-20, 36, 1.4), (22, 40, 1.2), (2, 46, 1.7)])]
    peaks = [{"name": "Peak %d" % i, "position": [x, h / 2 - 1, z], "components": [
        mesh(mesh="Cone", radius=r, height=h, segments=7, color=c)],
        "children": [{"name": "Snow", "position": [0, h * 0.32, 0], "components": [
            mesh(mesh="Cone", radius=r * 0.36, height=h * 0.36, segments=7, color="#f2f5f7ff")]}]}
        for i, (x, z, r, h, c) in enumerate([(-60, 160, 45, 70, "#6e747aff"), (10, 190, 60, 95, "#7b8087ff"),
                                             (80, 170, 50, 75, "#666c72ff")])]
    deer = {"name": "Deer", "position": [3.5, 0, 12], "rotation": [0, -120, 0], "children": [
        {"name": "Body", "position": [0, 1.1, 0], "components": [mesh(size=[0.5, 0.55, 1.3], color="#8a5a33ff")]},
        {"name": "Neck", "position": [0, 1.55, 0.55], "rotation": [-35, 0, 0], "components": [mesh(size=[0.22, 0.6, 0.22], color="#8a5a33ff")]},
        {"name": "Head", "position": [0, 1.9, 0.78], "components": [mesh(size=[0.24, 0.26, 0.42], color="#7a4e2cff")]},
        {"name": "Antler L", "position": [-0.12, 2.2, 0.7], "rotation": [0, 0, 25], "components": [mesh(mesh="Cone", radius=0.05, height=0.5, color="#d9ccb0ff")]},
        {"name": "Antler R", "position": [0.12, 2.2, 0.7], "rotation": [0, 0, -25], "components": [mesh(mesh="Cone", radius=0.05, height=0.5, color="#d9ccb0ff")]}]
        + [{"name": "Leg %d" % i, "position": [x, 0.42, z], "components": [mesh(size=[0.12, 0.85, 0.12], color="#6b4427ff")]}
           for i, (x, z) in enumerate([(-0.17, 0.5), (0.17, 0.5), (-0.17, -0.5), (0.17, -0.5)])]}
    return [
        {"name": "Environment", "components": [{"type": "SceneEnvironment", "sky": "Day", "fog": True,
                                                  "fog_start": 40, "fog_end": 320}]},
        {"name": "Sun", "rotation": [40, -30, 0],
         "components": [{"type": "Light", "light_type": "Directional", "intensity": 1.2, "shadows": True}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2.2, -6], "rotation": [6, 0, 0],
         "components": [{"type": "Camera", "fov": 50, "far_clip": 600}]},
        {"name": "Backdrop", "components": [{"type": "RotatObject", "rotateAxes": [0, 0.003, 0]}], "children": [
            {"name": "Ground", "components": [{"type": "Terrain", "cells": 64, "size": 400, "height": 8, "seed": 11,
                                                "flatten_radius": 30}, mesh(mesh="Terrain")]},
            deer] + trees + peaks},
    ]


# Gun panel ("Mountain": the sniper rifle's skins, by index). The mission's rifle takes the
# same colours on its wooden parts (prefabs/mission/generate.py reads this table).
GUNS = [
    ("Classic", "#6b4426ff", 0, (60, 55, 50, 60)), ("Woodland", "#4f5e35ff", 0, (62, 58, 50, 60)),
    ("Desert Tan", "#b89b6aff", 0, (64, 60, 55, 62)), ("Arctic", "#dfe4e8ff", 0, (66, 62, 55, 64)),
    ("Night Ops", "#1f2630ff", 6000, (75, 70, 60, 70)), ("Gold Hunter", "#d4af37ff", 15000, (90, 85, 70, 80)),
]
RIFLES = [  # rifle panel ("Desert": the rig's weapons by index)
    ("Pistol", "#2e2e2eff", 0, (10, 30, 40, 90)), ("Sniper Rifle", "#3c4a3aff", 0, (90, 85, 30, 40)),
    ("Assault Rifle", "#444b52ff", 0, (30, 50, 90, 70)), ("Burst Rifle", "#575046ff", 0, (35, 55, 80, 65)),
    ("Pump Shotgun", "#6b4a32ff", 8000, (10, 95, 40, 45)), ("Heavy Sniper", "#2b3a4aff", 20000, (100, 100, 35, 30)),
]


def rifle_model(name, color, long=1.0, skin=False):
    """A turning display rifle. A weapon's model has its colour on the body and grip; a skin's
    model has a steel body and the skin on the stock, grip and fore end, the parts the skin
    dresses on the mission's rifle."""
    wood = color if skin else "#6b4a32ff"
    body = "#2b2f33ff" if skin else color
    fore_end = [{"name": "Fore End", "position": [0, -0.06, 0.3 * long],
                 "components": [mesh(size=[0.09, 0.07, 0.45 * long], color=color)]}] if skin else []
    return {"name": name, "active": False, "components": [{"type": "RotatObject", "rotateAxes": [0, 0.06, 0]}],
            "children": [
                {"name": "Stock", "position": [0, -0.05, -0.55 * long], "components": [mesh(size=[0.08, 0.18, 0.5], color=wood)]},
                {"name": "Body", "position": [0, 0, 0], "components": [mesh(size=[0.1, 0.14, 0.7 * long], color=body)]}] + fore_end + [
                {"name": "Barrel", "position": [0, 0.02, 0.75 * long], "components": [mesh(mesh="Cylinder", axis="Z", radius=0.025, height=0.9 * long, color="#1c1c1cff")]},
                {"name": "Scope", "position": [0, 0.13, 0.05], "components": [mesh(mesh="Cylinder", axis="Z", radius=0.045, height=0.45, color="#151515ff")]},
                {"name": "Grip", "position": [0, -0.14, -0.1], "rotation": [15, 0, 0], "components": [mesh(size=[0.07, 0.18, 0.08], color=color)]},
                {"name": "Magazine", "position": [0, -0.14, 0.15], "components": [mesh(size=[0.06, 0.16, 0.1], color="#222222ff")]}]}


def models(root_name, weapons, long, skin=False):
    return {"name": root_name, "active": False, "position": [1.3, 1.9, -3.2], "rotation": [0, 0, 0],
            "children": [rifle_model("Model %d" % i, c, long, skin) for i, (n, c, p, s) in enumerate(weapons)]}


# ------------------------------------------------------------------ UI panels

def coins_box(name):
    return {"name": name, "components": [at([1, 1], [-20, -TOP], [230, 56], [1, 1]), image(DARK, 12)], "children": [
        label("Caption", "COINS", 18, rt([0, 0], [0.45, 1], [0, 0.5], [10, 0], [0, 0]), ACCENT, "MiddleLeft"),
        {"name": "Amount", "components": [rt([0.45, 0], [1, 1], [1, 0.5], [-10, 0], [0, 0]),
                                          text(24, INK, "MiddleRight"), {"type": "CoinBalanceText"}]}]}


def stats_card(prefix, index, stats):
    rows = []
    for r, (key, v) in enumerate(zip(["ZOOM", "DAMAGE", "AMMO", "RELOAD"], stats)):
        y = -30 - r * 46
        rows.append(label("%s Caption" % key.title(), key, 18, at([0, 1], [16, y], [140, 30], [0, 0.5]), INK, "MiddleLeft"))
        rows.append({"name": "%s Bar" % key.title(), "components": [at([0, 1], [160, y], [200, 14], [0, 0.5]), image("#2b3640ff", 6)],
                     "children": [{"name": "Fill", "components": [fill(), image(ACCENT, 6, False, fill_method="Horizontal", fill_amount=v / 100.0)]}]})
    return {"name": "%s Spec %d" % (prefix, index), "active": False,
            "components": [at([0, 0.5], [40, -30], [380, 200], [0, 0.5]), image(DARK, 12)], "children": rows}


def weapon_panel(name, prefix, weapons, back_op, play_op, models_path):
    cards = [stats_card(prefix, i, s) for i, (n, c, p, s) in enumerate(weapons)]
    path = "UI/" + name
    return panel(name, [
        label("Title", "SELECT WEAPON", 40, at([0.5, 1], [0, -TOP], [600, 56], [0.5, 1])),
        coins_box("Coins"),
        value_text("Weapon Name", 34, at([0, 0.5], [40, 120], [380, 50], [0, 0.5]), "", ACCENT, "MiddleLeft"),
        *cards,
        # The arrows sit side by side at the bottom, clear of the turning model; Buy and its
        # price stand above Play.
        button("%s Left" % prefix, None, at([0.5, 0], [-50, 80], [80, 80]), [call(path, "RifleSelectionMode", "LeftPress")],
               GREY, children=[value_text("Arrow", 40, fill(), "<")]),
        button("%s Right" % prefix, None, at([0.5, 0], [50, 80], [80, 80]), [call(path, "RifleSelectionMode", "RightPress")],
               GREY, children=[value_text("Arrow", 40, fill(), ">")]),
        {"name": "%s Price" % prefix, "components": [at([1, 0], [-30, 214], [240, 36], [1, 0]), text(26, ACCENT, "MiddleCenter", True, "")]},
        button("%s Buy" % prefix, "BUY", at([1, 0], [-30, 136], [240, 70], [1, 0]), [call(path, "RifleSelectionMode", "BuyGun")], GREEN, ink=INK),
        # Why a purchase was refused, over the price.
        value_text("%s Message" % prefix, 18, at([1, 0], [-30, 256], [420, 44], [1, 0]), "", "#ff8a75ff", "MiddleRight"),
        button("%s Play" % prefix, "PLAY", at([1, 0], [-30, 40], [240, 80], [1, 0]), [menu_call(play_op)]),
        button("%s Back" % prefix, "BACK", at([0, 0], [30, 40], [200, 70], [0, 0]), [menu_call(back_op)], GREY, ink=INK),
    ], color="#00000000") | {"components": [fill(), image("#00000000", 0, False), {
        "type": "RifleSelectionMode", "i": 0,
        "guns": ["%s/Model %d" % (models_path, i) for i in range(len(weapons))],
        "gunSpecs": ["%s/%s Spec %d" % (path, prefix, i) for i in range(len(weapons))],
        "gunsPrice": [p for (n, c, p, s) in weapons],
        "gunsNames": [n for (n, c, p, s) in weapons],
        "buyButton": "%s/%s Buy" % (path, prefix), "playButton": "%s/%s Play" % (path, prefix),
        "amountText": "%s/%s Price" % (path, prefix), "gunsNameText": "%s/Weapon Name" % path,
        "messageText": "%s/%s Message" % (path, prefix)}]}


# Unlock order: two Desert levels, then one Mountain level; position 28 is the bonus Desert 18.
def strip_entries():
    out, d, m = [], 0, 0
    for p in range(29):
        if p == 28:
            out.append(("Desert", 18))
        elif p == 27:
            out.append(("Mountain", 9))
        elif p % 3 == 2:
            out.append(("Mountain", m)); m += 1
        else:
            out.append(("Desert", d)); d += 1
    return out


def level_button(p, mode, lvl, list_path):
    color = GREEN if mode == "Mountain" else OCHRE
    return {"name": "Level %d" % p, "components": [
        at([0, 0.5], [20 + p * 120, 0], [100, 100], [0, 0.5]), image(color, 14),
        {"type": "Button", "interactable": False},
        {"type": "Animation", "enabled": False, "clips": ["Pulse"], "clip": "Pulse", "play_automatically": True},
        call(list_path, "LevelSelectionController", "SelectMode", "String", mode),
        call(list_path, "LevelSelectionController", "SelectLevel", "Int", lvl)],
        "children": [
            value_text("Number", 34, at([0.5, 1], [0, -10], [100, 50], [0.5, 1]), str(lvl + 1)),
            value_text("Mode", 14, at([0.5, 0], [0, 10], [100, 22], [0.5, 0]), "M" if mode == "Mountain" else "D"),
            {"name": "h", "active": False, "components": [fill(-6), image("#ffffff55", 18, False)]},
            # A locked tile is a face of its own over the open one: the number dimmed and a
            # caption under it, never a word printed over the number.
            {"name": "Lock", "components": [fill(), image("#262d33ff", 14), {"type": "Button"},
                                            call(list_path, "LevelSelectionController", "LockedLevel", "Int", lvl)],
             "children": [value_text("Locked Number", 30, at([0.5, 1], [0, -10], [100, 50], [0.5, 1]), str(lvl + 1), "#7d868eff"),
                          value_text("Padlock", 14, at([0.5, 0], [0, 10], [100, 22], [0.5, 0]), "LOCKED", "#c9ced3ff")]}]}


def level_panel(name, back_op, with_weapon):
    path = "UI/" + name
    buttons = [level_button(p, m, l, path) for p, (m, l) in enumerate(strip_entries())]
    kids = [
        label("Title", "SELECT LEVEL", 40, at([0.5, 1], [0, -TOP], [600, 56], [0.5, 1])),
        coins_box("Coins"),
        # The strip spans the window less a margin, so a 4:3 window shows it whole.
        {"name": "Strip", "components": [rt([0, 1], [1, 1], [0.5, 1], [0, -TOP - 64], [-80, 130]), image(DARK, 12),
                                         {"type": "ScrollView", "content": path + "/Strip/Content", "inertia": False,
                                          "horizontal_scrollbar": path + "/Strip Bar"}],
         "children": [{"name": "Content", "components": [rt([0, 0], [0, 1], [0, 0.5], [0, 0], [29 * 120 + 20, 0])],
                       "children": buttons}]},
        {"name": "Strip Bar", "components": [rt([0, 1], [1, 1], [0.5, 1], [0, -TOP - 202], [-80, 12]), image("#2b3640ff", 6), {"type": "Scrollbar"}]},
        {"name": "Details", "components": [at([0.5, 0], [-160, 126], [640, 210]), image(DARK, 12)], "children": [
            label("Level Caption", "LEVEL", 22, at([0, 1], [20, -26], [140, 30], [0, 0.5]), ACCENT, "MiddleLeft"),
            value_text("Level Number", 28, at([0, 1], [150, -26], [200, 34], [0, 0.5]), "   # 1", INK, "MiddleLeft"),
            {"name": "Objective Group", "components": [at([0, 1], [20, -62], [600, 30], [0, 0.5])], "children": [
                label("Caption", "TOTAL ENEMIES", 20, rt([0, 0], [0.45, 1], [0, 0.5], [0, 0], [0, 0]), INK, "MiddleLeft"),
                value_text("Objective", 22, rt([0.45, 0], [1, 1], [0, 0.5], [0, 0], [0, 0]), "-", ACCENT, "MiddleLeft")]},
            {"name": "Reward Group", "components": [at([0, 1], [20, -96], [600, 30], [0, 0.5])], "children": [
                label("Caption", "REWARD", 20, rt([0, 0], [0.45, 1], [0, 0.5], [0, 0], [0, 0]), INK, "MiddleLeft"),
                value_text("Reward", 22, rt([0.45, 0], [1, 1], [0, 0.5], [0, 0], [0, 0]), "-", ACCENT, "MiddleLeft")]},
            label("Objective Words", "Hunt down the targets to clear the level", 18,
                  at([0, 1], [20, -130], [600, 28], [0, 0.5]), INK, "MiddleLeft", False),
            # The two special lines have rows of their own: each is only cleared, never moved.
            label("Special 1", "Aim for the heart: one clean shot per deer", 16,
                  at([0, 1], [20, -160], [600, 24], [0, 0.5]), ACCENT, "MiddleLeft", False),
            label("Special 11", "Hack the terminal and get out alive", 16,
                  at([0, 1], [20, -188], [600, 24], [0, 0.5]), ACCENT, "MiddleLeft", False),
            {"name": "Locked", "active": False, "components": [fill(), image("#2a0f0fee", 12)], "children": [
                label("Caption", "LOCKED", 34, at([0.5, 0.5], [0, 30], [500, 50]), RED),
                label("Hint", "Complete the previous levels to unlock", 18, at([0.5, 0.5], [0, -20], [600, 30]))]}]},
        button("Level Play", "PLAY", at([1, 0], [-30, 40], [240, 80], [1, 0]), [menu_call("LevelSelectionPlay")]),
        button("Level Back", "BACK", at([0, 0], [30, 40], [200, 70], [0, 0]), [menu_call(back_op)], GREY, ink=INK),
    ]
    if with_weapon:
        kids.append(button("Weapon", "WEAPON", at([1, 0], [-30, 140], [240, 70], [1, 0]), [menu_call("OpenWeaponSelection")], GREY, ink=INK))
    d = panel(name, kids, color="#00000000")
    d["components"] = [fill(), image("#00000000", 0, False), {
        "type": "LevelSelectionController",
        "levels": ["%s/Strip/Content/Level %d" % (path, p) for p in range(29)],
        "sniperScrollRect": path + "/Strip", "scrollBar": path + "/Strip Bar", "playButton": path + "/Level Play",
        "totalRewardText": path + "/Details/Reward Group/Reward",
        "objectiveText": path + "/Details/Objective Group/Objective",
        "objectiveTextHardCode": path + "/Details/Objective Words",
        "levelNumberText": path + "/Details/Level Number",
        "specialObjectiveTextLevel1": path + "/Details/Special 1",
        "specialObjectiveTextLevel11": path + "/Details/Special 11",
        "LockedImage": path + "/Details/Locked"}]
    return d


# The settings box: two columns of rows, switches on the left and sliders on the right. It is
# 900 wide so that it fits the gameplay screen's canvas on a 4:3 window (960 units) as well.
BOX_W, BOX_H = 900, 500
LEFT_X, RIGHT_X = 30, 430
ROWS = [-86 - 50 * i for i in range(7)]

# The rebindable actions, as the game's key bindings list them (button name, caption).
ACTIONS = [("Fire", "FIRE"), ("Zoom", "SCOPE"), ("Reload", "RELOAD"), ("Forward", "FORWARD"), ("Back", "BACKWARD"),
           ("Left", "LEFT"), ("Right", "RIGHT"), ("Sprint", "SPRINT"), ("Crouch", "CROUCH"), ("Jump", "JUMP"),
           ("Pause", "PAUSE"), ("Select Weapon 1", "WEAPON 1"), ("Select Weapon 2", "WEAPON 2"),
           ("Select Weapon 3", "WEAPON 3"), ("Select Weapon 4", "WEAPON 4")]


class Settings:
    """One settings panel, for the menu or for a mission's pause dialog.

    `root` is the panel's path as references are written where it is placed ("UI/Options" in
    the menu scene, "Settings" inside the gameplay HUD prefab); `owner` is where its
    MenuSettings component lives; `sound` the component its sound switch calls."""

    def __init__(self, root, owner, sound_target, sound_comp, close_call, privacy_call=None):
        self.root, self.owner = root, owner
        self.sound_target, self.sound_comp = sound_target, sound_comp
        self.close_call, self.privacy_call = close_call, privacy_call

    def box(self, name=""):
        return self.root + "/Box" + ("/" + name if name else "")

    def settings_call(self, op, kind="None", arg=None):
        return call(self.owner, "MenuSettings", op, kind, arg)

    def keys_call(self, op, kind="None", arg=None):
        return call(self.root, "KeyBindingsPanel", op, kind, arg)

    def toggle(self, prefix, key, y, target, comp, on_op, off_op, caption=True, faces=("ON", "OFF")):
        kids = [label(prefix + " Caption", key, 22, at([0, 1], [LEFT_X, y], [230, 40], [0, 0.5]), INK, "MiddleLeft")] if caption else []
        return kids + [
            button(prefix + " On", faces[0], at([0, 1], [LEFT_X + 250, y], [120, 42], [0, 0.5]), [call(target, comp, on_op)], GREEN, 20, INK),
            button(prefix + " Off", faces[1], at([0, 1], [LEFT_X + 250, y], [120, 42], [0, 0.5]), [call(target, comp, off_op)], GREY, 20, INK, active=False),
        ]

    def slider(self, prefix, key, y):
        path = self.box(prefix + " Slider")
        return [
            label(prefix + " Caption", key, 20, at([0, 1], [RIGHT_X, y], [200, 40], [0, 0.5]), INK, "MiddleLeft"),
            {"name": prefix + " Slider", "components": [at([0, 1], [RIGHT_X + 205, y], [160, 24], [0, 0.5]), image("#2b3640ff", 10),
                                                        {"type": "Slider", "fill_rect": path + "/Fill", "handle_rect": path + "/Knob"}],
             "children": [{"name": "Fill", "components": [rt([0, 0], [0, 1], [0, 0.5], [0, 0], [0, 0]), image(ACCENT, 10, False)]},
                          {"name": "Knob", "components": [rt([0, 0], [0, 1], [0.5, 0.5], [0, 0], [28, 12]), image(INK, 14, False)]}]},
            # The slider's value as a number, kept up to date by the settings component.
            value_text(prefix + " Value", 20, at([0, 1], [RIGHT_X + 372, y], [66, 34], [0, 0.5]), "", ACCENT, "MiddleRight"),
        ]

    def keys_panel(self):
        rows = []
        for i, (name, caption) in enumerate(ACTIONS):
            x, y = 30 + (i // 5) * 285, -84 - (i % 5) * 52
            rows.append(label("%s Caption" % name, caption, 18, at([0, 1], [x, y], [140, 36], [0, 0.5]), INK, "MiddleLeft"))
            rows.append(button("Key %s" % name, None, at([0, 1], [x + 142, y], [124, 40], [0, 0.5]), [self.keys_call("Listen", "Int", i)],
                               GREY, children=[value_text("Key", 15, fill(4), "-")]))
        # Opaque: the settings under it must not show through.
        return {"name": "Keys", "active": False, "components": [fill(), image("#0d141bff", 16)], "children": [
            label("Title", "KEY BINDINGS", 34, at([0.5, 1], [0, -14], [600, 44], [0.5, 1]))] + rows + [
            button("Restore Keys", "RESTORE DEFAULTS", at([0, 0], [30, 20], [300, 56], [0, 0]), [self.keys_call("RestoreDefaults")], GREY, 20, INK),
            button("Keys Back", "BACK", at([1, 0], [-30, 20], [200, 56], [1, 0]), [self.keys_call("Close")], ACCENT, 22)]}

    def panel(self, name, active=False):
        sc = self.settings_call
        # The sound manager shows only the sound switch; its music faces stay for its
        # references, shrunk out of view by it, and get no caption of their own.
        kids = self.toggle("Sound", "SOUND", ROWS[0], self.sound_target, self.sound_comp, "SoundOnPress", "SoundOfPress")
        if self.sound_comp == "SoundManager":
            kids += self.toggle("Music", "MUSIC", ROWS[0], self.sound_target, "SoundManager", "MusicOnPress", "MusicOfPress", caption=False)
        o = self.owner
        kids += (self.toggle("Voice", "VOICE", ROWS[1], o, "MenuSettings", "VoiceOnPress", "VoiceOfPress")
                 + self.toggle("Invert", "INVERT LOOK", ROWS[2], o, "MenuSettings", "InvertOnPress", "InvertOfPress")
                 + self.toggle("Left Handed", "LEFT HANDED", ROWS[3], o, "MenuSettings", "LeftHandedOnPress", "LeftHandedOfPress")
                 + self.toggle("Scope Toggle", "SCOPE MODE", ROWS[4], o, "MenuSettings", "ScopeToggleOnPress", "ScopeToggleOfPress",
                               faces=("TOGGLE", "HOLD"))
                 + [label("Touch Caption", "TOUCH CONTROLS", 20, at([0, 1], [LEFT_X, ROWS[5]], [240, 40], [0, 0.5]), INK, "MiddleLeft"),
                    button("Touch Controls", None, at([0, 1], [LEFT_X + 250, ROWS[5]], [120, 42], [0, 0.5]), [sc("TouchControlsNext")],
                           GREY, children=[value_text("Value", 18, fill(4), "AUTO")])]
                 + self.slider("Look", "LOOK SPEED", ROWS[0]) + self.slider("Scope", "SCOPE SPEED", ROWS[1])
                 + self.slider("Fire Size", "FIRE BUTTON SIZE", ROWS[2]) + self.slider("Fov", "FIELD OF VIEW", ROWS[3])
                 + [label("Language Caption", "LANGUAGE", 20, at([0, 1], [RIGHT_X, ROWS[4]], [200, 40], [0, 0.5]), INK, "MiddleLeft"),
                    button("Language Previous", None, at([0, 1], [RIGHT_X + 205, ROWS[4]], [44, 40], [0, 0.5]), [sc("LanguagePrevious")],
                           GREY, children=[value_text("Arrow", 24, fill(), "<")]),
                    value_text("Language", 18, at([0, 1], [RIGHT_X + 253, ROWS[4]], [140, 36], [0, 0.5]), "English", ACCENT),
                    button("Language Next", None, at([0, 1], [RIGHT_X + 394, ROWS[4]], [44, 40], [0, 0.5]), [sc("LanguageNext")],
                           GREY, children=[value_text("Arrow", 24, fill(), ">")]),
                    label("Keys Caption", "KEY BINDINGS", 20, at([0, 1], [RIGHT_X, ROWS[5]], [200, 40], [0, 0.5]), INK, "MiddleLeft"),
                    button("Open Keys", "KEYS", at([0, 1], [RIGHT_X + 205, ROWS[5]], [233, 42], [0, 0.5]), [self.keys_call("Open")], GREY, 20, INK)])
        if self.privacy_call:
            kids.append(button("Privacy Policy", "PRIVACY POLICY", at([0, 0], [30, 20], [300, 56], [0, 0]), [self.privacy_call], GREY, 20, INK))
        kids.append(button("Options Close", "CLOSE", at([1, 0], [-30, 20], [200, 56], [1, 0]), [self.close_call], ACCENT, 22))
        # The "on" face of each switch sits over its "off" face; the managers show one of them.
        # The box sits a little low so that a banner over the top of the window leaves its title.
        d = panel(name, [{"name": "Box", "components": [at([0.5, 0.5], [0, -24], [BOX_W, BOX_H]), image(DARK, 16)],
                          "children": [label("Title", "SETTINGS", 34, at([0.5, 1], [0, -14], [500, 44], [0.5, 1]))] + kids
                          + [self.keys_panel()]}],
                  active=active, color="#000000aa")
        d["components"].append({"type": "KeyBindingsPanel", "panel": self.box("Keys"),
                                "keyTexts": [self.box("Keys/Key %s/Key" % n) for n, c in ACTIONS]})
        return d

    def refs(self):
        """The MenuSettings references to this panel's controls."""
        b = self.box
        return {"voiceOnButton": b("Voice On"), "voiceOffButton": b("Voice Off"),
                "invertOnButton": b("Invert On"), "invertOffButton": b("Invert Off"),
                "leftHandedOnButton": b("Left Handed On"), "leftHandedOffButton": b("Left Handed Off"),
                "lookSensitivitySlider": b("Look Slider"), "scopeSensitivitySlider": b("Scope Slider"),
                "fireSizeSlider": b("Fire Size Slider"),
                "scopeToggleOnButton": b("Scope Toggle On"), "scopeToggleOffButton": b("Scope Toggle Off"),
                "fieldOfViewSlider": b("Fov Slider"),
                "lookValueText": b("Look Value"), "scopeValueText": b("Scope Value"),
                "fireSizeValueText": b("Fire Size Value"), "fieldOfViewValueText": b("Fov Value"),
                "touchControlsText": b("Touch Controls/Value"), "languageText": b("Language")}


MENU_SETTINGS = Settings("UI/Options", MENU, MENU, "SoundManager", call(MENU, "MainMenuScene", "OptionClose"),
                         call(MENU, "MainMenuScene", "PrivacyPolicyClicked"))


def options_panel():
    return MENU_SETTINGS.panel("Options")


def mode_button(name, key, y, op, color, extra=None):
    return button(name, key, at([0.5, 0.5], [0, y], [420, 84]), [menu_call(op)], color, 34, INK, children=extra)


def zombie_level_panel():
    """Twenty tiles in two rows; the list (ZombieLevelList) opens them as zombie levels are won."""
    path = "UI/Zombie Levels"
    tiles = []
    for lvl in range(20):
        col, row = lvl % 10, lvl // 10
        tiles.append({"name": "Level %d" % lvl, "components": [
            at([0.5, 0.5], [-540 + col * 120, 90 - row * 130], [100, 100]), image("#3d5a3aff", 14),
            {"type": "Button", "interactable": False},
            call(path, "ZombieLevelList", "SelectLevel", "Int", lvl)],
            "children": [
                value_text("Number", 34, at([0.5, 1], [0, -10], [100, 50], [0.5, 1]), str(lvl + 1)),
                value_text("Mode", 14, at([0.5, 0], [0, 10], [100, 22], [0.5, 0]), "Z"),
                {"name": "h", "active": False, "components": [fill(-6), image("#ffffff55", 18, False)]},
                {"name": "Lock", "components": [fill(), image("#262d33ff", 14)],
                 "children": [value_text("Locked Number", 30, at([0.5, 1], [0, -10], [100, 50], [0.5, 1]), str(lvl + 1), "#7d868eff"),
                              value_text("Padlock", 14, at([0.5, 0], [0, 10], [100, 22], [0.5, 0]), "LOCKED", "#c9ced3ff")]}]})
    p = panel("Zombie Levels", [
        label("Title", "SELECT LEVEL", 40, at([0.5, 1], [0, -40], [700, 60], [0.5, 1]), ACCENT),
        {"name": "Tiles", "components": [fill()], "children": tiles},
        value_text("Level Number", 30, at([0.5, 0], [0, 150], [600, 44], [0.5, 0]), "LEVEL 1"),
        button("Zombie Level Play", "PLAY", at([1, 0], [-30, 40], [240, 80], [1, 0]), [menu_call("LevelSelectionPlay")]),
        button("Zombie Level Back", "BACK", at([0, 0], [30, 40], [200, 70], [0, 0]), [menu_call("ZombieLevelSelectionBack")], GREY, ink=INK),
    ], color="#0b120cee")
    p["components"].append({"type": "ZombieLevelList", "levels": [path + "/Tiles/Level %d" % i for i in range(20)],
                            "levelNumberText": path + "/Level Number"})
    return p


def ui():
    title = panel("Title", [
        label("Game Title", "SNIPER", 84, at([0.5, 1], [0, -TOP], [900, 110], [0.5, 1]), ACCENT),
        coins_box("Coins"),
        button("Play", "PLAY", at([0.5, 0.5], [0, -20], [360, 100]), [menu_call("PlayButton")], ACCENT, 40),
        button("Settings", "SETTINGS", at([0.5, 0.5], [0, -140], [360, 70]), [menu_call("OptionPress")], GREY, 26, INK),
        button("More Apps", "MORE APPS", at([0, 0], [30, 30], [220, 60], [0, 0]), [menu_call("MoreApps")], GREY, 20, INK),
        button("Rate Us", "RATE US", at([0, 0], [270, 30], [220, 60], [0, 0]), [menu_call("RateUs")], GREY, 20, INK),
        button("Exit", "EXIT", at([1, 0], [-30, 30], [200, 60], [1, 0]), [menu_call("Back")], RED, 22, INK),
    ], active=True, color="#00000000")
    modes = panel("Mode Selection", [
        label("Title", "SELECT MODE", 44, at([0.5, 1], [0, -TOP], [800, 56], [0.5, 1])),
        mode_button("Mountain", "MOUNTAIN", 90, "MountainModeSelectionPlay", GREEN),
        mode_button("Desert", "DESERT", -15, "DesertModeSelectionPlay", OCHRE),
        mode_button("Zombie", "ZOMBIE", -120, "ZombieModeSelectionPlay", "#3d5a3aff",
                    [label("Coming Soon", "COMING SOON", 16, at([1, 1], [-8, -4], [170, 22], [1, 1]), ACCENT)]),
        button("Mode Back", "BACK", at([0, 0], [30, 40], [200, 70], [0, 0]), [menu_call("ModeSelectionBack")], GREY, ink=INK),
    ], color="#00000066")
    zombie_levels = zombie_level_panel()
    exit_panel = panel("Exit Panel", [{"name": "Box", "components": [at([0.5, 0.5], [0, 0], [600, 300]), image(DARK, 16)], "children": [
        label("Question", "Do you want to exit?", 32, at([0.5, 1], [0, -40], [560, 80], [0.5, 1])),
        button("Yes", "YES", at([0.5, 0], [-130, 40], [200, 70], [0.5, 0]), [menu_call("YesExit")], RED, 26, INK),
        button("No", "NO", at([0.5, 0], [130, 40], [200, 70], [0.5, 0]), [menu_call("NoExit")], GREEN, 26, INK)]}],
        color="#000000aa")

    def loading(name, color):
        return panel(name, [
            label("Caption", "LOADING", 44, at([0.5, 0.5], [0, 60], [600, 60])),
            value_text("Tip", 22, at([0.5, 0.5], [0, -10], [1000, 40]), ""),
            {"name": "Bar", "components": [at([0.5, 0.5], [0, -80], [700, 24]), image("#2b3640ff", 10)], "children": [
                {"name": "Fill", "components": [fill(), image(ACCENT, 10, False, fill_method="Horizontal", fill_amount=0)]}]},
        ], color=color)
    reward = panel("Reward Dialogue", [{"name": "Box", "components": [at([0.5, 0.5], [0, 0], [560, 280]), image(DARK, 16)], "children": [
        label("Caption", "REWARD", 34, at([0.5, 1], [0, -30], [500, 50], [0.5, 1]), ACCENT),
        label("Text", "You received 500 coins", 24, at([0.5, 0.5], [0, 0], [500, 40])),
        button("Reward Close", "CLOSE", at([0.5, 0], [0, 30], [220, 64], [0.5, 0]), [menu_call("crossRewardDialogue")], ACCENT, 22)]}],
        color="#000000aa")
    return {"name": "UI", "components": [{"type": "Canvas", "reference_resolution": [1280, 720], "match_width_or_height": 0.5}],
            "children": [title, modes,
                         weapon_panel("Gun Selection", "Gun", GUNS, "GunSelectionBack", "GunSelectionPlay", "Gun Models"),
                         weapon_panel("Rifle Selection", "Rifle", RIFLES, "RifleGunSelectionBack", "RiflesGunSelectionPlay", "Rifle Models"),
                         level_panel("Mountain Levels", "LevelSelectionBack", True),
                         level_panel("Desert Levels", "DesertLevelSelectionBack", False),
                         zombie_levels, options_panel(), exit_panel,
                         loading("Loading", "#101820ff"), loading("Loading 2", "#20160eff"), reward]}


def consent():
    # What the data is used for, between the explanation and the buttons; the withdraw note opens
    # over it.
    gdpr = panel("Gdpr Panel", [{"name": "Box", "components": [at([0.5, 0.5], [0, 0], [900, 470]), image(DARK, 16)], "children": [
        label("Title", "YOUR DATA", 40, at([0.5, 1], [0, -20], [800, 50], [0.5, 1]), ACCENT),
        label("Body", "We use your data to show ads and improve the game. Accept to continue.", 24, at([0.5, 1], [0, -80], [800, 90], [0.5, 1]), INK, "UpperCenter", False),
        label("Details", "Ads are shown between missions and as reward videos. Which levels you play, win or lose is recorded to balance the game.", 20, at([0.5, 1], [0, -120], [840, 60], [0.5, 1]), "#b9c0c6ff", "MiddleCenter", False),
        {"name": "Withdraw Panel", "active": False, "components": [at([0.5, 1], [0, -188], [840, 84], [0.5, 1]), image("#26323dff", 12)], "children": [
            label("Text", "To withdraw your consent, clear the game's saved data. The game will then ask again.", 20, fill(12), INK, "MiddleCenter", False)]},
        button("Accept", "ACCEPT", at([0.5, 0], [150, 30], [260, 76], [0.5, 0]), [call("Consent", "GdprPopup", "OnClick_AcceptAndContinue")], GREEN, 30, INK),
        button("Leave", "LEAVE", at([0.5, 0], [-150, 30], [260, 76], [0.5, 0]), [call("Consent", "GdprPopup", "OnClick_LeaveGame")], RED, 30, INK),
        button("Consent Privacy", "PRIVACY POLICY", at([0, 0], [30, 128], [300, 52], [0, 0]), [call("Consent", "GdprPopup", "Onclick_PrivacyPolicy")], GREY, 18, INK),
        button("Withdraw", "WITHDRAW CONSENT", at([1, 0], [-30, 128], [300, 52], [1, 0]), [call("Consent", "GdprPopup", "OnClick_WithdrawConcent")], GREY, 18, INK)]}],
        active=False, color="#000000ee")
    return {"name": "Consent", "components": [{"type": "Canvas", "reference_resolution": [1280, 720], "match_width_or_height": 0.5, "sort_order": 10},
                                              {"type": "GdprPopup", "gdprPanel": "Consent/Gdpr Panel", "withdrawPanel": "Consent/Gdpr Panel/Box/Withdraw Panel"}],
            "children": [gdpr]}


TIPS = ["Take head shots to earn maximum coins...", "Buy high specs weapons to save yourself...",
        "Use special glasses to see hidden enemies...", "Hold your breath: the scope steadies when you stop moving...",
        "Animals flee when they hear a shot; pick the nearest one first..."]


def manager():
    p = "UI/"
    return {"name": MENU, "components": [
        {"type": "AudioSource", "loop": True, "play_on_awake": False, "spatial_blend": 0},
        {"type": "SoundManager", "bgSound": "music_menu", "buttonSound": "ui_click",
         "levelCompleteSound": "sting_win", "LevelFailSound": "sting_lose",
         "soundOnButton": p + "Options/Box/Sound On", "soundOffButton": p + "Options/Box/Sound Off",
         "musicOnButton": p + "Options/Box/Music On", "musicOffButton": p + "Options/Box/Music Off"},
        {"type": "MainMenuScene",
         "ExitPanel": p + "Exit Panel", "mainMenu": p + "Title",
         "gunSelection": p + "Gun Selection", "gunsmodel": "Gun Models",
         "RiflesgunSelection": p + "Rifle Selection", "Riflesgunsmodel": "Rifle Models",
         "LevelSelection": p + "Mountain Levels", "DesertLevelSelection": p + "Desert Levels",
         "ZombieLevelSelection": p + "Zombie Levels", "modeSelectionPannel": p + "Mode Selection",
         "optionPannel": p + "Options", "loadingImage": p + "Loading", "buyButton": p + "Gun Selection/Gun Buy",
         "loading2": p + "Loading 2", "tips": TIPS, "tipsText": p + "Loading/Tip", "RewardDialogue": p + "Reward Dialogue",
         "cashText": p + "Title/Coins/Amount",
         "loadingBars": [p + "Loading/Bar/Fill", p + "Loading 2/Bar/Fill"],
         "zombieModeButton": p + "Mode Selection/Zombie", "zombieComingSoon": p + "Mode Selection/Zombie/Coming Soon",
         "consentPanel": "Consent/Gdpr Panel"},
        {"type": "ChangeLanguage", "playMainMenu": p + "Title/Play/Label", "moreApps": p + "Title/More Apps/Label",
         "rateUS": p + "Title/Rate Us/Label", "setting": p + "Title/Settings/Label", "yes": p + "Exit Panel/Box/Yes/Label",
         "no": p + "Exit Panel/Box/No/Label", "exitText": p + "Exit Panel/Box/Question",
         "loading": p + "Loading/Caption", "ModeSelctionText": p + "Mode Selection/Title"},
        dict({"type": "MenuSettings"}, **MENU_SETTINGS.refs())]}


def scene():
    # The consent dialog comes last: its start must run after the menu's, which sets the time
    # scale to 1.
    nodes = backdrop() + [models("Gun Models", GUNS, 1.25, skin=True), models("Rifle Models", RIFLES, 1.0),
                          {"name": "Ads Manager", "components": [{"type": "AdsHandler"}, {"type": "HouseAdView"}]},
                          manager(), ui(), consent()]
    return {"comment": "Generated by content/prefabs/menu/generate.py; edit that file, not this one.", "nodes": nodes}


def main():
    with open(os.path.join(CONTENT, "scenes", "MainMenu.json"), "w", encoding="utf-8") as f:
        json.dump(scene(), f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
