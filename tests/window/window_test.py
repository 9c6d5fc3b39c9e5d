#!/usr/bin/env python3
"""Window tests: the real zelm under its own Xvfb, driven with xdotool.

Each case starts an X server on a free display (Xvfb -displayfd), runs the
game in a fresh folder with its own runtime folder (so the single-instance
lock is private to the test), waits for windows and pixels instead of
sleeping fixed times, and ends every process it started.

    window_test.py CASE --zelm PATH --close-tool PATH --game-dir PATH
"""
import argparse
import os
import random
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# The locale a language is chosen by (the game looks at the locale variables only).
LOCALES = {"ja": "C.UTF-8", "en": "en_US.UTF-8"}
SCREEN_W, SCREEN_H = 1024, 768   # small enough that the window opens at scale 1


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=20.0, interval=0.1):
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def rgb_pixels(raw):
    """RGB bytes as a list of (r, g, b)."""
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def write_png(path, width, height, rgba):
    rows = b"".join(b"\x00" + bytes(rgba) * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


class Session:
    """An X server, a working folder and the processes started in them."""

    screen_size = (SCREEN_W, SCREEN_H)

    def __init__(self, args, with_data=True, with_display=True, screen=(SCREEN_W, SCREEN_H)):
        self.args = args
        self.screen_size = screen
        self.procs = []
        self.xvfb = None
        self.dir = tempfile.mkdtemp(prefix="zelm-window-")
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.game = os.path.join(self.dir, "game")
        os.mkdir(self.game)
        self.program = self.portable_copy()
        if with_data:
            self.link_data()
        self.env = dict(os.environ)
        self.env.update(XDG_RUNTIME_DIR=self.runtime, ZELM_RENDERER="software", SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)
        self.env.pop("DISPLAY", None)
        # The game speaks the locale's language: the test's, never the caller's.
        self.env.pop("LANGUAGE", None)
        self.env["LC_ALL"] = LOCALES[getattr(args, "lang", None) or "ja"]
        if with_display:
            self.start_xvfb()

    def portable_copy(self):
        """The game as a portable copy in the session's folder: a portable game works
        in its own folder, wherever it is started from."""
        program = os.path.join(self.game, "zelm")
        try:
            os.link(self.args.zelm, program)
        except OSError:
            shutil.copy2(self.args.zelm, program)
        open(os.path.join(self.game, "zelm.portable"), "w").close()
        return program

    def link_data(self):
        """The built game data; a plain cursor picture when the data has none yet."""
        source = self.args.game_dir
        for folder in ("sound", "bgm", "dat"):
            if os.path.isdir(os.path.join(source, folder)):
                os.symlink(os.path.join(source, folder), os.path.join(self.game, folder))
        grp = os.path.join(self.game, "grp")
        os.mkdir(grp)
        source_grp = os.path.join(source, "grp")
        if os.path.isdir(source_grp):
            for name in os.listdir(source_grp):
                os.symlink(os.path.join(source_grp, name), os.path.join(grp, name))
        if not os.path.exists(os.path.join(grp, "pointer.dat")):
            write_png(os.path.join(grp, "pointer.dat"), 12, 12, (255, 255, 255, 255))
        os.mkdir(os.path.join(self.game, "Replay"))

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.screen_size,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        end = time.monotonic() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
            check(ready, "Xvfb did not start")
            data = os.read(read_end, 64)
            check(data, "Xvfb ended before giving its display")
            number += data
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def start_zelm(self, *words):
        proc = subprocess.Popen([self.program, *words], cwd=self.game, env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.procs.append(proc)
        return proc

    def run(self, *command, check_status=True):
        result = subprocess.run(list(command), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, timeout=30)
        if check_status and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command), result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def windows(self, name="^Zelm$"):
        out = self.run("xdotool", "search", "--name", name, check_status=False)
        return [int(w) for w in out.split()]

    def geometry(self, window):
        values = {}
        for line in self.run("xdotool", "getwindowgeometry", "--shell", str(window)).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def focus(self, window):
        self.run("xdotool", "windowfocus", "--sync", str(window), check_status=False)

    def hold_key(self, key, seconds=0.3):
        """Down long enough for the game's 25 ms frames to see it, then up."""
        self.run("xdotool", "keydown", key)
        time.sleep(seconds)
        self.run("xdotool", "keyup", key)

    def fast_forward(self, window):
        """The replay viewer at x16 (key 7): a game's idle end plays in seconds, not a minute."""
        self.focus(window)
        self.hold_key("7", 0.1)

    def hold_key_until_exit(self, key, proc, timeout=30.0):
        """Held as a player holds it: the game may still be loading its first scene."""
        self.run("xdotool", "keydown", key)
        try:
            return self.wait_exit(proc, timeout)
        finally:
            self.run("xdotool", "keyup", key, check_status=False)

    def grab(self, x, y, w, h):
        """The area's RGB bytes, row by row: through ctest's grab_area, or ImageMagick by hand."""
        tool = os.environ.get("ZELM_GRAB_AREA")
        command = [tool, str(x), str(y), str(w), str(h)] if tool else \
            ["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "rgb:-"]
        return subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=30).stdout

    def pixels(self, x, y, w, h):
        return rgb_pixels(self.grab(x, y, w, h))

    def wait_exit(self, proc, timeout=20.0):
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("zelm did not end")
        return proc.returncode

    def close(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        if self.xvfb is not None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_game_window(s):
    """The game window once it stays: SDL may make it again while it picks a renderer."""
    def settled():
        found = s.windows()
        if not found:
            return None
        time.sleep(0.5)
        return found[0] if s.windows() == found else None

    return wait_for("the game window", settled)


def case_debug_window_and_escape(s):
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    x, y, w, h = s.geometry(window)
    check((w, h) == (640, 480), "window is %dx%d, not 640x480" % (w, h))
    s.focus(window)
    status = s.hold_key_until_exit("Escape", game)
    check(status == 0, "Escape ended the game with status %d" % status)


def case_close_button_ends_with_zero(s):
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    s.run(s.args.close_tool, str(window))
    status = s.wait_exit(game)
    check(status == 0, "closing the window ended the game with status %d" % status)


def case_second_copy_exits_at_once(s):
    first = s.start_zelm("debug")
    window = wait_game_window(s)
    second = s.start_zelm("debug")
    status = s.wait_exit(second, timeout=10)
    err = second.stderr.read().decode(errors="replace")
    check(status == 0, "second copy exited with %d" % status)
    check("already running" in err, "second copy said: %r" % err)
    check(s.windows() == [window], "second copy opened a window")
    check(first.poll() is None, "the first copy ended")
    s.run(s.args.close_tool, str(window))
    check(s.wait_exit(first) == 0, "first copy did not end cleanly")


def questions(s):
    """The question comes before the game window, captioned "Zelm". Its name is
    stored as UTF-8, which xdotool's --name search does not read: look by class."""
    ids = s.run("xdotool", "search", "--class", ".*", check_status=False).split()
    return [int(w) for w in ids if s.run("xdotool", "getwindowname", w, check_status=False).strip() == "Zelm"]


def wait_question(s, game):
    """The question, drawn (its buttons show) and holding the keyboard."""
    box = wait_for("the question", lambda: questions(s))[0]
    check(game.poll() is None, "the game ended instead of asking")
    wait_for("the question's buttons", lambda: all(question_buttons(s, box)))
    wait_for("the question to take the keyboard",
             lambda: s.run("xdotool", "getwindowfocus", check_status=False).strip() == str(box), timeout=10)
    return box


def question_buttons(s, box):
    """Where the question's buttons are, left and right (their centres on the screen),
    and which is focused (orange, the other cream): ((x, y, focused), (x, y, focused))."""
    x, y, w, h = s.geometry(box)
    pixels = s.pixels(x, y, w, h)
    found = []
    for half in (0, 1):
        spots = {"orange": [], "cream": []}
        for j in range(h // 2, h):
            for i in range(half * w // 2, (half + 1) * w // 2):
                r, g, b = pixels[j * w + i]
                if r > 240 and 150 < g < 190 and b < 80:
                    spots["orange"].append((i, j))
                elif r > 240 and g > 225 and 200 < b < 230:
                    spots["cream"].append((i, j))
        kind = max(spots, key=lambda k: len(spots[k]))
        points = spots[kind]
        if len(points) < 200:
            found.append(None)
            continue
        found.append((x + sum(p[0] for p in points) // len(points), y + sum(p[1] for p in points) // len(points),
                      kind == "orange"))
    return found


def answer_question(s, key, words=()):
    """Answered with a key as a player presses it: the question has the keyboard."""
    game = s.start_zelm(*words)
    box = wait_question(s, game)
    place = s.geometry(box)
    s.run("xdotool", "key", key)
    wait_question_gone(s, place)
    return game, wait_game_window(s)


def wait_question_gone(s, place):
    """The game's window, made by a new connection to X, may take the question's id: the
    question is gone when no window of its place and size is left."""
    def gone():
        for w in questions(s):
            try:
                if s.geometry(w) == place:
                    return False
            except Failure:
                pass
        return True

    wait_for("the question to go", gone, timeout=10)


def wait_fullscreen(s):
    def fullscreen_window():
        # The window may be made again while the renderer is chosen: look afresh each time.
        for w in s.windows():
            try:
                if s.geometry(w)[2:] == s.screen_size:
                    return w
            except Failure:
                pass
        return None

    return wait_for("a fullscreen game window", fullscreen_window)


def case_question_yes_gives_fullscreen(s):
    game, _ = answer_question(s, "Return")
    window = wait_fullscreen(s)
    s.run(s.args.close_tool, str(window))
    check(s.wait_exit(game) == 0, "the game did not end cleanly")


def case_question_reads_in_both_languages(s):
    """The question's words are drawn (the light text over its buttons), and they are the language's."""
    texts = {}
    for lang in ("ja", "en"):
        s.env["LC_ALL"] = LOCALES[lang]
        game = s.start_zelm()
        box = wait_question(s, game)
        x, y, w, h = s.geometry(box)
        text = s.pixels(x, y, w, h * 45 // 100)
        light = sum(1 for r, g, b in text if min(r, g, b) > 200)
        check(light > 150, "%s: the question shows no words (%d light pixels)" % (lang, light))
        texts[lang] = text
        if s.args.screenshots:
            os.makedirs(s.args.screenshots, exist_ok=True)
            s.run("import", "-window", str(box), os.path.join(s.args.screenshots, "question-%s.png" % lang))
        s.run("xdotool", "key", "Escape")
        window = wait_game_window(s)
        s.run(s.args.close_tool, str(window))
        check(s.wait_exit(game) == 0, "the game did not end cleanly")
    check(texts["ja"] != texts["en"], "the question reads the same in Japanese and English")


def case_question_by_arrows_and_by_mouse(s):
    """Yes is focused at the first start; Right moves to No and Enter takes it. At the next start
    No is focused (the answer is remembered), and a click on Yes gives fullscreen."""
    game = s.start_zelm()
    box = wait_question(s, game)
    yes, no = question_buttons(s, box)
    check(yes[2] and not no[2], "Yes is not the focused answer at the first start")
    s.run("xdotool", "key", "Right")
    wait_for("No to be focused", lambda: (lambda b: not b[0][2] and b[1][2])(question_buttons(s, box)), timeout=10)
    s.run("xdotool", "key", "Return")
    window = wait_game_window(s)
    check(s.geometry(window)[2:] == (640, 480), "No did not give a window")
    s.run(s.args.close_tool, str(window))
    check(s.wait_exit(game) == 0, "the game did not end cleanly")

    game = s.start_zelm()
    box = wait_question(s, game)
    yes, no = question_buttons(s, box)
    check(no[2] and not yes[2], "the remembered answer No is not focused")
    s.run("xdotool", "mousemove", str(yes[0]), str(yes[1]), "click", "1")
    window = wait_fullscreen(s)
    s.run(s.args.close_tool, str(window))
    check(s.wait_exit(game) == 0, "the game did not end cleanly")


def case_question_no_gives_a_window(s):
    # A word the game does not know is ignored: the question still comes.
    game, window = answer_question(s, "Escape", words=("Debug",))
    x, y, w, h = s.geometry(window)
    check((w, h) == (640, 480), "window is %dx%d, not 640x480" % (w, h))
    s.run(s.args.close_tool, str(window))
    check(s.wait_exit(game) == 0, "the game did not end cleanly")


def case_missing_data_shows_the_fatal_error(s):
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    x, y, w, h = s.geometry(window)

    def red_text_top_left():
        area = s.pixels(x, y, 320, 20)
        return sum(1 for r, g, b in area if r > 150 and g < 80 and b < 80) > 100

    wait_for("red text at the top left", red_text_top_left)
    check(game.poll() is None, "the game ended before a key was pressed")
    s.focus(window)
    s.hold_key("space")
    status = s.wait_exit(game)
    check(status == 1, "a fatal error ended the game with status %d" % status)


def case_missing_data_names_the_folders_and_a_click_ends_it(s):
    game = s.start_zelm("debug")
    window = wait_game_window(s)
    x, y, w, h = s.geometry(window)
    wait_for("red text at the top left",
             lambda: sum(1 for r, g, b in s.pixels(x, y, 320, 20) if r > 150 and g < 80 and b < 80) > 100)
    check(game.poll() is None, "the game ended before the click")
    s.run("xdotool", "mousemove", "--window", str(window), "100", "100", "click", "1")
    status = s.wait_exit(game)
    err = game.stderr.read().decode(errors="replace")
    check(status == 1, "the missing data ended the game with status %d" % status)
    check(os.path.realpath(s.game) in err and "grp/" in err, "the searched folder is not named: %r" % err)


def case_second_copy_raises_the_first(s):
    """A second start brings the running window to the front (no window manager: the stacking order)."""
    first = s.start_zelm("debug")
    window = wait_game_window(s)
    cover = subprocess.Popen(["xmessage", "-geometry", "800x600+0+0", "cover"], env=s.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.procs.append(cover)
    covering = wait_for("the covering window", lambda: s.windows("^xmessage$"))[0]

    def on_top():
        """The game's window is above the cover in the root's stacking order (xwininfo lists the top first)."""
        order = [int(line.split()[0], 16) for line in s.run("xwininfo", "-root", "-children").splitlines()
                 if line.strip().startswith("0x")]
        return order.index(window) < order.index(covering)

    wait_for("the cover to be on top", lambda: not on_top())
    second = s.start_zelm("debug")
    check(s.wait_exit(second, timeout=10) == 0, "the second copy did not end cleanly")
    wait_for("the game's window to come to the front", on_top, timeout=10)
    s.run(s.args.close_tool, str(window))
    check(s.wait_exit(first) == 0, "first copy did not end cleanly")


def window_of(s, proc, size):
    """The window of that process with that size: a replay names the window at once."""
    def found():
        for w in s.run("xdotool", "search", "--pid", str(proc.pid), check_status=False).split():
            try:
                if s.geometry(int(w))[2:] == size:
                    return int(w)
            except Failure:
                pass
        return None

    return wait_for("the game window (%dx%d)" % size, found)


def caption(s, window):
    return s.run("xdotool", "getwindowname", str(window), check_status=False).strip()


def notice_on_title(s, window):
    """The notice's framed label at the top of the title: its cream paper (#fff8ea) above the ranking's
    headers, with dark words on it."""
    x, y, _, _ = s.geometry(window)
    pixels = s.pixels(x, y, 640, 64)
    paper = sum(1 for r, g, b in pixels if r > 250 and 243 <= g <= 252 and 228 <= b <= 240)
    words = sum(1 for r, g, b in pixels if r < 140 and g < 90 and b < 60)
    return paper > 3000 and words > 100


def case_replay_on_the_command_line_skips_the_question(s):
    """Nothing remembered: a window; a remembered fullscreen: fullscreen. Neither asks, and
    neither is taken as the answer to the question."""
    ini = os.path.join(s.game, "zelm.ini")
    for remembered, size in ((None, (640, 480)), (b"[DISPLAY]\nfullscreen=1\n", (SCREEN_W, SCREEN_H))):
        if remembered:
            with open(ini, "wb") as f:
                f.write(remembered)
        game = s.start_zelm(s.args.replay)
        window = window_of(s, game, size)
        wait_for("the replay to play (its caption)", lambda: caption(s, window) not in ("", "Zelm"))
        s.run(s.args.close_tool, str(window))
        check(s.wait_exit(game) == 0, "the game did not end cleanly")
        written = open(ini, "rb").read() if os.path.exists(ini) else b""
        check(written == (remembered or b""), "zelm.ini changed to %r" % written)


def case_second_copy_hands_over_a_replay(s):
    """A file that is not there is named by both copies; a replay is played by the first."""
    first = s.start_zelm("debug")
    window = wait_game_window(s)
    gone = os.path.join(s.dir, "gone.rpy")
    second = s.start_zelm(gone)
    check(s.wait_exit(second, timeout=10) == 0, "the second copy did not end cleanly")
    err = second.stderr.read().decode(errors="replace")
    check(gone + ": not a replay: no such file" in err and "handed over" in err, "second copy said: %r" % err)
    wait_for("the first copy's title to name the file", lambda: notice_on_title(s, window))

    second = s.start_zelm(s.args.replay)
    check(s.wait_exit(second, timeout=10) == 0, "the second copy did not end cleanly")
    wait_for("the first copy to play the replay (its caption)", lambda: caption(s, window) not in ("", "Zelm"))
    check(first.poll() is None, "the first copy ended")
    s.run(s.args.close_tool, str(window))
    check(s.wait_exit(first) == 0, "first copy did not end cleanly")


def case_damaged_save_is_told_once(s):
    """Random bytes as the save: kept aside, a fresh save, said once on the title and on standard
    error. Then a save cut short beside a sound backup: the backup is taken, the first damaged
    file stays. The start after that says nothing."""
    save = os.path.join(s.game, "savedata.dat")
    aside = save + ".damaged"
    garbage = bytes(random.Random(256).randrange(256) for _ in range(256))
    with open(save, "wb") as f:
        f.write(garbage)

    def start_and_end(shot):
        game = s.start_zelm("debug")
        window = wait_game_window(s)
        if shot:
            wait_for("the notice at the top of the title", lambda: notice_on_title(s, window))
            if s.args.screenshots:
                os.makedirs(s.args.screenshots, exist_ok=True)
                s.run("import", "-window", str(window),
                      os.path.join(s.args.screenshots, "%s-%s.png" % (shot, s.args.lang)))
        s.focus(window)
        status = s.hold_key_until_exit("Escape", game)
        check(status == 0, "status %d" % status)
        return game.stderr.read().decode(errors="replace")

    err = start_and_end("damaged-save-fresh")
    told = [line for line in err.splitlines() if "damaged" in line]
    check(len(told) == 1 and told[0].startswith("zelm: " + save + " is damaged (") and
          ("kept as " + aside) in told[0] and told[0].endswith("starting with a fresh save"), "stderr: %r" % err)
    check(open(aside, "rb").read() == garbage, "the damaged save was not kept as it was")
    fresh = open(save, "rb").read()
    check(len(fresh) == 256 and fresh[:144] == bytes(144), "the save is not a fresh one: %r" % fresh[:24])

    # Three games in the backup; the save cut short.
    backup = bytearray(256)
    backup[0:12] = struct.pack("<3i", 4200, 3, 2)
    backup[240:248] = struct.pack("<2i", 2, 3)
    with open(save + ".bak", "wb") as f:
        f.write(backup)
    with open(save, "wb") as f:
        f.write(fresh[:100])
    err = start_and_end("damaged-save-restored")
    told = [line for line in err.splitlines() if "damaged" in line]
    check(len(told) == 1 and "cut short at 100 bytes" in told[0] and
          ("not kept, %s holds an earlier damaged save" % aside) in told[0] and
          told[0].endswith("restored from " + save + ".bak"), "stderr: %r" % err)
    check(open(aside, "rb").read() == garbage, "the first damaged save was overwritten")
    check(open(save, "rb").read() == bytes(backup), "the backup was not taken")

    err = start_and_end(None)
    check("damaged" not in err, "a sound save was told about: %r" % err)


def case_no_display_is_a_clear_error(s):
    game = s.start_zelm("debug")
    status = s.wait_exit(game)
    err = game.stderr.read().decode(errors="replace")
    check(status == 1, "without a display the game exited with %d" % status)
    check("display" in err, "no clear message on standard error: %r" % err)


CASES = {
    "debug_window_and_escape": (case_debug_window_and_escape, {}),
    "close_button_ends_with_zero": (case_close_button_ends_with_zero, {}),
    "second_copy_exits_at_once": (case_second_copy_exits_at_once, {}),
    "question_yes_gives_fullscreen": (case_question_yes_gives_fullscreen, {}),
    "question_no_gives_a_window": (case_question_no_gives_a_window, {}),
    "question_reads_in_both_languages": (case_question_reads_in_both_languages, {}),
    "question_by_arrows_and_by_mouse": (case_question_by_arrows_and_by_mouse, {}),
    "missing_data_shows_the_fatal_error": (case_missing_data_shows_the_fatal_error, {"with_data": False}),
    "no_display_is_a_clear_error": (case_no_display_is_a_clear_error, {"with_display": False}),
    "missing_data_names_the_folders_and_a_click_ends_it": (case_missing_data_names_the_folders_and_a_click_ends_it,
                                                           {"with_data": False}),
    "second_copy_raises_the_first": (case_second_copy_raises_the_first, {}),
    "replay_on_the_command_line_skips_the_question": (case_replay_on_the_command_line_skips_the_question, {}),
    "second_copy_hands_over_a_replay": (case_second_copy_hands_over_a_replay, {}),
    "damaged_save_is_told_once": (case_damaged_save_is_told_once, {}),
}


def parse_args(files=(), cases=None, optional=(), more=None):
    """A window test's command line: the case (when it has cases), --zelm, the
    programs and files it needs (files: required, optional: not), --game-dir
    and --screenshots; the programs, files and folders made absolute."""
    parser = argparse.ArgumentParser()
    if cases is not None:
        parser.add_argument("case", choices=sorted(cases))
    parser.add_argument("--zelm", required=True)
    for name in files:
        parser.add_argument("--" + name, required=True)
    for name in optional:
        parser.add_argument("--" + name)
    parser.add_argument("--game-dir", required=True)
    parser.add_argument("--screenshots")
    parser.add_argument("--lang", choices=sorted(LOCALES), default="ja", help="the language the game speaks")
    if more:
        more(parser)
    args = parser.parse_args()
    for name in ("zelm", "game-dir", *files, *optional):
        key = name.replace("-", "_")
        if getattr(args, key):
            setattr(args, key, os.path.abspath(getattr(args, key)))
    return args


def run_case(args, case, **options):
    """Runs one case in a session of its own; returns the exit status."""
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("missing tool: %s (run tools/setup-deps.sh)" % tool)
            return 1
    session = Session(args, **options)
    try:
        case(session)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        session.close()
    print("passed")
    return 0


def main():
    args = parse_args(["close-tool"], CASES, optional=["replay"])
    run, options = CASES[args.case]
    return run_case(args, run, **options)


if __name__ == "__main__":
    sys.exit(main())
