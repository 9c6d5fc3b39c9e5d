#!/usr/bin/env python3
"""The bindings page in the real window under Xvfb.

page_shots: the page over the title at 640 x 480, a row waiting for its key
and a refused key named; page_shots_scaled: the page in a window scaled to
1280 x 960; screenshots for the eye (each run once per language, --lang).
rebound_key_plays: Q chosen for the clockwise turn on the page is in zelm.ini
at once; in a game Q turns the group under the keyboard's cursor and X no
longer does; a whole game played with Q for X keeps a replay that zelm-replay
verifies (replays record the pointer and presses, never keys). At the next
start the binding is read back: Q still turns.

    bindings_window_test.py CASE --zelm PATH --game-dir PATH [--replay-tool PATH] [--lang ja|en]
                            [--screenshots DIR]
"""
import glob
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import check, parse_args, run_case, wait_for, wait_game_window  # noqa: E402
from cycle_test import Game, Screen, near  # noqa: E402
from play_window_test import group_pixels, verify_kept, wait_field_at_rest  # noqa: E402
from keys_window_test import press  # noqa: E402

CARD = (243, 225, 190)      # the page's card near its foot (a gradient from a lighter top)
WAITING = (255, 186, 110)   # the plate of the row waiting for its key
# Rows of the page (BindingsPage::RowPlace): two columns of twelve, 298 pixels wide, 24 apart.
def row_centre(index):
    return (20 + 302 * (index // 12) + 149, 52 + 24 * (index % 12) + 11)


TURN_CLOCKWISE, PAUSE = 5, 7


def ini(session):
    path = os.path.join(session.game, "zelm.ini")
    if not os.path.exists(path):
        return b""
    with open(path, "rb") as f:
        return f.read()


def purple(colour):
    """The pages' heading band (the settings page's is blue)."""
    r, g, b = colour[:3]
    return r > g + 30 and b > g + 30


def page_shown(screen):
    """The band right of its words, and the card's foot."""
    return purple(screen.at(441, 28)) and near(screen.at(620, 465), CARD, 10)


# The settings page's last row: its button opens the bindings page.
KEYS_BUTTON = (450, 433)


def settings_shown(screen):
    """The settings page's blue heading band, right of its word."""
    r, g, b = screen.at(420, 22)[:3]
    return b > r + 30 and g > r


def back_to_title(game):
    """Escape leaves the bindings page for the settings page, a second Escape that for the title."""
    press(game, "Escape")
    game.wait_screen("the settings page again", settings_shown)
    time.sleep(0.3)   # a key let go and pressed again within one frame reads as held throughout
    press(game, "Escape")
    game.wait_screen("the title again", Screen.title_menu)


def open_page(game):
    game.wait_screen("the title", Screen.title_menu)
    press(game, "o")
    game.wait_screen("the settings page", settings_shown)
    game.click(*KEYS_BUTTON)
    shown = game.wait_screen("the bindings page", page_shown)
    time.sleep(0.3)   # the page's first frames let the press that opened it go by
    return shown


def shots_of_the_page(game, size):
    lang = game.args.lang
    open_page(game)
    game.shot("bindings-%s-%s" % (lang, size))
    game.click(*row_centre(TURN_CLOCKWISE))
    x, y = row_centre(TURN_CLOCKWISE)
    wait_for("the row to wait for its key", lambda: near(game.screen().at(x + 140, y), WAITING, 8))
    game.shot("bindings-%s-%s-waiting" % (lang, size))
    press(game, "r")   # the way back to the title's: refused, named
    time.sleep(0.3)
    game.shot("bindings-%s-%s-refused" % (lang, size))
    check(ini(game.s) == b"", "a refused key was written: %r" % ini(game.s))


def page_shots(session, args):
    game = Game(session, args)
    game.park_mouse()
    shots_of_the_page(game, "640x480")
    game.park_mouse()   # off the start button, whose lit picture the title's check would miss
    back_to_title(game)
    time.sleep(0.3)   # a key let go and pressed again within one frame reads as held throughout
    game.escape()
    print("the page shown at 640x480, a row waiting, a refused key named")


def page_shots_scaled(session, args):
    """A desktop of 1600 x 1200: the window opens at twice the size, the page scaled with it."""
    proc = session.start_zelm("debug")
    window = wait_game_window(session)
    wait_for("the scaled window", lambda: session.geometry(window)[2:] == (1280, 960))
    session.focus(window)
    x0, y0 = session.geometry(window)[:2]

    def at(x, y):
        return tuple(session.grab(x0 + x, y0 + y, 1, 1)[:3])
    wait_for("the title", lambda: near(at(40, 40), (55, 38, 84)))
    session.hold_key("o", 0.1)
    wait_for("the scaled settings page", lambda: (lambda r, g, b: b > r + 30 and g > r)(*at(840, 44)))
    session.run("xdotool", "mousemove", str(x0 + 2 * KEYS_BUTTON[0]), str(y0 + 2 * KEYS_BUTTON[1]), "click", "1")
    wait_for("the scaled page", lambda: purple(at(882, 56)) and near(at(1240, 930), CARD, 10))
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
        session.run("import", "-window", str(window),
                    os.path.join(args.screenshots, "bindings-%s-1280x960.png" % args.lang))
    session.hold_key("Escape", 0.1)
    wait_for("the scaled settings page again", lambda: (lambda r, g, b: b > r + 30 and g > r)(*at(840, 44)))
    time.sleep(0.3)   # a key let go and pressed again within one frame reads as held throughout
    session.hold_key("Escape", 0.1)
    wait_for("the title again", lambda: near(at(40, 40), (55, 38, 84)))
    time.sleep(0.3)   # a key let go and pressed again within one frame reads as held throughout
    session.hold_key("Escape", 0.1)
    check(session.wait_exit(proc) == 0, "Escape on the title did not end the game")
    print("the page shown in a 1280x960 window")


def turns(game, key, column):
    """The key over the group under the keyboard's cursor (row 3): whether it turned."""
    wait_field_at_rest(game)
    before = group_pixels(game.screen(), column, 3)
    press(game, key)
    time.sleep(0.4)
    wait_field_at_rest(game)
    return group_pixels(game.screen(), column, 3) != before


def turning_column(game, key):
    """Q over the cursor's group, then the next to the right, until one turns (four equal blocks
    would look the same turned); the column, or None."""
    for column in (2, 3, 4, 5):
        if turns(game, key, column):
            return column
        press(game, "Right")
    return None


def rebound_key_plays(session, args):
    game = Game(session, args)
    game.park_mouse()
    open_page(game)
    game.click(*row_centre(TURN_CLOCKWISE))
    time.sleep(0.2)
    press(game, "q")
    wait_for("zelm.ini to keep Q", lambda: ini(session) == b"[KEYS]\nturn_clockwise=Q,pad:B\n")
    game.shot("bindings-q-taken")
    game.park_mouse()
    back_to_title(game)
    press(game, "Down")
    press(game, "Return")
    game.wait_screen("the play screen", Screen.play)
    column = turning_column(game, "q")
    check(column is not None, "Q does not turn")
    check(not turns(game, "x", column), "X still turns")
    check(turns(game, "q", column), "Q turns only once")

    # A whole game with Q for X, the gauge ending it.
    keys = ["Right", "z", "Down", "q", "Left", "Left", "j", "Up", "q", "d", "s", "z", "a", "w", "q"]
    end = time.monotonic() + 15
    presses = 0
    while time.monotonic() < end:
        press(game, keys[presses % len(keys)])
        presses += 1
    game.wait_game_over()
    deadline = time.monotonic() + 30
    while not game.screen().ending():
        check(time.monotonic() < deadline, "Enter did not lead from the show to the ending")
        press(game, "Return")
    replays = glob.glob(os.path.join(session.game, "Replay", "zelm*.rpy"))
    check(len(replays) == 1, "replays kept: %r" % replays)
    verify_kept(args.replay_tool, replays[0], "%d key presses, Q for X" % presses)
    game.proc.terminate()
    check(session.wait_exit(game.proc) == 0, "SIGTERM did not end the game cleanly")

    # The next start reads the binding back.
    game = Game(session, args)
    game.park_mouse()
    game.wait_screen("the title", Screen.title_menu)
    press(game, "Down")
    press(game, "Return")
    game.wait_screen("the play screen", Screen.play)
    check(turning_column(game, "q") is not None, "Q does not turn after a new start")
    print("Q bound on the page turns, X does not, the game's replay verifies, and the next start keeps Q")
    game.escape_from_game()


CASES = {"page_shots": page_shots, "page_shots_scaled": page_shots_scaled, "rebound_key_plays": rebound_key_plays}


def main():
    args = parse_args(cases=CASES, optional=["replay-tool"])
    options = {"screen": (1600, 1200)} if args.case == "page_shots_scaled" else {}
    return run_case(args, lambda session: CASES[args.case](session, args), **options)


if __name__ == "__main__":
    sys.exit(main())
