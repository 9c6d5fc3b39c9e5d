#!/usr/bin/env python3
"""The player's statistics page in the real window under Xvfb.

page_by_s_and_ranking: with a Replay folder of bot games spread over the
last months (the first start fills statistics.dat from them), S opens the
page over the title, the right arrow shows the plots, Escape closes it and
the game goes on; the ranking's button opens it again and its close button
leaves the ranking in view.
empty_page: a new player's page is the friendly one, and Escape closes it.
large_window: the page scaled in a window twice the size.

    stats_window_test.py CASE --zelm PATH --replay-tool PATH --game-dir PATH [--lang ja|en]
                         [--screenshots DIR]
"""
import datetime
import gzip
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_test import check, parse_args, run_case, wait_for, wait_game_window  # noqa: E402
from cycle_test import Game, Screen, near  # noqa: E402

HEADER_SIZE = 77
SEED, STAMP, CHECKSUM = 5, 9, 73
GAMES = 240
DAYS = 100


def daily_seed(day):
    return day * 2654435761 % (1 << 29)


def restamp(path, when, seed=None):
    """The replay's header saved at another local time (and with a daily seed): only the
    header is read for the statistics, and its checksum must add up."""
    with gzip.open(path, "rb") as f:
        data = bytearray(f.read())
    if seed is not None:
        data[SEED:SEED + 4] = struct.pack("<i", seed)
    stamp = when.strftime("%Y%m%d_%H%M%S").encode()
    data[STAMP:STAMP + 20] = stamp + bytes(20 - len(stamp))
    total = sum(b for i, b in enumerate(data[:HEADER_SIZE]) if not CHECKSUM <= i < CHECKSUM + 4)
    data[CHECKSUM:CHECKSUM + 4] = struct.pack("<I", total & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(gzip.compress(bytes(data), mtime=0))


def make_replays(session, folder):
    """Bot games of many lengths over the last DAYS days, three a day, the first game of
    each of the last twelve days (today's too) and of an older run of fifteen the daily."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
    today = (now.date() - datetime.date(1970, 1, 1)).days
    for i in range(GAMES):
        path = os.path.join(folder, "bot%03d.rpy" % i)
        session.run(session.args.replay_tool, "play", "--seed", str(i + 1), "--out", path,
                    "--turns", str(20 + i * 37 % 180))
        age = DAYS - 1 - i * DAYS // GAMES
        day = today - age
        first = i == 0 or (i - 1) * DAYS // GAMES != i * DAYS // GAMES
        when = datetime.datetime(1970, 1, 1) + datetime.timedelta(days=day, hours=1, seconds=i)
        daily = first and (age < 12 or 40 <= age < 55)
        restamp(path, when, daily_seed(day) if daily else None)


def card(screen):
    """The statistics card: its light paper left of the panels, over the whole height."""
    return all(near(screen.at(15, y), colour, 10) for y, colour in
               ((120, (252, 242, 223)), (240, (249, 236, 211)), (360, (246, 230, 199))))


def press(game, key):
    game.s.focus(game.window)
    game.s.hold_key(key, 0.1)


def click_lit(game, x, y, probe):
    """A click once the button under the pointer has lit up (the pixel at probe changed): a busy
    machine must not deliver the press before the game has seen the pointer arrive."""
    before = game.screen().at(*probe)
    game.s.run("xdotool", "mousemove", "--window", str(game.window), str(x), str(y))
    game.wait_screen("the button lit at %d,%d" % (x, y), lambda sc: not near(sc.at(*probe), before, 12))
    game.s.run("xdotool", "mousedown", "1")
    time.sleep(0.15)
    game.s.run("xdotool", "mouseup", "1")


def page_by_s_and_ranking(session, args):
    make_replays(session, os.path.join(session.game, "Replay"))
    game = Game(session, args)
    game.park_mouse()
    game.wait_screen("the title", Screen.title_menu)
    press(game, "s")
    records = game.wait_screen("the statistics page", card)
    game.shot("stats_records_" + args.lang)
    press(game, "Right")
    plots = game.wait_screen("the plots", lambda sc: card(sc) and sc.raw != records.raw)
    # The score plot's bars: orange inside the upper panel.
    check(plots.count_near(80, 90, 520, 140, (236, 138, 40), 20) > 2000, "no score bars on the plots tab")
    game.shot("stats_plots_" + args.lang)
    press(game, "Escape")
    game.wait_screen("the title again", Screen.title_menu)
    time.sleep(0.5)
    check(game.proc.poll() is None, "Escape on the page ended the game")

    click_lit(game, 155, 275, (240, 275))  # the ranking
    # Its statistics button comes once the rows have landed (the heroines leave the same place
    # meanwhile: the button's plate on both sides of its words).
    game.wait_screen("the ranking's statistics button", lambda sc: Screen.ranking(sc) and all(
        near(sc.at(x, y), colour, 12) for x in (508, 604) for y, colour in ((356, (250, 241, 226)),
                                                                          (368, (239, 218, 184)))))
    click_lit(game, 554, 362, (600, 362))
    game.wait_screen("the page from the ranking", card)
    game.shot("stats_from_ranking_" + args.lang)
    click_lit(game, 320, 454, (370, 454))  # the close button
    game.wait_screen("the ranking under the page", Screen.ranking)
    time.sleep(0.5)
    check(Screen.ranking(game.screen()), "the close button's click closed the ranking too")


def empty_page(session, args):
    game = Game(session, args)
    game.park_mouse()
    game.wait_screen("the title", Screen.title_menu)
    press(game, "s")
    game.wait_screen("the empty page", card)
    game.shot("stats_empty_" + args.lang)
    press(game, "Escape")
    game.wait_screen("the title again", Screen.title_menu)
    check(game.proc.poll() is None, "Escape on the page ended the game")


def large_window(session, args):
    make_replays(session, os.path.join(session.game, "Replay"))
    proc = session.start_zelm("debug")
    window = wait_game_window(session)
    x, y, w, h = session.geometry(window)
    check((w, h) == (1280, 960), "window is %dx%d, not twice the size" % (w, h))
    session.run("xdotool", "mousemove", "--window", str(window), "1270", "5")
    session.focus(window)

    def colour_at(px, py):
        raw = session.grab(x + px, y + py, 1, 1)
        return tuple(raw[:3]) if len(raw) >= 3 else None

    # The title's sky and its start button, at twice the size.
    wait_for("the title", lambda: near(colour_at(40, 40) or (0, 0, 0), (55, 38, 84))
             and near(colour_at(300, 390) or (0, 0, 0), (253, 244, 228)), timeout=30)
    session.hold_key("s", 0.1)
    wait_for("the page", lambda: near(colour_at(30, 480) or (0, 0, 0), (249, 236, 211), 10))
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
        session.run("import", "-window", str(window),
                    os.path.join(args.screenshots, "stats_records_%s_large.png" % args.lang))
        session.hold_key("Right", 0.1)
        time.sleep(0.5)
        session.run("import", "-window", str(window),
                    os.path.join(args.screenshots, "stats_plots_%s_large.png" % args.lang))
    check(proc.poll() is None, "the game ended")


CASES = {
    "page_by_s_and_ranking": (page_by_s_and_ranking, {}),
    "empty_page": (empty_page, {}),
    "large_window": (large_window, {"screen": (1600, 1200)}),
}


def main():
    args = parse_args(cases=CASES, optional=["replay-tool"])
    run, options = CASES[args.case]
    return run_case(args, lambda session: run(session, args), **options)


if __name__ == "__main__":
    sys.exit(main())
