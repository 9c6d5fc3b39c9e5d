#!/usr/bin/env python3
"""Fullscreen on screens of every shape: the mouse lands where the picture is.

The 640 x 480 picture is letterboxed (smoothed to the largest 4:3, or at the
largest whole-number scale with scaling=integer). In each case the game goes
fullscreen with F11, a click near the edge of a group's reach turns that
group and no other, then a replay started fullscreen is paused, sought by a
click on its progress bar and moved with keys tapped (down and up at once)
while paused.

    fullscreen_test.py CASE --zelm PATH --replay PATH --length-frames N --game-dir PATH [--screenshots DIR]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import Failure, check, parse_args, run_case, wait_for  # noqa: E402
from cycle_test import Screen, near  # noqa: E402

CELL = 42
FIELD = (150, 70)
BAR = (176, 455, 500, 469)
BAR_GREY = (90, 90, 90)
BAR_FILL = (240, 190, 70)

# name: (screen width, height, scaling)
CASES = {
    "4x3_integer": (1024, 768, "integer"),
    "5x4_smooth": (1280, 1024, "smooth"),
    "16x10_smooth": (1680, 1050, "smooth"),
    "16x10_integer": (1680, 1050, "integer"),
    "16x9_smooth": (1920, 1080, "smooth"),
    "16x9_integer": (1920, 1080, "integer"),
}


def picture_rect(width, height, scaling):
    """Where the game's picture lands on the screen."""
    scale = min(width // 640, height // 480) if scaling == "integer" else 0
    if scale >= 1:
        w, h = 640 * scale, 480 * scale
    elif width * 480 < height * 640:
        w, h = width, width * 480 // 640
    else:
        w, h = height * 640 // 480, height
    return (width - w) // 2, (height - h) // 2, w, h


class Picture(Screen):
    """One grab of the picture, read in the game's 640 x 480 coordinates."""

    def __init__(self, session, rect):
        self.rect = rect
        x, y, w, h = rect
        self.raw = session.grab(x, y, w, h)
        check(len(self.raw) == w * h * 3, "screen grab failed")

    def at(self, x, y):
        _, _, w, h = self.rect
        sx, sy = (2 * x + 1) * w // 1280, (2 * y + 1) * h // 960
        at = 3 * (sy * w + sx)
        return tuple(self.raw[at:at + 3])


class Fullscreen:
    def __init__(self, session, args, proc):
        self.s, self.args, self.proc = session, args, proc
        self.rect = picture_rect(*CASES[args.case])

    def picture(self):
        return Picture(self.s, self.rect)

    def wait_picture(self, what, test, timeout=30.0):
        return wait_for(what, lambda: (lambda p: p if test(p) else None)(self.picture()), timeout=timeout,
                        interval=0.2)

    def on_screen(self, x, y):
        """The screen pixel at the centre of the game's pixel (x, y)."""
        px, py, w, h = self.rect
        return px + (2 * x + 1) * w // 1280, py + (2 * y + 1) * h // 960

    def move(self, x, y):
        sx, sy = self.on_screen(x, y)
        self.s.run("xdotool", "mousemove", str(sx), str(sy))

    def click(self, x, y, button=1):
        """Held for a few frames, as a hand clicks."""
        self.move(x, y)
        time.sleep(0.1)
        self.s.run("xdotool", "mousedown", str(button))
        time.sleep(0.15)
        self.s.run("xdotool", "mouseup", str(button))

    def tap(self, key):
        """Down and up in the same instant."""
        self.s.run("xdotool", "key", "--delay", "0", key)

    def shot(self, name, pointer):
        """The whole screen, with a red ring where the real pointer is (X draws none under Xvfb)."""
        if not self.args.screenshots:
            return
        os.makedirs(self.args.screenshots, exist_ok=True)
        path = os.path.join(self.args.screenshots, "%s-%s.png" % (self.args.case, name))
        sx, sy = self.on_screen(*pointer)
        self.s.run("import", "-window", "root", path)
        self.s.run("convert", path, "-fill", "none", "-stroke", "red", "-strokewidth", "2",
                   "-draw", "circle %d,%d %d,%d" % (sx, sy, sx + 9, sy), path)

    def end(self):
        """In a game the first Escape pauses and the second ends it; elsewhere the first ends it."""
        self.s.run("xdotool", "key", "Escape")
        try:
            self.proc.wait(timeout=1.0)
        except subprocess.TimeoutExpired:
            pass
        status = self.proc.returncode if self.proc.returncode is not None else \
            self.s.hold_key_until_exit("Escape", self.proc)
        check(status == 0, "Escape did not end the game cleanly")


def start_fullscreen(s, args, *words):
    width, height, scaling = CASES[args.case]
    with open(os.path.join(s.game, "zelm.ini"), "w") as f:
        f.write("[DISPLAY]\nfullscreen=1\nscaling=%s\n" % scaling)
    game = Fullscreen(s, args, s.start_zelm(*words))

    def fullscreen_window():
        for w in s.windows(".+"):
            try:
                if s.geometry(w) == (0, 0, width, height):
                    return w
            except Failure:
                pass
        return None

    if words == ("debug",):
        # debug always starts in a window; F11 takes it fullscreen.
        window = wait_for("the game window", lambda: s.windows())[0]
        s.focus(window)
        s.run("xdotool", "key", "F11")
    game.window = wait_for("a fullscreen window", fullscreen_window)
    s.focus(game.window)
    return game


def cells(picture):
    """Each cell's middle, where no hover frame is drawn."""
    out = {}
    for column in range(7):
        for row in range(7):
            x0, y0 = FIELD[0] + CELL * column, FIELD[1] + CELL * row
            out[column, row] = [picture.at(x, y) for y in range(y0 + 9, y0 + CELL - 9, 3)
                                for x in range(x0 + 9, x0 + CELL - 9, 3)]
    return out


def at_rest(game):
    def still():
        first = cells(game.picture())
        time.sleep(0.5)
        return first if first == cells(game.picture()) else None
    return wait_for("the board at rest", still, timeout=30.0, interval=0.2)


def turn(game, column, row, x, y, shot=None):
    """Clicks (x, y) once the board is still; None when group (column, row) turned and nothing
    else changed, else the cells that did."""
    before = at_rest(game)
    game.move(x, y)
    time.sleep(0.2)
    if shot:
        game.shot(shot, (x, y))
    game.click(x, y)
    game.move(630, 5)
    # Polled, not slept: on a loaded machine the turn may take a while to show. A turn that
    # brings the same colours back changes nothing, and the wait ends empty-handed.
    deadline = time.monotonic() + 5.0
    while time.monotonic() < deadline and cells(game.picture()) == before:
        time.sleep(0.1)
    after = at_rest(game)
    changed = {cell for cell in before if before[cell] != after[cell]}
    group = {(column + i, row + j) for i in (0, 1) for j in (0, 1)}
    return None if (column, row) in changed and changed <= group else sorted(changed)


def case_field(s, args):
    """A group is named by the corner its four cells share, a cell's width around it. The
    corner groups are clicked 2 px inside both ends of that reach (the picture's edges are where
    a wrong scale is furthest off): each click turns that group alone."""
    game = start_fullscreen(s, args, "debug")

    def parked():
        # Off the buttons (a hovered one has other colours), again and again: going fullscreen,
        # SDL puts the pointer back where it had it in the window.
        game.move(630, 5)
        return game.picture()

    def new_game(first):
        # A game of its own for each corner: turns without lines leave the gauges draining, and on
        # a loaded machine the clicks of all four corners outlast an idle game's minute.
        if not first:
            game.tap("r")
        wait_for("the title", lambda: Screen.title_menu(parked()), interval=0.2)
        game.click(155, 195)
        game.move(630, 5)
        game.wait_picture("the play screen", Screen.play)

    for column, row in ((0, 0), (5, 5), (5, 0), (0, 5)):
        new_game((column, row) == (0, 0))
        reach_x = FIELD[0] + CELL * (column + 1) - CELL // 2
        reach_y = FIELD[1] + CELL * (row + 1) - CELL // 2
        for x, y in ((reach_x + 2, reach_y + 2), (reach_x + CELL - 3, reach_y + CELL - 3)):
            shot = "field-pointer" if (column, row, x) == (0, 0, reach_x + CELL - 3) else None
            seen = []
            # Its colours may make a line (cells fall) or come back the same, and on a loaded machine
            # the game may run out while the board settles: the next try, on a new field, tells.
            for attempt in range(4):
                if attempt:
                    new_game(False)
                changed = turn(game, column, row, x, y, shot)
                if changed is None:
                    break
                seen.append(changed)
            else:
                raise Failure("a click at (%d, %d) did not turn group (%d, %d) alone: changed %s" %
                              (x, y, column, row, seen))
    print("the corner groups turned with clicks at both ends of their reach")
    game.end()


def bar_filled(picture):
    """How far the bar is filled, 0 to 1, read along its middle row (a smoothed picture blurs its rims)."""
    x1, y1, x2, y2 = BAR
    filled = [x for x in range(x1 + 1, x2 - 1) if near(picture.at(x, (y1 + y2) // 2), BAR_FILL, 12)]
    return (max(filled) + 1 - x1) / (x2 - x1) if filled else 0.0


def bar_shown(picture):
    x1, y1, x2, y2 = BAR
    return picture.count_near(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2, BAR_GREY, 6) + \
        picture.count_near(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2, BAR_FILL, 12) > 3000


def label_end(picture):
    """Where the speed label beside REPLAY ends: "PAUSE" is wider than "x1"."""
    return max([x for x in range(82, 170) for y in range(452, 472) if min(picture.at(x, y)) > 200] or [0])


def field_of(picture):
    return [picture.at(x, y) for y in range(70, 364, 3) for x in range(150, 444, 3)]


def case_viewer(s, args):
    """Space tapped pauses; a click at three quarters of the bar seeks there; Home, Right (5 s
    on), Left and Space tapped while paused each do their part."""
    game = start_fullscreen(s, args, args.replay)
    game.wait_picture("the replay playing", Screen.play)
    nudge = [0]

    def shown():
        # The overlay hides two seconds after the last viewer input: a moving mouse keeps it.
        nudge[0] ^= 1
        game.move(300 + nudge[0], 300)
        return game.picture()

    def wait_shown(what, test):
        return wait_for(what, lambda: (lambda p: p if bar_shown(p) and test(p) else None)(shown()), timeout=10,
                        interval=0.2)

    wait_shown("the overlay", lambda p: label_end(p) < 112)
    game.tap("space")
    first = wait_shown("PAUSE", lambda p: label_end(p) > 112)
    time.sleep(0.5)
    check(field_of(first) == field_of(shown()), "the field moved while paused")
    x = BAR[0] + (BAR[2] - BAR[0]) * 3 // 4
    game.move(x, 462)
    time.sleep(0.2)
    game.shot("bar-pointer", (x, 462))
    game.click(x, 462)
    wait_shown("the bar filled to the click", lambda p: 0.73 < bar_filled(p) < 0.77)
    game.shot("bar-sought", (x, 462))
    game.tap("Home")
    wait_shown("Home: the bar at the start", lambda p: bar_filled(p) < 0.01)
    step = 200 / args.length_frames
    game.tap("Right")
    wait_shown("Right: 5 s on", lambda p: 0.75 * step < bar_filled(p) < 1.5 * step)
    game.tap("Left")
    wait_shown("Left: back to the start", lambda p: bar_filled(p) < 0.01)
    paused = field_of(shown())
    game.tap("space")
    wait_shown("Space: the replay plays on", lambda p: label_end(p) < 112 and field_of(p) != paused)
    game.end()


def main():
    args = parse_args(["replay"], CASES,
                      more=lambda parser: parser.add_argument("--length-frames", type=int, required=True))
    width, height, _ = CASES[args.case]

    def both(session):
        case_field(session, args)
        case_viewer(session, args)

    return run_case(args, both, screen=(width, height))


if __name__ == "__main__":
    sys.exit(main())
