"""The tune table and the expansion of a tune source into the ABC that abc2midi reads.

A source holds the header (with the band set up by %%MIDI lines: melody program,
chord and bass programs, the chord/bass pattern and the drum pattern) and the
melody with chord symbols. The expansion adds a harmony voice a diatonic sixth
under the melody and plays the body `times` times, so every tune runs for at
least a minute; the body ends on the tonic, so the loop joins cleanly.
"""
import re

# name of the source -> how often its body plays, the harmony voice's program, the game's file names
TUNES = {
    "tam-n11": {"times": 2, "harmony": 71},
    "tampi01": {"times": 2, "harmony": 49},
    "tamsp02": {"times": 2, "harmony": 81},
    "tamhe06": {"times": 2, "harmony": 42},
    "gameover": {"times": 2, "harmony": 49, "mid": ["tamhe01"], "mp3": ["tamsi04"]},
    "tam-y19": {"times": 2, "harmony": 42},
    "tamhe08": {"times": 2, "harmony": 73},
    "tamsu01": {"times": 2, "harmony": 49},
}

NOTE = re.compile(r'"[^"]*"|([_^=]*)([A-Ga-g])([,\']*)')
LETTERS = "CDEFGAB"


def sixth_below(m):
    if m.group(2) is None:
        return ""  # chord symbols stay with the melody, which carries the accompaniment
    letter, marks = m.group(2), m.group(3)
    octave = (1 if letter.islower() else 0) + marks.count("'") - marks.count(",")
    # a sixth below is a third above, an octave down: chord tones of the melody stay chord tones
    step = octave * 7 + LETTERS.index(letter.upper()) - 5
    octave, idx = divmod(step, 7)
    name = LETTERS[idx]
    if octave >= 1:
        return name.lower() + "'" * (octave - 1)
    return name + "," * (-octave)


def expand(src, spec):
    lines = src.splitlines()
    k = next(i for i, l in enumerate(lines) if l.startswith("K:"))
    # abc2midi takes the band set-up after the key line, inside the melody's voice
    head = [l for l in lines[:k] if not l.startswith("%%MIDI")] + [lines[k]]
    band = [l for l in lines[:k] if l.startswith("%%MIDI")]
    body = [l for l in lines[k + 1:] if l.strip() and not l.startswith("%")]
    times = spec.get("times", 1)
    out = head + ["V:1"] + band + body * times
    if "harmony" in spec:
        harmony = [NOTE.sub(sixth_below, l) for l in body]
        out += ["V:2", "%%%%MIDI program %d" % spec["harmony"], "%%MIDI control 7 70"] + harmony * times
    return "\n".join(out) + "\n"
