#!/usr/bin/env python3
"""Uploads from several clients, the server killed with SIGKILL in the middle,
then restarted on the same database: every entry answered 201 is there with
its file byte for byte, and every entry there is whole (its file re-plays to
the entry it is, and the same game uploaded again is that entry)."""
import argparse
import os
import sys
import tempfile
import threading
import time

from board_process import Board, make_replays, postgres_url


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("board")
    ap.add_argument("replay_tool")
    ap.add_argument("--postgres-url-file")
    args = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix="zelm-board-durability-") as tmp:
        database = postgres_url(args.postgres_url_file) if args.postgres_url_file else "sqlite:" + os.path.join(tmp, "board.db")
        files = make_replays(args.replay_tool, tmp, 80)
        data = [open(p, "rb").read() for p in files]

        board = Board(args.board, database)
        accepted = {}  # file index -> entry id
        lock = threading.Lock()
        killed = threading.Event()
        next_file = [0]

        def client():
            while not killed.is_set():
                with lock:
                    i = next_file[0]
                    next_file[0] += 1
                if i >= len(data):
                    return
                try:
                    status, body = board.upload(data[i], "dur%d" % i)
                except OSError:
                    continue  # the server is gone
                if status == 201:
                    with lock:
                        accepted[i] = body["id"]

        threads = [threading.Thread(target=client) for _ in range(8)]
        for t in threads:
            t.start()
        deadline = time.time() + 60
        while len(accepted) < len(data) // 2 and time.time() < deadline:
            time.sleep(0.005)
        board.kill()
        killed.set()
        for t in threads:
            t.join()
        answered = dict(accepted)
        print("answered 201 before the kill: %d of %d" % (len(answered), len(data)))
        if not answered or len(answered) == len(data):
            print("FAIL: the kill did not fall in the middle of the uploads")
            return 1

        board = Board(args.board, database)
        failures = []
        try:
            for i, entry_id in answered.items():
                status, body = board.request("/replays/%d.rpy" % entry_id)
                if status != 200 or body != data[i]:
                    failures.append("entry %d (file %d) lost or changed: %d" % (entry_id, i, status))
            status, body = board.request("/api/v1/scores?limit=100")
            import json
            listed = json.loads(body)["entries"]
            if len(listed) < len(answered):
                failures.append("%d entries listed, %d were answered 201" % (len(listed), len(answered)))
            by_id = {e["id"]: e for e in listed}
            for i, d in enumerate(data):
                status, body = board.upload(d, "again%d" % i)
                if i in answered and (status != 200 or body["id"] != answered[i]):
                    failures.append("file %d again: %d %s" % (i, status, body))
                if status == 200 and body["id"] not in by_id:
                    failures.append("file %d: entry %s is not listed" % (i, body["id"]))
                if status == 200 and by_id.get(body["id"], {}).get("name") != "dur%d" % i:
                    failures.append("file %d: entry %s holds another upload's name" % (i, body["id"]))
            # Whole entries: each listed one is an upload that was sent, with its file.
            for e in listed:
                status, body = board.request("/replays/%d.rpy" % e["id"])
                if status != 200 or body not in data:
                    failures.append("entry %d has no whole file" % e["id"])
        finally:
            board.stop()
        for f in failures:
            print("FAIL:", f)
        print("%d entries after the restart, all whole" % len(listed) if not failures else "")
        print("1 passed, 0 failed" if not failures else "0 passed, 1 failed")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
