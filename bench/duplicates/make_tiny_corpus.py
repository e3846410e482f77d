#!/usr/bin/env python3
"""Writes the tiny-files duplicate corpus: 300,000 files of one small size
(128 bytes) in 300 folders, about a third of them copies in groups of 2-4,
the rest unique, and 9,000 more paths that are hard links to some of them.
The same bytes on every run.

usage: make_tiny_corpus.py DIR [--files N] [--size BYTES] [--links N]
"""
import argparse
import os
import random

SEED = 20261218


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--files", type=int, default=300_000)
    ap.add_argument("--size", type=int, default=128)
    ap.add_argument("--links", type=int, default=9_000)
    args = ap.parse_args()
    rng = random.Random(SEED)
    os.makedirs(args.root, exist_ok=True)
    if os.listdir(args.root):
        raise SystemExit(f"{args.root} is not empty")
    folders = [os.path.join(args.root, f"d{i:03d}") for i in range(300)]
    for f in folders:
        os.makedirs(f)

    written = []
    while len(written) < args.files:
        content = rng.randbytes(args.size)
        copies = rng.randint(2, 4) if rng.random() < 0.15 else 1
        for _ in range(min(copies, args.files - len(written))):
            path = os.path.join(folders[len(written) % len(folders)], f"t{len(written):06d}.bin")
            with open(path, "wb") as out:
                out.write(content)
            written.append(path)
    for i in range(args.links):
        target = written[rng.randrange(len(written))]
        os.link(target, os.path.join(os.path.dirname(target), f"link{i:05d}.bin"))
    print(f"{len(written)} files of {args.size} bytes and {args.links} hard links in {args.root}")


if __name__ == "__main__":
    main()
