#!/usr/bin/env python3
"""The catalogue check (tools/po.py check) fails for each fault a translator can make, once each,
and passes the catalogues as they are. Every case edits a copy of po/en.po, builds the translated
scripts from it with the data build, and runs the check on that."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import polib  # noqa: E402

ARGS = None


def edit(po, msgid, msgctxt=None, msgstr=None, fuzzy=False):
    for e in po:
        if e.msgid == msgid and (e.msgctxt or None) == msgctxt:
            if msgstr is not None:
                e.msgstr = msgstr
            if fuzzy:
                e.flags.append("fuzzy")
            return
    raise KeyError(msgid)


# (name, edits of en.po, what the check must say)
FAULTS = [
    ("untranslated", dict(msgid="クリックで次へ", msgstr=""), "クリックで次へ: not translated"),
    ("fuzzy", dict(msgid="スタート", fuzzy=True), "スタート: fuzzy"),
    ("glyph the game's font lacks", dict(msgid="リプレイファイルが壊れています", msgstr="This replay file is damaged \u2624"),
     "has no glyph for '\u2624'"),
    ("letter outside the game's code page", dict(msgid="リプレイファイルが壊れています",
                                                  msgstr="Ce fichier de replay est ab\u00eem\u00e9"),
     "'\u00ee' is not in code page 932"),
    ("glyph the pictures' font lacks", dict(msgid="ランキング", msgstr="Rank\u0f00"), "has no glyph for '\u0f00'"),
    ("notice too long for its box", dict(msgid="クリックで次へ", msgstr="Click anywhere at all on this screen to go on"),
     # Measured in the proportional face every language but Japanese is drawn in.
     "Click anywhere at all on this screen to go on: 330 pixels wide, more than the 200 it has"),
    ("picture word too long for its box", dict(msgid="おわり", msgstr="Leave the game"), "more than the 62 of its box"),
    ("script line too long for the band", dict(msgctxt="e01.txt", msgid="オルカは、少しだけ笑った。",
                                              msgstr="Orka smiled just a little, and then a little more."),
     "more than the 350 it has"),
    ("script line the reader cuts", dict(msgctxt="e01.txt", msgid="オルカは、少しだけ笑った。",
                                        msgstr="Orka smiled #1"), "the reader takes 'Orka smiled ' for 'Orka smiled #1'"),
    ("caption whose fields do not match", dict(msgid="%s %d点 %d連鎖 %dレベル 処理落ち率:%.2f 記録バージョン%s",
                                               msgstr="%s score %d chain %d level %d slowdown %d version %s"),
     "format specifications in 'msgid' and 'msgstr' for argument 5 are not the same"),
    ("caption too long", dict(msgid="%s %d点 %d連鎖 %dレベル 処理落ち率:%.2f 記録バージョン%s",
                              msgstr="%s score %d " + "and on " * 25 + "chain %d level %d slowdown %.2f version %s"),
     "more than the caption's 199"),
]


class CatalogueCheckTest(unittest.TestCase):
    def check(self, po_dir):
        game = os.path.join(self.tmp, "game")
        shutil.rmtree(game, ignore_errors=True)
        # The data build compiles the catalogue first: what msgfmt refuses stops it there.
        build = subprocess.run([ARGS.python, os.path.join(ROOT, "tools", "databuild.py"), "--assets",
                                os.path.join(ROOT, "assets"), "--game", game, "--work", os.path.join(self.tmp, "work"),
                                "--only", "scripts", "--po", po_dir], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if build.returncode != 0:
            return build.returncode, build.stderr.decode()
        r = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "po.py"), "check", "--po-dir", po_dir,
                            "--game", game, "--scriptcheck", ARGS.scriptcheck],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return r.returncode, r.stdout.decode()

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zelm-po-")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_the_catalogues_as_they_are_pass(self):
        status, out = self.check(os.path.join(ROOT, "po"))
        self.assertEqual(status, 0, out)

    def test_each_fault_fails_the_check(self):
        for name, change, said in FAULTS:
            with self.subTest(name):
                po_dir = os.path.join(self.tmp, "po")
                shutil.rmtree(po_dir, ignore_errors=True)
                os.makedirs(po_dir)
                po = polib.pofile(os.path.join(ROOT, "po", "en.po"), wrapwidth=0)
                edit(po, **change)
                po.save(os.path.join(po_dir, "en.po"))
                status, out = self.check(po_dir)
                self.assertEqual(status, 1, out)
                self.assertIn(said, out)
                # The fault alone is reported, not a cascade.
                self.assertLessEqual(len(out.splitlines()), 4, out)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--scriptcheck", required=True)
    ap.add_argument("--python", default=sys.executable, help="the interpreter of the data build")
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
