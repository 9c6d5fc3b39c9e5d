#!/usr/bin/env python3
"""Window tests of the player's own keys: F11 and Alt+Enter between fullscreen
and a window, M to mute, L on the title for the language, and what "zelm.ini"
remembers of them for the next start. The real zelm under its own Xvfb (see window_test.py, whose session
this borrows).

    options_test.py CASE --zelm PATH --close-tool PATH --game-dir PATH
"""
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import SCREEN_H, SCREEN_W, Failure, answer_question, check, parse_args, run_case, wait_for, wait_game_window  # noqa: E402

# The player's own file: comments, blank lines, a key of their own and CRLF line ends.
PLAYERS_INI = (b"; my settings\r\n[GAUGE_COLOR]\r\nmain_r = 200   ; redder\r\n\r\n"
               b"[MINE]\r\nanything=at all\r\n")


def ini(s):
    path = os.path.join(s.game, "zelm.ini")
    if not os.path.exists(path):
        return b""
    with open(path, "rb") as f:
        return f.read()


def size_of(s, window):
    try:
        return s.geometry(window)[2:]
    except Failure:
        return None


def wait_size(s, window, size, what):
    wait_for("%s (%dx%d)" % (what, size[0], size[1]), lambda: size_of(s, window) == size)


def lit(pixels):
    return sum(1 for r, g, b in pixels if r + g + b > 60)


def close_game(s, game, window):
    s.run(s.args.close_tool, str(window))
    check(s.wait_exit(game) == 0, "the game did not end cleanly")


def case_f11_fullscreen_and_back(s):
    with open(os.path.join(s.game, "zelm.ini"), "wb") as f:
        f.write(PLAYERS_INI)
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    check(size_of(s, window) == (640, 480), "debug did not start in a 640x480 window")
    corner = (SCREEN_W - 120, SCREEN_H - 90, 100, 80)  # outside the 640 x 480 window
    check(lit(s.pixels(*corner)) == 0, "something drawn outside the window")
    s.focus(window)

    s.run("xdotool", "key", "F11")
    wait_size(s, window, (SCREEN_W, SCREEN_H), "the window to cover the screen")
    check(s.geometry(window)[:2] == (0, 0), "the fullscreen window is not at the screen's corner")
    # The 4:3 picture fills the 4:3 screen: the corner shows the game now.
    wait_for("the picture in the screen's corner", lambda: lit(s.pixels(*corner)) > 4000)
    check(ini(s) == PLAYERS_INI, "going fullscreen (the default) changed zelm.ini")

    s.run("xdotool", "key", "F11")
    wait_size(s, window, (640, 480), "the window to come back")
    wait_for("zelm.ini to remember the window", lambda: ini(s) == PLAYERS_INI + b"\r\n[DISPLAY]\r\nfullscreen=0\r\n")

    s.run("xdotool", "key", "alt+Return")
    wait_size(s, window, (SCREEN_W, SCREEN_H), "Alt+Enter to make it fullscreen")
    wait_for("zelm.ini to remember fullscreen", lambda: ini(s) == PLAYERS_INI + b"\r\n[DISPLAY]\r\nfullscreen=1\r\n")
    check(game.poll() is None, "the game ended")
    close_game(s, game, window)
    check(ini(s) == PLAYERS_INI + b"\r\n[DISPLAY]\r\nfullscreen=1\r\n", "zelm.ini changed at the end")


def case_next_start_offers_the_remembered_choice(s):
    # A window chosen with F11 last time: Enter at the question keeps it.
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    s.focus(window)
    s.run("xdotool", "key", "F11")
    wait_size(s, window, (SCREEN_W, SCREEN_H), "fullscreen")
    s.run("xdotool", "key", "F11")
    wait_size(s, window, (640, 480), "the window")
    close_game(s, game, window)
    check(b"fullscreen=0" in ini(s), "the window was not remembered: %r" % ini(s))

    game, window = answer_question(s, "Return")
    time.sleep(0.5)  # a fullscreen window would have grown by now
    check(size_of(s, window) == (640, 480), "Enter did not give the remembered window")
    s.focus(window)
    s.run("xdotool", "key", "alt+Return")
    wait_size(s, window, (SCREEN_W, SCREEN_H), "Alt+Enter to make it fullscreen")
    close_game(s, game, window)
    check(b"fullscreen=1" in ini(s), "fullscreen was not remembered: %r" % ini(s))

    # Fullscreen remembered: Enter gives it; Escape is No whatever was remembered.
    game, window = answer_question(s, "Return")
    wait_for("a fullscreen window", lambda: any(size_of(s, w) == (SCREEN_W, SCREEN_H) for w in s.windows()))
    close_game(s, game, [w for w in s.windows() if size_of(s, w) == (SCREEN_W, SCREEN_H)][0])
    game, window = answer_question(s, "Escape")
    check(size_of(s, window) == (640, 480), "Escape did not give a window")
    close_game(s, game, window)
    check(b"fullscreen=0" in ini(s), "the answer No was not remembered: %r" % ini(s))


def audio_tail(path, seconds=0.25):
    """The loudest of the last samples the disk audio driver wrote (float, stereo, 44100 Hz)."""
    size = os.path.getsize(path)
    count = int(44100 * 2 * seconds) * 4
    if size < count:
        return None
    with open(path, "rb") as f:
        f.seek(size - count)
        data = f.read(count)
    return max(abs(x) for x in struct.unpack("<%df" % (count // 4), data))


def case_m_mutes_and_the_window_size_is_kept(s):
    audio = os.path.join(s.dir, "audio.raw")
    s.env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio)
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    wait_for("the title music", lambda: os.path.exists(audio) and (audio_tail(audio) or 0) > 0.01)
    s.focus(window)
    s.run("xdotool", "key", "m")
    wait_for("silence after M", lambda: audio_tail(audio) == 0)
    wait_for("zelm.ini to remember the mute", lambda: ini(s) == b"[VOLUME]\nmute=1\n")
    s.run("xdotool", "key", "m")
    wait_for("the music again after M", lambda: (audio_tail(audio) or 0) > 0.01)
    s.run("xdotool", "key", "m")
    wait_for("silence again", lambda: audio_tail(audio) == 0)

    s.run("xdotool", "windowsize", str(window), "800", "560")
    wait_size(s, window, (800, 560), "the window to take its new size")
    close_game(s, game, window)
    text = ini(s)
    check(b"mute=1" in text and b"width=800" in text and b"height=560" in text, "zelm.ini holds %r" % text)

    # The next start: the same size, and still silent.
    os.remove(audio)
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    wait_size(s, window, (800, 560), "the remembered size")
    wait_for("a second of output", lambda: os.path.exists(audio) and os.path.getsize(audio) > 44100 * 8)
    check(audio_tail(audio, 1.0) == 0, "the remembered mute was not kept")
    close_game(s, game, window)

    # Not muted, but the music at 0: the title is silent too.
    with open(os.path.join(s.game, "zelm.ini"), "wb") as f:
        f.write(b"[VOLUME]\nmusic=0\n")
    os.remove(audio)
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    wait_for("a second of output", lambda: os.path.exists(audio) and os.path.getsize(audio) > 44100 * 8 * 2)
    check(audio_tail(audio, 1.0) == 0, "music=0 still plays the music")
    close_game(s, game, window)


def case_integer_scaling_keeps_fullscreen_sharp(s):
    with open(os.path.join(s.game, "zelm.ini"), "wb") as f:
        f.write(b"[DISPLAY]\nscaling=integer\n")
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    s.focus(window)
    s.run("xdotool", "key", "F11")
    wait_size(s, window, (SCREEN_W, SCREEN_H), "the window to cover the screen")
    # The picture at scale 1 in the middle of the screen, black around it.
    middle = ((SCREEN_W - 640) // 2 + 20, (SCREEN_H - 480) // 2 + 20, 600, 440)
    wait_for("the picture in the middle", lambda: lit(s.pixels(*middle)) > 100000)
    check(lit(s.pixels(SCREEN_W - 120, SCREEN_H - 90, 100, 80)) == 0, "the picture was stretched")
    close_game(s, game, window)


def case_l_switches_the_language_at_once_and_it_is_kept(s):
    with open(os.path.join(s.game, "zelm.ini"), "wb") as f:
        f.write(PLAYERS_INI)

    def start_button(window):
        x, y = s.geometry(window)[:2]
        return s.pixels(x + 55, y + 165, 200, 60)

    def title(*words):
        game = s.start_zelm("debug", *words)
        window = wait_game_window(s)
        s.focus(window)
        s.run("xdotool", "mousemove", "0", "0")   # off the buttons: none lights up
        time.sleep(1.5)   # the first frames on the screen
        return game, window

    game, window = title()   # the test's locale is C: Japanese
    japanese = wait_for("the start button", lambda: (lambda p: p if lit(p) > 5000 else None)(start_button(window)))
    s.run("xdotool", "key", "l")
    english = wait_for("the English start button", lambda: (lambda p: p if p != japanese else None)(start_button(window)))
    wait_for("zelm.ini to remember English", lambda: ini(s) == PLAYERS_INI + b"\r\n[OPTION]\r\nlanguage=en\r\n")
    close_game(s, game, window)

    game, window = title()
    wait_for("English at the next start", lambda: start_button(window) == english)
    s.run("xdotool", "key", "l")
    wait_for("Japanese again", lambda: start_button(window) == japanese)
    wait_for("zelm.ini to remember Japanese", lambda: ini(s) == PLAYERS_INI + b"\r\n[OPTION]\r\nlanguage=ja\r\n")
    close_game(s, game, window)

    # --lang is for this start only: zelm.ini keeps the player's choice.
    game, window = title("--lang", "en")
    wait_for("English from --lang", lambda: start_button(window) == english)
    close_game(s, game, window)
    check(ini(s) == PLAYERS_INI + b"\r\n[OPTION]\r\nlanguage=ja\r\n", "--lang changed zelm.ini: %r" % ini(s))

    # A language that is not there is named with the ones that are, and nothing starts.
    refused = s.start_zelm("--lang", "fr")
    check(s.wait_exit(refused) == 2, "--lang fr did not end with status 2")
    said = refused.stderr.read().decode(errors="replace")
    check(said == "zelm: no language fr here (there are: ja, en)\n", "--lang fr said %r" % said)


def page_shown(s, window):
    """The how-to-play page's cream card at both edges, where the title shows its dusk."""
    x, y, _, _ = s.geometry(window)
    return all(r > 215 and g > 190 and b > 150 for r, g, b in s.pixels(x + 12, y + 240, 1, 1) + s.pixels(x + 628, y + 240, 1, 1))


def muted_mark(s, window):
    """The red slash of the muted mark in the top right corner."""
    x, y, _, _ = s.geometry(window)
    return sum(1 for r, g, b in s.pixels(x + 616, y + 1, 22, 22) if r > 180 and g < 110 and b < 100) > 10


def case_the_first_start_shows_how_to_play_once(s):
    # The very first start (not debug): the page is over the title at once, and zelm.ini keeps that it was shown.
    game, window = answer_question(s, "Escape")
    wait_for("the how-to-play page", lambda: page_shown(s, window))
    wait_for("zelm.ini to remember the page", lambda: b"how_to_play=1" in ini(s))
    check(not muted_mark(s, window), "a muted mark with the sound on")
    s.focus(window)
    s.run("xdotool", "key", "m")
    wait_for("the muted mark", lambda: muted_mark(s, window))
    s.run("xdotool", "key", "m")
    wait_for("the muted mark to go", lambda: not muted_mark(s, window))
    s.run("xdotool", "mousemove", "--window", str(window), "320", "240", "mousedown", "1")
    time.sleep(0.15)
    s.run("xdotool", "mouseup", "1")
    wait_for("the page to close", lambda: not page_shown(s, window))
    s.run("xdotool", "key", "F1")
    wait_for("F1 to open the page", lambda: page_shown(s, window))
    s.run("xdotool", "key", "h")
    wait_for("H to close it", lambda: not page_shown(s, window))
    close_game(s, game, window)

    # The next start: the title alone.
    game, window = answer_question(s, "Escape")
    time.sleep(1.5)
    check(not page_shown(s, window), "the page came again at the next start")
    close_game(s, game, window)


CASES = {
    "the_first_start_shows_how_to_play_once": case_the_first_start_shows_how_to_play_once,
    "l_switches_the_language_at_once_and_it_is_kept": case_l_switches_the_language_at_once_and_it_is_kept,
    "f11_fullscreen_and_back": case_f11_fullscreen_and_back,
    "next_start_offers_the_remembered_choice": case_next_start_offers_the_remembered_choice,
    "m_mutes_and_the_window_size_is_kept": case_m_mutes_and_the_window_size_is_kept,
    "integer_scaling_keeps_fullscreen_sharp": case_integer_scaling_keeps_fullscreen_sharp,
}


def main():
    args = parse_args(["close-tool"], CASES)
    return run_case(args, CASES[args.case])


if __name__ == "__main__":
    sys.exit(main())
