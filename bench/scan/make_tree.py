#!/usr/bin/env python3
"""Makes a deterministic tree of FILES files in FOLDERS leaf folders.

    make_tree.py ROOT [--lopsided] [--files 200000] [--folders 20000]

Twenty top-level folders, each holding ten middle folders with leaf folders
below them, and the files spread evenly over the leaves. With --lopsided
the first top-level folder holds 90 % of the leaves. Sizes (sparse files)
and names come from a fixed seed, so every run makes the same tree.
"""
import argparse
import os
import random

EXTENSIONS = ["jpg", "JPG", "png", "mp4", "mp3", "pdf", "docx", "txt", "md", "zip", "gz", "log", "tmp", "bin", "c", ""]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--lopsided", action="store_true")
    ap.add_argument("--files", type=int, default=200_000)
    ap.add_argument("--folders", type=int, default=20_000)
    args = ap.parse_args()
    rng = random.Random(20261217)
    tops = 20
    leaves_per_top = [args.folders // tops] * tops
    if args.lopsided:
        big = args.folders * 9 // 10
        rest = (args.folders - big) // (tops - 1)
        leaves_per_top = [big] + [rest] * (tops - 1)
    files_per_leaf = args.files // args.folders
    os.makedirs(args.root, exist_ok=True)
    for t, leaves in enumerate(leaves_per_top):
        for leaf in range(leaves):
            folder = os.path.join(args.root, f"top{t:02d}", f"mid{leaf % 10}", f"leaf{leaf:05d}")
            os.makedirs(folder, exist_ok=True)
            for f in range(files_per_leaf):
                ext = EXTENSIONS[rng.randrange(len(EXTENSIONS))]
                name = f"file_{leaf}_{f}" + (f".{ext}" if ext else "")
                path = os.path.join(folder, name)
                with open(path, "wb") as out:
                    out.truncate(rng.randrange(0, 1 << 20))
    print(f"made {args.root}: {sum(leaves_per_top)} leaf folders, {sum(leaves_per_top) * files_per_leaf} files")


if __name__ == "__main__":
    main()
