#!/usr/bin/env python3
"""The replay viewer in the real window: a kept replay of almost three minutes
dropped on the title by XDND, paused with Space (the picture holds, the
overlay shows), a click at three quarters of the progress bar (the bar fills
to there), Home (back to the start), then played on at x16 with key 7; the overlay hides after two
seconds without viewer keys, and the replay ends (the title again) well
within a quarter of its length.

    viewer_window_test.py --zelm PATH --xdnd-drop PATH --replay PATH --length-frames N --game-dir PATH
                          [--screenshots DIR]
"""
import itertools
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import Failure, check, parse_args, run_case, wait_for  # noqa: E402
from cycle_test import Game, Screen  # noqa: E402

BAR = (176, 455, 500, 469)   # the progress bar, as the viewer draws it
BAR_GREY = (90, 90, 90)
BAR_FILL = (240, 190, 70)


def bar_pixels(screen):
    """Pixels of the bar's unfilled grey: thousands when the overlay shows, none when hidden."""
    x1, y1, x2, y2 = BAR
    return screen.count_near(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2, BAR_GREY, 6)


def bar_filled(screen):
    """How much of the bar is filled, 0 to 1."""
    x1, y1, x2, y2 = BAR
    inside = (x2 - x1 - 2) * (y2 - y1 - 2)
    return screen.count_near(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2, BAR_FILL, 12) / inside


NUDGES = itertools.cycle((1, 0))


def shown_with_overlay(game):
    """The screen, the mouse moved a pixel first: the overlay hides two seconds
    after the last viewer input, and on a busy machine a screenshot can take
    longer than that. A player's moving hand keeps it shown the same way."""
    game.s.run("xdotool", "mousemove", "--window", str(game.window), str(300 + next(NUDGES)), "300")
    return game.screen()


def wait_with_overlay(game, what, test, timeout):
    return wait_for(what, lambda: (lambda sc: sc if test(sc) else None)(shown_with_overlay(game)),
                    timeout=timeout, interval=0.2)


def field(screen):
    return [screen.at(x, y) for y in range(70, 364, 3) for x in range(150, 444, 3)]


def run(session, args):
    game = Game(session, args)
    game.wait_screen("the title", Screen.title_menu)
    dropped = os.path.join(session.dir, "long game.rpy")
    shutil.copy(args.replay, dropped)
    session.run(args.xdnd_drop, str(game.window), dropped)
    started = time.monotonic()
    wait_for("the replay's caption", lambda: game.caption() != "Zelm", timeout=10)
    game.wait_screen("the replay playing", Screen.play)

    session.focus(game.window)
    session.hold_key("space")
    first = shown_with_overlay(game)
    time.sleep(1.0)
    second = shown_with_overlay(game)
    check(field(first) == field(second), "the field moved while the viewer was paused")
    check(bar_pixels(first) > 1000, "no progress bar while paused (%d bar pixels)" % bar_pixels(first))
    check(bar_filled(first) < 0.1, "the bar is %.2f full near the start" % bar_filled(first))

    game.click(BAR[0] + (BAR[2] - BAR[0]) * 3 // 4, (BAR[1] + BAR[3]) // 2)
    later = wait_with_overlay(game, "the bar filled to the click", lambda sc: 0.7 < bar_filled(sc) < 0.8, timeout=10)
    check(field(later) != field(second), "the field did not change with the seek")
    game.shot("replay-viewer-seek")
    session.hold_key("Home")
    wait_with_overlay(game, "the bar back at the start", lambda sc: bar_filled(sc) < 0.02 and bar_pixels(sc) > 1000,
                      timeout=10)

    session.hold_key("space")
    session.hold_key("7", seconds=0.1)
    shown = shown_with_overlay(game)
    check(bar_pixels(shown) > 1000, "no overlay after key 7")
    game.shot("replay-viewer")
    # Two seconds without viewer keys: the overlay goes, the game plays on.
    hidden = game.wait_screen("the overlay hidden", lambda sc: sc.play() and bar_pixels(sc) == 0, timeout=10)
    check(field(hidden) != field(shown), "the game stood still at x16")

    length_seconds = args.length_frames * 0.025
    game.wait_screen("the title after the replay", Screen.title_menu, timeout=length_seconds / 4)
    elapsed = time.monotonic() - started
    print("replay of %.1f s ended after %.1f s of wall time" % (length_seconds, elapsed))
    check(elapsed < length_seconds / 4, "the replay took %.1f s" % elapsed)
    check(game.caption() == "Zelm", "caption after the replay %r" % game.caption())
    game.escape()


def main():
    args = parse_args(["xdnd-drop", "replay"],
                      more=lambda parser: parser.add_argument("--length-frames", type=int, required=True))
    check(args.length_frames >= 60 * 40, "the replay must last a minute at least")
    return run_case(args, lambda session: run(session, args))


if __name__ == "__main__":
    sys.exit(main())
