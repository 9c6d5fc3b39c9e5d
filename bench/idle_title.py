#!/usr/bin/env python3
"""What the idle title costs the machine: the real game in a 640 x 480 window
under its own Xvfb, left on the title; CPU share and wake-ups a second
(context switches of every thread) over a stretch of seconds.

    bench/idle_title.py BUILD_DIR [SECONDS]
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
game_dir = os.path.join(build, "game")
work = tempfile.mkdtemp(prefix="zelm-idle-")
for name in os.listdir(game_dir):
    if name != "savedata.dat":
        os.symlink(os.path.join(game_dir, name), os.path.join(work, name))
display = next(d for d in range(140, 400) if not os.path.exists("/tmp/.X11-unix/X%d" % d))
env = dict(os.environ, DISPLAY=":%d" % display, SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=work)
xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
game = None
try:
    for _ in range(100):
        if os.path.exists("/tmp/.X11-unix/X%d" % display):
            break
        time.sleep(0.05)
    game = subprocess.Popen([os.path.join(work, "zelm"), "debug"], cwd=work, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(3.0)  # the title's menu slides in and settles

    def sample():
        with open("/proc/%d/stat" % game.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])
        switches = {}
        for status in glob.glob("/proc/%d/task/*/status" % game.pid):
            with open(status) as f:
                text = f.read()
            name = re.search(r"Name:\s*(.*)", text).group(1) + " " + status.split("/")[4]
            switches[name] = sum(int(n) for n in re.findall(r"ctxt_switches:\s*(\d+)", text))
        return ticks, switches, time.monotonic()

    t0, s0, w0 = sample()
    time.sleep(seconds)
    t1, s1, w1 = sample()
    hz = os.sysconf("SC_CLK_TCK")
    wall = w1 - w0
    per_thread = {name: (s1[name] - s0.get(name, 0)) / wall for name in s1}
    print("idle title: %.1f %% of a core, %.0f wake-ups a second (all threads), over %.0f s" %
          (100.0 * (t1 - t0) / hz / wall, sum(per_thread.values()), wall))
    for name, rate in sorted(per_thread.items(), key=lambda item: -item[1]):
        print("  thread %-24s %6.0f wake-ups a second" % (name, rate))
finally:
    if game:
        game.terminate()
        try:
            game.wait(5)
        except subprocess.TimeoutExpired:
            game.kill()
    xvfb.terminate()
    xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)
