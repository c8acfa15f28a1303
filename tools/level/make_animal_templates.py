#!/usr/bin/env python3
"""Writes assets/templates/<Kind>.json for the savanna animals from their art rigs.

Each template is a playable animal: body and collider from the rig, the skeleton, its state,
voice, dragging, joints, stacking, floating and the saved-picture marker. Run from the project
root after changing a rig: python3 tools/level/make_animal_templates.py
"""
import json
import os

KINDS = {  # kind (an AnimalIdentifier type name): mass
    "Elephant": 3.0, "Crocodile": 1.6, "Zebra": 1.6, "Hippo": 2.6,
    "Giraffe": 1.8, "Flamingo": 0.8, "Rhino": 2.4, "Lion": 1.8,
}

def template(kind, mass):
    rig = json.load(open(f"assets/art/animals/{kind.lower()}/rig.json"))
    collider = rig["collider"]
    ex, ey = rig["eyes"]
    xs = [p[0] for p in collider]
    ys = [p[1] for p in collider]
    bottom, width = min(ys), max(xs) - min(xs)
    sounds = f"animals/{kind}"
    return {
        "name": kind, "layer": "Draggable",
        "components": [
            {"type": "Rigidbody2D", "mass": mass, "angularDrag": 2, "linearDrag": 0.2},
            {"type": "PolygonCollider2D", "points": collider,
             "material": {"friction": 0.8, "bounciness": 0.0}},
            {"type": "SkeletonAnimation", "skeletonDataAsset": f"skeletons/{kind.lower()}.json",
             "animationName": "swing", "loop": True, "sortingLayerName": "Animals_before", "sortingOrder": 1},
            {"type": "AnimalIdentifier", "fields": {"type": kind}},
            {"type": "AudioSource"},
            {"type": "AnimalState", "swingBlinkAnimation": "swing blink", "initialPercentage": 0.9},
            {"type": "AnimalSoundManager",
             "touchSound": f"{sounds}/touch.wav", "goingUnderWaterSound": "water/gulp.wav",
             "timedEventUnderWaterSound": "water/blub.wav", "timedEventAboveWaterSound": f"{sounds}/idle.wav",
             "thrownSound": "animals/whee.wav", "animalVSAnimal1Sound": "animals/bump_soft.wav",
             "animalVSAnimal2Sound": "animals/bump_hard.wav", "animalVSBoat1Sound": "animals/wood_soft.wav",
             "animalVSBoat2Sound": "animals/wood_hard.wav", "animalFinalSound": f"{sounds}/final.wav"},
            {"type": "SkeletonSoundEvents", "animalName": kind},
            {"type": "Draggable", "percentage": 0.25, "mustReturnToSafe": True},
            {"type": "MagneticJoint"},
            {"type": "StackableUpdater", "ImTheBoat": False},
            {"type": "RotateToFollowTheMovement", "speedThatTriggersRotation": 10, "animationDuration": 0.3},
            {"type": "CenterOfMass", "Center": [0, round(bottom * 0.45, 3)]},
            {"type": "Buoyancy", "floatPoints": [[round(-width * 0.3, 3), round(bottom * 0.6, 3)],
                                                 [round(width * 0.3, 3), round(bottom * 0.6, 3)]],
             "floatDepth": 0.35, "maxDepth": 1.2},
            {"type": "WaterSoundDefinition"},
            {"type": "LoadablePositionalObject"},
        ],
        "children": [
            {"name": "Eyes", "tag": "Eyes", "position": [ex, ey, 0]},
            {"name": "Mouth", "tag": "Mouth", "position": [ex + 0.35, ey - 0.3, 0]},
        ],
    }

def main():
    for kind, mass in KINDS.items():
        t = template(kind, mass)
        path = f"assets/templates/{kind}.json"
        with open(path, "w") as f:
            json.dump(t, f, indent=1)
            f.write("\n")
        print("wrote", path)

if __name__ == "__main__":
    main()
