"""The tune table and the expansion of a tune source into the ABC that abc2midi reads.

A source holds the header (with the band set up by %%MIDI lines: melody program,
chord and bass programs, the chord/bass pattern and the drum pattern) and the
melody with chord symbols. The body is played `times` times so every tune runs
for at least a minute; it ends on the tonic, so the loop joins cleanly.
"""

# name of the source -> how often its body plays, and the game's file names
TUNES = {
    "tam-n11": {"times": 2},
    "tampi01": {"times": 2},
    "tamsp02": {"times": 2},
    "tamhe06": {"times": 2},
    "gameover": {"times": 2, "mid": ["tamhe01"], "mp3": ["tamsi04"]},
    "tam-y19": {"times": 2},
    "tamhe08": {"times": 2},
    "tamsu01": {"times": 2},
}


def expand(src, spec):
    lines = src.splitlines()
    k = next(i for i, l in enumerate(lines) if l.startswith("K:"))
    # abc2midi takes the band set-up after the key line
    head = [l for l in lines[:k] if not l.startswith("%%MIDI")] + [lines[k]]
    band = [l for l in lines[:k] if l.startswith("%%MIDI")]
    body = [l for l in lines[k + 1:] if l.strip() and not l.startswith("%")]
    return "\n".join(head + band + body * spec.get("times", 1)) + "\n"
