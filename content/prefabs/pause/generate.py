#!/usr/bin/env python3
"""Writes the pause dialog of the scenes without a gameplay screen (the Range, the Showroom):
content/prefabs/pause/PauseMenu.json. Deterministic; run it after a change."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
WHITE = "#ffffffff"
PANEL = "#141a20f0"
ACCENT = "#f0b429ff"


def rect(amin, amax=None, pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchor_min": list(amin), "anchor_max": list(amax or amin),
            "anchored_position": list(pos), "size_delta": list(size)}


def label(name, s, pos, size, font, color=WHITE):
    return {"name": name, "components": [rect((0.5, 0.5), None, pos, size),
                                         {"type": "Text", "text": s, "font_size": font, "bold": True,
                                          "alignment": "MiddleCenter", "color": color}]}


def button(name, caption, pos, color, operation):
    return {"name": name, "components": [
        rect((0.5, 0.5), None, pos, (320, 68)),
        {"type": "Image", "color": color, "corner_radius": 14},
        {"type": "Button"},
        {"type": "UiCall", "event": "Click", "target": ".", "component": "PausePanel",
         "operation": operation, "arg_kind": "None"}],
        "children": [{"name": "Label", "components": [
            rect((0, 0), (1, 1)),
            {"type": "Text", "text": caption, "font_size": 28, "bold": True, "alignment": "MiddleCenter",
             "color": WHITE}]}]}


def pause_menu():
    dialog = {"name": "Dialog", "active": False,
              "components": [rect((0, 0), (1, 1)), {"type": "Image", "color": "#000000a6"}],
              "children": [{"name": "Panel", "components": [
                  rect((0.5, 0.5), None, (0, 0), (520, 380)),
                  {"type": "Image", "color": PANEL, "corner_radius": 18}],
                  "children": [
                      label("Title", "PAUSED", (0, 130), (440, 60), 40, ACCENT),
                      label("Hint", "ESC resumes", (0, 78), (440, 32), 20, "#c8ccd0ff"),
                      button("Resume", "RESUME", (0, 0), "#2f9e44ff", "resume"),
                      button("Main Menu", "MAIN MENU", (0, -100), "#55606bff", "exit"),
                  ]}]}
    return {"name": "Pause Menu", "components": [
        {"type": "Canvas", "reference_resolution": [1280, 720], "match_width_or_height": 1, "sort_order": 20},
        {"type": "PausePanel", "panel": "Dialog", "scene": "MainMenu"}],
        "children": [dialog]}


def main():
    with open(os.path.join(HERE, "PauseMenu.json"), "w") as f:
        json.dump(pause_menu(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
