#!/usr/bin/env python3
"""How loud the game's mixed output is over a played game: the real window
(its own Xvfb) with the soak's bot as the player and SDL's disk audio driver
writing what the sound card would get. Reports figures, never fails.

    bench/mix_levels.py BUILD [--seconds 45] [--keep FILE.raw]

Prints the seconds in which the output reaches full scale, the samples at
full scale (clipped: the mixer clamps there), the peak and the RMS level.
"""
import argparse
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile

RATE, CHANNELS = 44100, 2  # what the game asks of the mixer (signed 16-bit)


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


def measure(raw_path):
    samples = array.array("h")
    with open(raw_path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    per_second = RATE * CHANNELS
    seconds = len(samples) // per_second
    full_seconds = 0
    clipped = 0
    peak = 0
    squares = 0.0
    for s in range(seconds):
        chunk = samples[s * per_second:(s + 1) * per_second]
        hi, lo = max(chunk), min(chunk)
        at_full = chunk.count(32767) + chunk.count(-32768)
        clipped += at_full
        full_seconds += at_full > 0
        peak = max(peak, hi, -lo)
        squares += sum(x * x for x in chunk)
    n = max(1, seconds * per_second)
    rms = math.sqrt(squares / n)
    db = lambda v: 20 * math.log10(v / 32768.0) if v > 0 else float("-inf")
    return seconds, full_seconds, clipped, db(peak), db(rms)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=int, default=45)
    parser.add_argument("--keep", help="keep the raw output (s16le, 44100 Hz, stereo) here")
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
        seconds, full_seconds, clipped, peak, rms = measure(raw)
        print("mixed output over %d s of play" % seconds)
        print("  seconds reaching full scale  %d" % full_seconds)
        print("  samples at full scale        %d" % clipped)
        print("  peak                         %.2f dBFS" % peak)
        print("  RMS                          %.2f dBFS" % rms)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
