#!/usr/bin/python3
"""The browser build's fonts (web/subset_fonts.py), on the faces the site packs:

  subset_fonts_test.py SCRIPT FIXTURES ASSETS --face FAMILY SOURCE INDEX NAME [--face ...]

The game's own tables can be drawn; a small tree of tables comes out as small faces that still draw
every letter of them the way the whole fonts do; and a letter that no face the engine would use
can draw fails with its language, key and letter, leaving no font behind."""
import json
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from fontTools.ttLib import TTFont

SCRIPT = FIXTURES = ASSETS = None
FACES = []  # (family, source, index, name)


def run(assets, out):
    args = [sys.executable, str(SCRIPT), str(assets), str(out)]
    for face in FACES:
        args += ["--face", *face]
    return subprocess.run(args, capture_output=True, text=True)


def face_named(family):
    return next(f for f in FACES if f[0] == family)


class SubsetFonts(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="subset_fonts_test."))
        self.out = self.work / "fonts"

    def tearDown(self):
        shutil.rmtree(self.work)

    def test_the_games_own_tables_are_drawn(self):
        result = run(ASSETS, self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        for _, _, _, name in FACES:
            self.assertTrue((self.out / name).is_file(), name)

    def test_small_faces_draw_every_letter_as_the_whole_fonts_do(self):
        result = run(FIXTURES / "drawn", self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        cases = [
            # family, letters its face must hold
            ("Andika", "Pôle Nord Спроси взрослого Crédits — « Zoravel » 0123456789 +=?:."),
            ("DejaVu Sans", "☺ Merci"),
            ("Noto Sans CJK JP", "おとなに きいてね 使われているもの（SDL2）"),
            ("Noto Sans CJK SC", "草原 请问问大人"),
        ]
        for family, letters in cases:
            with self.subTest(family=family):
                _, source, index, name = face_named(family)
                whole = TTFont(source, fontNumber=int(index))
                small = TTFont(str(self.out / name))
                # The face the engine opens: the one of that family, first in its file.
                self.assertEqual(small["name"].getDebugName(1), whole["name"].getDebugName(1))
                self.assertLess((self.out / name).stat().st_size, Path(source).stat().st_size / 4)
                cmap, whole_cmap = small.getBestCmap(), whole.getBestCmap()
                for c in letters:
                    self.assertIn(ord(c), cmap, f"{family} lost {c!r}")
                # Letters of no table are gone (the face is small because of it).
                self.assertNotIn(ord("龍"), cmap)
                # Same metrics, advances and hinting: text is laid out and drawn as before.
                for table, fields in (("head", ("unitsPerEm",)), ("hhea", ("ascent", "descent", "lineGap")),
                                      ("OS/2", ("sTypoAscender", "sTypoDescender", "usWinAscent", "usWinDescent"))):
                    for field in fields:
                        self.assertEqual(getattr(small[table], field), getattr(whole[table], field), f"{table}.{field}")
                for c in letters:
                    self.assertEqual(small["hmtx"][cmap[ord(c)]][0], whole["hmtx"][whole_cmap[ord(c)]][0], repr(c))
                for table in ("fpgm", "prep", "cvt ", "kern", "GPOS"):
                    self.assertEqual(table in small, table in whole, table)
                if "kern" in whole:
                    pairs = small["kern"].kernTables[0].kernTable
                    self.assertGreater(len(pairs), 0)
                    for (left, right), value in pairs.items():
                        self.assertEqual(whole["kern"].kernTables[0][(left, right)], value)

    def test_a_letter_no_face_draws_fails_with_its_language_and_key(self):
        cases = [
            # table or scene file, key, text, what the failure names
            ("strings/Localizable_fr.json", "menu_pole", "Pôle \U0001F992",
             'language fr, key "menu_pole": no glyph for U+1F992'),
            ("strings/Localizable_jp.json", "gate_title", "おとな\U000F0001",
             'language jp, key "gate_title": no glyph for U+F0001 "\U000F0001" in Noto Sans CJK JP'),
            # Drawn by the fallback face (Andika has no ☺), which lacks the giraffe.
            ("strings/Localizable_ru.json", "menu_savana", "Саванна ☺ \U0001F992",
             'language ru, key "menu_savana": no glyph for U+1F992'),
            ("templates/Gate.json", None, "\U0001F992 + 1",
             'scene text "\U0001F992 + 1": no glyph for U+1F992'),
        ]
        for file, key, text, message in cases:
            with self.subTest(file=file, key=key):
                assets = self.work / "assets"
                shutil.rmtree(assets, ignore_errors=True)
                shutil.copytree(FIXTURES / "drawn", assets)
                path = assets / file
                data = json.loads(path.read_text(encoding="utf-8"))
                if key is None:
                    data["objects"][0]["components"][0]["text"] = text
                else:
                    data["infos"].append({"key": key, "value": text})
                path.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")
                # A font of an earlier build must not be packed either.
                self.out.mkdir(exist_ok=True)
                (self.out / FACES[0][3]).write_bytes(b"old")

                result = run(assets, self.out)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertEqual(list(self.out.iterdir()), [])


def main():
    global SCRIPT, FIXTURES, ASSETS
    args = sys.argv[1:]
    SCRIPT, FIXTURES, ASSETS = (Path(a) for a in args[:3])
    rest = args[3:]
    while rest:
        if rest[0] != "--face" or len(rest) < 5:
            sys.exit("usage: subset_fonts_test.py SCRIPT FIXTURES ASSETS --face FAMILY SOURCE INDEX NAME ...")
        FACES.append(tuple(rest[1:5]))
        rest = rest[5:]
    unittest.main(argv=[sys.argv[0]], verbosity=2)


if __name__ == "__main__":
    main()
