#!/usr/bin/env python3
"""Runs diff_pairs.py on a Dask cluster and checks that its output equals
`mathdiff --batch` on the same pairs, byte for byte.

    test_dask.py PROGRAM CORPUS local       # a LocalCluster of three worker processes
    test_dask.py PROGRAM CORPUS processes   # `dask scheduler` and two `dask worker`s

The second starts the cluster as the README tells for many machines, with the same
commands on 127.0.0.1. CORPUS may be "" (the shipped cases only).
"""
import glob
import json
import os
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
program, corpus, mode = sys.argv[1], sys.argv[2], sys.argv[3]
WAIT_SECONDS = 120  # for the processes to start, and for the example to finish


def pair_lines():
    token_files = sorted(glob.glob(os.path.join(root, "testdata/cases/*.in")))
    if corpus:
        token_files += sorted(glob.glob(os.path.join(corpus, "pairs/*.in")))[:200]
    # Enough lines for several partitions, with or without a corpus.
    token_files = (token_files * (1 + 300 // len(token_files)))[:max(300, len(token_files))]
    lines = []
    for i, path in enumerate(token_files):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            lines.append(json.dumps({"id": i, "tokens": f.read()}))
    examples = os.path.join(root, "examples")
    lines.append(json.dumps({"id": "files", "source": f"{examples}/fraction-old.mml",
                             "target": f"{examples}/fraction-new.mml"}))
    lines.append(json.dumps({"id": "missing", "source": "/nonexistent.mml", "target": "x.mml"}))
    return lines


def dask_command(what):
    """`dask scheduler` or `dask worker` of this Python's Dask (the `dask` command)."""
    return [sys.executable, "-m", "dask", what]


def start_cluster(work):
    """A scheduler and two workers of one thread each, on 127.0.0.1; returns the
    scheduler's address and the processes."""
    address_file = os.path.join(work, "scheduler.json")
    logs = open(os.path.join(work, "cluster.log"), "wb")
    procs = [subprocess.Popen(
        dask_command("scheduler") + ["--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                                     "--scheduler-file", address_file],
        stdout=logs, stderr=logs, stdin=subprocess.DEVNULL)]
    deadline = time.monotonic() + WAIT_SECONDS
    while not os.path.exists(address_file) or not os.path.getsize(address_file):
        if time.monotonic() > deadline or procs[0].poll() is not None:
            raise RuntimeError("the scheduler did not start")
        time.sleep(0.2)
    time.sleep(0.2)  # the file is written whole, but give it a moment
    with open(address_file, encoding="utf-8") as f:
        address = json.load(f)["address"]
    for name in ("one", "two"):
        procs.append(subprocess.Popen(
            dask_command("worker") + [address, "--nthreads", "1", "--no-dashboard",
                                      "--host", "127.0.0.1", "--name", name,
                                      "--local-directory", os.path.join(work, name)],
            stdout=logs, stderr=logs, stdin=subprocess.DEVNULL))
    from distributed import Client
    with Client(address, timeout=WAIT_SECONDS) as client:
        client.wait_for_workers(2, timeout=WAIT_SECONDS)
    return address, procs


def stop(procs):
    for p in procs:
        p.terminate()
    for p in procs:
        try:
            p.wait(timeout=30)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def main():
    lines = pair_lines()
    with tempfile.TemporaryDirectory() as work:
        pairs = os.path.join(work, "pairs.jsonl")
        with open(pairs, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write("\n".join(lines) + "\n")
        batch = subprocess.run([program, "--batch", pairs], capture_output=True, check=False,
                               timeout=WAIT_SECONDS)
        example = [sys.executable, os.path.join(here, "diff_pairs.py"), pairs,
                   os.path.join(work, "out"), "--blocksize", "16kB"]
        procs = []
        try:
            if mode == "local":
                example += ["--local", "3"]
            else:
                address, procs = start_cluster(work)
                example += ["--scheduler", address]
            subprocess.run(example, check=True, timeout=WAIT_SECONDS)
        finally:
            stop(procs)
        parts = sorted(glob.glob(os.path.join(work, "out", "part-*.jsonl")))
        got = b"".join(open(p, "rb").read() for p in parts)
        print(f"{len(lines)} pairs in {len(parts)} partitions on a {mode} cluster")
        if len(parts) < 4 or not batch.stdout or got != batch.stdout:
            print("FAIL: the Dask results differ from --batch's")
            if procs:
                with open(os.path.join(work, "cluster.log"), "rb") as f:
                    sys.stdout.write(f.read().decode(errors="replace")[-4000:])
            sys.exit(1)
    print("the Dask results equal --batch's")


if __name__ == "__main__":
    main()
