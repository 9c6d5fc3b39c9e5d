#!/usr/bin/env python3
"""The whole cycle of the real game under Xvfb, driven with xdotool and checked
with pixels, the window caption and the files the game writes.

    cycle_test.py CASE --zelm PATH --close-tool PATH --xdnd-drop PATH --game-dir PATH [--screenshots DIR]

Screens are told apart by a few pixels of their own pictures (the title's sky
and start button, the story's black frame, the ending's black border, the
game-over banner). With --screenshots the screens a new player sees are saved
there as PNG files.
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import Failure, check, parse_args, rgb_pixels, run_case, wait_for  # noqa: E402

GAME_OVER_TIMEOUT = 180   # an idle game lasts about a minute at level 1


def near(colour, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def dark(colour):
    return max(colour) <= 12


class Screen:
    """One grab of the 640 x 480 window."""

    def __init__(self, session, origin):
        x, y = origin
        # Kept as bytes and read where asked: turning every pixel into a tuple costs more
        # CPU than the grab itself, and the tests grab the screen again and again.
        self.raw = session.grab(x, y, 640, 480)
        check(len(self.raw) == 640 * 480 * 3, "screen grab failed")

    def at(self, x, y):
        at = 3 * (y * 640 + x)
        return tuple(self.raw[at:at + 3])

    def pixels(self):
        return rgb_pixels(self.raw)

    def title_menu(self):
        return near(self.at(20, 20), (55, 38, 84)) and near(self.at(150, 195), (253, 244, 228))

    def ranking(self):
        # Title sky, the start button gone, the score header's purple label in place.
        return (near(self.at(20, 20), (55, 38, 84)) and not near(self.at(150, 195), (253, 244, 228))
                and self.count_near(195, 155, 90, 20, (82, 45, 110), 30) > 300)

    def story(self):
        return dark(self.at(20, 20)) and dark(self.at(100, 240)) and not dark(self.at(300, 200))

    def ending(self):
        return dark(self.at(20, 20)) and dark(self.at(20, 460)) and not dark(self.at(100, 240))

    def play(self):
        return near(self.at(20, 20), (49, 34, 75), 6)

    def pause(self):
        return near(self.at(20, 20), (92, 17, 32), 10)

    def game_over(self):
        return all(near(self.at(x, y), c, 10) for x, y, c in
                   ((160, 221, (147, 38, 56)), (460, 221, (147, 38, 56)), (160, 229, (139, 34, 53)),
                    (460, 229, (139, 34, 53))))

    def count_near(self, x, y, w, h, colour, tolerance):
        return sum(1 for j in range(y, y + h) for i in range(x, x + w) if near(self.at(i, j), colour, tolerance))

    def light_in(self, x, y, w, h):
        return sum(1 for j in range(y, y + h) for i in range(x, x + w) if min(self.at(i, j)) >= 200)


class Game:
    def __init__(self, session, args):
        self.s = session
        self.args = args
        self.proc = session.start_zelm("debug")
        self.window = wait_for("the game window", lambda: session.windows())[0]
        x, y, w, h = session.geometry(self.window)
        check((w, h) == (640, 480), "window is %dx%d" % (w, h))
        self.origin = (x, y)
        session.focus(self.window)

    def screen(self):
        return Screen(self.s, self.origin)

    def wait_screen(self, what, test, timeout=30.0, interval=0.2):
        return wait_for(what, lambda: (lambda sc: sc if test(sc) else None)(self.screen()), timeout=timeout,
                        interval=interval)

    def wait_game_over(self, timeout=GAME_OVER_TIMEOUT):
        """The gauge may take a minute to run out, and the banner stays until a click: a look a
        second is enough, and leaves the machine to the game."""
        return self.wait_screen("the game-over banner", Screen.game_over, timeout=timeout, interval=1.0)

    def click(self, x, y):
        """Held for a few frames: the game samples the buttons once per 25 ms frame."""
        w = str(self.window)
        self.s.run("xdotool", "mousemove", "--window", w, str(x), str(y))
        time.sleep(0.1)
        self.s.run("xdotool", "mousedown", "1")
        time.sleep(0.15)
        self.s.run("xdotool", "mouseup", "1")

    def park_mouse(self):
        self.s.run("xdotool", "mousemove", "--window", str(self.window), "630", "5")

    def caption(self):
        return self.s.run("xdotool", "getwindowname", str(self.window)).strip()

    def shot(self, name):
        if self.args.screenshots:
            os.makedirs(self.args.screenshots, exist_ok=True)
            path = os.path.join(self.args.screenshots, name + ".png")
            self.s.run("import", "-window", str(self.window), path)

    def escape(self):
        self.s.focus(self.window)
        self.s.hold_key("Escape")
        status = self.s.wait_exit(self.proc)
        check(status == 0, "Escape ended the game with status %d" % status)

    def escape_from_game(self):
        """In a game Escape pauses first; the second one ends the program. The second is a
        tap, again until the game ends: a loaded machine may run no frame between the first
        key's release and a quick second press, and a key that looks held is no press."""
        self.s.focus(self.window)
        self.s.hold_key("Escape")
        self.wait_screen("the pause after Escape", Screen.pause)
        deadline = time.monotonic() + 20
        while self.proc.poll() is None and time.monotonic() < deadline:
            self.s.run("xdotool", "key", "Escape")
            try:
                self.proc.wait(timeout=0.5)
            except subprocess.TimeoutExpired:
                pass
        status = self.s.wait_exit(self.proc)
        check(status == 0, "the second Escape ended the game with status %d" % status)

    def play_to_game_over(self):
        """A short idle game: the gauge alone ends it."""
        self.wait_screen("the title", Screen.title_menu)
        self.click(155, 195)
        self.park_mouse()
        self.wait_screen("the play screen", Screen.play)
        return self.wait_game_over()

    def play_moves_until_game_over(self, seconds=20):
        """Turns groups all over the field, left and right, in a fixed pseudo-random order for a while
        (some turns make lines, so the game scores and its gauges refill), then lets the gauge end it."""
        state = 12345
        end = time.monotonic() + seconds
        while time.monotonic() < end and not self.screen().game_over():
            for _ in range(3):
                state = (state * 1103515245 + 12345) % (1 << 31)
                column, row, button = state % 6, (state >> 8) % 6, "1" if (state >> 16) % 3 else "3"
                self.s.run("xdotool", "mousemove", "--window", str(self.window), str(192 + 42 * column),
                           str(112 + 42 * row))
                time.sleep(0.05)
                self.s.run("xdotool", "mousedown", button)
                time.sleep(0.1)
                self.s.run("xdotool", "mouseup", button)
                time.sleep(0.2)
        self.park_mouse()
        self.wait_game_over()

    def fast_forward(self):
        self.s.fast_forward(self.window)

    def through_game_over(self):
        self.play_to_game_over()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            self.click(320, 240)
            if self.screen().ending():
                return
        raise Failure("the game-over click did not lead to the ending")


def save_values(path):
    with open(path, "rb") as f:
        data = f.read()
    check(len(data) == 256, "savedata.dat holds %d bytes" % len(data))
    ranking = [struct.unpack_from("<iii", data, 24 * i) for i in range(6)]
    music, games, special, ending_one = struct.unpack_from("<iiii", data, 240)
    return ranking, games


def case_whole_cycle(s, args):
    game = Game(s, args)
    first = game.wait_screen("the title", Screen.title_menu)
    check(game.caption() == "Zelm", "caption %r" % game.caption())
    game.shot("title")

    # The story plays in its framed window; R skips it on release.
    game.click(155, 355)
    game.park_mouse()
    game.wait_screen("the story", Screen.story)
    game.wait_screen("typed story text", lambda sc: sc.story() and sc.light_in(130, 330, 350, 50) > 80)
    game.shot("story")
    s.hold_key("r")
    game.wait_screen("the title after the skip", Screen.title_menu)

    # A game: play, pause, game over, click, ending with the score, back to the title.
    game.click(155, 195)
    game.park_mouse()
    game.wait_screen("the play screen", Screen.play)
    game.shot("play")
    s.hold_key("p")
    game.wait_screen("the pause screen", Screen.pause)
    game.shot("pause")
    s.hold_key("p")
    game.wait_screen("the game again", Screen.play)
    game.play_moves_until_game_over()
    time.sleep(1.0)   # a few more blocks of rain for the picture
    game.shot("gameover")
    deadline = time.monotonic() + 30
    while not game.screen().ending():
        check(time.monotonic() < deadline, "the game-over click did not lead to the ending")
        game.click(320, 240)
    game.park_mouse()
    ending = game.wait_screen("the ending with its score", lambda sc: sc.ending() and sc.light_in(460, 400, 70, 16) > 20)
    game.shot("ending")
    deadline = time.monotonic() + 30
    while not game.screen().title_menu():
        check(time.monotonic() < deadline, "the ending did not lead back to the title")
        game.click(320, 240)
        time.sleep(0.3)

    # The ranking drops in with the new row, and a left click closes it again.
    game.click(155, 275)
    game.park_mouse()
    game.wait_screen("the ranking", Screen.ranking)
    time.sleep(1.5)   # let the bouncing digits settle for the picture
    game.shot("ranking")
    game.click(300, 300)
    game.park_mouse()
    game.wait_screen("the menu back", Screen.title_menu)

    # The finished game is in the save file (written at its end): one game, a ranked row of level 1.
    save = os.path.join(s.game, "savedata.dat")
    wait_for("savedata.dat", lambda: os.path.exists(save))
    ranking, games = save_values(save)
    check(games == 1, "gamesPlayed is %d" % games)
    check(ranking[0][2] >= 1, "no ranked game in savedata.dat: %r" % (ranking,))
    print("the game: score %d, longest chain %d, level %d" % ranking[0])

    # Its replay, dropped on the window from a path longer than 260 bytes, plays to its end.
    replays = glob.glob(os.path.join(s.game, "Replay", "zelm*.rpy"))
    check(len(replays) == 1, "replays written: %r" % replays)
    deep = os.path.join(s.dir, "d" * 200, "e" * 120)
    os.makedirs(deep)
    dropped = os.path.join(deep, "dropped replay %.rpy")
    shutil.copy(replays[0], dropped)
    check(len(dropped.encode()) > 260, "path not long enough")
    s.run(args.xdnd_drop, str(game.window), dropped)
    wait_for("the replay's caption", lambda: game.caption() != "Zelm", timeout=10)
    check({"ja": "レベル", "en": "level"}[args.lang] in game.caption(), "caption %r" % game.caption())
    game.wait_screen("the replay playing", Screen.play)
    game.fast_forward()
    game.wait_screen("the title after the replay", Screen.title_menu, timeout=GAME_OVER_TIMEOUT)
    check(game.caption() == "Zelm", "caption after the replay %r" % game.caption())

    game.escape()
    ranking, games = save_values(save)
    check(games == 1, "a played-back replay must not count: gamesPlayed %d" % games)


def case_escape_from_story(s, args):
    game = Game(s, args)
    game.wait_screen("the title", Screen.title_menu)
    game.click(155, 355)
    game.park_mouse()
    game.wait_screen("the story", Screen.story)
    game.escape()


def case_escape_from_ranking_and_play(s, args):
    game = Game(s, args)
    game.wait_screen("the title", Screen.title_menu)
    game.click(155, 275)
    game.park_mouse()
    game.wait_screen("the ranking", Screen.ranking)
    game.escape()
    again = Game(s, args)
    again.wait_screen("the title", Screen.title_menu)
    again.click(155, 195)
    again.park_mouse()
    again.wait_screen("the play screen", Screen.play)
    again.escape_from_game()


def case_escape_from_ending(s, args):
    game = Game(s, args)
    game.through_game_over()
    game.escape()


CASES = {
    "whole_cycle": case_whole_cycle,
    "escape_from_story": case_escape_from_story,
    "escape_from_ranking_and_play": case_escape_from_ranking_and_play,
    "escape_from_ending": case_escape_from_ending,
}


def main():
    args = parse_args(["close-tool", "xdnd-drop"], CASES)
    return run_case(args, lambda session: CASES[args.case](session, args))


if __name__ == "__main__":
    sys.exit(main())
