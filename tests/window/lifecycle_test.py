#!/usr/bin/env python3
"""Input and lifecycle of the real game under Xvfb: taps far shorter than a
frame (xdotool's click and key), the X server killed under a running game, the
signals that end it, and a start without a sound device.

    lifecycle_test.py CASE --zelm PATH --close-tool PATH --game-dir PATH [--screenshots DIR]

The save file is seeded with known rankings and a known reserved block; a
save written at the end holds the same bytes and leaves the seeded one
beside it as savedata.dat.bak.
"""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import Failure, check, parse_args, run_case, wait_for, wait_game_window  # noqa: E402
from cycle_test import Game, Screen  # noqa: E402
from play_window_test import CELL, group_pixels, wait_field_at_rest  # noqa: E402

END_DEADLINE = 10.0   # generous: a hang is what fails, not a slow machine


def save_bytes():
    data = bytearray(256)
    for i, (score, chain, level) in enumerate(((9100, 4, 3), (5200, 2, 2), (300, 1, 1))):
        data[24 * i:24 * i + 12] = b"".join(v.to_bytes(4, "little") for v in (score, chain, level))
    data[144:240] = bytes((i * 37 + 11) & 0xFF for i in range(96))
    data[240:256] = b"".join(v.to_bytes(4, "little") for v in (3, 3, 0, 0))
    return bytes(data)


SEEDED = save_bytes()


def seed_save(s):
    with open(os.path.join(s.game, "savedata.dat"), "wb") as f:
        f.write(SEEDED)


def check_save(s, written, what):
    """The save as seeded; written at the end, the seeded bytes are its backup too."""
    for name in ("savedata.dat", "savedata.dat.bak") if written else ("savedata.dat",):
        with open(os.path.join(s.game, name), "rb") as f:
            data = f.read()
        check(data == SEEDED, "%s: %s holds %d bytes, not the seeded ones" % (what, name, len(data)))
    if not written:
        check(not os.path.exists(os.path.join(s.game, "savedata.dat.bak")), "%s: the save was written" % what)
    check(not os.path.exists(os.path.join(s.game, "savedata.dat.tmp")), "%s: a half-written save was left" % what)
    check(not os.path.exists(os.path.join(s.game, "savedata.dat.damaged")), "%s: the save was taken for damaged" % what)


def timed_exit(s, proc):
    start = time.monotonic()
    status = s.wait_exit(proc, timeout=END_DEADLINE)
    return status, time.monotonic() - start


def start_a_game_with_a_tap(s, args):
    game = Game(s, args)
    game.wait_screen("the title", Screen.title_menu)
    s.run("xdotool", "mousemove", "--window", str(game.window), "155", "195")
    time.sleep(0.2)
    s.run("xdotool", "click", "1")
    game.park_mouse()
    game.wait_screen("the play screen after a tap", Screen.play)
    return game


def case_taps_start_turn_and_pause(s, args):
    game = start_a_game_with_a_tap(s, args)
    game.shot("tap-play")

    # A right tap on a group turns it (a group of four equal blocks would not: try another).
    for column, row in ((2, 3), (0, 0), (4, 5), (1, 1), (3, 2), (5, 4)):
        wait_field_at_rest(game)
        before = group_pixels(game.screen(), column, row)
        s.run("xdotool", "mousemove", "--window", str(game.window), str(192 + CELL * column),
              str(112 + CELL * row))
        time.sleep(0.1)
        s.run("xdotool", "click", "3")
        game.park_mouse()
        time.sleep(0.4)
        if group_pixels(game.screen(), column, row) != before:
            break
    else:
        raise Failure("no right tap turned a group")
    game.shot("tap-turned")

    # Quick taps of P: pause, then play again.
    s.focus(game.window)
    s.run("xdotool", "key", "p")
    game.wait_screen("the pause screen after a tap of P", Screen.pause)
    game.shot("tap-paused")
    s.run("xdotool", "key", "p")
    game.wait_screen("the play screen after a second tap of P", Screen.play)
    game.escape_from_game()


def case_lost_display_ends_the_game(s, args):
    seed_save(s)
    game = start_a_game_with_a_tap(s, args)
    xvfb = s.xvfb
    xvfb.kill()
    status, seconds = timed_exit(s, game.proc)
    xvfb.wait()
    s.xvfb = None
    err = game.proc.stderr.read().decode(errors="replace")
    print("ended %.2f s after the X server was killed, status %d" % (seconds, status))
    check(status == 1, "a lost display ended the game with status %d" % status)
    check_save(s, True, "after the lost display")
    lines = [line for line in err.splitlines() if "display" in line]
    check(len(lines) == 1 and "lost" in lines[0], "standard error said: %r" % err)

    # The lock went with the process: a new start on a new display is not refused.
    s.start_xvfb()
    again = s.start_zelm("debug")
    window = wait_game_window(s)
    if again.poll() is not None:
        raise Failure("the new start ended: %r" % again.stderr.read().decode(errors="replace"))
    s.run(args.close_tool, str(window))
    check(s.wait_exit(again) == 0, "the new start did not end cleanly")


def signal_in_a_game(number):
    def case(s, args):
        seed_save(s)
        game = start_a_game_with_a_tap(s, args)
        game.proc.send_signal(number)
        status, seconds = timed_exit(s, game.proc)
        print("%s: ended %.2f s after the signal, status %d" % (signal.Signals(number).name, seconds, status))
        check(status == 0, "the signal ended the game with status %d" % status)
        check_save(s, True, "after the signal")
    return case


def case_signal_during_the_question(s, args):
    seed_save(s)
    game = s.start_zelm()

    def question():
        ids = s.run("xdotool", "search", "--class", ".*", check_status=False).split()
        return [w for w in ids if s.run("xdotool", "getwindowname", w, check_status=False).strip() == "Zelm"]

    wait_for("the question", question)
    check(game.poll() is None, "the game ended instead of asking")
    game.send_signal(signal.SIGTERM)
    status, seconds = timed_exit(s, game)
    print("ended %.2f s after the signal, status %d" % (seconds, status))
    check(status == 0, "the signal ended the question with status %d" % status)
    # SDL shows the box from a process of its own: it must not stay behind.
    wait_for("the question to go", lambda: not question(), timeout=END_DEADLINE)
    check_save(s, False, "after the question")   # not read yet, so not written either


def case_signal_on_the_fatal_error_screen(s, args):
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    x, y, _, _ = s.geometry(window)
    wait_for("red text at the top left",
             lambda: sum(1 for r, g, b in s.pixels(x, y, 320, 20) if r > 150 and g < 80 and b < 80) > 100)
    game.send_signal(signal.SIGHUP)
    status, seconds = timed_exit(s, game)
    print("ended %.2f s after the signal, status %d" % (seconds, status))
    check(status == 1, "status %d: a fatal error ends with 1, as closing the window there does" % status)


def case_no_sound_device_is_one_line(s, args):
    # ALSA asked for a card that no machine has: ALSA's own complaints go to the log.
    s.env.update(SDL_AUDIODRIVER="alsa", AUDIODEV="hw:99")
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    s.run(args.close_tool, str(window))
    check(s.wait_exit(game) == 0, "the game did not end cleanly")
    err = game.stderr.read().decode(errors="replace")
    check(err.splitlines() == ["zelm: no sound device: playing silent"], "standard error said: %r" % err)
    with open(os.path.join(s.game, "zelm.log"), errors="replace") as f:
        log = f.read()
    check("no sound device" in log and "ALSA" in log, "the log holds neither the line nor ALSA's words:\n" + log)


CASES = {
    "taps_start_turn_and_pause": (case_taps_start_turn_and_pause, {}),
    "lost_display_ends_the_game": (case_lost_display_ends_the_game, {}),
    "sigterm_ends_a_game": (signal_in_a_game(signal.SIGTERM), {}),
    "sigint_ends_a_game": (signal_in_a_game(signal.SIGINT), {}),
    "sighup_ends_a_game": (signal_in_a_game(signal.SIGHUP), {}),
    "signal_during_the_question": (case_signal_during_the_question, {}),
    "signal_on_the_fatal_error_screen": (case_signal_on_the_fatal_error_screen, {"with_data": False}),
    "no_sound_device_is_one_line": (case_no_sound_device_is_one_line, {}),
}


def main():
    args = parse_args(["close-tool"], CASES)
    case, options = CASES[args.case]
    return run_case(args, lambda session: case(session, args), **options)


if __name__ == "__main__":
    sys.exit(main())
