#!/usr/bin/env python3
"""Writes the animal prefabs of this folder (Deer, Wolf, Bear, Boar) from one quadruped recipe.

Each animal is an articulated model of primitives, facing +Z, standing on y = 0:

  <Animal>            layer 13, tag "AnimalFlesh": Animation (clips inline), AnimalHandler
                      (+ AnimalAttack and DamageManager for chargers), body CapsuleCollider,
                      MinimapMarker "animal", PathFollower (disabled: it stands until scared)
    Model             everything drawn; the clips move it and its parts
      Body, Belly, Back...       per-part colours, strong shapes that read at 300 m
      Neck / Head     the "Head" SphereCollider (layer 13, tag "Head", own AnimalHandler)
                      with ears, antlers or tusks from cones
      Leg FL/FR/BL/BR / Shin / Hoof   two-part legs
      Tail
    Strike            chargers: the striking trigger (tag "Attack"), pushed out by "Attack"

Clips: Idle, Graze, Walk, Run, Death (and Attack for chargers); every clip keys every moving
part, so a cross-fade never leaves a leg mid-stride. Run with: python3 generate.py
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from prefabgen import mesh, node  # noqa: E402


def cone(name, pos, rot, radius, height, color):
    return node(name, pos, rot, comps=[mesh("Cone", color, radius=radius, height=height, center=[0, height / 2, 0], segments=8)])


def key(t, v, ease=None):
    k = {"t": round(t, 4), "v": [round(x, 3) for x in v]}
    if ease:
        k["ease"] = ease
    return k


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def cycle(T, a, b, phase=0.0):
    """Rotation about X swinging a -> b -> a over a loop of T seconds, starting at `phase` (0..1)."""
    pts = []
    for i in range(5):
        t = i / 4
        s = math.cos(2 * math.pi * (t + phase))
        pts.append(key(t * T, [a + (b - a) * (0.5 - 0.5 * s), 0, 0], "smooth"))
    return pts


LEGS = ["Leg FL", "Leg FR", "Leg BL", "Leg BR"]


class Animal:
    def __init__(self, **kw):
        self.__dict__.update(kw)

    # ----------------------------------------------------------------- model
    def hip(self, leg):
        x = self.hip_x * (1 if leg.endswith("R") else -1)
        z = self.length * 0.36 * (1 if "F" in leg[4] else -1)
        return [x, self.upper + self.lower, z]

    def leg(self, leg):
        up, lo, r = self.upper, self.lower, self.leg_r
        hoof = node("Hoof", [0, -lo, 0.02], comps=[mesh("Box", self.hoof_color, size=[r * 2.2, 0.08, r * 2.6], center=[0, 0.04, 0])])
        shin = node("Shin", [0, -up, 0], comps=[mesh("Cylinder", self.leg_color, radius=r * 0.75, height=lo, center=[0, -lo / 2, 0], segments=8)],
                    children=[hoof])
        return node(leg, self.hip(leg), comps=[mesh("Capsule", self.thigh_color, radius=r * 1.5, height=up + r, center=[0, -up / 2, 0], segments=10)],
                    children=[shin])

    def head(self):
        w, h, l = self.head_size
        parts = [node("Snout", [0, -h * 0.15, l * 0.55], comps=[mesh("Box", self.snout_color, size=[w * 0.6, h * 0.55, l * 0.55], center=[0, 0, 0])])]
        parts += [node("Eye L", [-w * 0.45, h * 0.15, l * 0.2], comps=[mesh("Sphere", "#101010", radius=0.035 * self.scale)]),
                  node("Eye R", [w * 0.45, h * 0.15, l * 0.2], comps=[mesh("Sphere", "#101010", radius=0.035 * self.scale)])]
        parts += self.extras_head()
        return node("Head", [0, self.neck_len, 0], [self.head_pitch - self.neck_tilt, 0, 0], tag="Head", layer=13,
                    comps=[mesh("Box", self.head_color, size=[w, h, l], center=[0, 0, l * 0.15]),
                           {"type": "SphereCollider", "radius": round(max(w, h, l) * 0.62, 3), "center": [0, 0, round(l * 0.2, 3)]},
                           {"type": "AnimalHandler"}],
                    children=parts)

    def model(self):
        L, R, H = self.length, self.radius, self.body_y
        kids = [node("Body", [0, H, 0], comps=[mesh("Capsule", self.body_color, radius=R, height=L + 2 * R, axis="Z", segments=14, rings=6)]),
                node("Belly", [0, H - R * 0.35, 0], comps=[mesh("Capsule", self.belly_color, radius=R * 0.78, height=L * 0.9 + R, axis="Z", segments=12)])]
        kids += self.extras_body()
        neck = node("Neck", [0, H + R * 0.35, L * 0.5], [self.neck_tilt, 0, 0],
                    comps=[mesh("Cylinder", self.neck_color, radius=self.neck_r, height=self.neck_len, center=[0, self.neck_len / 2, 0], segments=10)],
                    children=[self.head()])
        kids.append(neck)
        kids += [self.leg(leg) for leg in LEGS]
        kids.append(node("Tail", [0, H + R * 0.4, -L * 0.5 - R * 0.8], [self.tail_rest, 0, 0],
                         children=[node("Tuft", comps=[mesh("Cone", self.tail_color, radius=self.tail_r, height=self.tail_len, center=[0, self.tail_len / 2, 0], segments=8)])]))
        return node("Model", children=kids)

    # ----------------------------------------------------------------- clips
    def pose(self, t, legs=None, neck=None, head=None, tail=None, model_pos=None, model_rot=None, shins=None):
        """Keys at time t for every moving part (rest values where not given)."""
        legs = legs or {}
        shins = shins or {}
        out = {}
        for leg in LEGS:
            out["Model/" + leg] = [legs.get(leg, 0), 0, 0]
            out["Model/" + leg + "/Shin"] = [shins.get(leg, 0), 0, 0]
        out["Model/Neck"] = [self.neck_tilt if neck is None else neck, 0, 0]
        out["Model/Neck/Head"] = [(self.head_pitch - self.neck_tilt) if head is None else head, 0, 0]
        out["Model/Tail"] = [self.tail_rest if tail is None else tail, 0, 0]
        out["Model"] = model_rot or [0, 0, 0]
        out["Model@pos"] = model_pos or [0, 0, 0]
        return t, out

    def clip(self, name, wrap, poses, extra_tracks=()):
        tracks = {}
        for t, values in poses:
            for path, v in values.items():
                if path.endswith("@pos"):
                    tracks.setdefault((path[:-4], "position"), []).append(key(t, v, "smooth"))
                else:
                    tracks.setdefault((path, "rotation"), []).append(key(t, v, "smooth"))
        out = [track(p, prop, k) for (p, prop), k in tracks.items()]
        out += list(extra_tracks)
        return {"name": name, "wrap": wrap, "tracks": out}

    def gait(self, name, T, swing, knee, bob, pitch, gallop):
        # Walk: diagonal pairs; gallop: front pair and back pair, half a cycle apart.
        phase = {"Leg FL": 0.0, "Leg BR": 0.0 if not gallop else 0.55, "Leg FR": 0.5 if not gallop else 0.08,
                 "Leg BL": 0.5 if not gallop else 0.62}
        poses = []
        for i in range(9):
            f = i / 8
            legs = {leg: swing * math.cos(2 * math.pi * (f + p)) for leg, p in phase.items()}
            shins = {leg: knee * max(0.0, math.sin(2 * math.pi * (f + p))) * (1 if "F" in leg[4] else -0.6) for leg, p in phase.items()}
            y = bob * abs(math.sin(2 * math.pi * f))
            poses.append(self.pose(f * T, legs=legs, shins=shins, model_pos=[0, y, 0],
                                   model_rot=[pitch * math.sin(2 * math.pi * f), 0, 0],
                                   neck=self.neck_tilt + 4 * math.sin(2 * math.pi * f),
                                   tail=self.tail_rest + 10 * math.sin(2 * math.pi * f)))
        return self.clip(name, "loop", poses)

    def clips(self):
        tilt = self.neck_tilt
        idle = self.clip("Idle", "loop", [self.pose(0), self.pose(1.5, neck=tilt - 4, tail=self.tail_rest + 12), self.pose(3.0)])
        graze = self.clip("Graze", "loop", [self.pose(0, neck=tilt + self.graze_angle, head=self.head_pitch - tilt - 25),
                                            self.pose(1.0, neck=tilt + self.graze_angle + 4, head=self.head_pitch - tilt - 20, tail=self.tail_rest + 15),
                                            self.pose(2.0, neck=tilt + self.graze_angle, head=self.head_pitch - tilt - 25)])
        walk = self.gait("Walk", self.walk_T, 22, 28, 0.03 * self.scale, 1.5, False)
        run = self.gait("Run", self.run_T, 42, 55, 0.14 * self.scale, 6, True)
        # Death: falls on its side and lies still, legs stiff, neck limp.
        # Rolled 90 degrees about Z the body would lie at x = -body_y, half in the ground:
        # shift it back over its feet and up by its radius.
        H, R = self.body_y, self.radius
        death = self.clip("Death", "clamp_forever", [
            self.pose(0),
            self.pose(0.35, legs={"Leg FL": -15, "Leg FR": 10}, model_rot=[0, 0, 25], model_pos=[H * 0.35, R * 0.2, 0]),
            self.pose(0.9, legs={"Leg FL": 25, "Leg FR": 30, "Leg BL": -20, "Leg BR": -15}, neck=tilt + 35,
                      model_rot=[0, 0, 88], model_pos=[H * 0.95, R * 0.95, 0]),
            self.pose(1.2, legs={"Leg FL": 25, "Leg FR": 30, "Leg BL": -20, "Leg BR": -15}, neck=tilt + 40,
                      model_rot=[0, 0, 90], model_pos=[H, R, 0], tail=self.tail_rest + 30)])
        out = [idle, graze, walk, run, death]
        if self.charger:
            rest = self.length * 0.3
            strike = track("Strike", "position", [key(0, [0, self.body_y, rest]), key(0.35, [0, self.body_y, rest + 3.6], "smooth"),
                                                  key(0.7, [0, self.body_y, rest])])
            out.append(self.clip("Attack", "loop", [
                self.pose(0),
                self.pose(0.35, legs={"Leg FL": -50, "Leg FR": -45, "Leg BL": 15, "Leg BR": 15}, neck=tilt + 20,
                          model_pos=[0, 0.15 * self.scale, 1.2 * self.scale], model_rot=[-12 * self.rear, 0, 0]),
                self.pose(0.7)], [strike]))
        return {"clips": out}

    # ----------------------------------------------------------------- the prefab
    def prefab(self):
        L, R, H = self.length, self.radius, self.body_y
        comps = [
            {"type": "Animation", "clips_json": json.dumps(self.clips(), separators=(",", ":")), "clip": self.default_clip,
             "play_automatically": True},
            {"type": "AnimalHandler"},
            {"type": "CapsuleCollider", "radius": round(R * 1.05, 3), "height": round(L + 2 * R, 3), "direction": "Z",
             "center": [0, round(H, 3), 0]},
            {"type": "MinimapMarker", "icon": "animal"},
            {"type": "PathFollower", "enabled": False, "speed": self.flee_speed, "orient": "yaw", "loop": "once"},
        ]
        children = [self.model()]
        if self.charger:
            comps.insert(1, {"type": "AnimalAttack", "attackCollider": "Strike"})
            comps.insert(2, {"type": "DamageManager", "isEnemy": True, "m_health": 100})
            # At rest inside the body, so shots meet the body first; "Attack" pushes it out.
            r = min(0.3 * self.scale, R * 0.8)
            children.append(node("Strike", [0, H, L * 0.3], tag="Attack", layer=2,
                                 comps=[{"type": "CapsuleCollider", "is_trigger": True, "radius": round(r, 3),
                                         "height": round(2 * r, 3), "direction": "X"}]))
        root = node(self.name, tag="AnimalFlesh", layer=13, comps=comps, children=children)
        return {"comment": self.comment, **root}


def deer_extras_head(a):
    w, h, l = a.head_size
    antler = "#e6dcc0"
    kids = [cone("Ear L", [-w * 0.45, h * 0.45, -l * 0.1], [0, 0, 55], 0.06, 0.22, a.body_color),
            cone("Ear R", [w * 0.45, h * 0.45, -l * 0.1], [0, 0, -55], 0.06, 0.22, a.body_color)]
    for side, s in (("L", -1), ("R", 1)):
        tines = [cone("Tine 1", [0, 0.22, 0], [40, 0, 0], 0.025, 0.25, antler),
                 cone("Tine 2", [0, 0.42, 0], [35, 0, s * -10], 0.022, 0.22, antler),
                 cone("Tip", [0, 0.55, 0], [0, 0, s * -15], 0.025, 0.2, antler)]
        kids.append(node("Antler " + side, [s * w * 0.3, h * 0.5, -l * 0.05], [-20, 0, s * -28],
                         comps=[mesh("Cylinder", antler, radius=0.035, height=0.6, center=[0, 0.3, 0], segments=6)], children=tines))
    return kids


def wolf_extras_head(a):
    w, h, l = a.head_size
    return [cone("Ear L", [-w * 0.3, h * 0.5, -l * 0.15], [-5, 0, 12], 0.07, 0.2, "#3c3c40"),
            cone("Ear R", [w * 0.3, h * 0.5, -l * 0.15], [-5, 0, -12], 0.07, 0.2, "#3c3c40"),
            node("Nose", [0, -h * 0.05, l * 0.85], comps=[mesh("Sphere", "#111111", radius=0.04)])]


def bear_extras_head(a):
    w, h, l = a.head_size
    return [node("Ear L", [-w * 0.4, h * 0.5, -l * 0.1], comps=[mesh("Sphere", a.body_color, radius=0.09)]),
            node("Ear R", [w * 0.4, h * 0.5, -l * 0.1], comps=[mesh("Sphere", a.body_color, radius=0.09)]),
            node("Nose", [0, -h * 0.05, l * 0.8], comps=[mesh("Sphere", "#0c0c0c", radius=0.06)])]


def boar_extras_head(a):
    w, h, l = a.head_size
    tusk = "#f2eee0"
    return [cone("Tusk L", [-w * 0.3, -h * 0.2, l * 0.55], [-60, 0, 25], 0.035, 0.2, tusk),
            cone("Tusk R", [w * 0.3, -h * 0.2, l * 0.55], [-60, 0, -25], 0.035, 0.2, tusk),
            cone("Ear L", [-w * 0.4, h * 0.45, -l * 0.2], [-30, 0, 35], 0.07, 0.16, "#2a211c"),
            cone("Ear R", [w * 0.4, h * 0.45, -l * 0.2], [-30, 0, -35], 0.07, 0.16, "#2a211c"),
            node("Disc", [0, -h * 0.15, l * 0.85], comps=[mesh("Cylinder", "#c98a80", radius=0.08, height=0.04, axis="Z")])]


def no_extras(a):
    return []


def bear_body(a):
    return [node("Hump", [0, a.body_y + a.radius * 0.55, a.length * 0.3],
                 comps=[mesh("Sphere", "#3d2a18", radius=a.radius * 0.75, rings=6, segments=12)])]


def boar_body(a):
    return [node("Ridge", [0, a.body_y + a.radius * 0.8, 0.05], comps=[mesh("Box", "#1f1915", size=[0.12, 0.16, a.length * 0.9])])]


def wolf_body(a):
    return [node("Ruff", [0, a.body_y + a.radius * 0.1, a.length * 0.42],
                 comps=[mesh("Sphere", "#8d8d90", radius=a.radius * 1.05, rings=6, segments=12)])]


def base(**kw):
    d = dict(scale=1.0, charger=False, rear=0, default_clip="Idle", graze_angle=70, tail_rest=-150)
    d.update(kw)
    return Animal(**d)


ANIMALS = [
    base(name="Deer", comment="Red deer stag: tall legs, long neck, branching antlers; flees along its path.",
         length=1.15, radius=0.36, body_y=1.15, upper=0.48, lower=0.5, leg_r=0.055, hip_x=0.2,
         neck_len=0.62, neck_r=0.13, neck_tilt=38, head_pitch=15, head_size=[0.22, 0.24, 0.42],
         body_color="#8a5a32", belly_color="#d8c3a0", neck_color="#7e5230", head_color="#8a5a32", snout_color="#5e3d22",
         thigh_color="#7a4e2c", leg_color="#5a3a20", hoof_color="#1e1712", tail_color="#efe6d6", tail_r=0.06, tail_len=0.18,
         walk_T=1.1, run_T=0.55, flee_speed=9, default_clip="Graze", graze_angle=100, extras_head=None, extras_body=None,
         extras_head_fn=deer_extras_head, extras_body_fn=no_extras),
    base(name="Wolf", comment="Grey wolf: low, long body, pointed ears, bushy tail; a charger.",
         length=0.95, radius=0.26, body_y=0.72, upper=0.32, lower=0.34, leg_r=0.045, hip_x=0.15,
         neck_len=0.3, neck_r=0.14, neck_tilt=55, head_pitch=10, head_size=[0.22, 0.22, 0.34],
         body_color="#6f6f73", belly_color="#c9c7c0", neck_color="#7a7a7e", head_color="#6f6f73", snout_color="#b9b5aa",
         thigh_color="#626266", leg_color="#55555a", hoof_color="#222222", tail_color="#5a5a5e", tail_r=0.1, tail_len=0.45,
         walk_T=0.8, run_T=0.42, flee_speed=10, charger=True, rear=0, tail_rest=-120,
         extras_head_fn=wolf_extras_head, extras_body_fn=wolf_body),
    base(name="Bear", comment="Brown bear: massive body, shoulder hump, round ears; a charger that rears to strike.",
         length=1.35, radius=0.55, body_y=1.0, upper=0.42, lower=0.36, leg_r=0.1, hip_x=0.3,
         neck_len=0.28, neck_r=0.3, neck_tilt=70, head_pitch=15, head_size=[0.42, 0.4, 0.5],
         body_color="#4a321d", belly_color="#3a2716", neck_color="#4a321d", head_color="#53391f", snout_color="#8a6a45",
         thigh_color="#432d1a", leg_color="#3a2716", hoof_color="#1a120b", tail_color="#3a2716", tail_r=0.08, tail_len=0.12,
         walk_T=1.3, run_T=0.6, flee_speed=8, charger=True, rear=1, scale=1.3, graze_angle=40,
         extras_head_fn=bear_extras_head, extras_body_fn=bear_body),
    base(name="Boar", comment="Wild boar: wedge head low to the ground, tusks, bristle ridge; a charger.",
         length=0.9, radius=0.33, body_y=0.62, upper=0.22, lower=0.22, leg_r=0.055, hip_x=0.17,
         neck_len=0.16, neck_r=0.24, neck_tilt=80, head_pitch=25, head_size=[0.3, 0.3, 0.42],
         body_color="#4b3c31", belly_color="#5e4c3f", neck_color="#4b3c31", head_color="#55463a", snout_color="#6b5649",
         thigh_color="#43362c", leg_color="#2e2520", hoof_color="#141010", tail_color="#2e2520", tail_r=0.03, tail_len=0.2,
         walk_T=0.7, run_T=0.36, flee_speed=9, charger=True, rear=0, graze_angle=35,
         extras_head_fn=boar_extras_head, extras_body_fn=boar_body),
]


def main():
    for a in ANIMALS:
        a.extras_head = lambda a=a: a.extras_head_fn(a)
        a.extras_body = lambda a=a: a.extras_body_fn(a)
        path = os.path.join(HERE, a.name + ".json")
        with open(path, "w") as f:
            json.dump(a.prefab(), f, indent=1)
            f.write("\n")
        print("wrote", path)


if __name__ == "__main__":
    main()
