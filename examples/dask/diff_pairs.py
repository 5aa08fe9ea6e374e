#!/usr/bin/env python3
"""Diffs a JSON Lines file of pairs on a Dask cluster, one partition per task.

Each input line is a `mathdiff --batch` line (an "id" and "source"/"target" paths,
"source_mathml"/"target_mathml" texts or "tokens"); each output line is what
`mathdiff --batch` writes for it, in input order, in OUT_DIR/part-NNNNN.jsonl.

    diff_pairs.py PAIRS.jsonl OUT_DIR --local 4           # a cluster on this machine
    diff_pairs.py PAIRS.jsonl OUT_DIR --scheduler tcp://host:8786

Paths in the pairs are opened by the workers, so they must be valid there.
"""
import argparse

import dask.bag as db
from distributed import Client, LocalCluster

import mathdiff


def diff_partition(lines):
    """One task: the --batch records of one partition's lines (blank lines skipped)."""
    return mathdiff.batch([l.rstrip("\n") for l in lines if l.strip()], jobs=1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pairs")
    parser.add_argument("out_dir")
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", help="address of a running Dask scheduler")
    where.add_argument("--local", type=int, metavar="N", help="start N local worker processes")
    parser.add_argument("--blocksize", default="256kB",
                        help="bytes of input per partition (default 256kB)")
    args = parser.parse_args()

    if args.local:
        cluster = LocalCluster(n_workers=args.local, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    else:
        cluster, client = None, Client(args.scheduler)
    try:
        bag = db.read_text(args.pairs, blocksize=args.blocksize)
        results = bag.map_partitions(diff_partition)
        results.to_textfiles(f"{args.out_dir}/part-*.jsonl", name_function=lambda i: f"{i:05d}",
                             last_endline=True)
    finally:
        client.close()
        if cluster:
            cluster.close()


if __name__ == "__main__":
    main()
