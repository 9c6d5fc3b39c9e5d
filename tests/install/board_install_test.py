#!/usr/bin/env python3
"""The score board as an operator installs it: `cmake --install --component
board` into a temporary prefix, then the installed unit and settings file
checked and the installed program run on loopback.

    board_install_test.py --build DIR

Checks: the program, the systemd unit and zelm-board.ini land where the unit
says; `systemd-analyze verify` takes the unit (when systemd-analyze is there);
the installed program starts from the installed settings file (its paths
given again as flags, which win), publishes the day's seed, makes its daily
secret for the owner alone and never prints it, keeps it across a restart;
a second install keeps a settings file the operator has edited.
"""
import argparse
import json
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import urllib.request


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)


def install(build, prefix):
    r = subprocess.run(["cmake", "--install", build, "--prefix", prefix, "--component", "board"],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(r.returncode == 0, "cmake --install failed:\n" + r.stdout.decode(errors="replace"))
    return r.stdout.decode(errors="replace")


def serve(program, ini, state):
    """The installed board on a free loopback port: (process, port, its first line)."""
    env = {k: v for k, v in os.environ.items() if k not in ("STATE_DIRECTORY", "ZELM_BOARD_DATABASE")}
    proc = subprocess.Popen([program, "serve", "--config", ini, "--listen", "127.0.0.1:0",
                             "--database", "sqlite:" + os.path.join(state, "zelm-board.db"),
                             "--daily-secret", os.path.join(state, "daily.secret")],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=state)
    line = proc.stdout.readline().decode(errors="replace")
    m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    if not m:
        proc.kill()
        raise Failure("the board did not start: %r %r" % (line, proc.stderr.read()))
    return proc, int(m.group(1)), line


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    out, err = proc.communicate(timeout=30)
    check(proc.returncode == 0, "SIGTERM ended the board with status %d" % proc.returncode)
    return out.decode(errors="replace") + err.decode(errors="replace")


def daily(port):
    with urllib.request.urlopen("http://127.0.0.1:%d/api/v1/daily" % port, timeout=10) as r:
        check(r.status == 200, "GET /api/v1/daily: %d" % r.status)
        return json.loads(r.read())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    a = parser.parse_args()
    top = tempfile.mkdtemp(prefix="zelm-board-install-")
    try:
        prefix = os.path.join(top, "prefix")
        install(a.build, prefix)
        program = os.path.join(prefix, "bin", "zelm-board")
        unit = os.path.join(prefix, "lib", "systemd", "system", "zelm-board.service")
        ini = os.path.join(prefix, "etc", "zelm-board", "zelm-board.ini")
        for path in (program, unit, ini):
            check(os.path.isfile(path), "not installed: " + path)
        text = open(unit, encoding="utf-8").read()
        check("ExecStart=%s serve --config %s\n" % (program, ini) in text, "the unit does not start the installed board:\n" + text)
        for setting in ("DynamicUser=yes", "StateDirectory=zelm-board", "ProtectSystem=strict", "NoNewPrivileges=yes"):
            check(setting + "\n" in text, "the unit lacks " + setting)
        if shutil.which("systemd-analyze"):
            r = subprocess.run(["systemd-analyze", "verify", unit], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            check(r.returncode == 0, "systemd-analyze verify: " + r.stdout.decode(errors="replace"))
        else:
            print("systemd-analyze is not here: the unit's syntax is not checked")

        state = os.path.join(top, "state")
        os.mkdir(state)
        proc, port, line = serve(program, ini, state)
        first = daily(port)
        log = line + stop(proc)
        secret_file = os.path.join(state, "daily.secret")
        check(stat.S_IMODE(os.stat(secret_file).st_mode) == 0o600, "the secret is readable by others")
        secret = open(secret_file).read().strip()
        check(len(secret) == 64, "a secret of %d characters" % len(secret))
        check(secret not in log, "the board printed its secret")
        check("settings " + ini in line, "the settings file is not named: " + line)
        proc, port, line = serve(program, ini, state)
        again = daily(port)
        stop(proc)
        check(first["day"] != again["day"] or first["seed"] == again["seed"], "a restart changed the day's seed")

        # An edited settings file is the operator's: a second install leaves it.
        with open(ini, "a", encoding="utf-8") as f:
            f.write("workers = 3\n")
        out = install(a.build, prefix)
        check("workers = 3\n" in open(ini, encoding="utf-8").read(), "the install replaced the operator's settings")
        check("Kept: " in out, "the install did not say it kept the settings:\n" + out)
    except Failure as e:
        print("FAILED:", e)
        return 1
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
