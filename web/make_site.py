#!/usr/bin/env python3
"""Finishes the site folder after the game is linked: the icons, drawn from the game's own art, and
the service worker with the list of every file it keeps for offline play."""
import hashlib
import json
import re
import subprocess
import sys
from pathlib import Path

site = Path(sys.argv[1])
assets = Path(sys.argv[2])
web = Path(__file__).resolve().parent

# The giraffe of the savanna on the sky of the menu.
ICON_ART = assets / "art" / "animals" / "giraffe" / "full.svg"


def icon_svg():
    art = ICON_ART.read_text(encoding="utf-8")
    art = re.sub(r"<\?xml[^>]*\?>", "", art)
    # The art's own root, placed inside the icon's frame with room to spare for a round mask.
    art = re.sub(r"<svg\b([^>]*)>", lambda m: "<svg" + re.sub(r'\s(width|height|x|y)="[^"]*"', "", m.group(1))
                 + ' x="96" y="80" width="320" height="352" preserveAspectRatio="xMidYMid meet">', art, count=1)
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="512" height="512" viewBox="0 0 512 512">'
            '<rect width="512" height="512" fill="#7ec8e3"/>'
            '<circle cx="256" cy="470" r="210" fill="#9bd36a"/>' + art + "</svg>")


def write_icons():
    svg = site / "icon.svg"
    svg.write_text(icon_svg(), encoding="utf-8")
    for size in (192, 512):
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(site / f"icon-{size}.png"), str(svg)],
                       check=True)
    svg.unlink()


def write_service_worker():
    files = sorted(p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file() and p.name != "sw.js")
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode())
        digest.update((site / name).read_bytes())
    text = (web / "sw.js.in").read_text(encoding="utf-8")
    text = text.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
    (site / "sw.js").write_text(text, encoding="utf-8")


write_icons()
write_service_worker()
