#!/usr/bin/env python3
"""The play screen of the real game under Xvfb.

turns_pause_and_restart: a game started from the title, groups on the field
turned with left and right clicks (seen in the pixels of the group), P to
pause and resume, R back to the title.
quick_clicks_kept: a game of many quick clicks played to its end, kept as a
replay, which zelm-replay verify reproduces.

    play_window_test.py [CASE] --zelm PATH --game-dir PATH [--replay-tool PATH] [--screenshots DIR]
"""
import argparse
import glob
import json
import os
import subprocess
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


def verify_kept(replay_tool, path, what):
    """The kept replay verifies with zelm-replay: it plays back the game that was played."""
    done = subprocess.run([replay_tool, "verify", path], capture_output=True, text=True, timeout=60)
    check(done.returncode == 0, "verify: status %d, %s %s" % (done.returncode, done.stdout, done.stderr))
    result = json.loads(done.stdout)
    check(result["match"] is True, "verify: %r" % result)
    print("kept replay of %s verifies: score %d, chain %d, level %d, game over in frame %d" %
          (what, result["score"], result["maxChain"], result["level"], result["gameOverFrame"]))
    return result


def quick_clicks_kept(session, args):
    game = Game(session, args)
    game.wait_screen("the title", Screen.title_menu)
    game.click(155, 195)
    game.wait_screen("the play screen", Screen.play)
    # Quick clicks all over the field, both buttons, for a while: many land
    # while blocks fall or turn, some at the very start of the wait for input.
    state = 4242
    w = str(game.window)
    end = time.monotonic() + 12
    clicks = 0
    while time.monotonic() < end and (clicks % 20 or not game.screen().game_over()):
        state = (state * 1103515245 + 12345) % (1 << 31)
        column, row, button = state % 6, (state >> 8) % 6, "1" if (state >> 16) % 3 else "3"
        session.run("xdotool", "mousemove", "--window", w, str(192 + CELL * column), str(112 + CELL * row),
                    "mousedown", button, "sleep", "0.04", "mouseup", button)
        clicks += 1
    check(clicks >= 50, "only %d clicks" % clicks)
    game.park_mouse()
    game.wait_game_over(timeout=120)
    deadline = time.monotonic() + 30
    while not game.screen().ending():
        check(time.monotonic() < deadline, "the game-over click did not lead to the ending")
        game.click(320, 240)
    replays = glob.glob(os.path.join(session.game, "Replay", "zelm*.rpy"))
    check(len(replays) == 1, "replays kept: %r" % replays)
    game.escape()
    verify_kept(args.replay_tool, replays[0], "%d clicks" % clicks)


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


PAUSE_BUTTONS = {"resume": (130, 375), "title": (320, 375), "quit": (510, 375)}


def pause_buttons_and_escape(session, args):
    """Escape in a game pauses; the pause's buttons (and a click beside them)
    go on, go back to the title or end the program, by mouse or keyboard."""
    game = Game(session, args)
    game.wait_screen("the title", Screen.title_menu)
    game.click(155, 195)
    game.park_mouse()
    game.wait_screen("the play screen", Screen.play)

    session.focus(game.window)
    session.hold_key("Escape")
    paused = game.wait_screen("the pause after Escape", Screen.pause)
    game.shot("pause-buttons")
    for name, (x, y) in PAUSE_BUTTONS.items():
        check(paused.light_in(x - 60, y - 15, 120, 30) > 300, "no %s button on the pause screen" % name)
    check(game.proc.poll() is None, "one Escape ended the game")

    game.click(*PAUSE_BUTTONS["resume"])
    game.park_mouse()
    game.wait_screen("the play screen after Resume", Screen.play)
    session.hold_key("p")
    game.wait_screen("the pause after P", Screen.pause)
    game.click(320, 120)  # beside the buttons: goes on too
    game.park_mouse()
    game.wait_screen("the play screen after a click", Screen.play)

    session.hold_key("Escape")
    game.wait_screen("the pause again", Screen.pause)
    game.click(*PAUSE_BUTTONS["title"])
    game.wait_screen("the title after the title button", Screen.title_menu)
    check(not os.path.exists(os.path.join(session.game, "Replay", "ReplayData.tmp")),
          "the title button left the recording behind")

    # The keyboard reaches the buttons: its first arrow shows the highlight on Resume.
    game.click(155, 195)
    game.park_mouse()
    game.wait_screen("the play screen", Screen.play)
    session.focus(game.window)
    session.hold_key("p")
    game.wait_screen("the pause after P", Screen.pause)
    for key in ("Right", "Right", "Right", "Return"):
        session.hold_key(key, 0.1)
        time.sleep(0.2)
    status = session.wait_exit(game.proc)
    check(status == 0, "Quit ended the game with status %d" % status)
    print("Escape paused; Resume, a click, the title button and Quit by keys all did their part")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", nargs="?", default="turns_pause_and_restart",
                        choices=("turns_pause_and_restart", "quick_clicks_kept", "pause_buttons_and_escape"))
    parser.add_argument("--zelm", required=True)
    parser.add_argument("--replay-tool")
    parser.add_argument("--game-dir", required=True)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    case = {"quick_clicks_kept": quick_clicks_kept, "pause_buttons_and_escape": pause_buttons_and_escape}.get(args.case, run)
    return run_case(args, lambda session: case(session, args))


if __name__ == "__main__":
    sys.exit(main())
