#!/usr/bin/env python3
"""The real programs on names and keys: zelm-replay submit uploads with the
key in its --key-file (made there, 0600, at the first upload, and never
printed), a look-alike name under another key is refused and not worth
sending again (exit 3), and zelm-board's operator commands (rename,
ban-name, reset-name, remove --name, ban-address) act on a running board's
database."""
import argparse
import json
import os
import stat
import subprocess
import sys
import tempfile

from board_process import Board, make_replays

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("board")
    ap.add_argument("replay_tool")
    args = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix="zelm-board-names-") as tmp:
        database = "sqlite:" + os.path.join(tmp, "board.db")
        files = make_replays(args.replay_tool, tmp, 6)
        board = Board(args.board, database)
        key_a, key_b = os.path.join(tmp, "a", "board.key"), os.path.join(tmp, "b", "board.key")
        printed = []

        def submit(i, name, key_file):
            run = subprocess.run([args.replay_tool, "submit", files[i], "--board", board.url, "--name", name,
                                  "--key-file", key_file], capture_output=True, text=True, timeout=120)
            printed.append(run.stdout + run.stderr)
            line = json.loads(run.stdout.strip().splitlines()[-1]) if run.stdout.strip() else {}
            return run.returncode, line

        def operator(*words):
            run = subprocess.run([args.board, *words, "--database", database], capture_output=True, text=True,
                                 timeout=60)
            return run.returncode, run.stdout + run.stderr

        def names_on_board():
            status, body = board.request("/api/v1/scores?limit=100")
            return sorted(e["name"] for e in json.loads(body)["entries"])

        try:
            code, line = submit(0, "Nel", key_a)
            check(code == 0 and line.get("status") == 201, "the first upload under Nel: %s %s" % (code, line))
            check(stat.S_IMODE(os.stat(key_a).st_mode) == 0o600, "the key file is the player's alone")
            key = open(key_a).read().strip()
            check(len(key) == 64, "a key of 256 bits in hex")

            code, line = submit(1, "N\u0435l", key_b)  # Cyrillic е
            check(code == 3 and line.get("status") == 403 and line.get("reason") == "name-taken",
                  "a look-alike under another key: %s %s" % (code, line))
            code, line = submit(1, "nel", key_a)
            check(code == 0 and line.get("status") == 201, "the same key under a look-alike: %s %s" % (code, line))

            code, out = operator("rename", "NEL", "Nelly")
            check(code == 0 and "2 entries" in out, "rename: %s %s" % (code, out))
            check(names_on_board() == ["Nelly"], "renamed, one player: %s" % names_on_board())
            code, line = submit(2, "Nelly", key_a)
            check(code == 0, "the key went along with the rename: %s %s" % (code, line))
            code, line = submit(3, "Nel", key_b)
            check(code == 0, "the old name is free after the rename: %s %s" % (code, line))

            code, out = operator("ban-name", "Orka")
            check(code == 0, "ban-name: " + out)
            code, line = submit(4, "ORKA", key_b)
            check(code == 3 and line.get("reason") == "name-banned", "a banned name: %s %s" % (code, line))
            code, out = operator("reset-name", "orka")
            check(code == 0, "reset-name: " + out)
            code, line = submit(4, "Orka", key_b)
            check(code == 0, "a name freed from its ban: %s %s" % (code, line))

            code, out = operator("remove", "--name", "nelly")
            check(code == 0 and "3 entries" in out, "remove --name: %s %s" % (code, out))
            check(names_on_board() == ["Nel", "Orka"], "after remove --name: %s" % names_on_board())
            code, out = operator("remove", "--name", "Nobody")
            check(code == 1, "remove --name of no entries fails: %s" % out)
            code, out = operator("rename", "Orka", "nel")
            check(code == 1, "rename onto another key's name is refused: %s" % out)
            code, out = operator("ban-name", "\u2800")
            check(code == 2, "an invisible name is no name: %s" % out)

            code, out = operator("ban-address", "127.0.0.1")
            check(code == 0, "ban-address: " + out)
            code, line = submit(5, "Orka", key_b)
            check(code == 3 and line.get("reason") == "address-banned", "a banned address: %s %s" % (code, line))
            code, out = operator("ban-address", "2001:db8::/48")
            check(code == 2, "only an IPv6 /64 is a block: " + out)
        finally:
            board_log = board.stop()
        for text in printed + [board_log]:
            check(key not in text, "the key is never printed")
    print("ok" if not failures else "%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
