#!/usr/bin/env python3
"""Checks of the desktop files with the desktop's own tools.

    desktop_test.py desktop|metainfo|mime|icons|lintian --source DIR --build DIR [--fixture REPLAY]

desktop   desktop-file-validate: no errors, no warnings
metainfo  appstreamcli validate --no-net: no errors, no warnings
mime      update-mime-database on a staging tree; a real replay looked up through
          it (File::MimeInfo's mimetype) is application/x-zelm-replay
icons     every hicolor size and the SVG exist for the program and the replay files,
          at the size their folder names
lintian   the .deb made by cpack: no errors; the warnings are printed
"""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from install_test import build_folder_lock  # noqa: E402

APP_ID = "io.github.zelm.Zelm"
SIZES = (16, 24, 32, 48, 64, 128, 256)


def run(command, env=None, cwd=None):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=cwd, timeout=600)
    return result.returncode, result.stdout.decode(errors="replace")


def fail(message):
    print("FAILED:", message)
    return 1


def check_desktop(args):
    status, out = run(["desktop-file-validate", os.path.join(args.generated, APP_ID + ".desktop")])
    print(out, end="")
    return fail("desktop-file-validate: status %d" % status) if status or out.strip() else 0


def check_metainfo(args):
    status, out = run(["appstreamcli", "validate", "--no-net", "--explain",
                       os.path.join(args.generated, APP_ID + ".metainfo.xml")])
    print(out, end="")
    bad = [line for line in out.splitlines() if line.startswith(("E:", "W:"))]
    return fail("appstreamcli: status %d, %d errors or warnings" % (status, len(bad))) if status or bad else 0


def check_mime(args, work):
    packages = os.path.join(work, "share", "mime", "packages")
    os.makedirs(packages)
    shutil.copy(os.path.join(args.linux, APP_ID + ".xml"), packages)
    status, out = run(["update-mime-database", "-V", os.path.join(work, "share", "mime")])
    if status:
        return fail("update-mime-database: " + out)
    replay = os.path.join(work, "kept.rpy")
    shutil.copy(args.fixture, replay)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "share"), XDG_DATA_DIRS="/usr/share")
    status, out = run(["mimetype", "--brief", replay], env=env)
    print("mimetype of a kept replay:", out.strip())
    if status or out.strip() != "application/x-zelm-replay":
        return fail("a replay is %r, not application/x-zelm-replay" % out.strip())
    # The same bytes under another name are still only gzip: the type goes by the name.
    other = os.path.join(work, "kept.gz")
    shutil.copy(args.fixture, other)
    status, out = run(["mimetype", "--brief", other], env=env)
    if out.strip() == "application/x-zelm-replay":
        return fail("a .gz file was taken for a replay")
    return 0


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head.startswith(b"\x89PNG") else None


def check_icons(args):
    hicolor = os.path.join(args.build, "icons", "hicolor")
    problems = []
    for context, name in (("apps", APP_ID), ("mimetypes", "application-x-zelm-replay")):
        if not os.path.isfile(os.path.join(hicolor, "scalable", context, name + ".svg")):
            problems.append("no scalable %s" % name)
        for n in SIZES:
            path = os.path.join(hicolor, "%dx%d" % (n, n), context, name + ".png")
            if not os.path.isfile(path) or png_size(path) != (n, n):
                problems.append("%s is missing or not %dx%d" % (path, n, n))
    return fail("; ".join(problems)) if problems else 0


def check_lintian(args, work):
    with build_folder_lock(args.build):
        status, out = run([args.cpack, "--config", os.path.join(args.build, "CPackConfig.cmake"), "-G", "DEB",
                           "-B", work])
    debs = glob.glob(os.path.join(work, "*.deb"))
    if status or len(debs) != 1:
        return fail("cpack: " + out)
    status, out = run(["lintian", "--no-tag-display-limit", "--info", debs[0]])
    print(out, end="")
    errors = [line for line in out.splitlines() if line.startswith("E:")]
    warnings = [line for line in out.splitlines() if line.startswith("W:")]
    print("lintian: %d errors, %d warnings" % (len(errors), len(warnings)))
    return fail("lintian found errors") if errors else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=("desktop", "metainfo", "mime", "icons", "lintian"))
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--fixture")
    parser.add_argument("--cpack", default="cpack")
    args = parser.parse_args()
    args.linux = os.path.join(args.source, "dist", "linux")
    args.generated = os.path.join(args.build, "dist", "linux")  # the texts with every language (po.py dist)
    tools = {"desktop": "desktop-file-validate", "metainfo": "appstreamcli", "mime": "mimetype",
             "icons": None, "lintian": "lintian"}
    if tools[args.what] and not shutil.which(tools[args.what]):
        return fail("missing tool %s (run tools/setup-deps.sh test)" % tools[args.what])
    work = tempfile.mkdtemp(prefix="zelm-desktop-")
    try:
        if args.what == "desktop":
            return check_desktop(args)
        if args.what == "metainfo":
            return check_metainfo(args)
        if args.what == "mime":
            return check_mime(args, work)
        if args.what == "icons":
            return check_icons(args)
        return check_lintian(args, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
