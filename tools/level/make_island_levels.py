#!/usr/bin/env python3
"""Writes the island levels (assets/scenes/Dinosaurs.json, Australia.json, Pole.json) and their seas.

The three levels share the savanna's frame: the camera, the sky, the endless hills and ground, the
boat, the sea, the command bar, the weather, the picture maker and the finale come from
assets/scenes/Savana.json, so a change there reaches every level the next time this runs. What
makes each level its own is listed below: its scenery folder, sky and finale colours, music, its
herd (one animal parked on the island's top spot to begin with) and the creatures of its shore.

The island and the creatures belong to the game block ("GameScene", at x 0 when the level starts),
so they travel with it when the endless scenery moves it; the top spot's parking place is kept
relative to that block. Run from the project root: python3 tools/level/make_island_levels.py
"""
import copy
import json

SHORE_Y = -2.0          # where the grass of the land blocks meets the feet of a standing animal
WAITING_SCALE = 0.62    # an animal's size on the island: 0.72 less the waiting shrink of 0.1
SCALE = 0.72
GAME_SCENE_X = 0.0
JOINT_SCENE_X = 40.0    # the joint block to the right of the game block: the shore runs -20 ... 60
ISLAND_X = -5.5         # the island's centre, in the game block
BOAT_LEFT, BOAT_RIGHT = -2.3, 7.3  # the boat's deck at rest, kept free of waiting animals

LEVELS = {
    "Dinosaurs": {
        "art": "dinosaurs", "background": "#7cc9c0", "won": "dinosaurs", "music": "music/dinosaurs.ogg",
        "finale": ("#FF6F7FD0", "#FFB347FF"),
        "island_top": 0.95,  # the plateau's height above the island picture's centre
        "top_spot": "Stegosaurus",
        "left": ["Brontosaurus", "Triceratops", "Glyptodon"],
        "right": ["Spinosaurus", "TRex", "Mammouth", "Elasmosaurus"],
        # (template, name, x in the game block, y, extra settings)
        "creatures": [
            ("Mussel", "Mussel 1", -7.7, SHORE_Y - 0.15, {}),
            ("MusselAnimated", "Mussel 2", -3.4, SHORE_Y - 0.15, {}),
            ("Nautilus", "Nautilus", -18.0, SHORE_Y - 0.75, {"NautilusMoving": {"x_offset": 1.2, "duration": 5}}),
        ],
    },
    "Australia": {
        "art": "australia", "background": "#86cdf0", "won": "australia", "music": "music/australia.ogg",
        "finale": ("#FF5C8AFF", "#FF9A3CFF"),
        "island_top": 0.95,
        "top_spot": "Koala",
        "left": ["Kangaroo", "Wombat", "Chamaleon"],
        "right": ["Platypus", "Echidna", "Lemur", "Kiwi"],
        "creatures": [
            ("FlowerAustralia", "Flower 1", -7.7, SHORE_Y, {}),
            ("FlowerAustralia", "Flower 2", -3.4, SHORE_Y, {}),
            ("Crab", "Crab", 9.0, SHORE_Y - 0.75, {"MovingCrab": {"x_offset": 1.6, "y_offset": 0}}),
        ],
        # Painted stones at the water's edge for the chameleon to sit on.
        "colour_givers": [("red", -19.6), ("yellow", -18.0), ("blue", -16.4), ("purple", 17.3),
                          ("orange", 18.9), ("green", 20.5)],
    },
    "Pole": {
        "art": "pole", "background": "#cfe6f2", "won": "pole", "music": "music/pole.ogg",
        "finale": ("#FF8FB8E6", "#FFC98AFF"),
        "sun_y": 2,  # a low polar sun at the finale
        "island_top": 0.95,
        "top_spot": "Penguin",
        "left": ["PolarBear", "Reindeer", "ArcticFox"],
        "right": ["Seal", "Walrus", "SnowyOwl", "Puffin"],
        "creatures": [
            ("Mussel", "Mussel 1", -7.7, SHORE_Y - 0.15, {}),
            ("MusselAnimated", "Mussel 2", -3.4, SHORE_Y - 0.15, {}),
        ],
    },
}


def rig(kind):
    return json.load(open(f"assets/art/animals/{kind.lower()}/rig.json"))


def feet_y(kind, ground):
    """The y at which an animal waiting at its size stands with its feet on `ground`."""
    bottom = min(p[1] for p in rig(kind)["collider"])
    return round(ground - bottom * WAITING_SCALE, 3)


def half_widths(kind):
    xs = [p[0] for p in rig(kind)["collider"]]
    return -min(xs) * SCALE, max(xs) * SCALE


def place_row(kinds, start, direction, gap=0.55):
    """Stands the animals side by side from `start` outwards (direction -1: to the left)."""
    placed, edge = [], start
    for kind in kinds:
        left, right = half_widths(kind)
        if direction > 0:
            x = edge + left
            edge = x + right + gap
        else:
            x = edge - right
            edge = x - left - gap
        placed.append((kind, round(x, 3)))
    return placed


def animal(kind, x, y):
    return {"template": kind, "name": kind, "position": [x, y, 0], "scale": [SCALE, SCALE, 1]}


def swap_art(node, folder):
    """Every savanna scenery picture in the tree becomes the level's own."""
    if isinstance(node, dict):
        for k, v in node.items():
            if isinstance(v, str) and v.startswith("art/savana/"):
                node[k] = v.replace("art/savana/", f"art/{folder}/")
            else:
                swap_art(v, folder)
    elif isinstance(node, list):
        for v in node:
            swap_art(v, folder)


def by_name(objects, name):
    for o in objects:
        if o.get("name") == name:
            return o
    raise KeyError(name)


def sea_templates(level, folder):
    """The level's sea: the savanna's, drawn with the level's own water."""
    manager = json.load(open("assets/templates/WaterManager.json"))
    segment = json.load(open("assets/templates/WaterSegment.json"))
    manager["name"] = f"WaterManager{level}"
    for c in manager["components"]:
        if c.get("type") == "Water":
            c["watermesh"] = f"WaterSegment{level}"
    segment["name"] = f"WaterSegment{level}"
    swap_art(segment, folder)
    return manager, segment


def level_scene(level, plan, savana):
    scene = copy.deepcopy(savana)
    objects = scene["objects"]
    folder = plan["art"]
    swap_art(objects, folder)

    by_name(objects, "Main Camera")["set"]["Camera"]["backgroundColor"] = plan["background"]

    # The blocks: the game block at 0, with the island and the creatures on it.
    game = by_name(objects, "GameScene")
    joint = by_name(objects, "JointScene")
    # Only the ground of the savanna's blocks: its creatures stay at home.
    game["children"] = [c for c in game["children"] if c.get("name") in ("Land 0", "Land 1", "Ground")]
    game["position"] = [GAME_SCENE_X, 0, 0]
    joint["position"] = [JOINT_SCENE_X, 0, 0]
    savana_island = by_name(objects, "Island")
    objects.remove(savana_island)
    island_y = savana_island["position"][1]
    top = island_y + plan["island_top"]
    island = copy.deepcopy(savana_island)
    island["position"] = [ISLAND_X, island_y, 0]
    game["children"].append(island)
    game["children"].append({
        "name": "TopSpot", "position": [ISLAND_X, top + 0.9, 0],
        "components": [
            {"type": "BoxCollider2D", "isTrigger": True, "size": [2.4, 1.8]},
            {"type": "TopIslandManager", "animalInTheIsland": f"Animals/{plan['top_spot']}"},
        ],
    })
    for template, name, x, y, settings in plan["creatures"]:
        creature = {"template": template, "name": name, "position": [x, y, 0]}
        if settings:
            creature["set"] = settings
        game["children"].append(creature)
    for colour, x in plan.get("colour_givers", []):
        # Wide and flat enough on top for the chameleon to sit on.
        game["children"].append({"template": f"ColourGiver_{colour}", "name": f"Stone {colour}",
                                 "position": [x, SHORE_Y - 0.55, 0], "scale": [1.5, 1, 1]})

    # The herd: one on the top spot, the others along the shore on both sides of the boat.
    herd = [animal(plan["top_spot"], ISLAND_X, feet_y(plan["top_spot"], top))]
    for kind, x in place_row(plan["left"], ISLAND_X - 2.6, -1):
        herd.append(animal(kind, x, feet_y(kind, SHORE_Y)))
    for kind, x in place_row(plan["right"], BOAT_RIGHT + 0.6, +1):
        herd.append(animal(kind, x, feet_y(kind, SHORE_Y)))
    herd.sort(key=lambda a: a["position"][0])
    by_name(objects, "Animals")["children"] = herd

    by_name(objects, "WaterDirector")["components"][0]["waterManagerBase"] = f"WaterManager{level}"

    finale = by_name(objects, "Finale")
    for c in finale["components"]:
        if c["type"] == "SetLevelWonGlobal":
            c["value"] = plan["won"]
        if c["type"] == "SkyFinalAnimation":
            c["initialColorInHex"], c["finalColorInHex"] = plan["finale"]
        if c["type"] == "SunFinalAnimation" and "sun_y" in plan:
            c["sunY"] = plan["sun_y"]
    by_name(objects, "PlaylistController")["components"][0]["clips"] = [plan["music"]]
    return scene


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print("wrote", path)


def main():
    savana = json.load(open("assets/scenes/Savana.json"))
    for level, plan in LEVELS.items():
        write(f"assets/scenes/{level}.json", level_scene(level, plan, savana))
        manager, segment = sea_templates(level, plan["art"])
        write(f"assets/templates/{manager['name']}.json", manager)
        write(f"assets/templates/{segment['name']}.json", segment)


if __name__ == "__main__":
    main()
