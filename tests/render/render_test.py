#!/usr/bin/env python3
"""zelm-replay render as a player runs it, with no display: the videos it makes
are read back with ffprobe and ffmpeg.

    render_test.py CASE --replay-tool PATH --fixture REPLAY

Cases:
  whole_game_webm_and_gif    an idle game (made with `zelm-replay play`) to .webm and .gif:
                             640 x 480, 40 frames per second, the play and five seconds of the
                             game-over show to within one frame, sound in the .webm only
  cut_speed_and_scale        --from, --to, --speed and --scale: durations and sizes, in a table
  video_frame_is_png_frame   a picture taken from the .webm at a time is the PNG of that frame
  refusals                   no FFmpeg, wrong command lines, a file that is not a replay, FFmpeg
                             failing: one line, the documented status, nothing left behind
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

FPS = 40
FRAME = 1.0 / FPS
SHOW_FRAMES = 200


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(command, env=None, timeout=600):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                          env=env, timeout=timeout)


def render(args, replay, out, *options, env=None):
    result = run([args.replay_tool, "render", replay, "--out", out, *options], env=env)
    check(result.returncode == 0, "render %s failed (%d): %s" % (" ".join(options), result.returncode,
                                                               result.stderr.decode(errors="replace")))
    return result


def probe(path):
    result = run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", path])
    check(result.returncode == 0, "ffprobe %s: %s" % (path, result.stderr.decode(errors="replace")))
    info = json.loads(result.stdout)
    video = [s for s in info["streams"] if s["codec_type"] == "video"]
    audio = [s for s in info["streams"] if s["codec_type"] == "audio"]
    check(len(video) == 1, "%s has %d video streams" % (path, len(video)))
    return info, video[0], audio


def rate(text):
    top, _, bottom = text.partition("/")
    return float(top) / float(bottom or 1)


def seconds(stream):
    """A stream's length: its duration, or (in WebM) its DURATION tag, hh:mm:ss.fraction."""
    if "duration" in stream:
        return float(stream["duration"])
    tag = stream.get("tags", {}).get("DURATION")
    check(tag, "the stream has no length: %s" % stream)
    h, m, sec = tag.split(":")
    return int(h) * 3600 + int(m) * 60 + float(sec)


def near(value, wanted, what):
    check(abs(value - wanted) <= FRAME + 1e-6, "%s is %.4f s, not %.4f s (within one frame)" % (what, value, wanted))


def rgb(path, size="640x480"):
    """The picture's pixels, through ffmpeg (a PNG, or the first picture of a video)."""
    result = run(["ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
                  "-s", size, "pipe:1"])
    check(result.returncode == 0 and result.stdout, "cannot read %s" % path)
    return result.stdout


def mean_difference(a, b):
    check(len(a) == len(b), "pictures of %d and %d bytes" % (len(a), len(b)))
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def idle_game(args, work):
    """A short game: the idle player lets the gauge run out (about 35 s)."""
    replay = os.path.join(work, "idle game.rpy")
    result = run([args.replay_tool, "play", "--seed", "5", "--bot", "idle", "--out", replay])
    check(result.returncode == 0, "play failed: %s" % result.stderr.decode(errors="replace"))
    return replay, json.loads(result.stdout)["gameOverFrame"]


def case_whole_game_webm_and_gif(args, work):
    replay, game_over = idle_game(args, work)
    frames = game_over + 1 + SHOW_FRAMES
    for name in ("idle.webm", "idle.gif"):
        out = os.path.join(work, name)
        render(args, replay, out)
        info, video, audio = probe(out)
        check((video["width"], video["height"]) == (640, 480), "%s is %sx%s" % (name, video["width"], video["height"]))
        near(float(info["format"]["duration"]), frames * FRAME, name + "'s duration")
        if name.endswith(".webm"):
            check(video["codec_name"] == "vp9" and rate(video["r_frame_rate"]) == FPS,
                  "webm video %s at %s" % (video["codec_name"], video["r_frame_rate"]))
            check([a["codec_name"] for a in audio] == ["opus"], "webm sound: %s" % audio)
            near(seconds(audio[0]), frames * FRAME, "the sound")
        else:
            # A GIF counts time in hundredths: 40 per second alternate 2 and 3 of them.
            check(int(video["nb_frames"]) == frames, "the gif has %s pictures, not %d" % (video["nb_frames"], frames))
            check(not audio, "the gif has sound")
        print("%s: %s s, %d frames" % (name, info["format"]["duration"], frames))


def case_cut_speed_and_scale(args, work):
    replay, game_over = idle_game(args, work)
    total = game_over + 1 + SHOW_FRAMES
    # options, file, size, pictures shown, seconds of sound (at the sped-up tempo)
    table = [
        (["--from", "10", "--to", "12"], "a.webm", (640, 480), 80, 2.0),
        (["--from", "10", "--to", "12", "--speed", "4"], "b.webm", (640, 480), 20, 0.5),
        (["--from", "10", "--to", "12", "--speed", "3"], "c.webm", (640, 480), 27, 80 / 3 / FPS),
        (["--from", "30.5"], "d.webm", (640, 480), total - 1220, (total - 1220) * FRAME),
        (["--from", "10", "--to", "11", "--scale", "2"], "e.mp4", (1280, 960), 40, 1.0),
        (["--to", "0.5", "--scale", "3", "--speed", "2"], "f.gif", (1920, 1440), 10, None),
        (["--from", "2", "--to", "9999"], "g.mp4", (640, 480), total - 80, (total - 80) * FRAME),
    ]
    for options, name, size, pictures, sound in table:
        out = os.path.join(work, name)
        render(args, replay, out, *options)
        info, video, audio = probe(out)
        what = "%s %s" % (name, " ".join(options))
        check((video["width"], video["height"]) == size, "%s: %sx%s" % (what, video["width"], video["height"]))
        near(seconds(video), pictures * FRAME, what + ": the pictures")
        if sound is None:
            check(not audio, what + ": sound in a gif")
        else:
            check(len(audio) == 1, what + ": no sound")
            near(seconds(audio[0]), sound, what + ": the sound")
        print("%s: %s s" % (what, info["format"]["duration"]))


def case_video_frame_is_png_frame(args, work):
    replay = args.fixture
    frames = os.path.join(work, "frames") + "/"
    render(args, replay, frames, "--from", "5", "--to", "5.25")
    made = sorted(os.listdir(frames))
    check(made == ["frame_%06d.png" % n for n in range(200, 210)], "PNG pictures %s" % made)
    every_other = os.path.join(work, "every other") + "/"
    render(args, replay, every_other, "--from", "5", "--to", "5.25", "--speed", "2")
    made = sorted(os.listdir(every_other))
    check(made == ["frame_%06d.png" % n for n in range(200, 210, 2)], "with --speed 2: %s" % made)
    check(rgb(os.path.join(every_other, made[2])) == rgb(os.path.join(frames, made[2])), "frame 204 differs")

    video = os.path.join(work, "cut.webm")
    render(args, replay, video, "--from", "4", "--to", "6")
    # Frame 204 is 1.1 s into a video that starts at frame 160.
    still = os.path.join(work, "still.png")
    result = run(["ffmpeg", "-v", "error", "-ss", "1.1", "-i", video, "-frames:v", "1", "-y", still])
    check(result.returncode == 0, "cannot take a picture from the video")
    taken = rgb(still)
    differences = {n: mean_difference(taken, rgb(os.path.join(frames, "frame_%06d.png" % n))) for n in range(200, 210)}
    print("mean colour difference to each frame: " + ", ".join("%d: %.2f" % d for d in differences.items()))
    check(differences[204] < 4.0, "the video's picture at 1.1 s differs from frame 204 by %.2f" % differences[204])
    nearest = min(differences, key=differences.get)
    check(nearest == 204, "the video's picture at 1.1 s is nearest to frame %d" % nearest)


def one_line(result):
    lines = result.stderr.decode(errors="replace").splitlines()
    check(len(lines) == 1, "stderr is not one line: %r" % lines)
    return lines[0]


def case_refusals(args, work):
    replay = args.fixture
    temp = os.path.join(work, "tmp")
    os.mkdir(temp)
    outs = os.path.join(work, "outs")
    os.mkdir(outs)
    env = dict(os.environ, TMPDIR=temp)
    no_ffmpeg = os.path.join(work, "empty")
    os.mkdir(no_ffmpeg)
    not_replay = os.path.join(work, "notes.rpy")
    with open(not_replay, "w") as f:
        f.write("not a replay\n")
    out = os.path.join(outs, "x.webm")
    # command line, environment, status, words of the line
    table = [
        ([replay, "--out", out], dict(env, PATH=no_ffmpeg), 1, "render needs FFmpeg (ffmpeg not found on PATH)"),
        ([replay, "--out", os.path.join(outs, "x.avi")], env, 1, "OUT must end in .webm, .mp4 or .gif"),
        ([replay, "--out", out, "--speed", "0"], env, 1, "--speed takes a whole number from 1 to 100"),
        ([replay, "--out", out, "--speed", "1.5"], env, 1, "--speed takes a whole number"),
        ([replay, "--out", out, "--scale", "9"], env, 1, "--scale takes a whole number from 1 to 8"),
        ([replay, "--out", out, "--from", "abc"], env, 1, "--from takes seconds"),
        ([replay, "--out", out, "--from", "5", "--to", "5"], env, 1, "--to must come after --from"),
        ([replay, "--out", out, "--from", "5000"], env, 1, "--from is past the end"),
        ([replay], env, 1, "usage"),
        ([replay, "--out", out, "--fast"], env, 1, "unknown option --fast"),
        ([not_replay, "--out", out], env, 2, "not a replay"),
    ]
    for words, environment, status, said in table:
        result = run([args.replay_tool, "render", *words], env=environment)
        line = one_line(result)
        check(result.returncode == status, "%s: status %d, not %d" % (words, result.returncode, status))
        check(said in line, "%s said %r" % (words, line))
    # FFmpeg that fails: its status and last word on one line, no partial video, no temporary files.
    fake = os.path.join(work, "fake")
    os.mkdir(fake)
    with open(os.path.join(fake, "ffmpeg"), "w") as f:
        f.write("#!/bin/sh\necho 'Unknown encoder, or some such' >&2\nexit 3\n")
    os.chmod(os.path.join(fake, "ffmpeg"), 0o755)
    result = run([args.replay_tool, "render", replay, "--out", out], env=dict(env, PATH=fake + ":" + env["PATH"]))
    line = one_line(result)
    check(result.returncode == 1, "a failing FFmpeg gave status %d" % result.returncode)
    check("ffmpeg failed with exit status 3: Unknown encoder, or some such" in line, "said %r" % line)
    check(os.listdir(outs) == [], "left behind: %s" % os.listdir(outs))
    check(os.listdir(temp) == [], "temporary files left: %s" % os.listdir(temp))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case")
    parser.add_argument("--replay-tool", required=True)
    parser.add_argument("--fixture", required=True)
    args = parser.parse_args()
    case = globals().get("case_" + args.case)
    if case is None:
        print("unknown case " + args.case)
        return 1
    for tool in ("ffmpeg", "ffprobe"):
        if not shutil.which(tool):
            print("missing tool: %s (run tools/setup-deps.sh test)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="zelm-render-test-")
    env_display = os.environ.pop("DISPLAY", None)  # renders need no display
    try:
        case(args, work)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if env_display is not None:
            os.environ["DISPLAY"] = env_display
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
