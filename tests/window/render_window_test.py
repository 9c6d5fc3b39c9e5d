#!/usr/bin/env python3
"""A picture of zelm-replay render is the picture of the real window: a frame
rendered as PNG (offscreen, no display) against a screenshot of the game under
Xvfb with the replay dropped on the title, the viewer paused, Home (frame 0),
Right (5 s on: frame 200), and the overlay left to hide.

    render_window_test.py --zelm PATH --replay-tool PATH --xdnd-drop PATH --replay PATH --game-dir PATH
                          [--screenshots DIR]
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import check, parse_args, run_case  # noqa: E402
from cycle_test import Game, Screen  # noqa: E402
from viewer_window_test import bar_pixels  # noqa: E402

FRAME = 200  # Home, then Right: 5 seconds on


def rendered_frame(session, args):
    frames = os.path.join(session.dir, "frames") + "/"
    env = {k: v for k, v in session.env.items() if k != "DISPLAY"}
    result = subprocess.run([args.replay_tool, "render", args.replay, "--out", frames, "--from", str(FRAME / 40),
                             "--to", str((FRAME + 1) / 40)], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=120)
    check(result.returncode == 0, "render failed: %s" % result.stderr.decode(errors="replace"))
    png = os.path.join(frames, "frame_%06d.png" % FRAME)
    check(os.path.exists(png), "render made %s" % os.listdir(frames))
    raw = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], stdout=subprocess.PIPE, timeout=30).stdout
    check(len(raw) == 640 * 480 * 3, "cannot read %s" % png)
    return png, [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def run(session, args):
    png, rendered = rendered_frame(session, args)
    game = Game(session, args)
    game.wait_screen("the title", Screen.title_menu)
    dropped = os.path.join(session.dir, "game.rpy")
    shutil.copy(args.replay, dropped)
    session.run(args.xdnd_drop, str(game.window), dropped)
    game.wait_screen("the replay playing", Screen.play)
    session.focus(game.window)
    session.hold_key("space")
    session.hold_key("Home")
    session.hold_key("Right")
    # Two seconds without viewer keys: the overlay hides and the frame is drawn again without it.
    time.sleep(2.5)
    shown = game.wait_screen("the overlay hidden", lambda sc: bar_pixels(sc) == 0, timeout=10)
    game.shot("render-window-frame-%d" % FRAME)
    if args.screenshots:
        shutil.copy(png, os.path.join(args.screenshots, "render-frame-%d.png" % FRAME))
    pixels = shown.pixels()
    difference = sum(abs(a - b) for p, q in zip(pixels, rendered) for a, b in zip(p, q)) / (640 * 480 * 3)
    differing = sum(1 for p, q in zip(pixels, rendered) if p != q)
    print("window against render: mean colour difference %.3f, %d pixels differ" % (difference, differing))
    check(difference < 1.0, "the rendered frame differs from the window by %.3f on average" % difference)
    game.escape()


def main():
    args = parse_args(["replay-tool", "xdnd-drop", "replay"])
    return run_case(args, lambda session: run(session, args))


if __name__ == "__main__":
    sys.exit(main())
