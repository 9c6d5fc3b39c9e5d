#!/usr/bin/python3
"""The board's HTTP layer under the attacks it must hold against, on loopback:
/healthz latency while many connections send a byte a second, and the peak
resident memory of the server under bodies that inflate, endless chunked
bodies, many concurrent 4 MiB bodies and a flood of headers.

  bench/board_attacks.py build/game/zelm-board [--slow 1000] [--seconds 20] [--only NAME,...]

Every loop is bounded in count and time; only 127.0.0.1 is contacted."""
import argparse
import gzip
import os
import re
import socket
import sys
import tempfile
import threading
import time
import zlib

try:
    import brotli
except ImportError:
    brotli = None


def status_mb(pid, field):
    """A VmHWM or VmRSS line of the process, in MB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def peak_rss_mb(pid):
    return status_mb(pid, "VmHWM")


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "board"))
from board_process import Board  # noqa: E402


class Server(Board):
    def __init__(self, binary, folder):
        super().__init__(binary, "sqlite:" + os.path.join(folder, "board-%d.db" % time.monotonic_ns()))
        self.port = int(self.url.rsplit(":", 1)[1])


def connect(port, timeout=30):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def read_status(s):
    """The status of the answer, or None when the connection ends first."""
    data = b""
    try:
        while b"\r\n" not in data:
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
    except OSError:
        return None
    m = re.match(rb"HTTP/1\.[01] (\d{3})", data)
    return int(m.group(1)) if m else None


def healthz_ms(port, timeout=30):
    start = time.monotonic()
    try:
        s = connect(port, timeout)
        s.sendall(b"GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        status = read_status(s)
        s.close()
    except OSError:
        status = None
    return (time.monotonic() - start) * 1000.0, status


def p95(values):
    values = sorted(values)
    return values[min(len(values) - 1, int(0.95 * len(values)))]


def upload_head(length=None, extra=b""):
    head = b"POST /api/v1/replays?name=attack HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    head += b"Content-Type: application/octet-stream\r\n" + extra
    if length is not None:
        head += b"Content-Length: %d\r\n" % length
    return head + b"\r\n"


def send_body(port, head, body, results, key):
    """Sends head then body (stopping when the server answers or closes)."""
    try:
        s = connect(port, 60)
        s.sendall(head)
        view = memoryview(body)
        for at in range(0, len(body), 1 << 16):
            try:
                s.sendall(view[at:at + (1 << 16)])
            except OSError:
                break
        results[key] = read_status(s)
        s.close()
    except OSError as e:
        results[key] = "error: %s" % e


def attack_slow(binary, folder, args):
    """Connections that send a request's head, or a body, one byte a second."""
    server = Server(binary, folder)
    socks = []
    stop = threading.Event()
    opened = 0
    reopened = [0]
    sent = [0] * args.slow
    try:
        def open_slow(i):
            s = socket.socket()
            # From 127.0.1.1 on, 50 to an address: under the board's cap per
            # address, which counts them as many clients.
            s.bind(("127.0.%d.%d" % (1 + i // 50 // 250, 1 + i // 50 % 250), 0))
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", server.port))
            return s

        for i in range(args.slow):
            try:
                socks.append(open_slow(i))
                opened += 1
            except OSError:
                break
        # Every fourth sends a 4 MB body a byte a second; the others a head.
        heads = [b"POST /api/v1/replays?name=slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ",
                 upload_head(4000000)]

        def drip():
            at = 0
            while not stop.is_set() and at < 100000:
                for i, s in enumerate(socks):
                    try:
                        # The head whole at first, then a byte a second.
                        s.send(heads[i % 4 == 0] if at == 0 or sent[i] == 0 else b"a")
                        sent[i] += 1
                    except OSError:
                        # Dropped by the server: the attacker comes back.
                        s.close()
                        try:
                            socks[i] = open_slow(i)
                            sent[i] = 0
                            reopened[0] += 1
                        except OSError:
                            pass
                at += 1
                stop.wait(1.0)

        dripper = threading.Thread(target=drip)
        dripper.start()
        time.sleep(2.0)
        latencies, statuses = [], []
        deadline = time.monotonic() + args.seconds
        while time.monotonic() < deadline and len(latencies) < 200:
            ms, status = healthz_ms(server.port, timeout=min(30, args.seconds))
            latencies.append(ms)
            statuses.append(status)
            time.sleep(0.1)
        stop.set()
        dripper.join()
        answered = sum(1 for s in statuses if s == 200)
        return ("slow %d (%d reconnected): /healthz p95 %.1f ms, max %.1f ms, %d/%d answered 200; peak RSS %.1f MB" %
                (opened, reopened[0], p95(latencies), max(latencies), answered, len(statuses),
                 peak_rss_mb(server.proc.pid)))
    finally:
        for s in socks:
            s.close()
        server.stop()


def bomb_attack(binary, folder, name, body, encoding):
    server = Server(binary, folder)
    try:
        results = {}
        send_body(server.port, upload_head(len(body), b"Content-Encoding: " + encoding + b"\r\n"), body, results, 0)
        time.sleep(0.5)
        return "%s (%d bytes sent): status %s; peak RSS %.1f MB" % (name, len(body), results[0],
                                                                    peak_rss_mb(server.proc.pid))
    finally:
        server.stop()


def attack_gzip(binary, folder, args):
    z = zlib.compressobj(9, zlib.DEFLATED, 31)
    out = [z.compress(b"\0" * (1 << 20)) for _ in range(1024)]
    out.append(z.flush())
    return bomb_attack(binary, folder, "gzip bomb 1 GiB", b"".join(out), b"gzip")


def attack_brotli(binary, folder, args):
    if brotli is None:
        return "brotli bomb: python3-brotli missing, skipped"
    return bomb_attack(binary, folder, "brotli bomb 1 GiB", brotli.compress(b"\0" * (1 << 30), quality=11), b"br")


def attack_chunked(binary, folder, args):
    """A chunked body that would be 512 MiB: how far it gets before an answer."""
    server = Server(binary, folder)
    try:
        s = connect(server.port, 60)
        s.sendall(upload_head(None, b"Transfer-Encoding: chunked\r\n"))
        chunk = b"%x\r\n" % (1 << 20) + b"\0" * (1 << 20) + b"\r\n"
        sent = 0
        start = time.monotonic()
        for _ in range(512):
            try:
                s.sendall(chunk)
                sent += 1
            except OSError:
                break
        s.settimeout(30)
        status = read_status(s)
        s.close()
        return "chunked 512 MiB: status %s after %d MiB sent, %.2f s; peak RSS %.1f MB" % (
            status, sent, time.monotonic() - start, peak_rss_mb(server.proc.pid))
    finally:
        server.stop()


def attack_parallel(binary, folder, args):
    server = Server(binary, folder)
    try:
        body = os.urandom(4 << 20)
        results = {}
        threads = [threading.Thread(target=send_body, args=(server.port, upload_head(len(body)), body, results, i))
                   for i in range(80)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(120)
        codes = {}
        for v in results.values():
            codes[v] = codes.get(v, 0) + 1
        return "80 concurrent 4 MiB bodies: statuses %s; peak RSS %.1f MB" % (codes, peak_rss_mb(server.proc.pid))
    finally:
        server.stop()


def attack_headers(binary, folder, args):
    server = Server(binary, folder)
    try:
        s = connect(server.port, 60)
        head = b"GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        line = b"X-Pad: " + b"a" * 8192 + b"\r\n"
        sent = 0
        try:
            s.sendall(head)
            for _ in range(20000):
                s.sendall(line)
                sent += 1
            s.sendall(b"\r\n")
        except OSError:
            pass
        s.settimeout(30)
        status = read_status(s)
        s.close()
        return "20,000 headers of 8 KB: status %s after %d headers; peak RSS %.1f MB" % (
            status, sent, peak_rss_mb(server.proc.pid))
    finally:
        server.stop()


ATTACKS = {"slow": attack_slow, "gzip": attack_gzip, "brotli": attack_brotli, "chunked": attack_chunked,
           "parallel": attack_parallel, "headers": attack_headers}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("board")
    ap.add_argument("--slow", type=int, default=1000, help="slow connections")
    ap.add_argument("--seconds", type=float, default=20, help="how long /healthz is timed under them")
    ap.add_argument("--only", default=",".join(ATTACKS))
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        for name in args.only.split(","):
            print(ATTACKS[name](args.board, folder, args), flush=True)


if __name__ == "__main__":
    sys.exit(main())
