#!/usr/bin/env python3
"""Keyboard play in the real window under Xvfb.

enter_starts_and_x_turns: Enter presses the title's start button (the
highlight starts there), X turns the group under the keyboard's cursor
(its pixels change), the arrows move the cursor's frame to another group,
and a move of the mouse gives the pointer back to it.
keyboard_game_kept: a game played with the keyboard alone to its game over,
the show and the ending clicked through with Enter; the kept replay
verifies with zelm-replay, and dropped on the title it plays to the same
score and level on the screen, at the fastest speed that leaves its end in
view for some seconds after the viewer's overlay hides.

    keys_window_test.py CASE --zelm PATH --game-dir PATH [--replay-tool PATH] [--xdnd-drop PATH]
                        [--screenshots DIR]
"""
import glob
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import check, parse_args, run_case  # noqa: E402
from cycle_test import Game, Screen, near  # noqa: E402
from play_window_test import CELL, group_pixels, verify_kept, wait_field_at_rest  # noqa: E402
from viewer_window_test import bar_pixels  # noqa: E402


def press(game, *keys):
    """Each key down for a few frames, then up: the game samples once per 25 ms frame."""
    game.s.focus(game.window)
    for key in keys:
        game.s.hold_key(key, 0.1)
        time.sleep(0.05)


def frame_at(screen, column, row):
    """Pixels of the selection frame's dark outline along the top and the left of a group
    (the frame is drawn a few pixels outside the group's cells)."""
    x0, y0 = 148 + CELL * column, 68 + CELL * row
    edge = [(x, y0) for x in range(x0 + 10, x0 + 2 * CELL - 10)] + \
        [(x0, y) for y in range(y0 + 10, y0 + 2 * CELL - 10)]
    return sum(1 for x, y in edge if near(screen.at(x, y), (106, 58, 0), 16))


def score_and_level(screen):
    """The score and the level as the play screen shows them."""
    return [screen.at(x, y) for y in range(96, 132) for x in range(496, 624)] + \
        [screen.at(x, y) for y in range(26, 60) for x in range(566, 604)]


def start_button(screen):
    return [screen.at(x, y) for y in range(170, 220, 2) for x in range(60, 250, 2)]


def enter_starts_and_x_turns(session, args):
    game = Game(session, args)
    game.park_mouse()
    unlit = game.wait_screen("the title", Screen.title_menu)
    press(game, "Down")   # the keyboard takes over: the highlight shows on start, as its hover picture
    lit = game.screen()
    game.shot("keys-title-highlight")
    check(start_button(lit) != start_button(unlit), "the start button did not light up")
    press(game, "Return")
    game.wait_screen("the play screen", Screen.play)

    # X turns the middle group first (the cursor starts there), else the next one to the right.
    turned = None
    for column, row in ((2, 3), (3, 3), (4, 3), (5, 3)):
        wait_field_at_rest(game)
        before = game.screen()
        game.shot("keys-play-cursor-%d-%d" % (column, row))
        check(frame_at(before, column, row) > 80 and frame_at(before, 0, 0) < 10,
              "no selection frame on group (%d, %d) alone" % (column, row))
        press(game, "x")
        time.sleep(0.4)
        if group_pixels(game.screen(), column, row) != group_pixels(before, column, row):
            turned = (column, row)
            break
        press(game, "Right")
    check(turned is not None, "X turned no group")
    game.shot("keys-play-turned")

    press(game, "Up", "Up")
    wait_field_at_rest(game)
    moved = game.screen()
    check(frame_at(moved, turned[0], turned[1] - 2) > 80 and frame_at(moved, turned[0], turned[1]) < 10,
          "the frame did not follow the arrows")

    # The mouse moves: the frame goes with it (off the field here: none at all).
    session.run("xdotool", "mousemove", "--window", str(game.window), "620", "10")
    time.sleep(0.3)
    check(frame_at(game.screen(), turned[0], turned[1] - 2) < 10, "the frame stayed after the mouse moved")
    print("title lit by the keyboard; X turned group %r; the arrows and the mouse moved the frame" % (turned,))
    game.escape_from_game()


def keyboard_game_kept(session, args):
    game = Game(session, args)
    game.park_mouse()
    game.wait_screen("the title", Screen.title_menu)
    press(game, "Return")
    game.wait_screen("the play screen", Screen.play)
    # A fixed walk over the field with turns both ways, then the gauge ends the game.
    keys = ["Right", "z", "Down", "x", "Left", "Left", "k", "Up", "j", "d", "s", "x", "a", "w", "z"]
    end = time.monotonic() + 15
    presses = 0
    while time.monotonic() < end:
        press(game, keys[presses % len(keys)])
        presses += 1
    # The score and level are final once the board rests: the gauge alone ends the game.
    wait_field_at_rest(game)
    live = score_and_level(game.screen())
    game.wait_game_over()
    game.shot("keys-game-over")
    deadline = time.monotonic() + 30
    while not game.screen().ending():
        check(time.monotonic() < deadline, "Enter did not lead from the show to the ending")
        press(game, "Return")
    game.shot("keys-ending")
    replays = glob.glob(os.path.join(session.game, "Replay", "zelm*.rpy"))
    check(len(replays) == 1, "replays kept: %r" % replays)
    # The title again: its sky (the start button shows lit, the keyboard's highlight is on it).
    deadline = time.monotonic() + 30
    while not near(game.screen().at(20, 20), (55, 38, 84)):
        check(time.monotonic() < deadline, "Enter did not lead from the ending to the title")
        if game.screen().ending():
            press(game, "Return")
        time.sleep(0.3)
    game.shot("keys-title-again")

    # The replay in the window: the same score and level at its game over.
    result = verify_kept(args.replay_tool, replays[0], "%d key presses" % presses)
    dropped = os.path.join(session.dir, "keyboard game.rpy")
    shutil.copy(replays[0], dropped)
    session.run(args.xdnd_drop, str(game.window), dropped)
    game.wait_screen("the replay playing", Screen.play)
    key, speed = viewer_speed_for(result["frames"])
    game.s.focus(game.window)
    game.s.hold_key(key, 0.1)
    # A replay goes back to the title at its game over: its last play screen shows how it ended
    # (one without the viewer's overlay, which a speed key shows for two seconds).
    last = None
    deadline = time.monotonic() + 180
    while True:
        screen = game.screen()
        if screen.play() and bar_pixels(screen) == 0:
            last = screen
        elif near(screen.at(20, 20), (55, 38, 84)):
            break
        check(time.monotonic() < deadline, "the replay did not end")
    check(last is not None, "no play screen without the overlay was seen at x%g" % speed)
    check(score_and_level(last) == live, "the replay ended with another score or level on the screen")
    print("played back at x%g, its end seen without the overlay" % speed)
    game.escape()


# The viewer's speed keys, fastest first.
VIEWER_SPEEDS = (("7", 16), ("6", 8), ("5", 4), ("4", 2), ("3", 1), ("2", 0.5), ("1", 0.25))
SHOWN_SECONDS = 8   # the overlay's two seconds, and the rest for the screen to be looked at


def viewer_speed_for(frames):
    """The fastest speed at which a replay of so many 25 ms frames still plays long after the overlay hides."""
    for key, speed in VIEWER_SPEEDS:
        if frames * 0.025 / speed >= SHOWN_SECONDS:
            return key, speed
    return VIEWER_SPEEDS[-1]


CASES = {"enter_starts_and_x_turns": enter_starts_and_x_turns, "keyboard_game_kept": keyboard_game_kept}


def main():
    args = parse_args(cases=CASES, optional=["replay-tool", "xdnd-drop"])
    return run_case(args, lambda session: CASES[args.case](session, args))


if __name__ == "__main__":
    sys.exit(main())
