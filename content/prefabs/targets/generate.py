#!/usr/bin/env python3
"""Writes the target prefabs of this folder from primitives.

  Soldier          a path soldier: EnemyAi on a PathFollower, "walk" / "run" / "shoot"
  NpcSoldier       an NPC soldier: AI, NPCAttack, CharacterDamage ("idle" / "walk" / "run" / "shoot")
  SoldierRagdoll   the dead body both leave: "Chest" and "Pelvis" bodies, RemoveBody
  Helicopter       a hovering helicopter target (tag "Helicopter") with its hidden wreck (HeliBlast)
  Car              a car target (tag "Car"): counts on its first hit, explodes when wrecked
  ExplosiveDrum    a red fuel drum that explodes
  Zombie           a zombie: ZombieWalker on the NPC core's AI, CharacterDamage ("idle" / "shamble" / "run" / "attack" / "hit")
  ZombieCorpse     the body a zombie leaves: its model playing the keyed "death" fall, RemoveBody
  BulletCam        the bullet camera's bullet: trigger, BulletMover, child "Camera" (Animator "Finish")
  Prisoner         a captive, kneeling with his hands bound and blindfolded: Prisoner on a PathFollower
                   ("kneel" / "rise" / "run" / "stand" / "down"), tag "Prisoner" (not a target)

Soldiers: pelvis, torso with a vest, head with a helmet (the "Head" collider, layer 13), two-part
arms and legs, a rifle with its muzzle flash. Olive and khaki so they read against sand and
rock. Run with: python3 generate.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from prefabgen import mesh, node  # noqa: E402


def key(t, v, ease="smooth"):
    return {"t": round(t, 4), "v": [round(x, 3) for x in v], "ease": ease}


OLIVE, KHAKI, VEST, SKIN, BOOT, STEEL, HELMET = "#55603a", "#9c8f62", "#3d4529", "#c69a74", "#2a241d", "#2b2d30", "#4a5233"

PARTS = ["Model/Torso", "Model/Torso/Head", "Model/Torso/Arm L", "Model/Torso/Arm L/Forearm", "Model/Torso/Arm R",
         "Model/Torso/Arm R/Forearm", "Model/Leg L", "Model/Leg L/Shin", "Model/Leg R", "Model/Leg R/Shin"]

# Holding the rifle at the hip, and raised to the shoulder.
CARRY = {"Model/Torso/Arm R": [-35, 0, 0], "Model/Torso/Arm R/Forearm": [-55, 0, 0],
         "Model/Torso/Arm L": [-55, -20, 0], "Model/Torso/Arm L/Forearm": [-45, 0, 0]}
AIM = {"Model/Torso/Arm R": [-85, 0, 0], "Model/Torso/Arm R/Forearm": [0, 0, 0],
       "Model/Torso/Arm L": [-80, -30, 0], "Model/Torso/Arm L/Forearm": [-20, 0, 0]}


def pose(**over):
    p = {k: [0, 0, 0] for k in PARTS}
    p.update(CARRY)
    p.update(over)
    return p


def clip(name, wrap, frames):
    tracks = {}
    for t, p in frames:
        for path, v in p.items():
            tracks.setdefault(path, []).append(key(t, v))
    return {"name": name, "wrap": wrap,
            "tracks": [{"path": k, "property": "rotation", "keys": v} for k, v in tracks.items()]}


def gait(name, T, swing, knee, lean):
    frames = []
    for i, s in enumerate([1, 0, -1, 0, 1]):
        t = T * i / 4
        bend = knee if i in (1, 3) else knee * 0.3
        frames.append((t, pose(**{"Model/Leg L": [-swing * s, 0, 0], "Model/Leg R": [swing * s, 0, 0],
                                  "Model/Leg L/Shin": [bend if s >= 0 else knee * 0.3, 0, 0],
                                  "Model/Leg R/Shin": [bend if s <= 0 else knee * 0.3, 0, 0],
                                  "Model/Torso": [lean, 3 * s, 0]})))
    return clip(name, "loop", frames)


def soldier_clips(idle=False):
    clips = [gait("walk", 1.0, 24, 30, 3), gait("run", 0.6, 42, 60, 12),
             clip("shoot", "loop", [(0, pose(**AIM)), (0.06, pose(**{**AIM, "Model/Torso": [-4, 0, 0]})), (0.25, pose(**AIM))])]
    if idle:
        clips.append(clip("idle", "loop", [(0, pose()), (1.5, pose(**{"Model/Torso/Head": [0, 15, 0]})),
                                           (3.0, pose(**{"Model/Torso/Head": [0, -15, 0]})), (4.5, pose())]))
    return json.dumps({"clips": clips}, separators=(",", ":"))


def capsule_limb(name, pos, rot, radius, length, color, children=None):
    return node(name, pos, rot, comps=[mesh("Capsule", color, radius=radius, height=length, center=[0, -length / 2 + radius * 0.5, 0], segments=8)],
                children=children)


def humanoid(head_comps):
    rifle = node("Rifle", [0, -0.28, 0], [90, 0, 0], comps=[mesh("Box", STEEL, size=[0.06, 0.1, 0.95], center=[0, 0, 0.25])],
                 children=[node("Stock", [0, -0.03, -0.2], comps=[mesh("Box", "#5a3f26", size=[0.07, 0.14, 0.3])]),
                           node("Magazine", [0, -0.1, 0.15], comps=[mesh("Box", STEEL, size=[0.05, 0.16, 0.08])]),
                           node("Muzzle", [0, 0, 0.74]),
                           node("Flash", [0, 0, 0.8], active=False,
                                comps=[mesh("Cone", "#ffd45a", shading="Additive", radius=0.09, height=0.3, axis="Z", center=[0, 0, 0.15],
                                            emission="#ffb020", cast_shadows=False)])])
    head = node("Head", [0, 0.55, 0], tag="Head", layer=13, comps=head_comps + [mesh("Sphere", SKIN, radius=0.12, center=[0, 0.12, 0])],
                children=[node("Helmet", [0, 0.17, 0], scale=[1, 0.72, 1.05], comps=[mesh("Sphere", HELMET, radius=0.16)]),
                          node("Brim", [0, 0.14, 0], comps=[mesh("Cylinder", HELMET, radius=0.17, height=0.03)]),
                          node("Goggles", [0, 0.13, 0.1], comps=[mesh("Box", "#1c1c1c", size=[0.18, 0.04, 0.04])])])
    arm = lambda side, x, extra: capsule_limb("Arm " + side, [x, 0.47, 0], None, 0.065, 0.34, OLIVE,
                                               [capsule_limb("Forearm", [0, -0.3, 0], None, 0.055, 0.3, OLIVE,
                                                             [node("Hand", [0, -0.27, 0], comps=[mesh("Sphere", SKIN, radius=0.05)])] + extra)])
    torso = node("Torso", [0, 1.02, 0], comps=[mesh("Box", OLIVE, size=[0.42, 0.52, 0.24], center=[0, 0.26, 0])],
                 children=[node("Vest", [0, 0.28, 0], comps=[mesh("Box", VEST, size=[0.45, 0.36, 0.28])]),
                           node("Pack", [0, 0.3, -0.18], comps=[mesh("Box", KHAKI, size=[0.32, 0.36, 0.14])]),
                           head, arm("L", -0.27, []), arm("R", 0.27, [rifle])])
    leg = lambda side, x: capsule_limb("Leg " + side, [x, 0.92, 0], None, 0.085, 0.46, KHAKI,
                                        [capsule_limb("Shin", [0, -0.44, 0], None, 0.075, 0.44, KHAKI,
                                                      [node("Boot", [0, -0.44, 0.05], comps=[mesh("Box", BOOT, size=[0.12, 0.1, 0.26], center=[0, 0.05, 0])])])])
    return node("Model", children=[node("Pelvis", [0, 0.95, 0], comps=[mesh("Box", KHAKI, size=[0.36, 0.2, 0.22])]),
                                   torso, leg("L", -0.11), leg("R", 0.11)])


FLASH = "Model/Torso/Arm R/Forearm/Rifle/Flash"
# The body ends at the shoulders: above it the head collider is the first thing a shot meets.
BODY = {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "center": [0, 0.75, 0]}
HEAD = {"type": "SphereCollider", "radius": 0.16, "center": [0, 0.13, 0]}


def soldier():
    return {"comment": "Path soldier: walks its path, runs once the player fires, stops to shoot when the level says.",
            **node("Soldier", tag="Flesh", layer=13,
                   comps=[{"type": "Animation", "clips_json": soldier_clips(), "clip": "walk", "play_automatically": True},
                          {"type": "PathFollower", "speed": 1.5, "orient": "yaw", "loop": "pingpong"},
                          {"type": "EnemyAi", "anim": ".", "muzzleFlash": FLASH, "deadReplacement": "targets/SoldierRagdoll"},
                          {"type": "MinimapMarker", "icon": "enemy"}, BODY],
                   children=[humanoid([HEAD])])}


def npc_soldier():
    return {"comment": "NPC soldier: patrols, watches for the player, shoots back; dies through CharacterDamage.",
            **node("NpcSoldier", tag="Flesh", layer=13,
                   comps=[{"type": "Animation", "clips_json": soldier_clips(idle=True), "clip": "idle", "play_automatically": True},
                          {"type": "AI", "anim": ".", "NPCAttackComponent": "."},
                          {"type": "NPCAttack", "muzzle": "Model/Torso/Arm R/Forearm/Rifle/Muzzle", "muzzleFlash": FLASH},
                          {"type": "CharacterDamage", "deadReplacement": "targets/SoldierRagdoll", "dieSound": "death_grunt"},
                          {"type": "MinimapMarker", "icon": "enemy"}, BODY],
                   children=[humanoid([HEAD, {"type": "LocationDamage", "damageMultiplier": 2}])])}


def ragdoll():
    chest = node("Chest", [0, 1.3, 0], comps=[{"type": "BoxCollider", "size": [0.45, 0.85, 0.3]}, {"type": "Rigidbody", "mass": 30},
                                             mesh("Box", OLIVE, size=[0.42, 0.52, 0.24], center=[0, -0.05, 0])],
                 children=[node("Vest", [0, 0, 0], comps=[mesh("Box", VEST, size=[0.45, 0.36, 0.28])]),
                           node("Head", [0, 0.35, 0], comps=[mesh("Sphere", SKIN, radius=0.12)],
                                children=[node("Helmet", [0, 0.05, 0], scale=[1, 0.72, 1.05], comps=[mesh("Sphere", HELMET, radius=0.16)])]),
                           node("Arm L", [-0.28, 0, 0], comps=[mesh("Capsule", OLIVE, radius=0.06, height=0.6)]),
                           node("Arm R", [0.28, 0, 0], comps=[mesh("Capsule", OLIVE, radius=0.06, height=0.6)])])
    pelvis = node("Pelvis", [0, 0.55, 0], comps=[{"type": "BoxCollider", "size": [0.38, 0.95, 0.26]}, {"type": "Rigidbody", "mass": 25},
                                                mesh("Box", KHAKI, size=[0.36, 0.2, 0.22], center=[0, 0.35, 0])],
                  children=[node("Leg L", [-0.11, -0.05, 0], comps=[mesh("Capsule", KHAKI, radius=0.08, height=0.85)]),
                            node("Leg R", [0.11, -0.05, 0], comps=[mesh("Capsule", KHAKI, radius=0.08, height=0.85)])])
    return {"comment": "Dead soldier: two loose bodies, removed after a while.",
            **node("SoldierRagdoll", comps=[{"type": "RemoveBody", "bodyStayTime": 12}], children=[chest, pelvis])}


def boom(name="Boom"):
    return node(name, active=False, comps=[{"type": "ParticleSystem", "preset": "Explosion", "play_on_awake": False, "loop": False}])


def helicopter():
    GREEN, DARK, GLASS = "#4d5a3c", "#25291f", "#203040"
    rotor = node("Rotor", [0, 1.45, 0.3], children=[
        node("Hub", comps=[mesh("Cylinder", DARK, radius=0.18, height=0.25)]),
        node("Blade A", comps=[mesh("Box", DARK, size=[10.5, 0.05, 0.35])]),
        node("Blade B", rot=[0, 90, 0], comps=[mesh("Box", DARK, size=[10.5, 0.05, 0.35])])])
    tail_rotor = node("Tail Rotor", [0.22, 1.1, -6.2], children=[node("Blade", comps=[mesh("Box", DARK, size=[0.05, 1.6, 0.18])])])
    clip = {"clips": [{"name": "Hover", "wrap": "loop", "tracks": [
        {"path": "Body/Rotor", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.1, [0, 120, 0]], [0.2, [0, 240, 0]], [0.3, [0, 360, 0]]]},
        {"path": "Body/Tail Rotor", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.05, [120, 0, 0]], [0.1, [240, 0, 0]], [0.15, [360, 0, 0]]]},
        {"path": "Body", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0], "ease": "smooth"}, {"t": 1.5, "v": [0, 0.35, 0], "ease": "smooth"}, {"t": 3.0, "v": [0, 0, 0]}]}]}]}
    body = node("Body", children=[
        node("Fuselage", [0, 0.6, 0.4], comps=[mesh("Capsule", GREEN, radius=0.95, height=4.2, axis="Z", segments=14)]),
        node("Cockpit", [0, 0.75, 2.0], comps=[mesh("Sphere", GLASS, radius=0.8, shading="Lit")]),
        node("Boom", [0, 0.95, -3.4], comps=[mesh("Cylinder", GREEN, radius=0.25, height=5.2, axis="Z")]),
        node("Fin", [0, 1.5, -5.9], comps=[mesh("Box", GREEN, size=[0.1, 1.3, 0.8])]),
        node("Stub Wings", [0, 0.3, 0.3], comps=[mesh("Box", DARK, size=[3.2, 0.12, 0.8])]),
        node("Skid L", [-0.9, -0.55, 0.4], comps=[mesh("Cylinder", DARK, radius=0.06, height=3.6, axis="Z")]),
        node("Skid R", [0.9, -0.55, 0.4], comps=[mesh("Cylinder", DARK, radius=0.06, height=3.6, axis="Z")]),
        rotor, tail_rotor])
    heli = node("Helicopter", tag="Helicopter", layer=0,
                comps=[{"type": "Animation", "clips_json": json.dumps(clip, separators=(",", ":")), "clip": "Hover", "play_automatically": True},
                       {"type": "BoxCollider", "size": [2.2, 2.2, 7.5], "center": [0, 0.6, -1.2]},
                       {"type": "ExplosiveObject", "hitPoints": 250, "radius": 12, "explosionDamage": 150, "explosionEffect": "Helicopter/Boom"},
                       {"type": "HeliBlast", "destroyedHeli": "Wreck", "OriginalHeli": "Helicopter", "fireParticle": "Wreck/Fire"}],
                children=[body, boom()])
    wreck = node("Wreck", active=False, children=[
        node("Hull", [0, 0.3, 0.2], rot=[0, 0, 18], comps=[mesh("Capsule", "#1e1e1c", radius=0.9, height=4.0, axis="Z")]),
        node("Broken Boom", [0.6, 0.25, -3.0], rot=[0, 25, 8], comps=[mesh("Cylinder", "#2a2a26", radius=0.24, height=3.6, axis="Z")]),
        node("Bent Blade", [1.5, 0.9, 0.6], rot=[10, 30, 25], comps=[mesh("Box", "#151515", size=[5.0, 0.05, 0.35])]),
        node("Fire", [0, 1.0, 0.4], active=False, comps=[{"type": "ParticleSystem", "preset": "Fire", "play_on_awake": True, "loop": True}])])
    return {"comment": "Helicopter target: explodes when its hit points run out, counts once, leaves a burning wreck.",
            **node("HelicopterTarget", children=[heli, wreck])}


def car():
    RED, DARK, GLASS, CHROME = "#8e2a22", "#1b1b1b", "#23313d", "#b8b8b0"
    wheels = [node("Wheel " + n, [x, 0.38, z], comps=[mesh("Cylinder", DARK, radius=0.38, height=0.26, axis="X", segments=12)])
              for n, x, z in (("FL", -0.85, 1.3), ("FR", 0.85, 1.3), ("BL", -0.85, -1.3), ("BR", 0.85, -1.3))]
    return {"comment": "Car target: counts as a kill on its first hit; explodes once wrecked.",
            **node("Car", tag="Car", layer=0,
                   comps=[{"type": "BoxCollider", "size": [1.9, 1.5, 4.3], "center": [0, 0.8, 0]},
                          {"type": "ExplosiveObject", "hitPoints": 120, "radius": 9, "explosionEffect": "Boom"}],
                   children=[node("Chassis", [0, 0.7, 0], comps=[mesh("Box", RED, size=[1.8, 0.6, 4.2])]),
                             node("Cabin", [0, 1.25, -0.3], comps=[mesh("Box", RED, size=[1.6, 0.55, 2.1])]),
                             node("Windows", [0, 1.27, -0.3], comps=[mesh("Box", GLASS, size=[1.62, 0.4, 1.9])]),
                             node("Bumper", [0, 0.5, 2.12], comps=[mesh("Box", CHROME, size=[1.8, 0.15, 0.1])]),
                             node("Lights", [0, 0.75, 2.11], comps=[mesh("Box", "#f4efc8", size=[1.5, 0.12, 0.05], emission="#6d6a50")])]
                   + wheels + [boom()])}


def drum():
    # The root is the drum's middle (placed half a drum above the ground): the blast starts
    # there, clear of the ground it stands on.
    return {"comment": "Explosive fuel drum (its origin is its middle, 0.47 m above the ground).",
            **node("ExplosiveDrum", tag="Metal", layer=0,
                   comps=[{"type": "CapsuleCollider", "radius": 0.32, "height": 0.95},
                          {"type": "ExplosiveObject", "hitPoints": 30, "radius": 7, "explosionDamage": 180, "explosionEffect": "Boom"}],
                   children=[node("Drum", comps=[mesh("Cylinder", "#b3241c", radius=0.3, height=0.92, segments=14)]),
                             node("Band Top", [0, 0.25, 0], comps=[mesh("Cylinder", "#e0c020", radius=0.305, height=0.07, segments=14)]),
                             node("Band Low", [0, -0.25, 0], comps=[mesh("Cylinder", "#e0c020", radius=0.305, height=0.07, segments=14)]),
                             boom()])}


def bullet_cam():
    # The camera rides behind and beside the bullet; "Finish" swings it round to watch the hit.
    cam_clip = {"clips": [
        {"name": "Ride", "wrap": "loop", "tracks": [
            {"path": "", "property": "position", "keys": [{"t": 0, "v": [0.25, 0.08, -0.6], "ease": "smooth"}, {"t": 2, "v": [-0.25, 0.12, -0.6], "ease": "smooth"}, {"t": 4, "v": [0.25, 0.08, -0.6]}]}]},
        {"name": "Finish", "wrap": "clamp_forever", "tracks": [
            {"path": "", "property": "position", "keys": [{"t": 0, "v": [0.25, 0.08, -0.6], "ease": "smooth"}, {"t": 0.8, "v": [2.5, 0.9, 1.2]}]},
            {"path": "", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0], "ease": "smooth"}, {"t": 0.8, "v": [15, -70, 0]}]}]}]}
    return {"comment": "The bullet camera's bullet: a small trigger that BulletMover flies to the last animal.",
            **node("BulletCam",
                   comps=[{"type": "SphereCollider", "radius": 0.06, "is_trigger": True},
                          {"type": "Rigidbody", "is_kinematic": True, "use_gravity": False},
                          {"type": "BulletMover"}],
                   children=[node("Slug", comps=[mesh("Capsule", "#c8a040", radius=0.012, height=0.06, axis="Z")]),
                             node("Trail", [0, 0, -0.3], comps=[mesh("Cylinder", "#ffffff", shading="Transparent", radius=0.006, height=0.5, axis="Z",
                                                                     tint=[1, 1, 1, 0.35], cast_shadows=False)]),
                             node("Camera", [0.25, 0.08, -0.6],
                                  comps=[{"type": "Camera", "fov": 45, "near_clip": 0.02, "far_clip": 1500, "depth": 5},
                                         {"type": "Animation", "clips_json": json.dumps(cam_clip, separators=(",", ":")), "clip": "Ride", "play_automatically": True},
                                         {"type": "Animator", "rules": ["Finish=true -> Finish 0.2"], "parameters": ["Finish"]}])])}


# --- the prisoner ----------------------------------------------------------------------------

SHIRT, JEANS, HAIR, ROPE, BAND = "#d9d4c4", "#34435e", "#2b1d14", "#a07a45", "#f2efe6"
# Hands tied behind the back: upper arms back and in, forearms folded to meet at the spine.
BOUND = {"Model/Torso/Arm L": [38, 0, 8], "Model/Torso/Arm L/Forearm": [8, 0, 55],
         "Model/Torso/Arm R": [38, 0, -8], "Model/Torso/Arm R/Forearm": [8, 0, -55]}
# Kneeling upright: the thighs straight down, the shins flat behind, the body lowered onto the
# knees, the head bowed.
KNEEL = {"Model/Leg L": [-4, 0, 0], "Model/Leg R": [-4, 0, 0], "Model/Leg L/Shin": [92, 0, 0],
         "Model/Leg R/Shin": [92, 0, 0], "Model/Torso": [6, 0, 0], "Model/Torso/Head": [24, 0, 0]}
KNEEL_DROP = -0.45


def ppose(drop=0.0, tilt=0.0, **over):
    """A prisoner's pose: the bound arms, the body `drop` metres down and tipped `tilt` degrees."""
    p = {k: [0, 0, 0] for k in PARTS}
    p.update(BOUND)
    p.update(over)
    return p, drop, tilt


def pclip(name, wrap, frames):
    tracks = {}
    for t, (p, drop, tilt) in frames:
        for path, v in p.items():
            tracks.setdefault((path, "rotation"), []).append(key(t, v))
        # Every clip sets the body's height and tilt, so none keeps the last one's.
        tracks.setdefault(("Model", "position"), []).append(key(t, [0, drop, 0]))
        tracks.setdefault(("Model", "rotation"), []).append(key(t, [tilt, 0, 0]))
    return {"name": name, "wrap": wrap,
            "tracks": [{"path": k[0], "property": k[1], "keys": v} for k, v in tracks.items()]}


def prisoner_clips():
    kneel = ppose(KNEEL_DROP, **KNEEL)
    sway = ppose(KNEEL_DROP, **{**KNEEL, "Model/Torso": [10, 4, 0], "Model/Torso/Head": [30, -8, 0]})
    half = ppose(-0.24, **{"Model/Leg L": [-85, 0, 0], "Model/Leg L/Shin": [85, 0, 0], "Model/Leg R": [-10, 0, 0],
                           "Model/Leg R/Shin": [95, 0, 0], "Model/Torso": [22, 0, 0], "Model/Torso/Head": [10, 0, 0]})
    stand = ppose(0.0, **{"Model/Torso/Head": [0, 0, 0]})
    run = []
    for i, s in enumerate([1, 0, -1, 0, 1]):
        bend = 60 if i in (1, 3) else 18
        run.append((0.64 * i / 4, ppose(0.0, **{"Model/Leg L": [-40 * s, 0, 0], "Model/Leg R": [40 * s, 0, 0],
                                               "Model/Leg L/Shin": [bend if s >= 0 else 18, 0, 0],
                                               "Model/Leg R/Shin": [bend if s <= 0 else 18, 0, 0],
                                               "Model/Torso": [16, 5 * s, 0]})))
    clips = [pclip("kneel", "loop", [(0, kneel), (2.2, sway), (4.4, kneel)]),
             pclip("rise", "clamp_forever", [(0, kneel), (0.55, half), (1.1, stand)]),
             pclip("run", "loop", run),
             pclip("stand", "loop", [(0, stand), (1.5, ppose(0.0, **{"Model/Torso": [4, 0, 0]})), (3.0, stand)]),
             pclip("down", "clamp_forever", [(0, kneel), (0.6, ppose(0.12, -84.0, **{"Model/Torso/Head": [-20, 0, 0]}))])]
    return json.dumps({"clips": clips}, separators=(",", ":"))


def prisoner_model():
    head = node("Head", [0, 0.55, 0], comps=[mesh("Sphere", SKIN, radius=0.12, center=[0, 0.12, 0])],
                children=[node("Hair", [0, 0.17, -0.02], scale=[1, 0.7, 1.05], comps=[mesh("Sphere", HAIR, radius=0.125)]),
                          node("Blindfold", [0, 0.13, 0], comps=[mesh("Cylinder", BAND, radius=0.127, height=0.05, segments=12)]),
                          node("Beard", [0, 0.05, 0.07], comps=[mesh("Box", HAIR, size=[0.16, 0.07, 0.06])])])
    rope = node("Rope", [0, -0.01, 0], comps=[mesh("Cylinder", ROPE, radius=0.035, height=0.16, axis="X", segments=8)])
    arm = lambda side, x, extra: capsule_limb("Arm " + side, [x, 0.47, 0], None, 0.06, 0.34, SHIRT,
                                               [capsule_limb("Forearm", [0, -0.3, 0], None, 0.05, 0.3, SKIN,
                                                             [node("Hand", [0, -0.27, 0], comps=[mesh("Sphere", SKIN, radius=0.05)],
                                                                   children=extra)])])
    torso = node("Torso", [0, 1.02, 0], comps=[mesh("Box", SHIRT, size=[0.4, 0.52, 0.22], center=[0, 0.26, 0])],
                 children=[node("Collar", [0, 0.5, 0.02], comps=[mesh("Box", "#bdb6a2", size=[0.2, 0.05, 0.18])]),
                           head, arm("L", -0.26, [rope]), arm("R", 0.26, [])])
    leg = lambda side, x: capsule_limb("Leg " + side, [x, 0.92, 0], None, 0.08, 0.46, JEANS,
                                        [capsule_limb("Shin", [0, -0.44, 0], None, 0.07, 0.44, JEANS,
                                                      [node("Foot", [0, -0.44, 0.05], comps=[mesh("Box", SKIN, size=[0.1, 0.07, 0.24], center=[0, 0.035, 0])])])])
    return node("Model", children=[node("Pelvis", [0, 0.95, 0], comps=[mesh("Box", JEANS, size=[0.34, 0.2, 0.2])]),
                                   torso, leg("L", -0.11), leg("R", 0.11)])


def prisoner():
    # Kneeling he is 1.35 m tall; Prisoner stands the collider up when he runs.
    return {"comment": "Prisoner: kneels bound under guard, runs his route to the escape point once the guards are down; "
                       "a shot of the player's at him fails the mission.",
            **node("Prisoner", tag="Prisoner", layer=0,
                   comps=[{"type": "Animation", "clips_json": prisoner_clips(), "clip": "kneel", "play_automatically": True},
                          {"type": "PathFollower", "enabled": False, "speed": 4.5, "orient": "yaw", "loop": "once",
                           "closed_loop": False},
                          {"type": "Prisoner", "anim": "."},
                          {"type": "CapsuleCollider", "radius": 0.32, "height": 1.35, "center": [0, 0.675, 0]}],
                   children=[prisoner_model()])}


# --- zombies ---------------------------------------------------------------------------------

ROT, RAG, RAG_DARK, BONE, GORE = "#7f9a6a", "#5b4a3a", "#3a3128", "#c9c2a0", "#5e1410"
ZPARTS = PARTS
# Arms held forward, the classic reach; the head hangs to one side.
REACH = {"Model/Torso/Arm L": [-80, 8, 0], "Model/Torso/Arm L/Forearm": [-10, 0, 0],
         "Model/Torso/Arm R": [-70, -8, 0], "Model/Torso/Arm R/Forearm": [-18, 0, 0],
         "Model/Torso/Head": [8, 0, 14]}


def zpose(**over):
    p = {k: [0, 0, 0] for k in ZPARTS}
    p.update(REACH)
    p.update(over)
    return p


def zgait(name, T, swing, knee, lean, drag):
    """A limping walk: the left leg swings wide, the right drags (`drag` < 1)."""
    frames = []
    for i, s in enumerate([1, 0, -1, 0, 1]):
        t = T * i / 4
        bend = knee if i in (1, 3) else knee * 0.3
        frames.append((t, zpose(**{"Model/Leg L": [-swing * s, 0, 0], "Model/Leg R": [swing * drag * s, 0, 0],
                                   "Model/Leg L/Shin": [bend if s >= 0 else knee * 0.3, 0, 0],
                                   "Model/Leg R/Shin": [knee * 0.2, 0, 0],
                                   "Model/Torso": [lean, 6 * s, 5 * s],
                                   "Model/Torso/Arm L": [-80 + 10 * s, 8, 0], "Model/Torso/Arm R": [-70 - 10 * s, -8, 0]})))
    return clip(name, "loop", frames)


def zombie_clips():
    raised = {"Model/Torso/Arm L": [-150, 10, 0], "Model/Torso/Arm R": [-150, -10, 0],
              "Model/Torso/Arm L/Forearm": [-30, 0, 0], "Model/Torso/Arm R/Forearm": [-30, 0, 0]}
    clips = [zgait("shamble", 1.6, 20, 24, 14, 0.4), zgait("run", 0.7, 40, 55, 24, 0.9),
             clip("idle", "loop", [(0, zpose()), (1.2, zpose(**{"Model/Torso": [10, 0, 6], "Model/Torso/Head": [20, 10, 20]})),
                                   (2.4, zpose())]),
             clip("attack", "loop", [(0, zpose(**raised, **{"Model/Torso": [-6, 0, 0]})),
                                     (0.35, zpose(**{"Model/Torso": [28, 0, 0], "Model/Torso/Arm L": [-40, 10, 0],
                                                     "Model/Torso/Arm R": [-40, -10, 0]})),
                                     (0.6, zpose(**{"Model/Torso": [20, 0, 0]})),
                                     (1.2, zpose(**raised, **{"Model/Torso": [-6, 0, 0]}))]),
             clip("hit", "once", [(0, zpose()), (0.12, zpose(**{"Model/Torso": [-25, 0, -10], "Model/Torso/Head": [-30, 0, 0]})),
                                  (0.45, zpose())])]
    return json.dumps({"clips": clips}, separators=(",", ":"))


def zombie_model(shirt):
    head = node("Head", [0, 0.55, 0], tag="Head", layer=13, comps=[HEAD, mesh("Sphere", ROT, radius=0.13, center=[0, 0.12, 0])],
                children=[node("Jaw", [0, 0.04, 0.06], comps=[mesh("Box", "#4b5c3e", size=[0.14, 0.05, 0.08])]),
                          node("Eye L", [-0.045, 0.15, 0.11], comps=[mesh("Sphere", "#e8ff9a", radius=0.02, emission="#b8e060", cast_shadows=False)]),
                          node("Eye R", [0.045, 0.15, 0.11], comps=[mesh("Sphere", "#e8ff9a", radius=0.02, emission="#b8e060", cast_shadows=False)]),
                          node("Hair", [0, 0.22, -0.03], scale=[1, 0.5, 1], comps=[mesh("Sphere", "#2a2620", radius=0.12)])])
    arm = lambda side, x: capsule_limb("Arm " + side, [x, 0.47, 0], None, 0.06, 0.34, shirt,
                                       [capsule_limb("Forearm", [0, -0.3, 0], None, 0.05, 0.3, ROT,
                                                     [node("Hand", [0, -0.27, 0], comps=[mesh("Sphere", ROT, radius=0.05)])])])
    torso = node("Torso", [0, 1.02, 0], comps=[mesh("Box", shirt, size=[0.4, 0.5, 0.22], center=[0, 0.26, 0])],
                 children=[node("Wound", [0.08, 0.3, 0.112], comps=[mesh("Box", GORE, size=[0.12, 0.14, 0.01])]),
                           node("Ribs", [-0.1, 0.12, 0.112], comps=[mesh("Box", BONE, size=[0.1, 0.06, 0.01])]),
                           head, arm("L", -0.26), arm("R", 0.26)])
    leg = lambda side, x: capsule_limb("Leg " + side, [x, 0.92, 0], None, 0.08, 0.46, RAG_DARK,
                                       [capsule_limb("Shin", [0, -0.44, 0], None, 0.07, 0.44, RAG_DARK,
                                                     [node("Foot", [0, -0.44, 0.05], comps=[mesh("Box", "#1d1a16", size=[0.11, 0.09, 0.24], center=[0, 0.05, 0])])])])
    return casting_no_shadow(node("Model", children=[node("Pelvis", [0, 0.95, 0], comps=[mesh("Box", RAG_DARK, size=[0.34, 0.2, 0.2])]),
                                                     torso, leg("L", -0.11), leg("R", 0.11)]))


def casting_no_shadow(tree):
    """A zombie casts no moon shadow: the dim moon's shadow of a walker falls in the dark where
    it barely shows, and a wave walking through the shadow map would have it drawn again every
    frame (about a third of a night frame on a software rasteriser). Still scenery keeps its
    shadows, drawn once while the view holds still."""
    for c in tree.get("components", []):
        if c.get("type") == "MeshRenderer":
            c["cast_shadows"] = False
    for child in tree.get("children", []):
        casting_no_shadow(child)
    return tree


def zombie(shirt=RAG):
    return {"comment": "Zombie: leaves its cover, shambles along its route, runs the last stretch and claws at the "
                       "player's post; only a head hit kills it (ZombieWalker, CharacterDamage).",
            **node("Zombie", tag="Flesh", layer=13,
                   comps=[{"type": "Animation", "clips_json": zombie_clips(), "clip": "idle", "play_automatically": True},
                          # The NPC core's agent, steered by the walker: no soldier's eyes, ears or rifle.
                          {"type": "AI", "soldierBrain": False, "hearingRange": 0, "walkSpeed": 1.1, "runSpeed": 3.2},
                          {"type": "ZombieWalker", "anim": "."},
                          {"type": "CharacterDamage", "deadReplacement": "targets/ZombieCorpse", "dieSound": "death_grunt",
                           "bodyStayTime": 8},
                          {"type": "MinimapMarker", "icon": "enemy"}, BODY],
                   children=[zombie_model(shirt)])}


def zombie_death_clip():
    """The fall of a zombie shot in the head: the head snaps back, the knees give, and it topples
    backward (away from the shot) to lie on its back, arms flung past its head. The whole model
    turns about its feet; lying, the back would be half in the ground, so it rises by the
    torso's half depth."""
    arms = lambda pitch, spread: {"Model/Torso/Arm L": [pitch, spread, 0], "Model/Torso/Arm R": [pitch, -spread, 0]}
    frames = [(0, zpose()),
              (0.3, zpose(**arms(-130, 20), **{"Model/Torso": [-15, 0, 0], "Model/Torso/Head": [-35, 0, 10],
                                                "Model/Leg L": [-20, 0, 0], "Model/Leg R": [-10, 0, 0],
                                                "Model/Leg L/Shin": [40, 0, 0], "Model/Leg R/Shin": [30, 0, 0]})),
              (0.8, zpose(**arms(-160, 40), **{"Model/Torso": [-5, 0, 0], "Model/Torso/Head": [-20, 0, 25],
                                                "Model/Leg L": [-10, 0, 0], "Model/Leg R": [5, 0, 0],
                                                "Model/Leg L/Shin": [15, 0, 0], "Model/Leg R/Shin": [10, 0, 0]})),
              (1.0, zpose(**arms(-170, 50), **{"Model/Torso/Head": [-10, 0, 30], "Model/Leg L": [-8, 0, 0],
                                                "Model/Leg R": [4, 0, 0], "Model/Leg L/Shin": [12, 0, 0],
                                                "Model/Leg R/Shin": [8, 0, 0]}))]
    c = clip("death", "clamp_forever", frames + [(t, {"Model": r}) for t, r in
                                                   ((0, [0, 0, 0]), (0.3, [-10, 0, 0]), (0.8, [-84, 0, 0]), (1.0, [-90, 0, 0]))])
    c["tracks"].append({"path": "Model", "property": "position", "keys": [
        key(0, [0, 0, 0]), key(0.3, [0, -0.05, 0]), key(0.8, [0, 0.1, -0.2]), key(1.0, [0, 0.12, -0.25])]})
    return c


def without_colliders(n):
    """A copy of a model with no colliders and no target tag or layer: what lies on the ground
    is no longer shot at."""
    out = {k: v for k, v in n.items() if k not in ("tag", "layer", "components", "children")}
    comps = [c for c in n.get("components", []) if not c["type"].endswith("Collider")]
    if comps:
        out["components"] = comps
    if n.get("children"):
        out["children"] = [without_colliders(c) for c in n["children"]]
    return out


def zombie_corpse(shirt=RAG):
    return {"comment": "A fallen zombie: the zombie's model playing its death fall, then lying still until removed.",
            **node("ZombieCorpse", comps=[{"type": "Animation", "clips_json": json.dumps({"clips": [zombie_death_clip()]}, separators=(",", ":")),
                                           "clip": "death", "play_automatically": True},
                                          {"type": "RemoveBody", "bodyStayTime": 8}],
                   children=[without_colliders(zombie_model(shirt))])}


def main():
    for name, fn in (("Soldier", soldier), ("NpcSoldier", npc_soldier), ("SoldierRagdoll", ragdoll), ("Helicopter", helicopter),
                     ("Car", car), ("ExplosiveDrum", drum), ("BulletCam", bullet_cam), ("Prisoner", prisoner),
                     ("Zombie", zombie), ("ZombieCorpse", zombie_corpse)):
        path = os.path.join(HERE, name + ".json")
        with open(path, "w") as f:
            json.dump(fn(), f, indent=1)
            f.write("\n")
        print("wrote", path)


if __name__ == "__main__":
    main()
