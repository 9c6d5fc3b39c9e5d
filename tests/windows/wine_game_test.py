#!/usr/bin/env python3
"""The portable zelm.exe under Wine, driven by clicks as the native window tests
drive the native game (tests/window), on the Wine fixture's display:

  game_to_its_end           a game of clicks played to its game over: the save in
                            the portable folder holds it, and its replay there
                            verifies with the native tool to the same score
  second_start_hands_over   a second zelm.exe started with a replay exits, and the
                            running one plays the replay

    wine_game_test.py CASE --state STATE --portable FOLDER --replay-tool PATH --replay FILE
                           --close-tool PATH [--screenshots DIR]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from window_test import Failure, Session, check, wait_for  # noqa: E402
from cycle_test import Game, Screen, save_values  # noqa: E402

WINE_STEP = 60   # seconds for a Wine program that should end at once


class WineSession(Session):
    """The fixture's display and prefix, the portable folder as the game folder."""

    def __init__(self, args):
        self.args = args
        self.procs = []
        self.xvfb = None
        self.dir = args.portable
        self.game = args.portable
        self.program = os.path.join(args.portable, "zelm.exe")
        self.env = dict(os.environ)
        with open(os.path.join(args.state, "env")) as f:
            for line in f:
                for word in line.replace("export ", "").split():
                    key, _, value = word.partition("=")
                    self.env[key] = value.strip('"')
        # The fixture's Japanese UTF-8 locale: Wine reads a command line in C.UTF-8 as ASCII.
        self.env.update(SDL_AUDIODRIVER="dummy", LANG="ja_JP.UTF-8", LOCPATH=self.env["ZELM_WINE_LOCPATH"])
        for name in ("LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"):
            self.env.pop(name, None)
        for name in ("savedata.dat", "zelm.ini", "statistics.dat"):
            if os.path.exists(os.path.join(self.game, name)):
                os.remove(os.path.join(self.game, name))
        shutil.rmtree(os.path.join(self.game, "Replay"), ignore_errors=True)

    def start_zelm(self, *words):
        proc = subprocess.Popen(["wine", self.program, *words], cwd=self.game, env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.procs.append(proc)
        return proc

    def windows(self, name="^Zelm$"):
        # Wine keeps windows of its own that are never shown.
        out = self.run("xdotool", "search", "--onlyvisible", "--name", name, check_status=False)
        return [int(w) for w in out.split()]

    def close(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
            proc.wait()


class WineGame(Game):
    """The game's window once Wine shows it at its size: it may show a smaller one first."""

    def __init__(self, session, args):
        self.s = session
        self.args = args
        self.proc = session.start_zelm("debug")

        def shown():
            for window in session.windows():
                try:
                    x, y, w, h = session.geometry(window)
                except Failure:
                    continue
                if (w, h) == (640, 480):
                    return window, (x, y)
            if self.proc.poll() is not None:
                raise Failure("zelm.exe ended (status %s): %s" % (self.proc.returncode,
                                                                 self.proc.stderr.read().decode(errors="replace")))
            return None

        self.window, self.origin = wait_for("the game window", shown, timeout=60)
        session.focus(self.window)


def the_replay(s):
    folder = os.path.join(s.game, "Replay")
    kept = [name for name in os.listdir(folder) if name.startswith("zelm") and name.endswith(".rpy")] \
        if os.path.isdir(folder) else []
    check(len(kept) == 1, "the Replay folder holds %r, not one replay" % kept)
    return os.path.join(folder, kept[0])


def case_game_to_its_end(s, args):
    game = WineGame(s, args)
    game.wait_screen("the title", Screen.title_menu, timeout=60)
    game.shot("wine-title")
    game.click(155, 195)
    game.park_mouse()
    game.wait_screen("the play screen", Screen.play)
    game.shot("wine-play")
    game.play_moves_until_game_over(seconds=15)
    game.shot("wine-game-over")
    # The save is the last file written when the game ends.
    save = os.path.join(s.game, "savedata.dat")
    wait_for("the save to hold the game", lambda: os.path.exists(save) and save_values(save)[1] == 1, timeout=30)
    ranking, games = save_values(save)
    best = max(ranking)
    check(best[0] > 0 and best[2] >= 1, "the save's ranking %r holds no game" % (ranking,))
    replay = the_replay(s)
    done = subprocess.run([args.replay_tool, "verify", replay], capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, "verify: status %d, %s %s" % (done.returncode, done.stdout, done.stderr))
    result = json.loads(done.stdout)
    check(result["match"] is True and result["score"] == best[0],
          "the replay verifies as %r, the save holds %r" % (result, best))
    print("the game of %d points (level %d) is in the save; its replay %s verifies natively" %
          (best[0], best[2], os.path.basename(replay)))
    # Off the game over to the ending by a click, then Escape ends the program.
    deadline = time.monotonic() + 30
    while not game.screen().ending():
        check(time.monotonic() < deadline, "the game-over click did not lead to the ending")
        game.click(320, 240)
    game.s.run(args.close_tool, str(game.window))
    check(s.wait_exit(game.proc, timeout=WINE_STEP) == 0, "zelm.exe did not end cleanly")


def case_second_start_hands_over(s, args):
    first = WineGame(s, args)
    first.wait_screen("the title", Screen.title_menu, timeout=60)
    check(first.caption() == "Zelm", "the caption is %r before the replay" % first.caption())
    # Beside the test's pictures, not in the portable folder: zelm.exe under Wine
    # still misreads the Japanese of that folder's name on its command line.
    copy = os.path.join(args.screenshots, "handed over.rpy")
    os.makedirs(args.screenshots, exist_ok=True)
    shutil.copy(args.replay, copy)
    windows_path = subprocess.run(["winepath", "-w", copy], env=s.env, capture_output=True, text=True,
                                  timeout=WINE_STEP).stdout.strip()
    second = s.start_zelm(windows_path)
    check(s.wait_exit(second, timeout=WINE_STEP) == 0, "the second copy did not end cleanly")
    said = second.stderr.read().decode(errors="replace").strip()
    print("the second copy ended%s" % (": " + said if said else ""))
    wait_for("the first copy to play the replay (its caption)", lambda: first.caption() not in ("", "Zelm"),
             timeout=30)
    check(first.proc.poll() is None, "the first copy ended")
    first.wait_screen("the replay's play screen", Screen.play)
    first.shot("wine-handed-over")
    print("the first copy plays it: %r" % first.caption())
    s.run(args.close_tool, str(first.window))
    check(s.wait_exit(first.proc, timeout=WINE_STEP) == 0, "the first copy did not end cleanly")


CASES = {"game_to_its_end": case_game_to_its_end, "second_start_hands_over": case_second_start_hands_over}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    for name in ("state", "portable", "replay-tool", "replay", "close-tool"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.state, "env")):
        print("FAILED: no Wine fixture in %s (wine_fixture.sh start)" % args.state)
        return 1
    session = WineSession(args)
    try:
        CASES[args.case](session, args)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        session.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
