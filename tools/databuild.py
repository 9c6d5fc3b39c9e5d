#!/usr/bin/env python3
"""Builds the game's data folder from the text sources under assets/.

Every output keeps a stamp: the hash of its recipe and inputs. An output whose
stamp matches is left alone, so an unchanged source is not rebuilt. All tools
run without time stamps or dither noise, so two clean builds give equal bytes.
"""
import argparse
import concurrent.futures
import gettext
import glob
import hashlib
import importlib.util
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scripttext  # noqa: E402

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100


def sha(*parts):
    h = hashlib.sha256()
    for p in parts:
        h.update(p if isinstance(p, bytes) else str(p).encode())
        h.update(b"\0")
    return h.hexdigest()


def load_module(path):
    spec = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0], path)
    mod = importlib.util.module_from_spec(spec)
    sys.path.insert(0, os.path.dirname(path))
    try:
        spec.loader.exec_module(mod)
    finally:
        sys.path.pop(0)
    return mod


def run(cmd, **kw):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    if r.returncode != 0:
        raise RuntimeError("%s failed:\n%s%s" % (" ".join(cmd), r.stdout.decode(errors="replace"),
                                                 r.stderr.decode(errors="replace")))
    return r


class Builder:
    def __init__(self, assets, game, work):
        self.assets, self.game, self.work = assets, game, work
        self.stamps = os.path.join(work, "stamps")
        self.jobs = []  # (outputs, key, function)
        self.built = 0

    def add(self, outputs, key, fn):
        self.jobs.append((outputs, key, fn))

    def stamp_path(self, out):
        return os.path.join(self.stamps, os.path.relpath(out, self.game).replace(os.sep, "__") + ".stamp")

    def fresh(self, outputs, key):
        for o in outputs:
            sp = self.stamp_path(o)
            if not os.path.exists(o) or not os.path.exists(sp):
                return False
            with open(sp) as f:
                if f.read() != key:
                    return False
        return True

    def run_job(self, outputs, key, fn):
        if self.fresh(outputs, key):
            return False
        for o in outputs:
            os.makedirs(os.path.dirname(o), exist_ok=True)
        fn()
        for o in outputs:
            with open(self.stamp_path(o), "w") as f:
                f.write(key)
        return True

    def execute(self, workers):
        os.makedirs(self.stamps, exist_ok=True)
        # Long jobs first, so two workers finish together.
        order = sorted(self.jobs, key=lambda j: -getattr(j[2], "weight", 1))
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as ex:
            futs = [ex.submit(self.run_job, *j) for j in order]
            failed = False
            for f in futs:
                try:
                    self.built += 1 if f.result() else 0
                except Exception as e:  # report every failure, then stop
                    print(e, file=sys.stderr)
                    failed = True
        return not failed


# --- pictures ------------------------------------------------------------------

def add_pictures(b, tool_key, languages):
    """The pictures in Japanese; for each other language those whose words it changes, in grp/<code>/."""
    module = load_module(os.path.join(b.assets, "pictures", "pictures.py"))
    svgkit = sys.modules["svgkit"]
    svgkit.set_translation(None)
    own = module.all_pictures()
    sets = [("", own)]
    for code, catalogue in languages:
        svgkit.set_translation(catalogue.gettext)
        drawn = module.all_pictures()
        sets.append((code, {name: svg for name, svg in drawn.items() if svg != own.get(name)}))
    svgkit.set_translation(None)
    for code, pics in sets:
        add_picture_set(b, tool_key, code, pics)


def add_picture_set(b, tool_key, code, pics):
    svgdir = os.path.join(b.work, "svg", code)
    os.makedirs(svgdir, exist_ok=True)
    for name, svg in sorted(pics.items()):
        out = os.path.join(b.game, "grp", code, name + ".dat")
        svg_path = os.path.join(svgdir, name + ".svg")

        def build(svg=svg, svg_path=svg_path, out=out):
            with open(svg_path, "w", encoding="utf-8") as f:
                f.write(svg)
            run(["rsvg-convert", "-f", "png", "-o", out + ".tmp", svg_path])
            os.replace(out + ".tmp", out)
        b.add([out], sha("picture", tool_key, svg), build)


# --- desktop icons ----------------------------------------------------------------

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
ICON_NAMES = {"app": ("apps", "io.github.zelm.Zelm"), "replay": ("mimetypes", "application-x-zelm-replay")}


def add_icons(b, tool_key, icon_dir):
    """The hicolor theme tree: PNG at every usual size and the SVG itself."""
    drawn = load_module(os.path.join(b.assets, "pictures", "icons.py")).all_icons()
    for kind, svg in sorted(drawn.items()):
        context, name = ICON_NAMES[kind]
        scalable = os.path.join(icon_dir, "hicolor", "scalable", context, name + ".svg")
        outs = [scalable] + [os.path.join(icon_dir, "hicolor", "%dx%d" % (n, n), context, name + ".png")
                             for n in ICON_SIZES]

        def build(svg=svg, scalable=scalable, outs=outs):
            with open(scalable, "w", encoding="utf-8") as f:
                f.write(svg)
            for out, n in zip(outs[1:], ICON_SIZES):
                run(["rsvg-convert", "-f", "png", "-w", str(n), "-h", str(n), "-o", out + ".tmp", scalable])
                os.replace(out + ".tmp", out)
        b.add(outs, sha("icon", tool_key, svg, ICON_SIZES), build)


# --- sound effects ---------------------------------------------------------------

def add_sounds(b, tool_key):
    recipes = load_module(os.path.join(b.assets, "sound", "sounds.py")).RECIPES
    for name, (channels, effects) in sorted(recipes.items()):
        args = effects.split()
        out = os.path.join(b.game, "sound", name)
        base, ext = os.path.splitext(name)

        def build(args=args, out=out, base=base, ext=ext, channels=channels):
            wav = out if ext == ".wav" else os.path.join(b.work, "sound_" + base + ".wav")
            # -R: fixed seeds for the noise generator; -D: no dither.
            run(["sox", "-R", "-D", "-c", str(channels), "-n", "-r", str(RATE), "-b", "16", "-c", "1",
                 wav + ".tmp.wav"] + args)
            os.replace(wav + ".tmp.wav", wav)
            if ext == ".mp3":
                run(["lame", "--quiet", "--noreplaygain", "-b", "128", wav, out + ".tmp"])
                os.replace(out + ".tmp", out)
        b.add([out], sha("sound", tool_key, channels, effects), build)


# --- music ---------------------------------------------------------------------

def read_vlq(body, i):
    """A MIDI variable-length number at i: (value, index after it)."""
    value = 0
    while True:
        c = body[i]; i += 1
        value = (value << 7) | (c & 0x7F)
        if c < 0x80:
            return value, i


def midi_length(path):
    """Seconds from the start to the last event of a standard MIDI file (tempo map honoured)."""
    data = open(path, "rb").read()
    division = int.from_bytes(data[12:14], "big")
    events = []  # (tick, tempo or None)
    pos = 14
    last_tick = 0
    while pos < len(data):
        ctype, clen = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "big")
        body = data[pos + 8:pos + 8 + clen]
        pos += 8 + clen
        if ctype != b"MTrk":
            continue
        i, tick, status = 0, 0, 0
        while i < len(body):
            delta, i = read_vlq(body, i)
            tick += delta
            c = body[i]
            if c >= 0x80:
                status = c; i += 1
            if status == 0xFF:
                mtype = body[i]; i += 1
                ln, i = read_vlq(body, i)
                if mtype == 0x51:
                    events.append((tick, int.from_bytes(body[i:i + 3], "big")))
                i += ln
                if mtype == 0x2F:
                    break
                continue
            if status in (0xF0, 0xF7):
                ln, i = read_vlq(body, i)
                i += ln
                continue
            i += 1 if (status & 0xF0) in (0xC0, 0xD0) else 2
            last_tick = max(last_tick, tick)
    events.sort()
    seconds, tempo, prev = 0.0, 500000, 0
    for t, tp in events:
        if t > last_tick:
            break
        seconds += (t - prev) * tempo / 1e6 / division
        prev, tempo = t, tp
    return seconds + (last_tick - prev) * tempo / 1e6 / division


TARGET_RMS_DB = -18.5   # common loudness of every tune
PEAK_CEILING_DB = -1.0


def sox_stats(path):
    r = run(["sox", path, "-n", "stats"])
    stats = {}
    for line in r.stderr.decode().splitlines():
        if "  " not in line:
            continue
        key, rest = line[:line.find("  ")].strip(), line[line.find("  "):].split()
        try:
            stats[key] = float(rest[0])  # the overall column
        except (ValueError, IndexError):
            pass
    return stats


def add_music(b, tool_key):
    mdir = os.path.join(b.assets, "music")
    band = load_module(os.path.join(mdir, "band.py"))
    for tune in sorted(band.TUNES):
        spec = band.TUNES[tune]
        src_path = os.path.join(mdir, tune + ".abc")
        src = open(src_path, encoding="utf-8").read()
        mids = [os.path.join(b.game, "bgm", n + ".mid") for n in spec.get("mid", [tune])]
        mp3s = [os.path.join(b.game, "bgm", n + ".mp3") for n in spec.get("mp3", [tune])]

        def build(tune=tune, src=src, mids=mids, mp3s=mp3s):
            tmp = tempfile.mkdtemp(dir=b.work)
            try:
                abc = os.path.join(tmp, "t.abc")
                with open(abc, "w", encoding="utf-8") as f:
                    f.write(band.expand(src, band.TUNES[tune]))
                mid = os.path.join(tmp, "t.mid")
                run(["abc2midi", abc, "-o", mid, "-silent"])
                length = midi_length(mid)
                raw = os.path.join(tmp, "raw.wav")
                run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", str(RATE), "-O", "float", "-T", "wav",
                     "-F", raw, SOUNDFONT, mid])
                n = int(round(length * RATE))
                # Fold the reverb tail past the end onto the start, so the loop has no gap.
                body = os.path.join(tmp, "body.wav")
                tail = os.path.join(tmp, "tail.wav")
                run(["sox", "-D", raw, body, "trim", "0", "%ds" % n])
                run(["sox", "-D", raw, tail, "trim", "%ds" % n])
                looped = os.path.join(tmp, "loop.wav")
                if os.path.getsize(tail) > 1000:
                    run(["sox", "-D", "-m", body, tail, looped])
                    run(["sox", "-D", looped, body, "trim", "0", "%ds" % n])
                st = sox_stats(body)
                gain = min(TARGET_RMS_DB - st["RMS lev dB"], PEAK_CEILING_DB - st["Pk lev dB"])
                final = os.path.join(tmp, "final.wav")
                run(["sox", "-D", body, "-b", "16", final, "gain", "%.2f" % gain])
                mp3 = os.path.join(tmp, "t.mp3")
                run(["lame", "--quiet", "--noreplaygain", "-b", "160", final, mp3])
                for m in mids:
                    shutil.copyfile(mid, m)
                for m in mp3s:
                    shutil.copyfile(mp3, m)
            finally:
                shutil.rmtree(tmp)
        build.weight = 100
        b.add(mids + mp3s, sha("music", tool_key, src, open(os.path.join(mdir, "band.py"), "rb").read()), build)


# --- scripts -------------------------------------------------------------------

def add_scripts(b, tool_key, languages):
    """Each script in Japanese, and per language with its text lines translated (dat/<code>/)."""
    sdir = os.path.join(b.assets, "script")
    for fn in sorted(os.listdir(sdir)):
        if not fn.endswith(".txt"):
            continue
        src = open(os.path.join(sdir, fn), "rb").read()
        add_script(b, tool_key, src, os.path.join(b.game, "dat", fn[:-4] + ".dat"))
        for code, catalogue in languages:
            translated = scripttext.translate(src.decode("utf-8"), fn, catalogue.pgettext).encode("utf-8")
            add_script(b, tool_key, translated, os.path.join(b.game, "dat", code, fn[:-4] + ".dat"))


def add_script(b, tool_key, src, out):
    def build(src=src, out=out):
        r = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"], input=src,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise RuntimeError("iconv failed for %s: %s" % (out, r.stderr.decode()))
        with open(out, "wb") as f:
            f.write(r.stdout)
    b.add([out], sha("script", tool_key, src), build)


# --- languages -------------------------------------------------------------------

def compile_catalogues(b, po_dir):
    """Every po/<code>.po compiled to dat/<code>/zelm.mo, which the game reads; (code, catalogue) each."""
    languages = []
    for po in sorted(glob.glob(os.path.join(po_dir, "*.po"))) if po_dir else []:
        code = os.path.basename(po)[:-3]
        out = os.path.join(b.game, "dat", code, "zelm.mo")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        # Fuzzy entries stay out (msgfmt's default), so a doubtful translation never reaches a player.
        run(["msgfmt", "--check", "-o", out + ".tmp", po])
        os.replace(out + ".tmp", out)
        with open(out, "rb") as f:
            languages.append((code, gettext.GNUTranslations(f)))
    return languages


SIZE_TABLE = "sizes.txt"  # in grp/, beside the pictures


def png_size(path):
    """Width and height from a PNG's header (IHDR), without decoding it."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def write_size_table(game):
    """grp/sizes.txt: "<path> <width> <height>" for every picture, so the headless
    backend (verification, tools, tests) learns sizes without opening a picture."""
    grp = os.path.join(game, "grp")
    lines = []
    for root, _, files in os.walk(grp):
        for fn in files:
            path = os.path.join(root, fn)
            size = fn.endswith(".dat") and png_size(path)
            if size:
                lines.append("%s %d %d\n" % (os.path.relpath(path, game).replace(os.sep, "/"), *size))
    text = "".join(sorted(lines))
    out = os.path.join(grp, SIZE_TABLE)
    if os.path.exists(out) and open(out).read() == text:
        return
    with open(out + ".tmp", "w") as f:
        f.write(text)
    os.replace(out + ".tmp", out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--only", default="pictures,sounds,music,scripts")
    ap.add_argument("--icons", help="also write the desktop icons (hicolor tree) under this folder")
    ap.add_argument("--po", help="the folder of the translation catalogues (<code>.po)")
    a = ap.parse_args()
    tool_key = sha(open(__file__, "rb").read())
    b = Builder(os.path.abspath(a.assets), os.path.abspath(a.game), os.path.abspath(a.work))
    for d in ("grp", "sound", "bgm", "dat", "Replay"):
        os.makedirs(os.path.join(b.game, d), exist_ok=True)
    parts = a.only.split(",")
    try:
        languages = compile_catalogues(b, a.po and os.path.abspath(a.po))
    except RuntimeError as e:  # a catalogue msgfmt refuses: its own words say where
        print(e, file=sys.stderr)
        return 1
    if "pictures" in parts:
        add_pictures(b, tool_key, languages)
    if "sounds" in parts:
        add_sounds(b, tool_key)
    if "music" in parts:
        add_music(b, tool_key)
    if "scripts" in parts:
        add_scripts(b, tool_key, languages)
    if a.icons:
        add_icons(b, tool_key, os.path.abspath(a.icons))
    ok = b.execute(a.jobs)
    # Files no source makes any more (a renamed picture, say) leave the game folder.
    expected = {o for outs, _, _ in b.jobs for o in outs}
    for part, folder in (("pictures", "grp"), ("sounds", "sound"), ("music", "bgm"), ("scripts", "dat")):
        if part not in parts:
            continue
        for root, _, files in os.walk(os.path.join(b.game, folder)):
            for fn in files:
                path = os.path.join(root, fn)
                if path not in expected and not path.endswith(("zelm.mo", SIZE_TABLE)):
                    os.remove(path)
    # A language whose catalogue went leaves with everything of its own.
    codes = {code for code, _ in languages}
    for folder in ("grp", "dat"):
        for code in os.listdir(os.path.join(b.game, folder)):
            path = os.path.join(b.game, folder, code)
            if os.path.isdir(path) and code not in codes:
                shutil.rmtree(path)
    if "pictures" in parts:
        write_size_table(b.game)
    print("data: %d of %d outputs rebuilt" % (b.built, len(b.jobs)))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
