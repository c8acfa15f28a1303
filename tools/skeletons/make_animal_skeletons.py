#!/usr/bin/env python3
"""Writes the skeletons of the savanna animals, of the prehistoric herd and of the Australian herd,
assets/skeletons/<kind>.json, from the rigs of their art (assets/art/animals/<kind>/rig.json: pivots, positions, parents, draw order).

Every skeleton gets the same set of animations, tuned per kind where a part calls for it:
  "swing"        idle: breathing bob (feet stay planted), head nod, tail sway, ears, trunk, arms, sail
                 (loops)
  "swing blink"  the same cycle with one blink (eyes slot to eyes_closed) and a "Blink" event
  "happy"        happy mouth, a hop with a "Step" on landing, then a wiggle; "Call" at the start
  "fly"          carried: legs dangling and paddling, tail swinging, head looking about
  "fly blink"    the same with one blink and a "Blink" event
  "underwater"   eyes closed, cheeks puffed, slow floaty paddling, and once a cycle a "blub" of
                 the mouth with an "open_mouth" event (bubbles from the mouth)
  "underwater blink"  the same with the eyes peeking open once
  "touch"        a short start when touched (one-shot)
and the underscore names of the animation vocabulary ("swing_blink", "flying", "flying_blink",
"underwater_blink") as copies. Joints stay within about +-20 degrees, so parts that join the body
without an outline never show a seam.

The Australian herd adds two things: the kangaroo's joey bobs in its pouch along with every
animation, and a rig that lists "colors" (the chameleon) gets, for each colour, its coloured parts'
pictures in their slots and a variant of every name of the animation table that shows them
("swing_red", "flying_blink_red"); its own animations show its own pictures.

Run from the repository root:  python3 tools/skeletons/make_animal_skeletons.py
(deterministic; writes one file per kind and prints their names).
"""

import copy
import json
import os
import sys

KINDS = ["elephant", "crocodile", "zebra", "hippo", "giraffe", "flamingo", "rhino", "lion",
         # the prehistoric herd
         "trex", "triceratops", "brontosaurus", "stegosaurus", "mammouth", "spinosaurus", "elasmosaurus",
         "glyptodon"]
# The polar herd.
POLAR_KINDS = ["polarbear", "penguin", "walrus", "seal", "reindeer", "arcticfox", "puffin", "snowyowl"]
KINDS = KINDS + POLAR_KINDS
# The Australian herd.
AUSTRALIA_KINDS = ["kangaroo", "koala", "platypus", "kiwi", "wombat", "echidna", "lemur", "chamaleon"]
KINDS += AUSTRALIA_KINDS
SLOT_PARTS = {"eyes_open": "eyes", "eyes_closed": "eyes", "mouth_happy": "mouth", "mouth_closed": "mouth"}

# Cubic Beziers that follow a sine closely: from a zero crossing out to a peak, and back in.
OUT = [0.333, 0.524, 0.667, 1]
IN = [0.333, 0, 0.667, 0.476]
EASE = [0.42, 0, 0.58, 1]

SWING_T, HAPPY_T, FLY_T, UNDER_T, TOUCH_T = 2.4, 1.6, 1.0, 3.0, 0.6


def r3(v):
    return round(v + 0.0, 3)


def wave(period, amp, cycles=1, phase=0, offset=0.0):
    """(time, value, curve) keys of a sine of `cycles` whole cycles over `period` seconds, starting
    `phase` quarter cycles in; it ends where it starts, so a looping animation has no jump."""
    shape = [0, 1, 0, -1]
    keys = []
    n = 4 * cycles
    for k in range(n + 1):
        s = shape[(k + phase) % 4]
        keys.append((r3(period * k / n), offset + amp * s, OUT if s == 0 else IN))
    return keys


def rotate(keys):
    out = []
    for t, v, curve in keys:
        key = {"time": t, "angle": r3(v)}
        if curve != "linear":
            key["curve"] = curve
        out.append(key)
    return out


def translate(keys, axis="y"):
    out = []
    for t, v, curve in keys:
        key = {"time": t, "x": r3(v) if axis == "x" else 0, "y": r3(v) if axis == "y" else 0}
        if curve != "linear":
            key["curve"] = curve
        out.append(key)
    return out


def scale(keys, ax, ay, base=(1, 1)):
    """Keys of a unit wave s: the scale is (bx + ax * s, by + ay * s)."""
    out = []
    for t, v, curve in keys:
        key = {"time": t, "x": r3(base[0] + ax * v), "y": r3(base[1] + ay * v)}
        if curve != "linear":
            key["curve"] = curve
        out.append(key)
    return out


def held(period, value):
    return [(0, value, "linear"), (period, value, "linear")]


def steps(points, curve=EASE):
    """Explicit (time, value) points, eased between them."""
    return [(r3(t), v, curve) for t, v in points]


class Rig:
    def __init__(self, kind, rig):
        self.kind = kind
        self.rig = rig
        self.parts = {p["name"]: p for p in rig["parts"]}
        # Parents before their children (the body first), each level in draw order.
        names = [n for n in self.parts if n not in SLOT_PARTS]
        self.bones, placed = [], set()
        while len(self.bones) < len(names):
            for n in names:
                parent = self.parts[n]["parent"]
                if n not in placed and (parent is None or parent in placed):
                    self.bones.append(n)
                    placed.add(n)
        # Flippers paddle as legs do; a biped's little arms wave on their own.
        self.legs = [n for n in self.bones if n.startswith("leg_") or n.startswith("flipper_")]
        self.ears = [n for n in self.bones if n.startswith("ear_")]
        self.arms = [n for n in self.bones if n.startswith("arm_")]

    def has(self, name):
        return name in self.parts

    def leg_phase(self, leg):
        # Diagonal pairs swing together, the other pair half a cycle later.
        if leg in ("leg_front_near", "leg_back_far", "leg_near", "flipper_front_near", "flipper_back_far"):
            return 0
        return 2


def bone_entry(anim, bone, kind, keys):
    anim.setdefault("bones", {}).setdefault(bone, {})[kind] = keys


def blink(anim, at, length=0.15, event=True):
    anim.setdefault("slots", {})["eyes"] = {
        "attachment": [{"time": 0, "name": "eyes_open"}, {"time": r3(at), "name": "eyes_closed"},
                       {"time": r3(at + length), "name": "eyes_open"}]}
    if event:
        anim.setdefault("events", []).append({"time": r3(at), "name": "Blink"})


def swing(rig):
    T = SWING_T
    a = {"duration": T}
    low = rig.kind == "crocodile"
    bob = 0.02 if low else 0.035
    # Breathing: the body rises and sinks; the legs move the other way so the feet stay planted.
    bone_entry(a, "body", "translate", translate(wave(T, bob)))
    for leg in rig.legs:
        bone_entry(a, leg, "translate", translate(wave(T, -bob)))
    if rig.has("neck"):
        bone_entry(a, "neck", "rotate", rotate(wave(T, 2, phase=3)))
        bone_entry(a, "head", "rotate", rotate(wave(T, 2.5, phase=2)))
    else:
        bone_entry(a, "head", "rotate", rotate(wave(T, 3, phase=3)))
    if rig.has("tail"):
        bone_entry(a, "tail", "rotate", rotate(wave(T, 6 if low else 12, phase=1)))
    for i, ear in enumerate(rig.ears):
        bone_entry(a, ear, "rotate", rotate(wave(T, 6, cycles=2, phase=i)))
    if rig.has("trunk"):
        bone_entry(a, "trunk", "rotate", rotate(wave(T, 6, phase=2)))
    if rig.has("mane"):
        bone_entry(a, "mane", "rotate", rotate(wave(T, 1.5, phase=0)))
    if rig.has("wing"):
        bone_entry(a, "wing", "rotate", rotate(wave(T, 3, phase=1)))
    for i, arm in enumerate(rig.arms):
        bone_entry(a, arm, "rotate", rotate(wave(T, 8, cycles=2, phase=i)))
    if rig.has("sail"):
        bone_entry(a, "sail", "rotate", rotate(wave(T, 1.5, phase=1)))
    return a


def happy(rig):
    T = HAPPY_T
    a = {"duration": T}
    a["slots"] = {"mouth": {"attachment": [{"time": 0, "name": "mouth_happy"}]}}
    # A hop (up with an ease-out, down with an ease-in), then a wiggle on the spot.
    hop = 0.16 if rig.kind == "crocodile" else 0.22
    bone_entry(a, "root", "translate", translate([(0, 0, OUT), (0.3, hop, IN), (0.6, 0, "linear"), (T, 0, "linear")]))
    bone_entry(a, "body", "rotate", rotate(steps([(0, 0), (0.6, 0), (0.85, 3), (1.1, 0), (1.35, -3), (T, 0)])))
    for leg in rig.legs:
        front = "front" in leg or leg == "leg_near"
        tuck = 12 if front else -12
        bone_entry(a, leg, "rotate", rotate(steps([(0, 0), (0.3, tuck), (0.6, 0), (T, 0)])))
    if rig.has("neck"):
        bone_entry(a, "neck", "rotate", rotate(wave(T, 6, cycles=2, phase=1)))
        bone_entry(a, "head", "rotate", rotate(wave(T, 6, cycles=2, phase=0)))
    else:
        bone_entry(a, "head", "rotate", rotate(wave(T, 8, cycles=2, phase=1)))
    if rig.has("tail"):
        bone_entry(a, "tail", "rotate", rotate(wave(T, 18, cycles=3)))
    for i, ear in enumerate(rig.ears):
        bone_entry(a, ear, "rotate", rotate(wave(T, 12, cycles=4, phase=i)))
    if rig.has("trunk"):
        bone_entry(a, "trunk", "rotate", rotate(wave(T, 7, cycles=2, phase=1, offset=10)))
    if rig.has("mane"):
        bone_entry(a, "mane", "rotate", rotate(wave(T, 3, cycles=2, phase=1)))
    if rig.has("wing"):
        bone_entry(a, "wing", "rotate", rotate(wave(T, 14, cycles=4)))
    for i, arm in enumerate(rig.arms):
        bone_entry(a, arm, "rotate", rotate(wave(T, 20, cycles=4, phase=2 * i)))
    if rig.has("sail"):
        bone_entry(a, "sail", "rotate", rotate(wave(T, 3, cycles=2, phase=1)))
    a["events"] = [{"time": 0.02, "name": "Call"}, {"time": 0.6, "name": "Step"}]
    return a


def fly(rig):
    T = FLY_T
    a = {"duration": T}
    # Held up: the legs hang a little lower and paddle, the tail swings.
    for leg in rig.legs:
        bone_entry(a, leg, "rotate", rotate(wave(T, 18, phase=rig.leg_phase(leg))))
        bone_entry(a, leg, "translate", translate(held(T, -0.03)))
    bone_entry(a, "body", "rotate", rotate(wave(T, 2.5, phase=3)))
    if rig.has("neck"):
        bone_entry(a, "neck", "rotate", rotate(wave(T, 4, phase=2)))
        bone_entry(a, "head", "rotate", rotate(wave(T, 4, phase=1)))
    else:
        bone_entry(a, "head", "rotate", rotate(wave(T, 5, phase=2)))
    if rig.has("tail"):
        bone_entry(a, "tail", "rotate", rotate(wave(T, 12 if rig.kind == "crocodile" else 16, phase=1)))
    for i, ear in enumerate(rig.ears):
        bone_entry(a, ear, "rotate", rotate(wave(T, 10, cycles=2, phase=i)))
    if rig.has("trunk"):
        bone_entry(a, "trunk", "rotate", rotate(wave(T, 12, phase=1)))
    if rig.has("mane"):
        bone_entry(a, "mane", "rotate", rotate(wave(T, 2, phase=2)))
    if rig.has("wing"):
        bone_entry(a, "wing", "rotate", rotate(wave(T, 20, cycles=2)))
    for i, arm in enumerate(rig.arms):
        bone_entry(a, arm, "rotate", rotate(wave(T, 18, cycles=2, phase=2 * i)))
    if rig.has("sail"):
        bone_entry(a, "sail", "rotate", rotate(wave(T, 2, phase=2)))
    return a


def underwater(rig):
    T = UNDER_T
    a = {"duration": T}
    # Once a cycle the mouth opens for a "blub": the "open_mouth" event lets bubbles rise from it.
    a["slots"] = {"eyes": {"attachment": [{"time": 0, "name": "eyes_closed"}]},
                  "mouth": {"attachment": [{"time": 0, "name": "mouth_closed"}, {"time": 2.2, "name": "mouth_happy"},
                                           {"time": 2.5, "name": "mouth_closed"}]}}
    a["events"] = [{"time": 2.2, "name": "open_mouth"}]
    # Holding its breath: cheeks puffed (a fuller mouth, a slightly rounder head), drifting.
    bone_entry(a, "mouth", "scale", scale(wave(T, 1, cycles=2), 0.1, 0.1, base=(1.3, 1.25)))
    bone_entry(a, "head", "scale", scale(wave(T, 1, cycles=2), 0.025, 0.03))
    bone_entry(a, "body", "rotate", rotate(wave(T, 4)))
    bone_entry(a, "body", "translate", translate(wave(T, 0.05, phase=1)))
    for leg in rig.legs:
        bone_entry(a, leg, "rotate", rotate(wave(T, 12, phase=rig.leg_phase(leg))))
    if rig.has("neck"):
        bone_entry(a, "neck", "rotate", rotate(wave(T, 3, phase=3)))
    if rig.has("tail"):
        bone_entry(a, "tail", "rotate", rotate(wave(T, 8, phase=1)))
    for i, ear in enumerate(rig.ears):
        bone_entry(a, ear, "rotate", rotate(wave(T, 6, phase=i)))
    if rig.has("trunk"):
        bone_entry(a, "trunk", "rotate", rotate(wave(T, 6, phase=1, offset=10)))
    if rig.has("mane"):
        bone_entry(a, "mane", "rotate", rotate(wave(T, 2, phase=2)))
    if rig.has("wing"):
        bone_entry(a, "wing", "rotate", rotate(wave(T, 6, phase=1)))
    for i, arm in enumerate(rig.arms):
        bone_entry(a, arm, "rotate", rotate(wave(T, 10, phase=2 * i)))
    if rig.has("sail"):
        bone_entry(a, "sail", "rotate", rotate(wave(T, 2, phase=2)))
    return a


def touch(rig):
    T = TOUCH_T
    a = {"duration": T}
    a["slots"] = {"mouth": {"attachment": [{"time": 0, "name": "mouth_happy"}]}}
    bone_entry(a, "root", "translate", translate([(0, 0, OUT), (0.15, 0.08, IN), (0.3, 0, "linear"), (T, 0, "linear")]))
    head = "neck" if rig.has("neck") else "head"
    bone_entry(a, head, "rotate", rotate(steps([(0, 0), (0.15, 8), (0.42, -3), (T, 0)])))
    if rig.has("tail"):
        bone_entry(a, "tail", "rotate", rotate(steps([(0, 0), (0.2, 15), (0.4, -10), (T, 0)])))
    for ear in rig.ears:
        bone_entry(a, ear, "rotate", rotate(steps([(0, 0), (0.15, 12), (T, 0)])))
    if rig.has("trunk"):
        bone_entry(a, "trunk", "rotate", rotate(steps([(0, 0), (0.15, 16), (T, 0)])))
    for arm in rig.arms:
        bone_entry(a, arm, "rotate", rotate(steps([(0, 0), (0.15, 18), (T, 0)])))
    return a


# The Australian herd's own parts and the chameleon's colours.
# A joey peeks out of the kangaroo's pouch: it bobs, pops up when happy and ducks in under water.
JOEY = {
    "swing": lambda: {"translate": translate(wave(SWING_T, 0.015, phase=1)), "rotate": rotate(wave(SWING_T, 5, cycles=2))},
    "happy": lambda: {"translate": translate([(0, 0, OUT), (0.3, 0.06, IN), (0.6, 0, "linear"), (HAPPY_T, 0, "linear")]),
                      "rotate": rotate(wave(HAPPY_T, 8, cycles=2, phase=1))},
    "fly": lambda: {"rotate": rotate(wave(FLY_T, 8, phase=2))},
    "underwater": lambda: {"translate": translate(held(UNDER_T, -0.09))},
    "touch": lambda: {"rotate": rotate(steps([(0, 0), (0.15, 10), (TOUCH_T, 0)])),
                      "translate": translate(steps([(0, 0), (0.15, 0.03), (TOUCH_T, 0)]))},
}
# Every animation and the cycle it follows.
CYCLE_OF = {"swing": "swing", "swing blink": "swing", "swing_blink": "swing", "happy": "happy", "fly": "fly",
            "fly blink": "fly", "flying": "fly", "flying_blink": "fly", "underwater": "underwater",
            "underwater blink": "underwater", "underwater_blink": "underwater", "touch": "touch"}
# The names a colour modifier is appended to.
TABLE_NAMES = ["happy", "swing", "swing_blink", "touch", "underwater", "underwater_blink", "flying", "flying_blink"]


def australia_extras(r, slots, anims):
    if r.has("joey"):
        for name, a in anims.items():
            for kind, keys in JOEY[CYCLE_OF[name]]().items():
                bone_entry(a, "joey", kind, keys)
    colors = r.rig.get("colors")
    if not colors:
        return
    # The chameleon: each coloured part has one picture per colour in its slot, and every name of the
    # table has a variant per colour ("swing_red") that shows them; its own animations show its own.
    coloured = [n for n in r.bones if r.parts[n].get("colors")]
    for _, slot in slots:
        p = r.parts.get(slot["name"])
        if p is None or not p.get("colors"):
            continue
        base = slot["attachments"][slot["name"]]
        for color in colors:
            variant = dict(base)
            variant["image"] = "art/animals/%s/%s" % (r.kind, p["colors"][color])
            slot["attachments"]["%s_%s" % (slot["name"], color)] = variant
    for a in anims.values():
        for n in coloured:
            a.setdefault("slots", {})[n] = {"attachment": [{"time": 0, "name": n}]}
    for name in TABLE_NAMES:
        for color in colors:
            v = copy.deepcopy(anims[name])
            for n in coloured:
                v["slots"][n] = {"attachment": [{"time": 0, "name": "%s_%s" % (n, color)}]}
            anims["%s_%s" % (name, color)] = v


def build(kind, rig):
    r = Rig(kind, rig)
    ppu = float(rig["pixelsPerUnit"])
    bones = [{"name": "root"}]
    for name in r.bones:
        p = r.parts[name]
        bones.append({"name": name, "parent": p["parent"] or "root", "x": r3(p["local"][0]), "y": r3(p["local"][1])})
    # The eyes and the mouth get bones of their own on the head, so they can be puffed or squinted.
    for slot in ("eyes", "mouth"):
        member = next(p for p in rig["parts"] if SLOT_PARTS.get(p["name"]) == slot)
        bones.append({"name": slot, "parent": member["parent"], "x": r3(member["local"][0]), "y": r3(member["local"][1])})

    def attachment(p):
        w, h = p["size"]
        px, py = p["pivot"]
        return {"image": "art/animals/%s/%s" % (kind, p["file"]), "width": r3(w / ppu), "height": r3(h / ppu),
                "pivotX": round(px / w, 4), "pivotY": round(1 - py / h, 4)}

    slots = []
    for name in r.bones:
        p = r.parts[name]
        slots.append((p["order"], {"name": name, "bone": name, "attachment": name if p["visible"] else None,
                                   "attachments": {name: attachment(p)}}))
    for slot in ("eyes", "mouth"):
        members = [p for p in rig["parts"] if SLOT_PARTS.get(p["name"]) == slot]
        shown = next((p["name"] for p in members if p["visible"]), None)
        slots.append((min(p["order"] for p in members),
                      {"name": slot, "bone": slot, "attachment": shown,
                       "attachments": {p["name"]: attachment(p) for p in members}}))
    slots.sort(key=lambda s: s[0])

    anims = {}
    anims["swing"] = swing(r)
    anims["swing blink"] = copy.deepcopy(anims["swing"])
    blink(anims["swing blink"], 1.05)
    anims["happy"] = happy(r)
    anims["fly"] = fly(r)
    anims["fly blink"] = copy.deepcopy(anims["fly"])
    blink(anims["fly blink"], 0.42, length=0.14)
    anims["underwater"] = underwater(r)
    anims["underwater blink"] = copy.deepcopy(anims["underwater"])
    anims["underwater blink"]["slots"]["eyes"] = {"attachment": [
        {"time": 0, "name": "eyes_closed"}, {"time": 1.3, "name": "eyes_open"}, {"time": 1.65, "name": "eyes_closed"}]}
    anims["touch"] = touch(r)
    # The animation vocabulary's own spellings.
    anims["swing_blink"] = copy.deepcopy(anims["swing blink"])
    anims["flying"] = copy.deepcopy(anims["fly"])
    anims["flying_blink"] = copy.deepcopy(anims["fly blink"])
    anims["underwater_blink"] = copy.deepcopy(anims["underwater blink"])

    australia_extras(r, slots, anims)

    return {
        "skeleton": {"height": r3(rig["fullSize"][1])},
        "bones": bones,
        "slots": [s for _, s in slots],
        "events": {"Step": {}, "Call": {}, "Blink": {}, "open_mouth": {}},
        "mix": {"default": 0.2},
        "animations": anims,
    }


def compact_json(value, indent=0, width=110):
    """JSON with small objects and lists on one line (one key per line), the rest indented."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = ["%s%s: %s" % (pad, json.dumps(k), compact_json(v, indent + 2, width)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + compact_json(v, indent + 2, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    for kind in KINDS:
        with open(os.path.join(root, "assets", "art", "animals", kind, "rig.json")) as f:
            rig = json.load(f)
        data = build(kind, rig)
        out = os.path.join(root, "assets", "skeletons", kind + ".json")
        with open(out, "w") as f:
            f.write(compact_json(data) + "\n")
        print(os.path.relpath(out, root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
