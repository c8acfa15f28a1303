#!/usr/bin/env python3
"""Writes assets/templates/<Kind>.json for every animal of the levels from its art rig.

Each template is a playable animal: body and collider from the rig, the skeleton, its state,
voice, dragging, joints, stacking, floating and the saved-picture marker. The savanna herd keeps
its all-in-one state; the herds of the other levels wait on the island until picked up, turn to
face the way they are carried, say when they go under water and take part in the finale through
their own components. Run from the project root after changing a rig:
python3 tools/level/make_animal_templates.py
"""
import json
import os

KINDS = {  # kind (an AnimalIdentifier type name): mass
    "Elephant": 3.0, "Crocodile": 1.6, "Zebra": 1.6, "Hippo": 2.6,
    "Giraffe": 1.8, "Flamingo": 0.8, "Rhino": 2.4, "Lion": 1.8,
}

# The herds that wait on the island: kind: mass. Bubbles rise from the mouth of those that breathe
# out under water (every one of them but the shelled and spiny ones, who just sink quietly).
ISLAND_KINDS = {
    # Dinosaurs
    "Brontosaurus": 3.0, "Triceratops": 2.4, "Glyptodon": 2.2, "Spinosaurus": 2.4,
    "Elasmosaurus": 1.8, "Stegosaurus": 2.4, "Mammouth": 3.0, "TRex": 2.6,
    # Australia
    "Kangaroo": 1.6, "Kiwi": 0.8, "Echidna": 1.0, "Koala": 1.2,
    "Wombat": 1.6, "Platypus": 1.0, "Lemur": 1.0, "Chamaleon": 0.9,
    # Pole
    "Penguin": 1.0, "PolarBear": 2.6, "Seal": 1.6, "Walrus": 2.6,
    "ArcticFox": 1.1, "SnowyOwl": 0.8, "Reindeer": 1.8, "Puffin": 0.8,
}
NO_BUBBLES = {"Glyptodon", "Echidna"}


def rig_of(kind):
    return json.load(open(f"assets/art/animals/{kind.lower()}/rig.json"))


def voice(kind):
    sounds = f"animals/{kind}"
    return {"type": "AnimalSoundManager",
            "touchSound": f"{sounds}/touch.wav", "goingUnderWaterSound": "water/gulp.wav",
            "timedEventUnderWaterSound": "water/blub.wav", "timedEventAboveWaterSound": f"{sounds}/idle.wav",
            "thrownSound": "animals/whee.wav", "animalVSAnimal1Sound": "animals/bump_soft.wav",
            "animalVSAnimal2Sound": "animals/bump_hard.wav", "animalVSBoat1Sound": "animals/wood_soft.wav",
            "animalVSBoat2Sound": "animals/wood_hard.wav", "animalFinalSound": f"{sounds}/final.wav"}


def floating(collider):
    xs = [p[0] for p in collider]
    ys = [p[1] for p in collider]
    bottom, width = min(ys), max(xs) - min(xs)
    return [
        {"type": "CenterOfMass", "Center": [0, round(bottom * 0.45, 3)]},
        {"type": "Buoyancy", "floatPoints": [[round(-width * 0.3, 3), round(bottom * 0.6, 3)],
                                             [round(width * 0.3, 3), round(bottom * 0.6, 3)]],
         "floatDepth": 0.35, "maxDepth": 1.2},
        {"type": "WaterSoundDefinition"},
    ]


def carried(kind):
    """Its voice, and what picking it up, stacking it and letting it go take."""
    return [
        voice(kind),
        {"type": "SkeletonSoundEvents", "animalName": kind},
        {"type": "Draggable", "percentage": 0.25, "mustReturnToSafe": True},
        {"type": "MagneticJoint"},
        {"type": "StackableUpdater", "ImTheBoat": False},
        {"type": "RotateToFollowTheMovement", "speedThatTriggersRotation": 10, "animationDuration": 0.3},
    ]


def face(rig):
    ex, ey = rig["eyes"]
    return [
        {"name": "Eyes", "tag": "Eyes", "position": [ex, ey, 0]},
        {"name": "Mouth", "tag": "Mouth", "position": [ex + 0.35, ey - 0.3, 0]},
    ]


def island_template(kind, mass):
    """An animal of the island herds."""
    rig = rig_of(kind)
    collider = rig["collider"]
    xs = [p[0] for p in collider]
    ys = [p[1] for p in collider]
    # The top spot's sensor: the middle of the body, so that the animal counts as on the spot only
    # when it is really over it.
    sensor = {"type": "BoxCollider2D", "isTrigger": True,
              "offset": [round((min(xs) + max(xs)) / 2, 3), round((min(ys) + max(ys)) / 2, 3)],
              "size": [round((max(xs) - min(xs)) * 0.6, 3), round((max(ys) - min(ys)) * 0.6, 3)]}
    components = [
        {"type": "Rigidbody2D", "mass": mass, "angularDrag": 2, "linearDrag": 0.2},
        {"type": "PolygonCollider2D", "points": collider,
         "material": {"friction": 0.8, "bounciness": 0.0}},
        sensor,
        {"type": "SkeletonAnimation", "skeletonDataAsset": f"skeletons/{kind.lower()}.json",
         "animationName": "swing", "loop": True, "sortingLayerName": "Animals_before", "sortingOrder": 0},
        {"type": "AnimalIdentifier", "fields": {"type": kind}},
        {"type": "AudioSource"},
        {"type": "DinosaurState"},
        {"type": "DinosaursUnderwaterChecker"},
        {"type": "DinosaursAnimation", "minAnimationDelay": 4, "maxAnimationDelay": 6},
        {"type": "AnimalFreedomState"},
    ] + carried(kind) + [{"type": "GrandFinaleHandler"}] + floating(collider) + [{"type": "LoadablePositionalObject"}]
    if kind not in NO_BUBBLES:
        components.append({"type": "AnimalSkeletonEventsHandler", "openMouthEventName": "open_mouth",
                           "bubbles": "Bubbles"})
    if kind == "Chamaleon":
        components.append({"type": "ChamaleonChangeColor"})
    return {"name": kind, "layer": "Draggable", "components": components, "children": face(rig)}


def template(kind, mass):
    """A savanna animal."""
    rig = rig_of(kind)
    collider = rig["collider"]
    components = [
        {"type": "Rigidbody2D", "mass": mass, "angularDrag": 2, "linearDrag": 0.2},
        {"type": "PolygonCollider2D", "points": collider,
         "material": {"friction": 0.8, "bounciness": 0.0}},
        {"type": "SkeletonAnimation", "skeletonDataAsset": f"skeletons/{kind.lower()}.json",
         "animationName": "swing", "loop": True, "sortingLayerName": "Animals_before", "sortingOrder": 1},
        {"type": "AnimalIdentifier", "fields": {"type": kind}},
        {"type": "AudioSource"},
        {"type": "AnimalState", "swingBlinkAnimation": "swing blink", "initialPercentage": 0.9},
    ] + carried(kind) + floating(collider) + [{"type": "LoadablePositionalObject"}]
    return {"name": kind, "layer": "Draggable", "components": components, "children": face(rig)}


def main():
    made = [(k, template(k, m)) for k, m in KINDS.items()]
    made += [(k, island_template(k, m)) for k, m in ISLAND_KINDS.items()]
    for kind, t in made:
        path = f"assets/templates/{kind}.json"
        with open(path, "w") as f:
            json.dump(t, f, indent=1)
            f.write("\n")
        print("wrote", path)

if __name__ == "__main__":
    main()
