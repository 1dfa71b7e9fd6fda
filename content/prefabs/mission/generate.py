#!/usr/bin/env python3
"""Writes the mission prefabs (gameplay HUD with its dialogs, pine tree, rock) and the
"Mountain" gameplay scene content/scenes/GamePlay.json. Deterministic; run it after a change."""
import importlib.util
import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from generate_player_rig import TOUCH_CONTROLS  # noqa: E402
SCENES = os.path.join(HERE, "..", "..", "scenes")

# The settings panel is the menu's own, made by the same generator code.
_spec = importlib.util.spec_from_file_location("menu_generate", os.path.join(HERE, "..", "menu", "generate.py"))
menu_generate = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(menu_generate)


def settings_panel():
    """The settings over the pause dialog: opened by its SETTINGS button, closed back to it by
    its own component (not through the screen's button handler)."""
    own = menu_generate.call("Settings", "MenuSettings", "Close")
    s = menu_generate.Settings("Settings", "Settings", "Settings", "MenuSettings", own)
    d = s.panel("Settings")
    refs = s.refs()
    refs.update({"soundOnButton": s.box("Sound On"), "soundOffButton": s.box("Sound Off"),
                 "panel": "Settings", "closeTarget": "Pause Dialogue", "smallBannerWhileOpen": True})
    d["components"].append(dict({"type": "MenuSettings"}, **refs))
    return d

WHITE = "#ffffffff"
PANEL = "#141a20e6"
ACCENT = "#f0b429ff"


def rect(amin, amax=None, pivot=None, pos=(0, 0), size=(0, 0)):
    r = {"type": "RectTransform", "anchor_min": list(amin), "anchor_max": list(amax or amin),
         "anchored_position": list(pos), "size_delta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def text(s, size=24, bold=True, align="MiddleCenter", color=WHITE):
    return {"type": "Text", "text": s, "font_size": size, "bold": bold, "alignment": align, "color": color}


def reworded_hud(wording):
    """A copy of the mission HUD with each Text whose text is a key of `wording` replaced."""
    h = copy.deepcopy(hud())

    def reword(n):
        for c in n.get("components", []):
            if c.get("type") == "Text" and c.get("text") in wording:
                c["text"] = wording[c["text"]]
        for ch in n.get("children", []):
            reword(ch)
    reword(h)
    return h


def label(name, s, amin, pos, size, font=24, align="MiddleCenter", color=WHITE, amax=None, pivot=None):
    return {"name": name, "components": [rect(amin, amax, pivot, pos, size), text(s, font, True, align, color)]}


def button(name, caption, amin, pos, size=(220, 64), color="#2d6cdfff", call=None):
    """A rounded button that tells the gameplay screen it was pressed (its name is the action)."""
    call = call or {"component": "SceneUIManager", "operation": "ButtonPressed", "arg_kind": "Self"}
    c = {"type": "UiCall", "event": "Click", "target": "."}
    c.update(call)
    return {"name": name, "components": [rect(amin, None, None, pos, size),
                                         {"type": "Image", "color": color, "corner_radius": 14},
                                         {"type": "Button"}, c],
            "children": [label("Label", caption, (0, 0), (0, 0), (0, 0), 26, amax=(1, 1))]}


def dialog(name, title, children, active=False, size=(640, 420)):
    return {"name": name, "active": active,
            "components": [rect((0, 0), (1, 1)), {"type": "Image", "color": "#00000099"}],
            "children": [{"name": "Panel", "components": [rect((0.5, 0.5), None, None, (0, 0), size),
                                                          {"type": "Image", "color": PANEL, "corner_radius": 18}],
                          "children": [label("Title", title, (0.5, 1), (0, -48), (600, 60), 40, color=ACCENT)]
                          + children}]}


# The sniper skins by index: the names and colours the shop's gun panel sells.
SKINS = [(name, colour) for name, colour, _price, _stats in menu_generate.GUNS]
RIFLE = "FPS Player/Look/Main Camera/Weapons/Sniper Rifle"
SKINNED_PARTS = ["Stock", "Cheek Rest", "Grip", "Fore End"]


def hud():
    c = (0.5, 0.5)
    complete = dialog("Game Complete Dialogue", "MISSION COMPLETE", [
        # The values are points (300 a kill, 100 a headshot), and the labels say so.
        label("Kills", "Kill points", c, (-150, 90), (260, 40), 26, "MiddleLeft"),
        label("Kills Value", "", c, (90, 90), (220, 40), 26, "MiddleLeft"),
        label("Headshots", "Headshot points", c, (-150, 40), (260, 40), 26, "MiddleLeft"),
        label("Headshots Value", "", c, (90, 40), (220, 40), 26, "MiddleLeft"),
        label("Score", "Total points", c, (-150, -10), (260, 40), 30, "MiddleLeft", ACCENT),
        label("Score Value", "", c, (90, -10), (220, 40), 30, "MiddleLeft", ACCENT),
        button("Home", "HOME", c, (-210, -140), (180, 64), "#55606bff"),
        button("Restart", "RESTART", c, (0, -140), (180, 64), "#55606bff"),
        button("Next", "NEXT", c, (210, -140), (180, 64), "#2f9e44ff"),
    ], size=(680, 440))
    over = dialog("Game Over Dialogue", "MISSION FAILED", [
        label("Hint", "The wild got you this time.", c, (0, 30), (560, 40), 24),
        button("Home", "HOME", c, (-130, -120), (200, 64), "#55606bff"),
        button("Restart", "RESTART", c, (130, -120), (200, 64), "#c92a2aff"),
    ])
    pause = dialog("Pause Dialogue", "PAUSED", [
        button("Resume", "RESUME", c, (0, 70), (300, 64), "#2f9e44ff"),
        button("Pause Settings", "SETTINGS", c, (0, -5), (300, 64), "#55606bff",
               {"target": "Settings", "component": "MenuSettings", "operation": "Open", "arg_kind": "None"}),
        button("Restart", "RESTART", c, (0, -80), (300, 64), "#55606bff"),
        button("Home", "HOME", c, (0, -155), (300, 64), "#55606bff"),
    ])
    objective = dialog("Objective Dialogue", "OBJECTIVE", [
        label("Text", "Hunt the marked animals from your sniper post.", c, (0, 20), (560, 80), 24),
        button("Ok", "OK", c, (0, -120), (200, 64), "#2f9e44ff"),
    ])
    rate = dialog("Rate Us Dialogue", "ENJOYING THE HUNT?", [
        label("Text", "Rate us on the store!", c, (0, 20), (560, 60), 26),
        button("Rate", "RATE", c, (130, -120), (200, 64), "#2f9e44ff",
               {"component": "SceneUIManager", "operation": "RateUsClicked", "arg_kind": "None"}),
        button("No", "NO THANKS", c, (-130, -120), (200, 64), "#55606bff",
               {"component": "SceneUIManager", "operation": "onNoClicked", "arg_kind": "None"}),
    ])
    rewarded = dialog("Rewarded Video Dialogue", "FREE COINS", [
        label("Text", "Watch a short video for a reward.", c, (0, 20), (560, 60), 24),
        button("Watch", "WATCH", c, (130, -120), (200, 64), "#2f9e44ff",
               {"component": "SceneUIManager", "operation": "ShowRewardVideo", "arg_kind": "None"}),
        button("Close", "CLOSE", c, (-130, -120), (200, 64), "#55606bff",
               {"component": "SceneUIManager", "operation": "ShowRewardedVideoDialogue", "arg_kind": "Int",
                "int_arg": 0}),
    ])
    zoom = {"name": "Zoom Slider", "active": False,
            "components": [rect((1, 0.5), None, (1, 0.5), (-40, 40), (44, 320)),
                           {"type": "Image", "color": "#00000080", "corner_radius": 22},
                           {"type": "Slider", "direction": "TopToBottom", "fill_rect": "Zoom Slider/Fill",
                            "handle_rect": "Zoom Slider/Handle", "min_value": 5, "max_value": 20, "value": 20},
                           {"type": "ZoomSliderManager", "sd": "Zoom Slider"},
                           {"type": "UiCall", "event": "ValueChanged", "target": "Zoom Slider",
                            "component": "ZoomSliderManager", "operation": "OnZoomValueChange", "arg_kind": "None"}],
            "children": [{"name": "Fill", "components": [rect((0, 0), (1, 1)),
                                                          {"type": "Image", "color": "#f0b42966", "corner_radius": 22,
                                                           "raycast_target": False}]},
                         {"name": "Handle", "components": [rect((0.5, 0.5), None, None, (0, 0), (60, 60)),
                                                            {"type": "Image", "color": ACCENT, "corner_radius": 30}]}]}
    # First mission only (FirstMissionHint): what the controls do. Above the crosshair and
    # clear of it; it takes no touches, so the shot that dismisses it also fires.
    hint_lines = [("Left button: fire  -  right button: scope  -  wheel: zoom", WHITE),
                  ("R: reload  -  Escape: pause  -  mouse: look around", WHITE),
                  ("SEE (hold): see-through view, shows hidden animals", ACCENT),
                  ("AIM: a slower, finer look for aiming in the scope", ACCENT)]
    hint = {"name": "First Mission Hint", "active": False,
            # 500 wide: on a 4:3 screen it still fits between the minimap and the ammo panel.
            "components": [rect(c, None, None, (0, 150), (500, 170)),
                           {"type": "Image", "color": PANEL, "corner_radius": 16, "raycast_target": False}],
            "children": [label("Title", "FIRST MISSION", (0.5, 1), (0, -22), (480, 30), 22, color=ACCENT)] +
                        [label("Line %d" % i, t, (0.5, 1), (0, -56 - 28 * i), (480, 26), 17, color=col)
                         for i, (t, col) in enumerate(hint_lines)]}
    root = {
        "comment": "Gameplay screen: kill counter, pause, zoom slider, HUD feedback and the end dialogs "
                   "(written by generate.py).",
        "name": "Gameplay HUD",
        "components": [
            {"type": "Canvas", "reference_resolution": [1280, 720], "match_width_or_height": 1, "sort_order": 5},
            {"type": "SceneUIManager",
             "killCounterText": "Kill Counter/Value",
             "zoomSlider": "Zoom Slider",
             "pauseDialogue": "Pause Dialogue", "gameOverDialogue": "Game Over Dialogue",
             "gameCompleteDialogue": "Game Complete Dialogue", "objectiveDialogue": "Objective Dialogue",
             "rewardedVidepDialogue": "Rewarded Video Dialogue", "rateUsDialogue": "Rate Us Dialogue",
             "taskMessagePanel": "Task Panel", "taskMessage": "Task Panel/Message",
             "objectiveText": "Objective", "headshotImage": "Headshot",
             "totalKillText": "Game Complete Dialogue/Panel/Kills Value",
             "totalHeadShotsText": "Game Complete Dialogue/Panel/Headshots Value",
             "totalScoreText": "Game Complete Dialogue/Panel/Score Value",
             "loading": "Loading", "minimapCanvas": "Minimap", "tipsText": "Loading/Tip",
             "sniperMat": ["Sniper Skins/" + n for n, _ in SKINS],
             "tips": ["Take head shots to earn maximum coins...",
                      "Buy high specs weapons to save yourself...",
                      "Use special glasses to see hidden enemies..."]},
            {"type": "FirstMissionHint", "panel": "First Mission Hint"},
        ],
        "children": [
            {"name": "Kill Counter", "components": [rect((0.5, 1), None, (0.5, 1), (0, -14), (220, 56)),
                                                    {"type": "Image", "color": "#00000080", "corner_radius": 14}],
             "children": [label("Value", "0/0", (0, 0), (0, 0), (0, 0), 32, amax=(1, 1))]},
            button("Pause", "II", (1, 1), (-60, -48), (72, 72), "#00000080"),
            button("Scope Sensitivity", "AIM", (1, 1), (-150, -48), (84, 72), "#00000080",
                   {"component": "SceneUIManager", "operation": "OnScopeSensitivityCall", "arg_kind": "None"}),
            {"name": "Glasses", "components": [rect((1, 1), None, None, (-250, -48), (84, 72)),
                                               {"type": "Image", "color": "#00000080", "corner_radius": 14},
                                               {"type": "HoldButton"},
                                               {"type": "UiCall", "event": "Press", "target": ".",
                                                "component": "SceneUIManager", "operation": "TransParent",
                                                "arg_kind": "Value"},
                                               {"type": "UiCall", "event": "Release", "target": ".",
                                                "component": "SceneUIManager", "operation": "TransParent",
                                                "arg_kind": "Value"}],
             "children": [label("Label", "SEE", (0, 0), (0, 0), (0, 0), 22, amax=(1, 1))]},
            {"name": "Minimap", "components": [rect((0, 1), None, (0, 1), (24, -116), (170, 170)),
                                               {"type": "Image", "color": "#1b3a2a99", "corner_radius": 85,
                                                "raycast_target": False},
                                               {"type": "MinimapView", "range": 150}]},
            label("Objective", "Hunt the animals from your post", (0.5, 1), (0, -120), (800, 44), 28, color=ACCENT),
            zoom,
            {"name": "Task Panel", "active": False,
             "components": [rect((0.5, 0.5), None, None, (0, 160), (560, 70)),
                            {"type": "Image", "color": PANEL, "corner_radius": 14}],
             "children": [label("Message", "", (0, 0), (0, 0), (0, 0), 30, amax=(1, 1))]},
            {"name": "Headshot", "active": False,
             # Below the objective line, which would otherwise show through the banner.
             "components": [rect((0.5, 0.5), None, None, (0, 140), (420, 80)),
                            {"type": "Image", "color": "#c92a2acc", "corner_radius": 16}],
             "children": [label("Label", "HEADSHOT!", (0, 0), (0, 0), (0, 0), 44, amax=(1, 1))]},
            hack_progress(), hint_panel(),
            hint, objective, pause, over, complete, rate, rewarded, settings_panel(),
            # Sample renderers whose material the rifle's wooden parts take on (skin = gun index);
            # the group stays inactive, so the samples are never drawn.
            {"name": "Sniper Skins", "active": False,
             "children": [{"name": n, "components": [{"type": "MeshRenderer", "color": c}]} for n, c in SKINS]},
            {"name": "Loading", "components": [rect((0, 0), (1, 1)), {"type": "Image", "color": "#0b0f14ff"}],
             "children": [label("Title", "LOADING...", (0.5, 0.5), (0, 30), (600, 60), 44, color=ACCENT),
                          label("Tip", "", (0.5, 0.5), (0, -40), (900, 50), 24)]},
        ],
    }
    return root


def hack_progress():
    """The hack bar the player's TriggerHandler fills while a hack runs (shown on entering a hack
    volume); the bar is 0..1 and not for the player to drag."""
    bar = {"name": "Bar", "components": [rect((0.5, 0.5), None, None, (0, -18), (460, 26)),
                                         {"type": "Image", "color": "#ffffff26", "corner_radius": 8},
                                         {"type": "Slider", "fill_rect": "Hack Progress/Bar/Fill", "min_value": 0,
                                          "max_value": 1, "value": 0, "interactable": False}],
           "children": [{"name": "Fill", "components": [rect((0, 0), (1, 1)),
                                                        {"type": "Image", "color": ACCENT, "corner_radius": 8}]}]}
    return {"name": "Hack Progress", "active": False,
            "components": [rect((0.5, 0), None, (0.5, 0), (0, 150), (520, 90)),
                           {"type": "Image", "color": PANEL, "corner_radius": 14, "raycast_target": False}],
            "children": [label("Caption", "HACKING...", (0.5, 1), (0, -20), (480, 30), 22, color=ACCENT), bar]}


def hint_panel():
    """The hint shown while the player stands in an "Escape" volume."""
    return {"name": "Hint Panel", "active": False,
            "components": [rect((0.5, 0), None, (0.5, 0), (0, 250), (620, 60)),
                           {"type": "Image", "color": PANEL, "corner_radius": 14, "raycast_target": False}],
            "children": [label("Text", "Get out this way!", (0, 0), (0, 0), (0, 0), 26, amax=(1, 1))]}


# The player's TriggerHandler, wired to the HUD's hack bar and hint panel.
TRIGGER_HANDLER = {"slider": "Gameplay HUD/Hack Progress/Bar", "hackProgressPanel": "Gameplay HUD/Hack Progress",
                   "inGameHintPanel": "Gameplay HUD/Hint Panel", "inGameText": "Gameplay HUD/Hint Panel/Text"}


def pine():
    parts = [{"name": "Trunk", "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "radius": 0.35,
                                               "height": 3, "center": [0, 1.5, 0], "segments": 6,
                                               "color": "#5b3b24ff"}]}]
    for i, (y, r, h) in enumerate([(2.2, 2.6, 4.0), (4.2, 2.0, 3.4), (6.0, 1.4, 2.8)]):
        parts.append({"name": "Crown %d" % (i + 1),
                      "components": [{"type": "MeshRenderer", "mesh": "Cone", "radius": r, "height": h,
                                      "center": [0, y + h / 2, 0], "segments": 7,
                                      "color": ["#2f6b3aff", "#2a6135ff", "#25582fff"][i]}]})
    return {"comment": "Pine tree: a trunk and three stacked cones.", "name": "PineTree", "children": parts}


def rock():
    return {"comment": "Rock: two flattened boulders.", "name": "Rock",
            "children": [{"name": "Boulder", "scale": [1.6, 0.9, 1.2],
                          "components": [{"type": "MeshRenderer", "mesh": "Sphere", "radius": 1, "rings": 4,
                                          "segments": 6, "color": "#7b7d80ff"}]},
                         {"name": "Chip", "position": [1.2, -0.2, 0.5], "scale": [0.8, 0.6, 0.7],
                          "components": [{"type": "MeshRenderer", "mesh": "Sphere", "radius": 1, "rings": 3,
                                          "segments": 5, "color": "#6c6e70ff"}]}]}


TERRAIN = {"cells": 128, "size": 1400, "height": 70, "seed": 7, "octaves": 5, "feature_size": 300,
           "flatten_radius": 0}


def scene():
    terrain_look = dict(TERRAIN)
    terrain_look.update({"colors": ["#7fa35aff", "#5c8a45ff", "#8a8580ff", "#f4f6f8ff"],
                         "color_heights": [0.35, 0.62, 0.85, 1.0], "steep_color": "#77716aff",
                         "steep_degrees": 34})
    return {"comment": "Mountain mode: a valley at day with a sniper post per level; the level builder makes the "
                       "chosen level's animals from content/levels/mountain.json (written by "
                       "prefabs/mission/generate.py).",
            "nodes": [
                {"name": "Game State", "components": [{"type": "Constants"}]},
                {"name": "Environment", "components": [{"type": "SceneEnvironment", "sky": "Day", "fog": True,
                                                        "fog_start": 200, "fog_end": 950, "shadows": True,
                                                        "shadow_distance": 120}]},
                {"name": "Sun", "rotation": [50, -40, 0],
                 "components": [{"type": "Light", "light_type": "Directional", "intensity": 1.1, "shadows": True,
                                 "color": "#fff2d1ff"}]},
                {"name": "Terrain", "components": [dict({"type": "Terrain"}, **terrain_look),
                                                   dict({"type": "TerrainCollider"}, **TERRAIN)]},
                {"name": "River", "position": [0, 9, 0],
                 "components": [{"type": "Water", "size": 1400, "shallow_color": "#4f9fb8cc",
                                 "deep_color": "#1d4f6bee", "wave_height": 0.15}]},
                {"name": "Pines", "components": [{"type": "Scatter", "terrain": "Terrain", "prefab": "mission/PineTree",
                                                  "count": 900, "seed": 11, "min_radius": 30, "max_radius": 680,
                                                  "min_scale": 0.8, "max_scale": 1.7, "max_slope": 30,
                                                  "min_height": 0.18, "max_height": 0.7, "sink": 0.3,
                                                  "random_yaw": True}]},
                {"name": "Rocks", "components": [{"type": "Scatter", "terrain": "Terrain", "prefab": "mission/Rock",
                                                  "count": 400, "seed": 23, "min_radius": 20, "max_radius": 690,
                                                  "min_scale": 0.6, "max_scale": 2.8, "max_slope": 60,
                                                  "min_height": 0.1, "max_height": 0.95, "sink": 0.4,
                                                  "random_yaw": True}]},
                {"name": "Level", "components": [
                    {"type": "LevelHandler", "fpsPlayer": "FPS Player"},
                    {"type": "LevelBuilder", "levelsFile": "levels/mountain.json", "terrain": "Terrain",
                     "levelHandler": "Level", "environment": "Environment", "groupsRoot": "Level",
                     "player": "FPS Player", "postHeight": 14}]},
                {"prefab": "PlayerRig", "name": "FPS Player", "position": [0, 60, 0],
                 # The post's top is 4 m across: the player stays on it.
                 "overrides": {"": {"TriggerHandler": TRIGGER_HANDLER, "FPSRigidBodyWalker": {"postRadius": 1.5}},
                               # The zoom slider is a touch control like the rig's own.
                               "HUD": {"TouchControlsSwitch": {"controls": [
                                   "FPS Player/" + c for c in TOUCH_CONTROLS] + ["Gameplay HUD/Zoom Slider"]}},
                               # The last animal of a mission is followed by the bullet camera.
                               "Look/Main Camera/Weapons/Sniper Rifle": {
                                   "WeaponBehavior": {"bulletPrefab": "targets/BulletCam",
                                                      "bulletPos": RIFLE + "/Sniper/Muzzle"}}}},
                {"prefab": "mission/GameplayHud", "name": "Gameplay HUD",
                 "overrides": {"": {"SceneUIManager": {
                     "playerUi": "FPS Player/HUD", "joystickObj": "FPS Player/HUD/Move Stick",
                     # The scoped view shows the rig's own scope picture (ring, vignette,
                     # reticle), the one the Range shows.
                     "zoomImage": "FPS Player/HUD/Scope",
                     "sniperParts": [RIFLE + "/Sniper/All/" + p for p in SKINNED_PARTS]}}}},
            ] + mission_sound_nodes()}


MISSION_VOICES = ["voice_enemy_spotted", "voice_hostiles_ahead", "voice_good_shot", "voice_target_down",
                  "voice_move", "voice_take_cover"]


def mission_sound_nodes(music="music_mission", loop="music_field_loop"):
    """The sound nodes every gameplay scene carries: the scene's own music and interface-sound
    player (its music loop, the button click and the two end stings; the menu's switches rule
    it), and the mission voice player with its in-mission loop and six radio voice-overs. The
    voice player is made once and persists; the copy in a scene loaded later removes itself."""
    return [
        {"name": "SoundManager",
         "components": [{"type": "AudioSource", "play_on_awake": False, "loop": True, "volume": 0.55,
                         "spatial_blend": 0},
                        {"type": "SoundManager", "bgSound": music, "buttonSound": "ui_click",
                         "levelCompleteSound": "sting_win", "LevelFailSound": "sting_lose"}]},
        {"name": "SoundManagerTerrorist",
         "components": [{"type": "AudioSource", "clip": loop, "play_on_awake": False, "loop": True,
                         "volume": 0.6, "spatial_blend": 0},
                        dict({"type": "SoundManagerTerrorist", "isSound": True},
                             **{"voiceover%d" % (i + 1): v for i, v in enumerate(MISSION_VOICES)})]},
    ]


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write(os.path.join(HERE, "GameplayHud.json"), hud())
    write(os.path.join(HERE, "PineTree.json"), pine())
    write(os.path.join(HERE, "Rock.json"), rock())
    write(os.path.join(SCENES, "GamePlay.json"), scene())
