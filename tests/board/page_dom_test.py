#!/usr/bin/env python3
"""The board's page in a real browser: names with markup, quotes and CJK are
uploaded, the page is loaded in headless Chromium, and the DOM it built
(serialised by Chromium itself) is read back: each name is the text of its
cell, and no element came from a name."""
import argparse
import os
import subprocess
import sys
import tempfile
from html.parser import HTMLParser

from board_process import Board

NAMES = [
    "<script>x()",
    "<img src=x>",
    "\"q\" & 'apos'",
    "ゼルム名人",
    "</td></tr><b>x",
]
FIXTURES = ["bot-greedy-11.rpy", "bot-greedy-12-60turns.rpy", "bot-greedy-13-seen.rpy",
            "before-idle-404.rpy", "before-greedy-505-30turns.rpy"]


class Cells(HTMLParser):
    """The text of every <td class="name"> under #all-time, and every tag seen."""

    def __init__(self):
        super().__init__()
        self.tags = []
        self.names = []
        self.section = None
        self.in_name = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append(tag)
        if tag == "section":
            self.section = attrs.get("id")
        if tag == "td" and attrs.get("class") == "name" and self.section == "all-time":
            self.in_name = True
            self.names.append("")

    def handle_endtag(self, tag):
        if tag == "td":
            self.in_name = False

    def handle_data(self, data):
        if self.in_name:
            self.names[-1] += data


def chromium(*args, profile):
    return subprocess.run(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run", "--user-data-dir=" + profile, *args],
        capture_output=True, text=True, timeout=120)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("board")
    ap.add_argument("fixtures")
    ap.add_argument("--screenshot")
    args = ap.parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix="zelm-board-dom-") as tmp:
        board = Board(args.board, "sqlite:" + os.path.join(tmp, "board.db"))
        try:
            for name, fixture in zip(NAMES, FIXTURES):
                status, body = board.upload(open(os.path.join(args.fixtures, fixture), "rb").read(), name)
                if status != 201 or body["name"] != name:
                    failures.append("upload as %r: %d %s" % (name, status, body))
            result = chromium("--dump-dom", board.url + "/", profile=os.path.join(tmp, "profile"))
            if args.screenshot:
                chromium("--screenshot=" + os.path.abspath(args.screenshot), "--window-size=900,700",
                         "--hide-scrollbars", board.url + "/", profile=os.path.join(tmp, "profile2"))
        finally:
            board.stop()
    dom = Cells()
    dom.feed(result.stdout)
    if result.returncode != 0 or "Zelm score board" not in result.stdout:
        failures.append("chromium gave no page: %s" % result.stderr[-500:])
    if sorted(dom.names) != sorted(NAMES):
        failures.append("the name cells hold %r" % dom.names)
    for tag in ("script", "img", "b"):
        if tag in dom.tags:
            failures.append("a <%s> element is in the page" % tag)
    for f in failures:
        print("FAIL:", f)
    print("names in the DOM:", dom.names)
    print("1 passed, 0 failed" if not failures else "0 passed, 1 failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
