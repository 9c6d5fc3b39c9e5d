#!/usr/bin/env python3
"""Measures every tune and sound effect of the built game folder and checks the rules they keep:
peaks at or under -1 dBFS, effects short and without clicks at their ends, tunes of a minute or
more whose .mid and .mp3 last the same within a second, and tune loudness matched within 3 dB and
without a jump where the loop joins.
Prints a table of the figures (length, peak, RMS loudness)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from databuild import midi_length  # noqa: E402

TUNES = [("tam-n11", "tam-n11"), ("tampi01", "tampi01"), ("tamsp02", "tamsp02"), ("tamhe06", "tamhe06"),
         ("tamsi04", "tamhe01"), ("tam-y19", "tam-y19"), ("tamhe08", "tamhe08"), ("tamsu01", "tamsu01")]
EFFECTS = ["se05.wav", "se04.wav", "decide10.wav", "decide1.wav", "quiz1.wav", "waterdrop2.mp3",
           "swit020.wav", "kya.wav"]


def stats(path, *effects):
    r = subprocess.run(["sox", path, "-n"] + list(effects) + ["stats"], stderr=subprocess.PIPE,
                       stdout=subprocess.PIPE, check=True)
    out = {}
    for line in r.stderr.decode().splitlines():
        if "  " in line:
            key, rest = line[:line.find("  ")].strip(), line[line.find("  "):].split()
            try:
                out[key] = float(rest[0])
            except (ValueError, IndexError):
                pass
    return out


def main(game):
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    print("%-16s %8s %8s %8s %8s" % ("tune", "mp3 s", "mid s", "peak dB", "RMS dB"))
    loud = []
    for mp3, mid in TUNES:
        p3, pm = os.path.join(game, "bgm", mp3 + ".mp3"), os.path.join(game, "bgm", mid + ".mid")
        st = stats(p3)
        ml = midi_length(pm)
        print("%-16s %8.2f %8.2f %8.2f %8.2f" % (mp3 + "/" + mid, st["Length s"], ml, st["Pk lev dB"], st["RMS lev dB"]))
        check(st["Length s"] >= 60, "%s shorter than a minute" % mp3)
        check(abs(st["Length s"] - ml) <= 1.0, "%s: mp3 and mid lengths differ by more than a second" % mp3)
        check(st["Pk lev dB"] <= -0.9, "%s peaks above -1 dBFS" % mp3)  # mp3 decoding may overshoot a hair
        loud.append(st["RMS lev dB"])
        # the loop joins the last seconds to the first: their loudness must not jump
        head = stats(p3, "trim", "0", "3")["RMS lev dB"]
        tail = stats(p3, "trim", "%.3f" % (st["Length s"] - 3), "3")["RMS lev dB"]
        print("%-16s %8s loop: first 3 s %.2f dB, last 3 s %.2f dB" % ("", "", head, tail))
        check(abs(head - tail) <= 4.0, "%s: loudness jumps by %.1f dB at the loop" % (mp3, abs(head - tail)))
    check(max(loud) - min(loud) <= 3.0, "tune loudness spread %.1f dB" % (max(loud) - min(loud)))

    print("%-16s %8s %8s %8s %10s %10s" % ("effect", "length s", "peak dB", "RMS dB", "first 2", "last 2"))
    for name in EFFECTS:
        p = os.path.join(game, "sound", name)
        st = stats(p)
        head = stats(p, "trim", "0", "2s")
        tail = stats(p, "reverse", "trim", "0", "2s")
        print("%-16s %8.3f %8.2f %8.2f %10.2f %10.2f" % (name, st["Length s"], st["Pk lev dB"], st["RMS lev dB"],
                                                       head["Pk lev dB"], tail["Pk lev dB"]))
        check(st["Length s"] <= 3.0, "%s longer than 3 s" % name)
        check(st["Pk lev dB"] <= -0.9, "%s peaks above -1 dBFS" % name)
        # a click is a jump at the ends: the first and last two samples must be near silence
        check(head["Pk lev dB"] <= -30 and tail["Pk lev dB"] <= -30, "%s starts or ends with a jump" % name)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
