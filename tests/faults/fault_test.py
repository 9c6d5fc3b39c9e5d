#!/usr/bin/env python3
"""Fault rows: the game meets a broken disk, missing files, no sound, no display.

Each row plays in a fresh game folder holding a known "savedata.dat" and a
kept replay, runs the real game (zelm_soak: the real Game and scenes with the
bot playing, headless unless the row needs the window) with the fault in place,
and checks that the program did not crash, what it reported, and that the save
file and the kept replay are unharmed: the save is either the old bytes or a
complete newer save, the kept replay is byte for byte the same.

    fault_test.py ROW --soak PATH --zelm PATH --shim PATH --game-dir PATH --fixture PATH
    fault_test.py --list
    fault_test.py missing-each ...   every data file missing in turn (long; not in ctest)
"""
import argparse
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

KEPT_REPLAY = "zelm20260101_120000_00123456.rpy"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def old_save():
    """Ranking 900000, 800000, 1000 and three empty places; music 2; 3 games; no flags."""
    ranking = b""
    for score in (900000, 800000, 1000):
        ranking += struct.pack("<6i", score, 3, 2, 0, 0, 0)
    ranking += bytes(3 * 24)
    return ranking + bytes(range(96)) + struct.pack("<4i", 2, 3, 0, 0)


def decode_save(data):
    check(len(data) == 256, "savedata.dat is %d bytes, not 256" % len(data))
    music, games, special, ending = struct.unpack("<4i", data[240:256])
    scores = [struct.unpack("<i", data[i * 24:i * 24 + 4])[0] for i in range(6)]
    return dict(music=music, games=games, special=special, ending=ending, scores=scores, reserved=data[144:240])


class Folder:
    def __init__(self, args, replay_folder=True, leave_out=None):
        self.args = args
        self.dir = tempfile.mkdtemp(prefix="zelm-fault-")
        self.game = os.path.join(self.dir, "game")
        os.mkdir(self.game)
        for folder in ("grp", "sound", "bgm", "dat"):
            source = os.path.join(args.game_dir, folder)
            os.mkdir(os.path.join(self.game, folder))
            for name in os.listdir(source):
                if leave_out != (folder, name):
                    os.symlink(os.path.join(source, name), os.path.join(self.game, folder, name))
        self.save = old_save()
        with open(self.path("savedata.dat"), "wb") as f:
            f.write(self.save)
        self.kept = None
        if replay_folder:
            os.mkdir(self.path("Replay"))
            with open(args.fixture, "rb") as f:
                self.kept = f.read()
            with open(self.path("Replay", KEPT_REPLAY), "wb") as f:
                f.write(self.kept)

    def path(self, *parts):
        return os.path.join(self.game, *parts)

    def run(self, command, env_extra, timeout=600):
        env = dict(os.environ)
        env.pop("ZELM_FAULT", None)
        env.pop("ZELM_FAULT_MATCH", None)
        env.update(env_extra)
        result = subprocess.run(command, cwd=self.game, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        self.out = result.stdout.decode(errors="replace")
        self.err = result.stderr.decode(errors="replace")
        return result.returncode

    def play(self, games=1, fault=None, match=None, extra=(), env=None):
        env_extra = dict(env or {})
        if fault:
            env_extra["LD_PRELOAD"] = self.args.shim
            env_extra["ZELM_FAULT"] = fault
            if match:
                env_extra["ZELM_FAULT_MATCH"] = match
        return self.run([self.args.soak, "headless", "--games", str(games), *extra], env_extra)

    def replays(self):
        folder = self.path("Replay")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def read(self, *parts):
        with open(self.path(*parts), "rb") as f:
            return f.read()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    # --- what every row checks -------------------------------------------
    def kept_replay_unharmed(self):
        if self.kept is not None:
            check(self.read("Replay", KEPT_REPLAY) == self.kept, "the kept replay changed")

    def save_is_old(self):
        now = self.read("savedata.dat")
        check(now == self.save, "savedata.dat changed: %s, was %s" % (decode_save(now) if len(now) == 256 else len(now),
                                                                       decode_save(self.save)))
        check(not os.path.exists(self.path("savedata.dat.tmp")), "savedata.dat.tmp left behind")

    def save_is_newer(self, games):
        new = decode_save(self.read("savedata.dat"))
        old = decode_save(self.save)
        check(new["games"] == old["games"] + games, "gamesPlayed %d, expected %d" % (new["games"], old["games"] + games))
        check(new["music"] == old["music"] and new["reserved"] == old["reserved"], "music or reserved block lost")
        check(new["scores"][:2] == old["scores"][:2], "the top scores were lost: %s" % new["scores"])
        check(not os.path.exists(self.path("savedata.dat.tmp")), "savedata.dat.tmp left behind")

    def save_whole(self):
        """The old bytes, or a complete newer save: in the window runs the bot may finish a game."""
        now = self.read("savedata.dat")
        if now == self.save:
            return
        new, old = decode_save(now), decode_save(self.save)
        check(new["games"] > old["games"], "savedata.dat changed without a finished game")
        check(new["music"] == old["music"] and new["reserved"] == old["reserved"], "music or reserved block lost")
        check(new["scores"][:2] == old["scores"][:2], "the top scores were lost: %s" % new["scores"])
        check(not os.path.exists(self.path("savedata.dat.tmp")), "savedata.dat.tmp left behind")

    def ran_clean(self, status):
        check(status == 0, "status %d\nstdout:\n%s\nstderr:\n%s" % (status, self.out[-2000:], self.err[-2000:]))


# --- rows --------------------------------------------------------------------

def row_baseline(f):
    f.ran_clean(f.play())
    f.save_is_newer(1)
    f.kept_replay_unharmed()
    check(len(f.replays()) == 2, "the new game's replay was not kept: %s" % f.replays())
    check("ReplayData.tmp" not in f.replays(), "the recording was left behind")


def row_save_write_fails_half_way(f):
    f.ran_clean(f.play(fault="short:100", match="savedata"))
    check("faultfs" in f.err, "the fault never hit")
    f.save_is_old()
    f.kept_replay_unharmed()


def row_recording_write_fails_half_way(f):
    # The recording ends at the failed write; the game and the save go on.
    f.ran_clean(f.play(fault="short:1000", match="ReplayData.tmp"))
    check("faultfs" in f.err, "the fault never hit")
    f.save_is_newer(1)
    f.kept_replay_unharmed()


def row_replay_write_fails_half_way(f):
    # The replay file cannot be completed: the recording stays as ReplayData.tmp.
    f.ran_clean(f.play(fault="short:200", match=".rpy"))
    check("faultfs" in f.err, "the fault never hit")
    f.save_is_newer(1)
    f.kept_replay_unharmed()
    check("ReplayData.tmp" in f.replays(), "the recording was deleted although its replay was not written")


def row_disk_full_from_the_start(f):
    f.ran_clean(f.play(fault="full:0"))
    check("ENOSPC" in f.err, "the fault never hit")
    f.save_is_old()
    f.kept_replay_unharmed()


def row_disk_full_during_the_game(f):
    # Room for part of the recording; the save and the replay find the disk full.
    f.ran_clean(f.play(fault="full:3000"))
    check("ENOSPC" in f.err, "the fault never hit")
    f.save_is_old()
    f.kept_replay_unharmed()


def row_read_only_game_folder(f):
    f.ran_clean(f.play(fault="readonly"))
    check("read-only" in f.err, "the fault never hit")
    f.save_is_old()
    f.kept_replay_unharmed()
    check(f.replays() == [KEPT_REPLAY], "a file appeared in Replay: %s" % f.replays())


def row_missing_replay_folder(f):
    f.ran_clean(f.play())
    f.save_is_newer(1)
    check(not os.path.exists(f.path("Replay")), "the game made a Replay folder")


def wait_readable(fd, timeout):
    ready, _, _ = select.select([fd], [], [], timeout)
    return bool(ready)


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    end = time.monotonic() + 20
    while not number.endswith(b"\n"):
        check(wait_readable(read_end, max(0.0, end - time.monotonic())), "Xvfb did not start")
        data = os.read(read_end, 64)
        check(data, "Xvfb ended before giving its display")
        number += data
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def window_run(f, seconds, env=None, tour=False):
    """The real window under its own Xvfb with the bot playing for a while. A fatal
    screen waits for a key: the key is given once the run has had its time."""
    xvfb, display = start_xvfb()
    runtime = os.path.join(f.dir, "runtime")
    os.makedirs(runtime, 0o700, exist_ok=True)
    environment = dict(os.environ)
    environment.update({"DISPLAY": display, "SDL_AUDIODRIVER": "dummy", "ZELM_RENDERER": "software",
                        "XDG_RUNTIME_DIR": runtime})
    environment.update(env or {})
    command = [f.args.soak, "window", "--seconds", str(seconds), "--report-seconds", "5"] + (["--tour"] if tour else [])
    proc = None
    out, err = b"", b""
    try:
        proc = subprocess.Popen(command, cwd=f.game, env=environment, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        streams = {proc.stdout.fileno(): b"", proc.stderr.fileno(): b""}
        open_ends = set(streams)
        key_given = False
        end = time.monotonic() + seconds + 60
        while open_ends:
            check(time.monotonic() < end, "the run did not end:\n" + streams[proc.stderr.fileno()].decode(errors="replace")[-2000:])
            ready, _, _ = select.select(list(open_ends), [], [], 1.0)
            for fd in ready:
                data = os.read(fd, 65536)
                if data:
                    streams[fd] += data
                else:
                    open_ends.discard(fd)
            if not key_given and b"fatal error" in streams[proc.stderr.fileno()]:
                # The fatal screen says so on stderr and waits for a key: it gets one.
                key_given = True
                subprocess.run(["xdotool", "search", "--sync", "--name", "^Zelm$", "windowfocus", "--sync"],
                               env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
                subprocess.run(["xdotool", "keydown", "space", "sleep", "0.3", "keyup", "space"], env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        proc.wait(timeout=60)
        out, err = streams[proc.stdout.fileno()], streams[proc.stderr.fileno()]
    finally:
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()
        xvfb.terminate()
        xvfb.wait()
    f.out = out.decode(errors="replace")
    f.err = err.decode(errors="replace")
    return proc.returncode


def missing_file(f, seconds=40):
    """The window run without one data file: a fatal screen or the game plays on;
    either way the save and the kept replay stay whole."""
    status = window_run(f, seconds, tour=True)
    fatal = "fatal error" in f.err
    check(status == 0 or (status == 1 and fatal), "status %d:\n%s" % (status, f.err[-2000:]))
    f.kept_replay_unharmed()
    f.save_whole()
    return "fatal: " + f.err.strip().splitlines()[-1] if fatal else "played on"


def row_missing_title_picture(f):
    check(missing_file(f).startswith("fatal"), "no fatal error without the title picture")


def row_missing_story_script(f):
    missing_file(f)


def row_missing_sound_effect(f):
    check(missing_file(f).startswith("fatal"), "no fatal error without a sound effect of the play scene")


def row_missing_music(f):
    check(missing_file(f) == "played on", "the game stopped without its title music")


def row_no_audio_device(f):
    # The real window with the bot playing for a while; no sound device at all.
    f.ran_clean(window_run(f, 15, env={"SDL_AUDIODRIVER": "no-such-device"}))
    check(f.out.count("games") >= 3, "no reports from the window run:\n" + f.out)
    f.save_whole()
    f.kept_replay_unharmed()


def row_no_display(f):
    env = {"XDG_RUNTIME_DIR": f.dir}
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env[name] = ""
    status = f.run([f.args.zelm, "debug"], env, timeout=60)
    check(status == 1, "status %d without a display" % status)
    check("display" in f.err, "no clear message: %r" % f.err)
    f.save_is_old()
    f.kept_replay_unharmed()


ROWS = {
    "baseline": (row_baseline, {}),
    "save_write_fails_half_way": (row_save_write_fails_half_way, {}),
    "recording_write_fails_half_way": (row_recording_write_fails_half_way, {}),
    "replay_write_fails_half_way": (row_replay_write_fails_half_way, {}),
    "disk_full_from_the_start": (row_disk_full_from_the_start, {}),
    "disk_full_during_the_game": (row_disk_full_during_the_game, {}),
    "read_only_game_folder": (row_read_only_game_folder, {}),
    "missing_replay_folder": (row_missing_replay_folder, {"replay_folder": False}),
    "missing_title_picture": (row_missing_title_picture, {"leave_out": ("grp", "back_title.dat")}),
    "missing_story_script": (row_missing_story_script, {"leave_out": ("dat", "story.dat")}),
    "missing_sound_effect": (row_missing_sound_effect, {"leave_out": ("sound", "decide1.wav")}),
    "missing_music": (row_missing_music, {"leave_out": ("bgm", "tampi01.mp3")}),
    "no_audio_device": (row_no_audio_device, {}),
    "no_display": (row_no_display, {}),
}


def run_row(args, name):
    run, options = ROWS[name]
    options = dict(options)
    f = Folder(args, **options)
    try:
        run(f)
    finally:
        f.close()


def missing_each(args):
    """Every data file missing in turn: one line per file with what the player met."""
    failures = 0
    for folder in args.folders.split(","):
        for name in sorted(os.listdir(os.path.join(args.game_dir, folder))):
            f = Folder(args, leave_out=(folder, name))
            try:
                outcome = missing_file(f, seconds=args.seconds)
            except Failure as failure:
                outcome = "FAILED: %s" % failure
                failures += 1
            finally:
                f.close()
            print("%s/%s: %s" % (folder, name, outcome), flush=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("row", nargs="?")
    parser.add_argument("--list", action="store_true")
    for option in ("--soak", "--zelm", "--shim", "--game-dir", "--fixture"):
        parser.add_argument(option)
    parser.add_argument("--seconds", type=int, default=40, help="window time per file (missing-each)")
    parser.add_argument("--folders", default="grp,sound,bgm,dat", help="data folders to go through (missing-each)")
    args = parser.parse_args()
    if args.list:
        print("\n".join(ROWS))
        return 0
    if args.row == "missing-each":
        return 1 if missing_each(args) else 0
    try:
        run_row(args, args.row)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
