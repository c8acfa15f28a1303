#!/usr/bin/python3
"""Cuts the fonts the browser build packs down to the letters the game can draw, and proves that
every word of every string table can be drawn with them.

  subset_fonts.py ASSETS OUT_DIR --face FAMILY SOURCE INDEX NAME [--face ...]

Each face (FAMILY as the engine names it, SOURCE a .ttf/.otf/.ttc with INDEX the face inside it)
is written to OUT_DIR/NAME holding the letters of every string table (assets/strings), of every
text of the scenes and templates, the printable ASCII the game formats its numbers, clocks and sums
with, and U+FFFD (what a broken byte of text reads as). Hinting, kerning, layout and metrics tables
stay as they are, so text looks the same as with the whole font.

Then every value of every table is checked the way engine/render/fonts.cpp draws it: the family
for its letters and language (Fonts::FamilyFor), and DejaVu Sans when that face lacks a letter
(Fonts::Render). A letter that no face the engine would use can draw fails the build with the
table's language, the key and the letter; nothing is written then. The rules below follow those
two functions: change them together.
"""
import argparse
import json
import os
import sys
import tempfile
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

LATIN = "Andika"
CHINESE = "Noto Sans CJK SC"
JAPANESE = "Noto Sans CJK JP"
FALLBACK = "DejaVu Sans"

# Letters every face keeps whatever the tables hold: what the game formats (digits, "+", "=",
# "?", ":", ".", the version) and the Latin of names and scene texts; U+FFFD for broken text.
ALWAYS = "".join(chr(c) for c in range(0x20, 0x7F)) + "\ufffd"


class Failure(Exception):
    pass


def is_kana(c):
    return 0x3040 <= c <= 0x30FF or 0x31F0 <= c <= 0x31FF or 0xFF66 <= c <= 0xFF9F


def is_han(c):
    return (0x4E00 <= c <= 0x9FFF or 0x3400 <= c <= 0x4DBF or 0x3000 <= c <= 0x303F or 0xFF00 <= c <= 0xFF65
            or 0xF900 <= c <= 0xFAFF)


def is_japanese(language):
    return language in ("ja", "jp")


def is_chinese(language):
    return language in ("zh", "cn")


def family_for(text, language):
    kana = any(is_kana(ord(c)) for c in text)
    han = any(is_han(ord(c)) for c in text)
    if kana or (han and is_japanese(language)):
        return JAPANESE
    if han or is_chinese(language):
        return JAPANESE if is_japanese(language) else CHINESE
    if is_japanese(language):
        return JAPANESE
    return LATIN


def drawn(c):
    """A letter that needs a glyph: Render skips spaces, line breaks and control codes."""
    return ord(c) > 0x20


def first_missing(text, letters):
    return next((c for c in text if drawn(c) and ord(c) not in letters), None)


def missing_letter(text, language, faces):
    """The face the engine starts with, and the first letter of the text that comes out as a blank
    box (None when every letter is drawn)."""
    family = family_for(text, language)
    fallback = faces.get(FALLBACK, set())
    # A family without a face: the engine draws the text in the fallback face.
    letters = faces.get(family, fallback)
    missing = first_missing(text, letters)
    if missing is None:
        return family, None
    # A letter the face lacks: the fallback face draws the whole text, if it has that letter.
    if ord(missing) in fallback:
        return family, first_missing(text, fallback)
    return family, missing


def read_json(path):
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
        raise Failure(f"{path} cannot be read: {e}")


def read_tables(assets):
    """(language, key, value) of every string table, the language as the table names it."""
    entries = []
    for path in sorted((assets / "strings").glob("Localizable_*.json")):
        language = path.stem[len("Localizable_"):]
        table = read_json(path)
        infos = table.get("infos") if isinstance(table, dict) else None
        if not isinstance(infos, list):
            raise Failure(f"{path} has no list of infos")
        for info in infos:
            if isinstance(info, dict) and isinstance(info.get("key"), str) and isinstance(info.get("value"), str):
                entries.append((language, info["key"], info["value"]))
    if not entries:
        raise Failure(f"no string table in {assets / 'strings'}")
    return entries


def scene_texts(assets):
    """Every "text" of the scenes and templates: what text components show before any table is read."""
    texts = set()

    def walk(node):
        if isinstance(node, dict):
            for key, value in node.items():
                if key == "text" and isinstance(value, str):
                    texts.add(value)
                else:
                    walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    for folder in ("scenes", "templates"):
        for path in sorted((assets / folder).glob("*.json")):
            walk(read_json(path))
    return texts


def subset_face(source, index, letters, out):
    """Writes the face with only these letters (those it has), keeping everything that shapes how
    text looks: hinting, the legacy kern table FreeType reads, layout features, names, the
    outline of the blank-box glyph."""
    options = subset.Options()
    options.font_number = index
    options.layout_features = ["*"]
    options.legacy_kern = True
    options.hinting = True
    options.hinting_tables = ["*"]
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.glyph_names = True
    try:
        font = subset.load_font(str(source), options)
    except Exception as e:  # fontTools raises many kinds for a bad or missing file
        raise Failure(f"the font {source} (face {index}) cannot be read: {e}")
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(letters))
    subsetter.subset(font)
    subset.save_font(font, str(out), options)
    font.close()


def cmap_of(path):
    font = TTFont(str(path), lazy=True)
    letters = set(font.getBestCmap() or {})
    font.close()
    return letters


def name_of(c):
    return f"U+{ord(c):04X} \"{c}\""


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("assets", type=Path)
    parser.add_argument("out", type=Path)
    parser.add_argument("--face", nargs=4, action="append", required=True, metavar=("FAMILY", "SOURCE", "INDEX", "NAME"))
    args = parser.parse_args(argv)

    try:
        entries = read_tables(args.assets)
        texts = scene_texts(args.assets)
        letters = {ord(c) for c in ALWAYS}
        for _, _, value in entries:
            letters |= {ord(c) for c in value}
        for text in texts:
            letters |= {ord(c) for c in text}

        args.out.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory(dir=args.out) as work:
            faces = {}
            written = []
            for family, source, index, name in args.face:
                try:
                    number = int(index)
                except ValueError:
                    raise Failure(f"the face index of {family} is not a number: {index}")
                path = Path(work) / name
                subset_face(Path(source), number, letters, path)
                faces[family] = cmap_of(path)
                written.append((path, args.out / name))

            problems = []
            languages = sorted({language for language, _, _ in entries})
            for language, key, value in entries:
                family, missing = missing_letter(value, language, faces)
                if missing is not None:
                    problems.append(f"language {language}, key \"{key}\": no glyph for {name_of(missing)} "
                                    f"in {family} nor in {FALLBACK}")
            # Scene texts are drawn in the device's language: each of the tables' languages.
            for text in sorted(texts):
                for language in languages:
                    family, missing = missing_letter(text, language, faces)
                    if missing is not None:
                        problems.append(f"language {language}, scene text \"{text}\": no glyph for "
                                        f"{name_of(missing)} in {family} nor in {FALLBACK}")
            if problems:
                raise Failure("letters the packed fonts cannot draw:\n  " + "\n  ".join(problems))
            for path, target in written:
                os.replace(path, target)
    except Failure as e:
        # No font of an earlier run stays behind to be packed.
        for _, _, _, name in args.face:
            (args.out / name).unlink(missing_ok=True)
        print(f"subset_fonts: {e}", file=sys.stderr)
        return 1
    for family, source, index, name in args.face:
        before = os.path.getsize(source)
        after = os.path.getsize(args.out / name)
        print(f"subset_fonts: {family}: {name}, {after // 1024} KB (of {before // 1024} KB), {len(faces[family])} letters")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
