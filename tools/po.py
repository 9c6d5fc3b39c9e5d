#!/usr/bin/env python3
"""The translation catalogues (po/): the template, and the checks that fail the build.

  po.py pot OUT           writes the template from the sources: the code's Tr("...") texts,
                          the words drawn into pictures (_("...") in assets/pictures), the
                          text lines of the scripts (assets/script, one context per script), the
                          desktop entry, the AppStream metadata and the manual page's paragraphs
                          (dist/linux/*.6.in, taken by po4a, which also writes each language's page)
  po.py dist TEMPLATE OUT  writes the desktop entry or the AppStream metadata from its Japanese
                          template: English (po/en.po) as the default, every language beside it
  po.py man TEMPLATE PO OUT  writes the manual page in a catalogue's language from its Japanese
                          template (po4a)
  po.py check [options]   fails when a catalogue leaves a message untranslated or fuzzy, holds a
                          glyph its font lacks, does not fit its box, or breaks a script

The game's texts are written in Japanese; a catalogue po/<code>.po gives another language.
Where a text is drawn, the source says how wide it may be: "fits in N pixels" in the
comment for translators, or fit= for the words of a picture.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)
import scripttext  # noqa: E402

SCRIPT_FONT_SIZE = 16      # the game's default font, which types the script lines
SCRIPT_TEXT_WIDTH = 350    # from x 132 to the right edge of the story's band
MIN_READ_FRAMES = 40       # a whole line stands at least a second before it goes
CAPTION_BYTES = 199        # the window caption of a replay is cut there
METAINFO_ITS = "/usr/share/gettext/its/metainfo.its"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


# --- the template ------------------------------------------------------------------

def po_quote(s):
    return '"%s"' % s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")


def script_messages(root):
    out = []
    sdir = os.path.join(root, "assets", "script")
    for fn in sorted(os.listdir(sdir)):
        if not fn.endswith(".txt"):
            continue
        with open(os.path.join(sdir, fn), encoding="utf-8") as f:
            src = f.read()
        for number, text, _, _ in scripttext.text_lines(src):
            out.append("#. A line of the story, typed out; fits in %d pixels.\n"
                       "#: assets/script/%s:%d\nmsgctxt %s\nmsgid %s\nmsgstr \"\"\n"
                       % (SCRIPT_TEXT_WIDTH, fn, number, po_quote(scripttext.context(fn)), po_quote(text)))
    return ('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n' + "\n".join(out))


def run_quietly(command, cwd=None):
    """Runs a tool whose chatter (po4a's notes) matters only when it fails."""
    r = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        raise SystemExit("%s failed:\n%s" % (" ".join(command), r.stdout.decode(errors="replace")))


def make_template(root, out):
    with tempfile.TemporaryDirectory() as tmp:
        def listed(folder, ext):
            return sorted(os.path.relpath(os.path.join(d, f), root)
                          for d, _, files in os.walk(os.path.join(root, folder)) for f in files if f.endswith(ext))
        common = ["xgettext", "--from-code=UTF-8", "--add-comments=TRANSLATORS:", "--keyword=", "--no-wrap",
                  "--package-name=Zelm", "--msgid-bugs-address=https://github.com/zelm/zelm/issues"]
        code = os.path.join(tmp, "code.pot")
        subprocess.run(common + ["--language=C++", "--keyword=Tr", "-o", code] + listed("src", ".cpp"),
                       cwd=root, check=True)
        pics = os.path.join(tmp, "pictures.pot")
        subprocess.run(common + ["--language=Python", "--keyword=_", "-o", pics] + listed("assets/pictures", ".py"),
                       cwd=root, check=True)
        scripts = os.path.join(tmp, "scripts.pot")
        with open(scripts, "w", encoding="utf-8") as f:
            f.write(script_messages(root))
        desktop = os.path.join(tmp, "desktop.pot")
        subprocess.run(common + ["--language=Desktop", "--keyword=GenericName", "--keyword=Comment",
                                 "--keyword=Keywords", "-o", desktop] + listed("dist/linux", ".desktop.in"),
                       cwd=root, check=True)
        metainfo = os.path.join(tmp, "metainfo.pot")
        subprocess.run([c for c in common if c != "--keyword="] + ["--its=" + METAINFO_ITS, "-o", metainfo] + listed("dist/linux", ".metainfo.xml.in"),
                       cwd=root, check=True)
        man = os.path.join(tmp, "man.pot")
        for page in listed("dist/linux", ".6.in"):
            run_quietly(["po4a-updatepo", "--format", "man", "--master-charset", "UTF-8", "--master", page,
                         "--po", man], cwd=root)
        subprocess.run(["msgcat", "--use-first", "--no-wrap", "-o", out, code, pics, scripts, desktop, metainfo,
                        man], check=True)
    # No date: the template changes only when a text does.
    with open(out, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r'"POT-Creation-Date: [^"]*"\n', "", text)
    text = re.sub(r"\A(#.*\n)*", "# The texts of Zelm, written in Japanese. Made by tools/po.py pot; do not edit.\n"
                  "# A language is po/<code>.po: msginit -i po/zelm.pot -l <code> -o po/<code>.po\n#, fuzzy\n", text)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def cmd_pot(a):
    make_template(ROOT, a.out)
    return 0


# --- the desktop entry and the AppStream metadata ---------------------------------

def catalogues(po_dir):
    """(code, {Japanese: translation}) of each catalogue, English first; compiled by msgfmt as the
    game's are (fuzzy entries left out), and read with Python's own gettext."""
    import gettext
    found = []
    with tempfile.TemporaryDirectory() as tmp:
        for f in sorted(os.listdir(po_dir)):
            if f.endswith(".po"):
                mo = os.path.join(tmp, f[:-3] + ".mo")
                subprocess.run(["msgfmt", "--check", "-o", mo, os.path.join(po_dir, f)], check=True)
                with open(mo, "rb") as m:
                    table = gettext.GNUTranslations(m)._catalog
                found.append((f[:-3], {k: v for k, v in table.items() if isinstance(k, str) and k and v}))
    found.sort(key=lambda c: c[0] != "en")
    return found


def english(table, text, where):
    if text not in table:
        raise SystemExit("%s: %r has no English in po/en.po" % (where, text))
    return table[text]


def dist_desktop(template, langs):
    out = []
    for line in template.splitlines():
        key, eq, value = line.partition("=")
        if line.startswith("#"):
            continue
        if eq and key in ("GenericName", "Comment", "Keywords"):
            out.append("%s=%s" % (key, english(langs[0][1], value, key)))
            out.append("%s[ja]=%s" % (key, value))
            out.extend("%s[%s]=%s" % (key, code, t[value]) for code, t in langs[1:] if value in t)
        else:
            out.append(line)
    return "\n".join(out) + "\n"


def dist_metainfo(template, langs):
    import xml.etree.ElementTree as ET
    root = ET.fromstring(template)
    for parent in list(root.iter()):
        for i, child in reversed(list(enumerate(list(parent)))):
            if child.attrib.pop("translate", None) == "no" or not (child.text or "").strip():
                continue
            if child.tag not in ("summary", "developer_name", "p", "keyword", "caption"):
                continue
            text = " ".join(child.text.split())
            child.text = english(langs[0][1], text, child.tag)
            for k, (code, t) in enumerate([("ja", {text: text})] + [(c, t) for c, t in langs[1:] if text in t]):
                other = ET.Element(child.tag, {XML_LANG: code})
                other.text = t[text]
                parent.insert(i + 1 + k, other)
    ET.indent(root, space="  ")
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(root, encoding="unicode") + "\n"


def cmd_dist(a):
    with open(a.template, encoding="utf-8") as f:
        template = f.read()
    langs = catalogues(a.po_dir)
    text = dist_metainfo(template, langs) if ".metainfo." in a.template else dist_desktop(template, langs)
    with open(a.out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(a.out + ".tmp", a.out)
    return 0


def cmd_man(a):
    with tempfile.TemporaryDirectory() as tmp:
        # po4a's reader knows no msgctxt: it gets the page's own messages alone.
        page_po = os.path.join(tmp, "page.po")
        run_quietly(["msggrep", "--force-po", "--location=" + os.path.relpath(a.template, ROOT), "-o", page_po,
                     a.po])
        # -k 0: a page in every language, its untranslated paragraphs left in Japanese (the check names them).
        run_quietly(["po4a-translate", "--format", "man", "--master-charset", "UTF-8",
                     "--localized-charset", "UTF-8", "--keep", "0", "--master", a.template, "--po", page_po,
                     "--localized", a.out + ".tmp"])
    os.replace(a.out + ".tmp", a.out)
    return 0


# --- the checks ------------------------------------------------------------------

class Font:
    """Glyph coverage and advance widths of one font file (fontTools)."""

    def __init__(self, path):
        from fontTools.ttLib import TTFont
        self.path = path
        font = TTFont(path, fontNumber=0, lazy=True)
        self.cmap = font.getBestCmap()
        self.hmtx = font["hmtx"]
        self.upem = font["head"].unitsPerEm

    def missing(self, text):
        return sorted({c for c in text if ord(c) >= 0x20 and ord(c) not in self.cmap})

    def width(self, text, size, bold=False, stroke=0.0):
        """Pixels from the first pen position to the last advance, each advance rounded as the renderers hint it."""
        w = 0
        for c in text:
            g = self.cmap.get(ord(c))
            if g is None:
                continue
            w += round(self.hmtx[g][0] * size / self.upem)
        if bold:
            w += len(text) * size / 24.0  # synthetic emboldening widens every glyph a little
        return w + stroke


def font_file(pattern):
    r = subprocess.run(["fc-match", "-f", "%{file}", pattern], stdout=subprocess.PIPE, check=True)
    return r.stdout.decode()


def load_po(path):
    import polib
    return polib.pofile(path, wrapwidth=0)


def key(entry):
    return (entry.msgctxt or "", entry.msgid)


def check_catalogue(template, po, problems):
    """Every message of the template translated, none fuzzy or empty, none the template lacks."""
    name = os.path.basename(po.fpath)
    wanted = {key(e) for e in template if e.msgid}
    have = {}
    for e in po:
        if e.obsolete or not e.msgid:
            continue
        have[key(e)] = e
        where = "%s: %s%s" % (name, ("[%s] " % e.msgctxt) if e.msgctxt else "", e.msgid)
        if key(e) not in wanted:
            problems.append("%s: not in the template any more (po.py pot, then msgmerge)" % where)
        if "fuzzy" in e.flags:
            problems.append("%s: fuzzy" % where)
        elif not e.msgstr.strip():
            problems.append("%s: not translated" % where)
    for k in sorted(wanted - set(have)):
        problems.append("%s: %s%s: missing (msgmerge the template in)" % (name, ("[%s] " % k[0]) if k[0] else "", k[1]))
    r = subprocess.run(["msgfmt", "--check", "-o", os.devnull, po.fpath], stderr=subprocess.PIPE)
    if r.returncode != 0:
        problems.append("%s: msgfmt --check: %s" % (name, r.stderr.decode().strip()))


def fits_in(entry):
    m = re.search(r"fits in (\d+) pixels", entry.comment or "")
    return int(m.group(1)) if m else None


def check_code_texts(template, languages, game_fonts, problems):
    """The code's and the scripts' texts: glyphs of the game's font, and the width each may take."""
    for e in template:
        if not e.msgid:
            continue
        for code, po in languages:
            text = po.get(key(e), e.msgid) if code != "ja" else e.msgid
            if not text:
                continue
            where = "%s: %s" % (code, text)
            game_font = game_fonts[code == "ja"]
            for c in game_font.missing(text):
                problems.append("%s: the game's font (%s) has no glyph for %r (U+%04X)"
                                % (where, os.path.basename(game_font.path), c, ord(c)))
            # The game keeps its texts in code page 932: a character outside it would come out as '?'.
            drawn_by_game = any(f.startswith(("src/", "assets/script/")) for f, _ in e.occurrences)
            try:
                text.encode("cp932")
            except UnicodeEncodeError as err:
                if drawn_by_game:
                    problems.append("%s: %r is not in code page 932, the game's text encoding" % (where, err.object[err.start]))
            limit = fits_in(e)
            width = game_font.width(text, SCRIPT_FONT_SIZE)
            if limit is not None and width > limit:
                problems.append("%s: %d pixels wide, more than the %d it has" % (where, width, limit))
            if "c-format" in e.flags and "199 bytes" in (e.comment or ""):
                line = caption_sample(text)
                if len(line.encode("cp932", "replace")) > CAPTION_BYTES:
                    problems.append("%s: the filled line takes %d bytes, more than the caption's %d"
                                    % (where, len(line.encode("cp932", "replace")), CAPTION_BYTES))


def caption_sample(fmt):
    """The replay caption filled with the longest values its fields can hold."""
    values = iter(["20061231_235959", 2147483647, 2147483647, 2147483647, 9999.99, "1.1.1.1.1.1.1.1"])
    return re.sub(r"%(\.\d+)?[sdf]", lambda m: str(next(values)), fmt)


def check_pictures(languages, picture_fonts, problems):
    """The words of every picture, in every language: glyphs of the picture font, and their boxes."""
    sys.path.insert(0, os.path.join(ROOT, "assets", "pictures"))
    import pictures
    import svgkit
    for code, po in languages:
        svgkit.set_translation(None if code == "ja" else (lambda s, po=po: po.get(("", s)) or s))
        pictures.all_pictures()
        for text, font, size, weight, stroke, fit in svgkit.drawn_texts:
            where = "%s: picture word %s" % (code, text)
            picture_font = picture_fonts(font)
            for c in picture_font.missing(text):
                problems.append("%s: %s has no glyph for %r (U+%04X)" % (where, font, c, ord(c)))
            width = picture_font.width(text, size, weight == "bold", stroke)
            if width > fit:
                problems.append("%s: %d pixels wide, more than the %d of its box" % (where, width, fit))
    svgkit.set_translation(None)


def script_run(scriptcheck, path):
    r = subprocess.run([scriptcheck, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("%s %s: %s" % (scriptcheck, path, r.stderr.decode()))
    return r.stdout.decode("utf-8", "replace").splitlines()


def check_scripts(languages, game, scriptcheck, problems):
    """Each translated script as the game reads it: the same objects on the same frames as the
    Japanese, every text the catalogue's, typed out whole and standing long enough to be read."""
    sdir = os.path.join(ROOT, "assets", "script")
    for fn in sorted(f for f in os.listdir(sdir) if f.endswith(".txt")):
        with open(os.path.join(sdir, fn), encoding="utf-8") as f:
            expected_ja = [t for _, t, _, _ in scripttext.text_lines(f.read())]
        own = script_run(scriptcheck, os.path.join(game, "dat", fn[:-4] + ".dat"))
        for code, po in languages:
            path = os.path.join(game, "dat", fn[:-4] + ".dat") if code == "ja" else \
                os.path.join(game, "dat", code, fn[:-4] + ".dat")
            where = "%s: %s" % (code, os.path.relpath(path, game))
            if not os.path.exists(path):
                problems.append("%s: missing (the data build writes it)" % where)
                continue
            run = script_run(scriptcheck, path)
            shape = lambda lines: [l for l in lines if l.startswith(("objects ", "end "))]
            if shape(run) != shape(own):
                problems.append("%s: the reader does not see the Japanese script's objects and timing" % where)
            texts = [l.split(" ", 5)[5] if len(l.split(" ", 5)) > 5 else "" for l in run if l.startswith("text ")]
            wanted = [t if code == "ja" else po.get((scripttext.context(fn), t), t) for t in expected_ja]
            for got, want in zip(texts, wanted):
                if got != want.replace(" ", "") and got != want:
                    problems.append("%s: the reader takes %r for %r (a '#' or a line end in it?)" % (where, got, want))
            if len(texts) != len(wanted):
                problems.append("%s: %d text lines read, %d written" % (where, len(texts), len(wanted)))
            for l in run:
                if l.startswith("gone "):
                    _, frame, ident, typed, read = l.split()
                    shown, total = typed.split("/")
                    if shown != total or int(read) < MIN_READ_FRAMES:
                        problems.append("%s: text %s goes at frame %s with %s of %s bytes typed, whole for %s frames"
                                        " (it needs %d)" % (where, ident, frame, shown, total, read, MIN_READ_FRAMES))


def cmd_check(a):
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        pot = os.path.join(tmp, "zelm.pot")
        make_template(a.root, pot)
        template = load_po(pot)
    pos = sorted(os.path.join(a.po_dir, f) for f in os.listdir(a.po_dir) if f.endswith(".po"))
    languages = [("ja", {})]
    for path in pos:
        po = load_po(path)
        check_catalogue(template, po, problems)
        languages.append((os.path.basename(path)[:-3],
                          {key(e): e.msgstr for e in po if e.msgstr and not e.obsolete and "fuzzy" not in e.flags}))
    # The game's face for Japanese, the same design with proportional Latin letters for the rest.
    own = Font(a.game_font or font_file("sans:lang=ja"))
    latin = Font(a.game_font or font_file("VL PGothic"))
    check_code_texts(template, languages, {True: own, False: latin}, problems)
    faces = {}

    def picture_font(family):
        if family not in faces:
            faces[family] = Font(a.picture_font or font_file(family))
        return faces[family]

    check_pictures(languages, picture_font, problems)
    if a.game:
        check_scripts(languages, a.game, a.scriptcheck, problems)
    for p in problems:
        print(p)
    print("%d problem%s in %d catalogue%s" % (len(problems), "" if len(problems) == 1 else "s",
                                              len(pos), "" if len(pos) == 1 else "s"))
    return 1 if problems else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("pot")
    p.add_argument("out")
    p.set_defaults(fn=cmd_pot)
    d = sub.add_parser("dist")
    d.add_argument("template")
    d.add_argument("out")
    d.add_argument("--po-dir", default=os.path.join(ROOT, "po"))
    d.set_defaults(fn=cmd_dist)
    m = sub.add_parser("man")
    m.add_argument("template")
    m.add_argument("po")
    m.add_argument("out")
    m.set_defaults(fn=cmd_man)
    c = sub.add_parser("check")
    c.add_argument("--root", default=ROOT, help="the source tree whose texts the template holds")
    c.add_argument("--po-dir", default=os.path.join(ROOT, "po"))
    c.add_argument("--game", help="a built game folder: its scripts are read with --scriptcheck")
    c.add_argument("--scriptcheck", help="the zelm-scriptcheck program")
    c.add_argument("--game-font", help="the game's font file (default: fontconfig's sans:lang=ja)")
    c.add_argument("--picture-font", help="the pictures' font file (default: fontconfig's VL Gothic)")
    c.set_defaults(fn=cmd_check)
    a = ap.parse_args()
    return a.fn(a)


if __name__ == "__main__":
    sys.exit(main())
