#!/usr/bin/python3
"""Cuts one of the game's faces (the Japanese one, or the proportional one of
the other languages) down to the glyphs its texts can draw, for the browser,
where a whole font (about 4 MB) would be most of the download.

    subset-font.py SOURCE_ROOT FONT OUT

Kept: printable ASCII (numbers, file names, the English catalogue), the kana,
the full-width forms and the Japanese punctuation, and every other character
of the code's texts (src/), the story scripts (assets/script/), the
translation catalogues (po/) and the page around the game (tools/web/shell/).
Run with Debian's python3, whose fontTools (python3-fonttools) it uses.
"""
import pathlib
import sys

from fontTools import subset

root, font, out = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
chars = {chr(c) for c in range(0x20, 0x7F)}
for lo, hi in ((0x3000, 0x30FF), (0xFF00, 0xFFEF)):  # punctuation, kana; full-width forms
    chars.update(chr(c) for c in range(lo, hi + 1))
texts = [*root.glob('src/**/*.cpp'), *root.glob('src/**/*.h'), *root.glob('assets/script/*.txt'),
         *root.glob('po/*.po'), *root.glob('tools/web/shell/*')]
for path in texts:
    chars.update(c for c in path.read_text(encoding='utf-8') if ord(c) > 0x7F)

options = subset.Options()
options.layout_features = []  # no shaping in the game: plain glyphs
options.notdef_outline = True
options.drop_tables += ['FFTM']  # a font editor's time stamps
loaded = subset.load_font(font, options)
subsetter = subset.Subsetter(options)
subsetter.populate(text=''.join(sorted(chars)))
subsetter.subset(loaded)
subset.save_font(loaded, out, options)
print(f'{out}: {len(chars)} characters', file=sys.stderr)
