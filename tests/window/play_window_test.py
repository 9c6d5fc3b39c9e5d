#!/usr/bin/env python3
"""The play screen of the real game under Xvfb: a game started from the title,
groups on the field turned with left and right clicks (seen in the pixels of
the group), P to pause and resume, R back to the title.

    play_window_test.py --zelm PATH --game-dir PATH [--screenshots DIR]
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import Failure, check, run_case, wait_for  # noqa: E402
from cycle_test import Game, Screen  # noqa: E402

CELL = 42


def group_pixels(screen, column, row):
    """The 2 x 2 cells of a group, as drawn at rest."""
    x0, y0 = 150 + CELL * column, 70 + CELL * row
    return [screen.at(x, y) for y in range(y0, y0 + 2 * CELL) for x in range(x0, x0 + 2 * CELL)]


def field_pixels(screen):
    return [screen.at(x, y) for y in range(70, 70 + 7 * CELL, 3) for x in range(150, 150 + 7 * CELL, 3)]


def click_button(game, x, y, button):
    w = str(game.window)
    game.s.run("xdotool", "mousemove", "--window", w, str(x), str(y))
    time.sleep(0.1)
    game.s.run("xdotool", "mousedown", str(button))
    time.sleep(0.15)
    game.s.run("xdotool", "mouseup", str(button))


def wait_field_at_rest(game):
    """Two grabs half a second apart that agree: nothing falls or fades."""
    def still():
        first = field_pixels(game.screen())
        time.sleep(0.5)
        return first == field_pixels(game.screen())
    wait_for("the board at rest", still, timeout=30.0, interval=0.2)


def turn_a_group(game, button):
    """Clicks groups until one shows different blocks afterwards (a group of
    four equal blocks would not)."""
    for column, row in ((2, 3), (0, 0), (4, 5), (1, 1), (3, 2), (5, 4)):
        wait_field_at_rest(game)
        before = group_pixels(game.screen(), column, row)
        click_button(game, 192 + CELL * column, 112 + CELL * row, button)
        game.park_mouse()   # no selection frame over the field
        time.sleep(0.4)
        if group_pixels(game.screen(), column, row) != before:
            return
    raise Failure("no click turned a group (button %d)" % button)


def run(session, args):
    game = Game(session, args)
    game.wait_screen("the title", Screen.title_menu)
    game.click(155, 195)
    game.park_mouse()
    game.wait_screen("the play screen", Screen.play)
    game.shot("play-start")

    turn_a_group(game, 1)
    turn_a_group(game, 3)
    game.shot("play-turned")

    session.focus(game.window)
    session.hold_key("p")
    paused = game.wait_screen("the pause screen", Screen.pause)
    game.shot("play-paused")
    time.sleep(0.5)
    check(field_pixels(game.screen()) == field_pixels(paused), "the pause screen changed while paused")
    session.hold_key("p")
    game.wait_screen("the play screen again", Screen.play)

    session.hold_key("r")
    game.wait_screen("the title after R", Screen.title_menu)
    check(not os.path.exists(os.path.join(session.game, "Replay", "ReplayData.tmp")),
          "R left the recording behind")
    game.escape()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zelm", required=True)
    parser.add_argument("--game-dir", required=True)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    return run_case(args, lambda session: run(session, args))


if __name__ == "__main__":
    sys.exit(main())
