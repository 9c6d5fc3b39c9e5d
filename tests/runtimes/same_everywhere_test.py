#!/usr/bin/env python3
"""One replay on every runtime: the replay fixtures and GAMES games of the
built-in player (recorded here by the main build's tool) verified by
zelm-replay on five runtimes, which must print the same lines, byte for byte
(the console's CR aside under Wine), and end with the same exit status:

    x86-64 GCC                 the main build's zelm-replay (the reference)
    x86-64 clang               build-clang (tools/cross/build-replay.sh clang)
    aarch64 GCC under qemu     build-aarch64 (tools/cross/build-replay.sh aarch64)
    WebAssembly under Node.js  build-web's node/zelm-replay.js (tools/web/build.sh)
    Windows under Wine         build-windows's zelm-replay.exe (tools/windows/build.sh)

    same_everywhere_test.py --work DIR --fixtures DIR [--games N]
        --gcc PATH --clang PATH --aarch64 PATH --wasm PATH --windows PATH

A runtime whose tool or runner is missing fails the test. A difference names
the replay and the runtimes that printed otherwise than the reference. Wine
runs in a prefix of its own in the work folder, with no display, and its
server is ended at the end.
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import time

# Name, option, how the tool is started, its -j (no threads in WebAssembly).
RUNTIMES = [
    ("x86-64 GCC", "gcc", lambda tool: [tool], 2),
    ("x86-64 clang", "clang", lambda tool: [tool], 2),
    # The loader and the libraries of Debian's arm64 packages (multiarch): the
    # cross compiler's own libc in /usr/aarch64-linux-gnu is another build of
    # glibc, which the arm64 loader must not be mixed with.
    ("aarch64 GCC under qemu", "aarch64", lambda tool: ["qemu-aarch64", "-L", "/", tool], 2),
    ("WebAssembly under Node.js", "wasm", lambda tool: ["node", tool], 1),
    ("Windows under Wine", "windows", lambda tool: ["wine", tool], 2),
]
REFERENCE = "gcc"
# What the ELF files must show to be the builds they stand for: a tool built
# by GCC for x86-64 under either name would pass the comparison unseen.
BUILT_BY = {
    "clang": (["-p", ".comment"], "clang version"),
    "aarch64": (["-h"], "AArch64"),
}


def bot_game_arguments(k):
    """Games of many lengths, a third by a player who has seen ending 1."""
    words = ["play", "--seed", str(7919 * k), "--turns", str(31 + (k * 37) % 200), "--out", "bot-%d.rpy" % k]
    return words + (["--ending-one-seen"] if k % 3 == 0 else [])


def wine_environment(work):
    env = dict(os.environ)
    env.update(WINEPREFIX=os.path.join(work, "wine-prefix"), WINEDEBUG="-all", WINEARCH="win64",
               WINEDLLOVERRIDES="mscoree,mshtml=")  # no Mono or Gecko prompts
    env.pop("DISPLAY", None)  # verify draws nothing
    return env


def missing_runtimes(args):
    missing = []
    for name, key, start, _ in RUNTIMES:
        tool = getattr(args, key)
        runner = start(tool)[0]
        if not os.path.isfile(tool):
            missing.append("%s: no tool at %s" % (name, tool))
        elif runner != tool and not shutil.which(runner):
            missing.append("%s: no %s on PATH" % (name, runner))
        elif key in BUILT_BY:
            words, mark = BUILT_BY[key]
            shown = subprocess.run(["readelf"] + words + [tool], capture_output=True, text=True).stdout
            if mark not in shown:
                missing.append("%s: %s is not such a build (readelf %s shows no '%s')" %
                               (name, tool, " ".join(words), mark))
    return missing


def run_verify(command, cwd, env, out_path, err_path):
    """Runs one runtime's verify; its lines, exit status, wall and CPU seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        status = subprocess.run(command, cwd=cwd, env=env, stdout=out, stderr=err).returncode
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    with open(out_path, "rb") as out:
        text = out.read().replace(b"\r\n", b"\n").decode("utf-8", "replace")
    return text.splitlines(), status, wall, cpu


def differences(files, lines):
    """For each replay whose lines differ: its name and, for each runtime that
    differs from the reference, what that runtime printed."""
    found = []
    for i, file in enumerate(files):
        expected = lines[REFERENCE][i] if i < len(lines[REFERENCE]) else None
        odd = []
        for key, printed in lines.items():
            got = printed[i] if i < len(printed) else None
            if got != expected:
                odd.append((key, got))
        if odd:
            found.append((file, expected, odd))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--games", type=int, default=100)
    for _, key, _, _ in RUNTIMES:
        parser.add_argument("--" + key, required=True)
    args = parser.parse_args()
    names = {key: name for name, key, _, _ in RUNTIMES}

    missing = missing_runtimes(args)
    if missing:
        print("FAIL: a runtime is missing or not the build it stands for (make test builds them all):")
        for line in missing:
            print("  " + line)
        return 1

    # Every runtime verifies the same relative names from one folder: the
    # lines carry the file as the command line gave it.
    work = os.path.abspath(args.work)
    replays = os.path.join(work, "replays")
    shutil.rmtree(replays, ignore_errors=True)
    os.makedirs(replays)
    files = sorted(f for f in os.listdir(args.fixtures) if f.endswith(".rpy"))
    for f in files:
        shutil.copy(os.path.join(args.fixtures, f), replays)
    for k in range(1, args.games + 1):
        words = bot_game_arguments(k)
        subprocess.run([args.gcc] + words, cwd=replays, check=True, stdout=subprocess.DEVNULL)
        files.append(words[words.index("--out") + 1])

    wine_env = wine_environment(work)
    if not os.path.isdir(os.path.join(wine_env["WINEPREFIX"], "drive_c")):
        subprocess.run(["wineboot", "-i"], env=wine_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=wine_env)

    lines, statuses = {}, {}
    try:
        for name, key, start, jobs in RUNTIMES:
            env = wine_env if key == "windows" else None
            command = start(os.path.abspath(getattr(args, key))) + ["verify", "-j", str(jobs)] + files
            out = os.path.join(work, key + ".txt")
            err = os.path.join(work, key + ".err")
            lines[key], statuses[key], wall, cpu = run_verify(command, replays, env, out, err)
            print("%-26s %d lines, exit status %d, %.2f s (%.2f s of CPU)" %
                  (name, len(lines[key]), statuses[key], wall, cpu))
    finally:
        subprocess.run(["wineserver", "-k"], env=wine_env, stderr=subprocess.DEVNULL)

    failed = False
    if len(lines[REFERENCE]) != len(files):
        print("FAIL: %s printed %d lines for %d replays" % (names[REFERENCE], len(lines[REFERENCE]), len(files)))
        failed = True
    found = differences(files, lines)
    for file, expected, odd in found[:10]:
        print("FAIL: %s differs on %s" % (file, ", ".join(names[key] for key, _ in odd)))
        print("  %-26s %s" % (names[REFERENCE], expected if expected is not None else "(no line)"))
        for key, got in odd:
            print("  %-26s %s" % (names[key], got if got is not None else "(no line)"))
    if len(found) > 10:
        print("FAIL: and %d more replays differ" % (len(found) - 10))
    for key, status in statuses.items():
        if status != statuses[REFERENCE]:
            print("FAIL: exit status %d on %s, %d on %s" % (status, names[key], statuses[REFERENCE], names[REFERENCE]))
    failed = failed or bool(found) or len(set(statuses.values())) > 1
    if failed:
        for key in lines:
            err = os.path.join(work, key + ".err")
            if os.path.getsize(err):
                print("%s said on standard error:" % names[key])
                with open(err, errors="replace") as text:
                    print(text.read()[:2000])
        return 1
    matching = sum('"match":true' in line for line in lines[REFERENCE])
    print("%d replays (%d fixtures, %d bot games), the same lines on all five runtimes; %d match their headers" %
          (len(files), len(files) - args.games, args.games, matching))
    return 0


if __name__ == "__main__":
    sys.exit(main())
