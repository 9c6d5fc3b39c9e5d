#!/usr/bin/env python3
"""Runs each fuzz target long: to a number of executions (split over the
given cores, which share one corpus) or a time, whichever comes first, and
prints a table of executions, time, coverage and findings per target.

    tools/fuzz-deep.py FUZZ_DIR CORPUS_DIR WORK_DIR --runs N --jobs J --seconds S [TARGET...]

FUZZ_DIR holds the built fuzz_NAME programs, CORPUS_DIR the kept corpora
(only read); new inputs, logs and findings go under WORK_DIR/NAME. Exit
status 1 when any target has a finding."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

FINDING = re.compile(r"^(crash|leak|timeout|oom)-")
STATUS = re.compile(r"\bcov: (\d+) ft: (\d+)")
UNITS = re.compile(r"stat::number_of_executed_units: (\d+)")
DONE = re.compile(r"^Done (\d+) runs", re.M)
SUMMARY = re.compile(r"^SUMMARY: .*$|^==\d+== ERROR: libFuzzer: .*$", re.M)


def run_target(name, args):
    program = os.path.join(args.fuzz_dir, "fuzz_" + name)
    kept = os.path.join(args.corpus_dir, name)
    work = os.path.join(args.work_dir, name)
    shutil.rmtree(work, ignore_errors=True)
    corpus, findings = os.path.join(work, "corpus"), os.path.join(work, "findings")
    for d in (corpus, findings):
        os.makedirs(d)
    per_job = -(-args.runs // args.jobs)
    started = time.monotonic()
    jobs = []
    for j in range(args.jobs):
        log = open(os.path.join(work, "job%d.log" % j), "w")
        # The first folder is where new inputs go; every job reloads it to see the others'.
        cmd = [program, "-runs=%d" % per_job, "-max_total_time=%d" % args.seconds, "-timeout=20",
               "-rss_limit_mb=2048", "-print_final_stats=1", "-reload=1", "-seed=%d" % (j + 1),
               "-artifact_prefix=" + findings + "/", corpus, kept]
        jobs.append((subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT, cwd=work), log))
    statuses = []
    for process, log in jobs:
        statuses.append(process.wait())
        log.close()
    seconds = time.monotonic() - started

    runs, cov, ft, reports = 0, 0, 0, []
    for j in range(args.jobs):
        with open(os.path.join(work, "job%d.log" % j), errors="replace") as f:
            text = f.read()
        units = UNITS.findall(text) or DONE.findall(text)
        runs += int(units[-1]) if units else 0
        for c, t in STATUS.findall(text):
            cov, ft = max(cov, int(c)), max(ft, int(t))
        reports += ["job %d: %s" % (j, line) for line in SUMMARY.findall(text)]
    found = sorted(f for f in os.listdir(findings) if FINDING.match(f))
    failed = [j for j, s in enumerate(statuses) if s != 0]
    return {"name": name, "runs": runs, "seconds": seconds, "cov": cov, "ft": ft, "findings": found,
            "reports": reports, "failed": failed, "corpus": len(os.listdir(corpus)), "folder": findings}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("fuzz_dir")
    parser.add_argument("corpus_dir")
    parser.add_argument("work_dir")
    parser.add_argument("--runs", type=int, default=10_000_000, help="executions per target, over all its jobs")
    parser.add_argument("--jobs", type=int, default=8, help="processes (cores) per target")
    parser.add_argument("--seconds", type=int, default=3600, help="longest time per target")
    parser.add_argument("targets", nargs="*", help="default: every kept corpus with a built target")
    args = parser.parse_intermixed_args()
    if args.runs < 1 or args.jobs < 1 or args.seconds < 1:
        parser.error("runs, jobs and seconds must be positive")
    # The targets change their working folder while they run; every path they are given is absolute.
    args.fuzz_dir, args.corpus_dir, args.work_dir = map(os.path.abspath, (args.fuzz_dir, args.corpus_dir,
                                                                          args.work_dir))
    targets = args.targets or sorted(
        n for n in os.listdir(args.corpus_dir) if os.access(os.path.join(args.fuzz_dir, "fuzz_" + n), os.X_OK))
    for name in targets:
        if not os.access(os.path.join(args.fuzz_dir, "fuzz_" + name), os.X_OK):
            parser.error("no fuzz target fuzz_%s in %s" % (name, args.fuzz_dir))
        if not os.path.isdir(os.path.join(args.corpus_dir, name)):
            parser.error("no kept corpus %s/%s" % (args.corpus_dir, name))

    results = []
    for name in targets:
        print("fuzz-deep: %s, %d runs on %d jobs, at most %d s" % (name, args.runs, args.jobs, args.seconds),
              flush=True)
        results.append(run_target(name, args))
        r = results[-1]
        print("  %d runs in %.0f s, cov %d ft %d, %d findings" % (r["runs"], r["seconds"], r["cov"], r["ft"],
                                                                 len(r["findings"])), flush=True)

    lines = ["%-10s %12s %9s %8s %8s %8s %8s" % ("target", "executions", "time (s)", "exec/s", "cov", "ft",
                                                  "findings")]
    for r in results:
        rate = r["runs"] / r["seconds"] if r["seconds"] > 0 else 0
        lines.append("%-10s %12d %9.0f %8.0f %8d %8d %8d" % (r["name"], r["runs"], r["seconds"], rate, r["cov"],
                                                             r["ft"], len(r["findings"])))
    for r in results:
        for f in r["findings"]:
            lines.append("%s: %s" % (r["name"], os.path.join(r["folder"], f)))
        for line in r["reports"]:
            lines.append("%s: %s" % (r["name"], line))
        if r["failed"] and not r["findings"]:
            lines.append("%s: jobs %s ended with an error and no input kept; see %s" %
                         (r["name"], r["failed"], os.path.dirname(r["folder"])))
    table = "\n".join(lines)
    print(table)
    os.makedirs(args.work_dir, exist_ok=True)
    with open(os.path.join(args.work_dir, "table.txt"), "w") as f:
        f.write(table + "\n")
    return 1 if any(r["findings"] or r["failed"] for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
