#!/usr/bin/env python3
"""A finished game survives kill -9 at any moment of its game-over show.

The real game under Xvfb plays an idle game to its game over with a score
board set (a loopback port that refuses, so the upload stays queued), and is
killed with SIGKILL at one moment of the show:

  as_the_game_ends: the instant the save file holds the game;
  while_the_prompt_shows: "click to go on" on the screen;
  after_the_click: the ending on the screen.

Each time the save holds the game once (every other byte as seeded), the
Replay folder holds its replay and nothing half written, the replay verifies
with zelm-replay, and the upload queue holds the same bytes. A second start
in the same folder counts nothing again.

    kill_window_test.py CASE --zelm PATH --replay-tool PATH --game-dir PATH [--screenshots DIR]
"""
import json
import os
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import check, parse_args, run_case, wait_for  # noqa: E402
from cycle_test import Game, Screen  # noqa: E402
from lifecycle_test import save_bytes  # noqa: E402

SEEDED = save_bytes(1)   # ranking 9100, 5200, 300; three games played
GAMES_BEFORE = 3


def save_of(game_dir):
    """(ranking of (score, chain, level), games played, the bytes), or None while unreadable."""
    try:
        with open(os.path.join(game_dir, "savedata.dat"), "rb") as f:
            data = f.read()
    except OSError:
        return None
    if len(data) != 256:
        return None
    ranking = [tuple(int.from_bytes(data[24 * i + 4 * k:24 * i + 4 * k + 4], "little", signed=True)
                     for k in range(3)) for i in range(6)]
    return ranking, int.from_bytes(data[244:248], "little", signed=True), data


def refusing_port():
    """A loopback port bound and never listened on: every connection is refused, and no
    other program can take the port while the test holds it."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    return sock


def prompt_shown(screen):
    """The words of "click to go on" at the bottom right, over the show: their light colour, which
    nothing of the play screen or the rain holds so exactly (the brown blocks' is near)."""
    return screen.count_near(500, 450, 134, 24, (255, 243, 214), 2) >= 15


def folder_files(*parts):
    folder = os.path.join(*parts)
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def check_kept(s, args, what):
    """The game once in the save, its replay whole and verified, the same bytes queued."""
    save = save_of(s.game)
    check(save is not None, "%s: no whole savedata.dat" % what)
    ranking, games, data = save
    check(games == GAMES_BEFORE + 1, "%s: gamesPlayed %d, expected %d" % (what, games, GAMES_BEFORE + 1))
    check(data[144:240] == SEEDED[144:240] and data[248:256] == SEEDED[248:256],
          "%s: the save's other bytes changed" % what)
    seeded = [(9100, 4, 3), (5200, 2, 2), (300, 1, 1)]
    new = [entry for entry in ranking if entry not in seeded and entry != (0, 0, 0)]
    check(len(new) == 1 and new[0][2] == 1, "%s: the ranking %r does not hold one new game of level 1" %
          (what, ranking))
    check([entry for entry in ranking if entry in seeded] == seeded, "%s: a seeded place was lost: %r" %
          (what, ranking))

    replays = folder_files(s.game, "Replay")
    kept = [name for name in replays if name.startswith("zelm") and name.endswith(".rpy")]
    check(len(kept) == 1 and sorted(replays) == sorted(kept + ["Upload"]),
          "%s: the Replay folder holds %r, not one replay and the queue" % (what, replays))
    done = subprocess.run([args.replay_tool, "verify", os.path.join(s.game, "Replay", kept[0])],
                          capture_output=True, text=True, timeout=60)
    check(done.returncode == 0, "%s: verify: status %d, %s %s" % (what, done.returncode, done.stdout, done.stderr))
    result = json.loads(done.stdout)
    check(result["match"] is True and result["score"] == new[0][0],
          "%s: the replay verifies as %r, the save holds %r" % (what, result, new[0]))

    queued = folder_files(s.game, "Replay", "Upload")
    check(len(queued) == 1 and queued[0].endswith(".rpy"), "%s: the upload queue holds %r" % (what, queued))
    with open(os.path.join(s.game, "Replay", kept[0]), "rb") as a, \
            open(os.path.join(s.game, "Replay", "Upload", queued[0]), "rb") as b:
        check(a.read() == b.read(), "%s: the queued upload is not the kept replay" % what)
    return new[0]


def kill(s, game, what):
    game.proc.send_signal(signal.SIGKILL)
    status = s.wait_exit(game.proc)
    check(status == -signal.SIGKILL, "%s: zelm ended with %d, not by the kill" % (what, status))


def run(s, args):
    board = refusing_port()
    try:
        with open(os.path.join(s.game, "savedata.dat"), "wb") as f:
            f.write(SEEDED)
        with open(os.path.join(s.game, "zelm.ini"), "w") as f:
            f.write("[ONLINE]\nboard=http://127.0.0.1:%d\n" % board.getsockname()[1])

        game = Game(s, args)
        game.wait_screen("the title", Screen.title_menu)
        game.click(155, 195)
        game.park_mouse()
        game.wait_screen("the play screen", Screen.play)
        what = args.case.replace("_", " ")
        if args.case == "as_the_game_ends":
            # As soon as it can be seen: the save is the last of the three files written.
            wait_for("the save to hold the game", lambda: (save_of(s.game) or (0, 0))[1] == GAMES_BEFORE + 1,
                     timeout=180, interval=0.01)
        elif args.case == "while_the_prompt_shows":
            game.wait_game_over()
            game.wait_screen("the prompt", prompt_shown, timeout=30, interval=0.1)
            game.shot("kill-prompt")
        else:
            game.wait_game_over()
            game.wait_screen("the prompt", prompt_shown, timeout=30, interval=0.1)
            deadline = time.monotonic() + 30
            while not game.screen().ending():
                check(time.monotonic() < deadline, "the click did not lead to the ending")
                game.click(320, 240)
            game.shot("kill-ending")
        kill(s, game, what)
        entry = check_kept(s, args, what)
        print("%s: killed; the game of %d points is in the save, its replay verifies, its upload is queued" %
              (what, entry[0]))

        # The next start finds the game kept and counts it no second time.
        game = Game(s, args)
        game.wait_screen("the title", Screen.title_menu)
        game.escape()
        check_kept(s, args, "after the next start")
        print("the next start counts it once")
    finally:
        board.close()


def main():
    args = parse_args(cases={"as_the_game_ends": 1, "while_the_prompt_shows": 1, "after_the_click": 1},
                      files=["replay-tool"])
    return run_case(args, lambda session: run(session, args))


if __name__ == "__main__":
    sys.exit(main())
