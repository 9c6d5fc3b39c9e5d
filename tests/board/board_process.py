"""A zelm-board process for the tests: started on a free loopback port,
its address read from its first line, ended by the test."""
import json
import os
import re
import signal
import subprocess
import threading
import time
import urllib.error
import urllib.parse
import urllib.request


class Board:
    def __init__(self, binary, database, *extra):
        self.proc = subprocess.Popen(
            [binary, "serve", "--listen", "127.0.0.1:0", "--database", database, "--rate", "0", *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.proc.kill()
            raise RuntimeError("zelm-board did not start: " + line + self.proc.stderr.read())
        self.url = "http://127.0.0.1:%s" % match.group(1)
        self.first_line = line
        # The access log follows, a line a request: read as it comes, so a
        # full pipe never holds the server up.
        self.log_lines = []
        self.log_reader = threading.Thread(target=self._read_log, daemon=True)
        self.log_reader.start()

    def _read_log(self):
        for line in self.proc.stdout:
            self.log_lines.append(line)

    def request(self, path, body=None, timeout=60):
        """(status, bytes) of a GET, or of a POST when body is given."""
        req = urllib.request.Request(self.url + path, data=body, method="POST" if body is not None else "GET")
        if body is not None:
            req.add_header("Content-Type", "application/octet-stream")
        try:
            with urllib.request.urlopen(req, timeout=timeout) as res:
                return res.status, res.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def upload(self, data, name):
        status, body = self.request("/api/v1/replays?name=" + urllib.parse.quote(name), data)
        return status, json.loads(body)

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.stderr.read()


def make_replays(replay_tool, folder, count, first_seed=1000):
    """count bot games (the idle bot: quick, each seed its own game) as .rpy files."""
    paths = []
    for i in range(count):
        path = os.path.join(folder, "g%03d.rpy" % i)
        subprocess.run([replay_tool, "play", "--bot", "idle", "--seed", str(first_seed + i), "--out", path],
                       check=True, stdout=subprocess.DEVNULL)
        paths.append(path)
    return paths


def postgres_url(url_file):
    with open(url_file) as f:
        return f.read().strip()
