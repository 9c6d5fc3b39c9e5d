#!/usr/bin/env python3
"""How loud the game's mixed output is over a played game: the real window
(its own Xvfb) with the soak's bot as the player and SDL's disk audio driver
writing what the sound card would get. Reports figures, never fails.

    bench/mix_levels.py BUILD [--seconds 45] [--keep FILE.raw] [--format f32|s16]

Prints the seconds in which the output reaches full scale, the samples at
or past full scale (clipped on the way to a 16-bit sound card), the peak and
the RMS level. The game mixes in 32-bit float (f32); s16 reads the output of
builds that mixed in 16 bits.
"""
import argparse
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile

RATE, CHANNELS = 44100, 2  # what the game asks of the mixer


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
                             "tcp", "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as f:
        while not number.endswith(b"\n"):
            data = f.read(1)
            if not data:
                sys.exit("Xvfb did not start")
            number += data
    return xvfb, ":" + number.decode().strip()


def measure(raw_path, fmt):
    samples = array.array("f" if fmt == "f32" else "h")
    with open(raw_path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    full = 1.0 if fmt == "f32" else 32767
    scale = 1.0 if fmt == "f32" else 32768.0
    per_second = RATE * CHANNELS
    seconds = len(samples) // per_second
    full_seconds = 0
    clipped = 0
    peak = 0
    squares = 0.0
    for s in range(seconds):
        chunk = samples[s * per_second:(s + 1) * per_second]
        at_full = sum(1 for x in chunk if x >= full or x <= -full)
        clipped += at_full
        full_seconds += at_full > 0
        peak = max(peak, max(chunk), -min(chunk))
        squares += sum(x * x for x in chunk)
    n = max(1, seconds * per_second)
    rms = math.sqrt(squares / n)
    db = lambda v: 20 * math.log10(v / scale) if v > 0 else float("-inf")
    return seconds, full_seconds, clipped, db(peak), db(rms)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=int, default=45)
    parser.add_argument("--keep", help="keep the raw output (44100 Hz, stereo) here")
    parser.add_argument("--format", choices=("f32", "s16"), default="f32")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    soak = os.path.join(build, "tests", "soak", "zelm_soak")
    if not os.access(soak, os.X_OK):
        sys.exit("no %s (build first)" % soak)

    work = tempfile.mkdtemp(prefix="zelm-mix-")
    xvfb = None
    try:
        game = os.path.join(work, "game")
        os.makedirs(os.path.join(game, "Replay"))
        for folder in ("grp", "sound", "bgm", "dat"):
            os.symlink(os.path.join(build, "game", folder), os.path.join(game, folder))
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        raw = args.keep or os.path.join(work, "mix.raw")
        xvfb, display = start_xvfb()
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime, ZELM_RENDERER="software",
                   SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
        subprocess.run([soak, "window", "--seconds", str(args.seconds), "--report-seconds", "3600"], cwd=game,
                       env=env, stdout=subprocess.DEVNULL, check=True)
        seconds, full_seconds, clipped, peak, rms = measure(raw, args.format)
        print("mixed output over %d s of play" % seconds)
        print("  seconds reaching full scale  %d" % full_seconds)
        print("  samples at or past it        %d" % clipped)
        print("  peak                         %.2f dBFS" % peak)
        print("  RMS                          %.2f dBFS" % rms)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
