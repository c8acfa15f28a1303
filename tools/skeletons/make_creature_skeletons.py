#!/usr/bin/env python3
"""Writes the skeletons of the shore's small creatures, assets/skeletons/<creature>.json, from the rigs
of their art (assets/art/creatures/<creature>/rig.json: bones placed in the creature's frame, and the
parts each bone carries, in draw order).

  crab      "swing"        walking sideways: legs stepping in turn, claws swaying and snipping (loops)
            "swing_blink"  the same cycle with one blink of both eyes
            "touch"        claws up, eyes up on their stalks, mouth open in surprise (loops)
            "touch_blink"  the same with one blink
  mussel    "swing"        open, breathing: the lid rises and sinks a little, one blink (loops; ends open)
            "open"         the lid lifts and the smiling inside comes up (once, ends open)
            "close"        the lid shuts over it with a little squash (once, ends closed)
            "rest"         closed and still
  nautilus  "swing"        gliding: the body bobs, the tentacles wave, and once a loop it squeezes water
                           out with the event "squeeze" (the bubbles)
  daisy, waratah
            "swing"        a gentle sway of stem, head and leaves, petals breathing, one blink (loops)
            "close"        the petals fold shut over the face and stay shut (once)

Run from the repository root:  python3 tools/skeletons/make_creature_skeletons.py
(deterministic; writes one file per creature and prints their names).
"""

import copy
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_animal_skeletons import EASE, IN, OUT, compact_json, held, r3, rotate, scale, steps, translate, wave  # noqa: E402

CREATURES = ["crab", "mussel", "nautilus", "daisy", "waratah"]
# Animations that end where they are (played once, held on their last pose) get a gentle ease-out.
EASE_OUT = [0.25, 0.6, 0.4, 1]
EASE_IN = [0.5, 0, 0.9, 0.6]


class Rig:
    def __init__(self, kind, rig):
        self.kind = kind
        self.rig = rig
        # Skeleton units per picture pixel: a creature drawn larger than it is shown (its template
        # scales it down) still has its pictures at 100 px to the skeleton's unit.
        self.ppu = float(rig["pixelsPerUnit"])
        self.bones = {b["name"]: b for b in rig["bones"]}
        self.parts = rig["parts"]

    def has(self, bone):
        return bone in self.bones

    def named(self, prefix):
        return [b for b in self.bones if b.startswith(prefix)]


def bone_entry(anim, bone, kind, keys):
    anim.setdefault("bones", {}).setdefault(bone, {})[kind] = keys


def show(anim, slot, keys):
    """keys: (time, attachment name or None)."""
    anim.setdefault("slots", {})[slot] = {"attachment": [{"time": r3(t), "name": n} for t, n in keys]}


def blink(anim, slots, at, length=0.15, opened="open", closed="closed"):
    for s in slots:
        show(anim, s, [(0, "%s_%s" % (s, opened)), (at, "%s_%s" % (s, closed)), (at + length, "%s_%s" % (s, opened))])


def build_bones(r):
    """Bones in the parent's frame, from their places in the creature's frame."""
    out = []
    world = {}
    for b in r.rig["bones"]:
        x, y = b["position"]
        rot = b.get("rotation", 0)
        world[b["name"]] = (x, y, rot)
        entry = {"name": b["name"]}
        if b["parent"] is not None:
            px, py, prot = world[b["parent"]]
            a = math.radians(-prot)
            dx, dy = x - px, y - py
            lx, ly = dx * math.cos(a) - dy * math.sin(a), dx * math.sin(a) + dy * math.cos(a)
            entry.update({"parent": b["parent"], "x": r3(lx), "y": r3(ly)})
            if rot - prot:
                entry["rotation"] = r3(rot - prot)
        out.append(entry)
    return out


def build_slots(r):
    slots = {}
    for p in sorted(r.parts, key=lambda p: p["order"]):
        name = p.get("slot", p["name"])
        w, h = p["size"]
        px, py = p["pivot"]
        att = {"image": "art/creatures/%s/%s" % (r.kind, p["file"]), "width": r3(w / r.ppu), "height": r3(h / r.ppu),
               "pivotX": round(px / w, 4), "pivotY": round(1 - py / h, 4)}
        slot = slots.setdefault(name, {"name": name, "bone": p["bone"], "attachment": None, "attachments": {}})
        slot["attachments"][p["name"]] = att
        if p["visible"]:
            slot["attachment"] = p["name"]
    return list(slots.values())


# ---- the crab ---------------------------------------------------------------------------------

CRAB_T = 0.8


def crab_walk(r, touched):
    T = CRAB_T
    a = {"duration": T}
    bone_entry(a, "body", "translate", translate(wave(T, 0.012, cycles=2, phase=3, offset=0.012)))
    bone_entry(a, "body", "rotate", rotate(wave(T, 3)))
    for leg in r.named("leg_"):
        side, n = leg.split("_")[1], int(leg.split("_")[2])
        # Alternate legs step together, each side's middle leg with the other side's outer ones.
        phase = 0 if (n % 2 == 1) == (side == "left") else 2
        bone_entry(a, leg, "rotate", rotate(wave(T, 12 if not touched else 5, cycles=1 if not touched else 2, phase=phase)))
    for side, sign in (("left", 1), ("right", -1)):
        if touched:
            # Claws thrown up and out, pincers wide open, shaking a little.
            bone_entry(a, "claw_" + side, "rotate", rotate(wave(T, 5, cycles=2, offset=12 * sign)))
            bone_entry(a, "claw_" + side, "translate", translate(held(T, 0.045)))
            bone_entry(a, "finger_" + side, "rotate", rotate(held(T, 16 * sign)))
            bone_entry(a, "stalk_" + side, "translate", translate(held(T, 0.035)))
            bone_entry(a, "stalk_" + side, "rotate", rotate(wave(T, 4, cycles=2, phase=0 if side == "left" else 2)))
        else:
            bone_entry(a, "claw_" + side, "rotate", rotate(wave(T, 7, phase=1 if side == "left" else 3)))
            # Snip, snip: the pincer closes and opens twice a cycle.
            bone_entry(a, "finger_" + side, "rotate", rotate(wave(T, 9 * sign, cycles=2, phase=1, offset=-9 * sign)))
            bone_entry(a, "stalk_" + side, "rotate", rotate(wave(T, 5, phase=0 if side == "left" else 2)))
    show(a, "mouth", [(0, "mouth_surprised" if touched else "mouth_happy")])
    show(a, "eye_left", [(0, "eye_left_open")])
    show(a, "eye_right", [(0, "eye_right_open")])
    return a


def crab(r):
    anims = {"swing": crab_walk(r, False), "touch": crab_walk(r, True)}
    for name in ("swing", "touch"):
        b = copy.deepcopy(anims[name])
        blink(b, ["eye_left", "eye_right"], 0.35)
        anims[name + "_blink"] = b
    return anims, {}


# ---- the mussel -------------------------------------------------------------------------------

LID_OPEN = 34
RISE = 0.75  # how far the inside comes up when the mussel opens (skeleton units)


def mussel(r):
    anims = {}
    T = 2.4
    a = {"duration": T}
    bone_entry(a, "shell_top", "rotate", rotate(wave(T, 3, offset=LID_OPEN)))
    bone_entry(a, "inside", "translate", translate(wave(T, 0.08, offset=RISE)))
    blink(a, ["eyes"], 1.5)
    anims["swing"] = a

    a = {"duration": 0.7}
    bone_entry(a, "shell_top", "rotate", rotate(steps([(0, 0), (0.45, LID_OPEN + 5), (0.7, LID_OPEN)])))
    bone_entry(a, "inside", "translate", translate(steps([(0, 0), (0.12, 0), (0.5, RISE + 0.1), (0.7, RISE)])))
    show(a, "eyes", [(0, "eyes_closed"), (0.4, "eyes_open")])
    anims["open"] = a

    a = {"duration": 0.6}
    bone_entry(a, "shell_top", "rotate", rotate([(0, LID_OPEN, EASE_IN), (0.32, 0, EASE), (0.42, 3, EASE), (0.6, 0, "linear")]))
    bone_entry(a, "inside", "translate", translate(steps([(0, RISE), (0.3, 0), (0.6, 0)])))
    bone_entry(a, "root", "scale", [{"time": 0, "x": 1, "y": 1}, {"time": 0.3, "x": 1, "y": 1, "curve": EASE},
                                    {"time": 0.38, "x": 1.03, "y": 0.94, "curve": EASE}, {"time": 0.6, "x": 1, "y": 1}])
    show(a, "eyes", [(0, "eyes_open"), (0.08, "eyes_closed")])
    anims["close"] = a

    a = {"duration": 1.0}
    bone_entry(a, "shell_top", "rotate", rotate(held(1.0, 0)))
    bone_entry(a, "inside", "translate", translate(held(1.0, 0)))
    show(a, "eyes", [(0, "eyes_closed")])
    anims["rest"] = a
    return anims, {}


# ---- the nautilus -----------------------------------------------------------------------------

def nautilus(r):
    T = 2.4
    a = {"duration": T}
    squeeze = 1.2
    # A slow glide: bobbing and rocking, and a little push up when it squeezes water out.
    bone_entry(a, "root", "translate", translate(steps([(0, 0), (0.6, 0.02), (squeeze, -0.01), (squeeze + 0.35, 0.045), (T, 0)])))
    bone_entry(a, "shell", "rotate", rotate(wave(T, 3)))
    bone_entry(a, "head", "scale", [{"time": 0, "x": 1, "y": 1}, {"time": squeeze - 0.2, "x": 1, "y": 1, "curve": EASE},
                                    {"time": squeeze, "x": 0.92, "y": 1.07, "curve": EASE},
                                    {"time": squeeze + 0.3, "x": 1.04, "y": 0.97, "curve": EASE}, {"time": squeeze + 0.6, "x": 1, "y": 1},
                                    {"time": T, "x": 1, "y": 1}])
    bone_entry(a, "head", "rotate", rotate(wave(T, 3, phase=3)))
    for i, t in enumerate(sorted(r.named("tentacle_"))):
        keys = wave(T, 10, cycles=2, phase=i % 4)
        bone_entry(a, t, "rotate", rotate(keys))
    blink(a, ["eye"], 2.0)
    a["events"] = [{"time": squeeze, "name": "squeeze"}]
    return {"swing": a}, {"squeeze": {}}


# ---- the flowers ------------------------------------------------------------------------------

FLOWER_T = 3.0


def flower_sway(r, keep_shown):
    T = FLOWER_T
    a = {"duration": T}
    bone_entry(a, "stem", "rotate", rotate(wave(T, 3)))
    bone_entry(a, "head", "rotate", rotate(wave(T, 5, phase=3)))
    for i, leaf in enumerate(sorted(r.named("leaf_"))):
        bone_entry(a, leaf, "rotate", rotate(wave(T, 7, phase=1 + 2 * i)))
    blink(a, ["eyes"], 1.8)
    # The petals open again whatever the last animation left shown.
    for slot, name in keep_shown:
        show(a, slot, [(0, name)])
    return a


def daisy(r):
    petals = sorted(r.named("petal_"), key=lambda n: int(n.split("_")[1]))
    folds = {p["bone"] for p in r.parts if p["name"].endswith("_fold")}
    shown = [(p, p) for p in petals] + [(p + "_fold", None) for p in petals if p in folds]
    a = flower_sway(r, shown)
    for i, p in enumerate(petals):
        bone_entry(a, p, "scale", scale(wave(FLOWER_T, 1, cycles=2, phase=i % 2 * 2), 0.04, 0.03))
    anims = {"swing": a}

    a = {"duration": 0.7}
    for p in petals:
        if p in folds:
            # Folded over the face: the petal shortens to nothing and grows back inwards, where its
            # back shows, in front of the face.
            bone_entry(a, p, "scale", [{"time": 0, "x": 1, "y": 1, "curve": EASE_IN}, {"time": 0.25, "x": 0.04, "y": 1, "curve": EASE_OUT},
                                       {"time": 0.55, "x": -0.8, "y": 1, "curve": EASE}, {"time": 0.7, "x": -0.76, "y": 1}])
            show(a, p, [(0, p), (0.25, None)])
            show(a, p + "_fold", [(0, None), (0.25, p + "_fold")])
        else:
            # The others draw in behind the heart of the flower.
            bone_entry(a, p, "scale", [{"time": 0, "x": 1, "y": 1, "curve": EASE}, {"time": 0.35, "x": 0.1, "y": 0.8},
                                       {"time": 0.7, "x": 0.1, "y": 0.8}])
            show(a, p, [(0, p)])
    bone_entry(a, "head", "rotate", rotate(steps([(0, 0), (0.4, -6), (0.7, -4)])))
    show(a, "eyes", [(0, "eyes_open"), (0.12, "eyes_closed")])
    anims["close"] = a
    return anims, {}


def waratah(r):
    bracts = r.rig["bracts"]
    a = flower_sway(r, [])
    for i, b in enumerate(sorted(bracts)):
        bone_entry(a, b, "rotate", rotate(wave(FLOWER_T, 4, cycles=2, phase=i % 4)))
    anims = {"swing": a}
    a = {"duration": 0.7}
    for b, angles in sorted(bracts.items()):
        d = angles["closed"] - angles["open"]
        # Each bract swings up and hugs the flower's head, a little past and back.
        bone_entry(a, b, "rotate", rotate(steps([(0, 0), (0.5, d * 1.05), (0.7, d)])))
    bone_entry(a, "head", "rotate", rotate(steps([(0, 0), (0.4, -5), (0.7, -3)])))
    show(a, "eyes", [(0, "eyes_open"), (0.15, "eyes_closed")])
    anims["close"] = a
    return anims, {}


BUILDERS = {"crab": crab, "mussel": mussel, "nautilus": nautilus, "daisy": daisy, "waratah": waratah}


def build(kind, rig):
    r = Rig(kind, rig)
    anims, events = BUILDERS[kind](r)
    data = {"skeleton": {"height": r3(rig["fullSize"][1])}, "bones": build_bones(r), "slots": build_slots(r)}
    if events:
        data["events"] = events
    data["mix"] = {"default": 0.15}
    data["animations"] = anims
    return data


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    for kind in CREATURES:
        with open(os.path.join(root, "assets", "art", "creatures", kind, "rig.json")) as f:
            rig = json.load(f)
        out = os.path.join(root, "assets", "skeletons", kind + ".json")
        with open(out, "w") as f:
            f.write(compact_json(build(kind, rig)) + "\n")
        print(os.path.relpath(out, root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
