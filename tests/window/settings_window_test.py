#!/usr/bin/env python3
"""Window tests of the settings page over the title: opened with O and with the
small button beside the exit, a slider dragged, fullscreen flipped there and
back, each kept in "zelm.ini" beside the player's own lines. The real zelm under
its own Xvfb (see window_test.py, whose session this borrows).

    settings_window_test.py CASE --zelm PATH --close-tool PATH --game-dir PATH
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import SCREEN_H, SCREEN_W, Failure, check, parse_args, run_case, wait_for, wait_game_window  # noqa: E402

PLAYERS_INI = b"; my settings\n[GAUGE_COLOR]\nmain_r = 200   ; redder\n\n[OPTION]\nhow_to_play=1\n"

# Places on the 640 x 480 picture: the title's button, the page's heading, its rows' controls.
GEAR = (26, 400)
MUSIC_KNOB = (550, 73)
WINDOW_CHOICE_RIGHT = (530, 193)
WINDOW_CHOICE_LEFT = (370, 193)


def ini(s):
    with open(os.path.join(s.game, "zelm.ini"), "rb") as f:
        return f.read()


def page_shown(s, window):
    """The heading's blue band, right of its word, where the title shows its dusk."""
    x, y, w, _ = s.geometry(window)
    scale = w / 640.0
    pixels = s.pixels(x + int(420 * scale), y + int(22 * scale), 8, 8)
    return all(b > r + 30 and g > r for r, g, b in pixels)


def at(s, window, point):
    """A point of the picture on the screen, for a window at any scale."""
    x, y, w, h = s.geometry(window)
    return str(x + int(point[0] * w / 640.0)), str(y + int(point[1] * h / 480.0))


def click(s, window, point):
    s.run("xdotool", "mousemove", *at(s, window, point), "click", "1")


def size_of(s, window):
    try:
        return s.geometry(window)[2:]
    except Failure:
        return None


def case_o_and_the_button_open_the_page_a_slider_and_fullscreen(s):
    with open(os.path.join(s.game, "zelm.ini"), "wb") as f:
        f.write(PLAYERS_INI)
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    s.focus(window)
    wait_for("the title", lambda: not page_shown(s, window) and s.pixels(*map(int, at(s, window, GEAR)), 1, 1))

    s.hold_key("o", 0.1)
    wait_for("O to open the page", lambda: page_shown(s, window))
    s.hold_key("Escape", 0.3)
    wait_for("Escape to close it", lambda: not page_shown(s, window))
    check(game.poll() is None, "Escape on the page ended the game")

    click(s, window, GEAR)
    wait_for("the button to open the page", lambda: page_shown(s, window))

    # The music's knob from 100% down to 40%; written once it is let go.
    s.run("xdotool", "mousemove", *at(s, window, MUSIC_KNOB), "mousedown", "1")
    for x in range(540, 420, -20):
        s.run("xdotool", "mousemove", *at(s, window, (x, MUSIC_KNOB[1])))
    s.run("xdotool", "mousemove", *at(s, window, (430, MUSIC_KNOB[1])), "sleep", "0.2", "mouseup", "1")
    try:
        wait_for("zelm.ini to keep the music's volume", lambda: b"[VOLUME]\nmusic=40\n" in ini(s))
    except Failure:
        raise Failure("zelm.ini holds %r" % ini(s))

    # Fullscreen, as the file already says by default: nothing more is written.
    click(s, window, WINDOW_CHOICE_RIGHT)
    wait_for("the window to cover the screen", lambda: size_of(s, window) == (SCREEN_W, SCREEN_H))
    wait_for("the page in fullscreen", lambda: page_shown(s, window))
    click(s, window, WINDOW_CHOICE_LEFT)
    wait_for("the window to come back", lambda: size_of(s, window) == (640, 480))
    wait_for("zelm.ini to remember the window", lambda: b"[DISPLAY]\nfullscreen=0\n" in ini(s))
    check(ini(s).startswith(PLAYERS_INI), "the player's lines were not kept: %r" % ini(s))

    s.hold_key("o", 0.1)
    wait_for("O to close the page", lambda: not page_shown(s, window))
    s.run(s.args.close_tool, str(window))
    check(s.wait_exit(game) == 0, "the game did not end cleanly")


CASES = {
    "o_and_the_button_open_the_page_a_slider_and_fullscreen": case_o_and_the_button_open_the_page_a_slider_and_fullscreen,
}


def main():
    args = parse_args(["close-tool"], CASES)
    return run_case(args, CASES[args.case])


if __name__ == "__main__":
    sys.exit(main())
