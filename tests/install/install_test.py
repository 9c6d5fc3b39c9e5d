#!/usr/bin/env python3
"""The installed game: `cmake --install` into a temporary prefix, or the .deb
unpacked with dpkg -x, then the installed program under its own Xvfb, started
from an unrelated folder with a temporary HOME.

    install_test.py tree|deb --build DIR --fixture REPLAY [--cpack PATH]

Checks: the window opens and Escape ends it; the save lands in the XDG data
folder and nothing is written in the working folder; two starts keep the
answer to the question, the window's size, F11 and M in the config folder;
`zelm FILE.rpy` plays the replay at once to its game over and returns to the
title; a save and replays in
the working folder are copied (not moved) on the first start; a file where
the data folder should be gives the "progress will not be saved" notice; the
manual page, English and Japanese, reads without a warning from man.
"""
import argparse
import contextlib
import fcntl
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from window_test import (SCREEN_H, SCREEN_W, Failure, Session, caption, check, notice_on_title,  # noqa: E402
                         wait_for, wait_game_window, wait_question, window_of)

REPLAY_TIMEOUT = 60   # the kept replay lasts 87 s at the game's pace, about 6 s at x16


@contextlib.contextmanager
def build_folder_lock(build):
    """The tree's run rebuilds the packed manual pages that cpack installs from: one
    install from the build folder at a time, while the rest of the runs go side by side."""
    with open(os.path.join(build, "install-test.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


class InstalledSession(Session):
    """An X server, a fresh HOME and an empty working folder for the installed program."""

    def __init__(self, args, program):
        self.args = args
        self.procs = []
        self.xvfb = None
        self.dir = tempfile.mkdtemp(prefix="zelm-installed-")
        self.program = program
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = dict(os.environ)
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "ZELM_DATA_DIR", "SDL_VIDEODRIVER",
                     "DISPLAY"):
            self.env.pop(name, None)
        self.env.update(XDG_RUNTIME_DIR=self.runtime, ZELM_RENDERER="software", SDL_AUDIODRIVER="dummy")
        self.fresh_home("first")
        self.start_xvfb()

    def fresh_home(self, name):
        """A new HOME and an empty working folder (the game's cwd)."""
        self.home = os.path.join(self.dir, name, "home")
        self.game = os.path.join(self.dir, name, "elsewhere")
        os.makedirs(self.home)
        os.makedirs(self.game)
        self.env["HOME"] = self.home

    def user_file(self, *parts):
        return os.path.join(self.home, ".local", "share", "zelm", *parts)


def escape_ends(s, proc):
    window = wait_game_window(s)
    icon = s.run("xprop", "-id", str(window), "-len", "8", "_NET_WM_ICON", check_status=False)
    check("Icon (256 x 256)" in icon[:200], "no 256 x 256 window icon: %r" % icon[:80])
    s.focus(window)
    status = s.hold_key_until_exit("Escape", proc)
    err = proc.stderr.read().decode(errors="replace")
    check(status == 0, "Escape ended the game with status %d: %s" % (status, err))
    return err


def check_version(s):
    out = subprocess.run([s.program, "--version"], env=s.env, cwd=s.game, stdout=subprocess.PIPE, timeout=30)
    check(out.returncode == 0 and out.stdout.decode().startswith("zelm "), "--version said %r" % out.stdout)


def check_start_and_escape(s):
    escape_ends(s, s.start_zelm("debug"))
    check(os.listdir(s.game) == [], "files written in the working folder: %s" % os.listdir(s.game))
    save = s.user_file("savedata.dat")
    check(os.path.isfile(save) and os.path.getsize(save) == 256, "no 256-byte save at " + save)
    check(os.path.isdir(s.user_file("Replay")), "no Replay folder in the data folder")
    check(os.path.isfile(os.path.join(s.home, ".local", "state", "zelm", "zelm.log")), "no log in the state folder")
    return save


def start_answering(s, key, size):
    """Starts the game, answers the fullscreen question with a key and returns the process and
    its window of that size."""
    game = s.start_zelm()
    wait_question(s, game)
    s.run("xdotool", "key", key)
    return game, window_of(s, game, size)


def settings(s):
    path = os.path.join(s.home, ".config", "zelm", "zelm.ini")
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        return f.read()


def close_game(s, game, window):
    s.focus(window)
    status = s.hold_key_until_exit("Escape", game)
    check(status == 0, "Escape ended the game with status %d" % status)


def check_settings_remembered(s):
    """Two starts with a fresh HOME: the answer No, M and the window's size are kept in the
    config folder; the next start offers No, opens the window at its size, and takes F11."""
    s.fresh_home("settings")
    game, window = start_answering(s, "Escape", (640, 480))
    s.focus(window)
    s.run("xdotool", "key", "m")
    wait_for("zelm.ini to remember M", lambda: "mute=1" in settings(s))
    s.run("xdotool", "windowsize", str(window), "800", "560")
    wait_for("the window to take its new size", lambda: s.geometry(window)[2:] == (800, 560))
    close_game(s, game, window)
    text = settings(s)
    for key in ("fullscreen=0", "mute=1", "width=800", "height=560"):
        check(key in text, "zelm.ini lacks %s: %r" % (key, text))
    check(os.path.isdir(os.path.join(s.home, ".local", "state", "zelm")), "no state folder")

    game, window = start_answering(s, "Return", (800, 560))  # Enter gives the remembered No
    s.focus(window)
    s.run("xdotool", "key", "F11")
    wait_for("zelm.ini to remember F11", lambda: "fullscreen=1" in settings(s))
    close_game(s, game, window)
    game, window = start_answering(s, "Return", (SCREEN_W, SCREEN_H))  # and now fullscreen
    close_game(s, game, window)
    check("mute=1" in settings(s), "the mute was lost: %r" % settings(s))
    check(os.listdir(s.game) == [], "files written in the working folder: %s" % os.listdir(s.game))


def check_replay_plays(s):
    """zelm FILE.rpy (a path relative to the working folder) plays at once, in a window, to its
    game over, then the title."""
    kept = os.path.join(s.dir, "kept")
    os.makedirs(kept, exist_ok=True)
    shutil.copy(s.args.fixture, kept)
    relative = os.path.relpath(os.path.join(kept, os.path.basename(s.args.fixture)), s.game)
    game = s.start_zelm(relative)
    window = window_of(s, game, (640, 480))

    playing = wait_for("the replay to start (caption)", lambda: caption(s, window) != "Zelm" and caption(s, window),
                       timeout=30)
    s.fast_forward(window)
    wait_for("the title after the replay's game over", lambda: caption(s, window) == "Zelm", timeout=REPLAY_TIMEOUT,
             interval=1)
    check(game.poll() is None, "the game ended after the replay")
    close_game(s, game, window)
    check(os.listdir(s.game) == [], "files written in the working folder: %s" % os.listdir(s.game))
    return playing


def check_old_files_copied(s, save):
    """A save and replays in the working folder at the first start are copied, not moved."""
    s.fresh_home("second")
    with open(save, "rb") as f:
        old_save = f.read()
    with open(os.path.join(s.game, "savedata.dat"), "wb") as f:
        f.write(old_save)
    os.mkdir(os.path.join(s.game, "Replay"))
    shutil.copy(s.args.fixture, os.path.join(s.game, "Replay", "zelm20260101_000000_00030200.rpy"))
    err = escape_ends(s, s.start_zelm("debug"))
    check("copied savedata.dat and 1 replays" in err, "the copy was not reported: %r" % err)
    with open(s.user_file("savedata.dat"), "rb") as f:
        check(f.read() == old_save, "the save was not copied as it was")
    check(os.listdir(s.user_file("Replay")) == ["zelm20260101_000000_00030200.rpy"], "the replay was not copied")
    check(os.path.isfile(os.path.join(s.game, "savedata.dat")), "the old save was moved, not copied")
    with open(os.path.join(s.home, ".local", "state", "zelm", "zelm.log")) as f:
        check("copied savedata.dat" in f.read(), "the copy is not in the log")


def check_unwritable_notice(s):
    """A file where the data or the config folder should be: the game plays and says so once."""
    for name, where, lost in (("third", (".local", "share"), "progress will not be saved"),
                              ("fourth", (".config",), "settings will not be saved")):
        s.fresh_home(name)
        folder = os.path.join(s.home, *where, "zelm")
        os.makedirs(os.path.dirname(folder), exist_ok=True)
        open(folder, "w").close()
        game = s.start_zelm("debug")
        window = wait_game_window(s)
        wait_for("the notice at the top of the title", lambda: notice_on_title(s, window))
        s.focus(window)
        s.run("xdotool", "key", "m")  # a change to remember: told at start, not again
        status = s.hold_key_until_exit("Escape", game)
        err = game.stderr.read().decode(errors="replace")
        check(status == 0, "status %d" % status)
        check(err.count("will not be saved") == 1 and (folder + " cannot be written: " + lost) in err,
              "stderr: %r" % err)


def check_render(program, args, work):
    """zelm-replay render, installed, finds its drawing program and the data without a display."""
    replay_tool = os.path.join(os.path.dirname(program), "zelm-replay")
    frames = os.path.join(work, "frames")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "ZELM_DATA_DIR")}
    result = subprocess.run([replay_tool, "render", args.fixture, "--out", frames + "/", "--from", "1", "--to", "1.1"],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    check(result.returncode == 0, "render failed (%d): %s" % (result.returncode, result.stderr.decode(errors="replace")))
    made = sorted(os.listdir(frames))
    check(made == ["frame_%06d.png" % n for n in range(40, 44)], "render made %s" % made)
    return len(made)


# (folder under share/man, words its page must say): English is the default page.
MANUAL_PAGES = [("", "a puzzle game of turning blocks"), ("ja", "ブロックを回すパズルゲーム")]


def check_manual_pages(man):
    """Each language's page, and zelm-replay's alias to it, as man reads them from the language's
    folder (where it resolves the alias), with its warnings on."""
    for language, words in MANUAL_PAGES:
        root = os.path.join(man, language)
        for page in ("zelm", "zelm-replay"):
            path = os.path.join("man6", page + ".6.gz")
            check(os.path.isfile(os.path.join(root, path)), "no manual page %s in %s" % (path, root))
            result = subprocess.run(["man", "--warnings", "-l", path], cwd=root, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, env=dict(os.environ, MANWIDTH="80"), timeout=60)
            text = result.stdout.decode(errors="replace")
            where = os.path.join(root, path)
            check(result.returncode == 0 and not result.stderr, "man %s: %s" % (where, result.stderr.decode()))
            check(words in text, "%s does not say %r:\n%s" % (where, words, text[:400]))
    return len(MANUAL_PAGES)


def install_tree(args, work):
    """Installed after building only the game's programs and data: what the install takes
    besides them (the packed manual pages) comes with those targets."""
    shutil.rmtree(os.path.join(args.build, "dist", "packed"), ignore_errors=True)
    result = subprocess.run(["cmake", "--build", args.build, "--target", "zelm", "zelm-replay", "data"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    check(result.returncode == 0, "building the game failed:\n" + result.stdout.decode(errors="replace"))
    prefix = os.path.join(work, "prefix")
    result = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=300)
    check(result.returncode == 0, "cmake --install failed:\n" + result.stdout.decode(errors="replace"))
    check(not glob.glob(os.path.join(prefix, "bin", "zelm.portable")), "the portable marker was installed")
    return os.path.join(prefix, "bin", "zelm")


def unpack_deb(args, work):
    out = os.path.join(work, "package")
    result = subprocess.run([args.cpack, "--config", os.path.join(args.build, "CPackConfig.cmake"), "-G", "DEB",
                             "-B", out], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    check(result.returncode == 0, "cpack failed:\n" + result.stdout.decode(errors="replace"))
    debs = glob.glob(os.path.join(out, "*.deb"))
    check(len(debs) == 1, "cpack made %s" % debs)
    root = os.path.join(work, "root")
    subprocess.run(["dpkg", "-x", debs[0], root], check=True, timeout=120)
    return os.path.join(root, "usr", "games", "zelm")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("how", choices=("tree", "deb"))
    parser.add_argument("--build", required=True)
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--cpack", default="cpack")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.fixture = os.path.abspath(args.fixture)
    for tool in ("Xvfb", "xdotool", "import", "dpkg", "ffmpeg", "man"):
        if not shutil.which(tool):
            print("missing tool: %s (run tools/setup-deps.sh test)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="zelm-install-")
    session = None
    try:
        with build_folder_lock(args.build):
            program = install_tree(args, work) if args.how == "tree" else unpack_deb(args, work)
        print("manual pages read: %d languages" % check_manual_pages(
            os.path.join(os.path.dirname(os.path.dirname(program)), "share", "man")))
        session = InstalledSession(args, program)
        check_version(session)
        print("render made %d pictures" % check_render(program, args, work))
        save = check_start_and_escape(session)
        print("replay caption:", check_replay_plays(session))
        check_settings_remembered(session)
        check_old_files_copied(session, save)
        check_unwritable_notice(session)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        if session:
            session.close()
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
