#!/usr/bin/env python3
"""Makes a deterministic tree of FILES files in about FOLDERS folders, in one
of several shapes, because a walk's speed depends on the shape as much as on
the count (how many folders can be read at once, how big each one is):

    make_tree.py ROOT [--shape even] [--files 200000] [--folders 20000]

even      twenty top-level folders, ten middle folders in each, the leaves
          below them (3 deep), the files spread evenly over the leaves
lopsided  as even, but the first top-level folder holds 90 % of the leaves
zipf      folders in a random tree up to 8 deep, files in every folder
          (not only the leaves) with Zipf-like counts: a few folders hold
          thousands, most a handful
flat      FOLDERS / 100 folders right below the root, the files spread
          evenly (shallow, large folders)
deep      chains of 40 nested folders below the root, the files spread
          evenly (deep, narrow)

Sizes (sparse files) and names come from a fixed seed, so every run makes
the same tree. ROOT.complete is written last, so a half-made tree is made
again.
"""
import argparse
import os
import random
import shutil

EXTENSIONS = ["jpg", "JPG", "png", "mp4", "mp3", "pdf", "docx", "txt", "md", "zip", "gz", "log", "tmp", "bin", "c", ""]
SHAPES = ["even", "lopsided", "zipf", "flat", "deep"]
DEEP_CHAIN = 40
ZIPF_DEPTH = 8


def split_evenly(total, parts):
    share, extra = divmod(total, parts)
    return [share + (1 if i < extra else 0) for i in range(parts)]


def three_level(folders, lopsided):
    """Leaf folders below twenty top-level and ten middle folders."""
    tops = 20
    per_top = split_evenly(folders, tops)
    if lopsided:
        big = folders * 9 // 10
        per_top = [big] + split_evenly(folders - big, tops - 1)
    return [os.path.join(f"top{t:02d}", f"mid{leaf % 10}", f"leaf{leaf:05d}")
            for t, leaves in enumerate(per_top) for leaf in range(leaves)]


def zipf_tree(folders, rng):
    """A random tree: each new folder goes below a folder chosen at random
    among those less than ZIPF_DEPTH deep (the root included)."""
    paths, open_parents = [], [("", 0)]
    for i in range(folders):
        parent, depth = open_parents[rng.randrange(len(open_parents))]
        path = os.path.join(parent, f"d{i:05d}") if parent else f"d{i:05d}"
        paths.append(path)
        if depth + 1 < ZIPF_DEPTH:
            open_parents.append((path, depth + 1))
    return paths


def zipf_counts(files, folders, rng):
    """Files per folder with weights 1/rank, the ranks shuffled over the
    folders; the counts add up to FILES exactly."""
    weights = [1 / rank for rank in range(1, folders + 1)]
    total = sum(weights)
    counts = [int(files * w / total) for w in weights]
    for i in range(files - sum(counts)):  # the rounding's remainder, one each from the top
        counts[i % folders] += 1
    rng.shuffle(counts)
    return counts


def deep_chains(folders):
    paths = []
    for chain in range((folders + DEEP_CHAIN - 1) // DEEP_CHAIN):
        path = f"chain{chain:04d}"
        for level in range(min(DEEP_CHAIN, folders - chain * DEEP_CHAIN)):
            path = os.path.join(path, f"level{level:02d}") if level else path
            paths.append(path)
    return paths


def layout(shape, files, folders, rng):
    """(folder, file count) pairs, in the order they are made."""
    if shape in ("even", "lopsided"):
        paths = three_level(folders, shape == "lopsided")
    elif shape == "zipf":
        paths = zipf_tree(folders, rng)
        return list(zip(paths, zipf_counts(files, folders, rng)))
    elif shape == "flat":
        paths = [f"folder{i:04d}" for i in range(max(1, folders // 100))]
    else:
        paths = deep_chains(folders)
    return list(zip(paths, split_evenly(files, len(paths))))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--shape", choices=SHAPES, default="even")
    ap.add_argument("--files", type=int, default=200_000)
    ap.add_argument("--folders", type=int, default=20_000)
    args = ap.parse_args()
    marker = args.root.rstrip("/") + ".complete"
    if os.path.exists(marker):
        return
    shutil.rmtree(args.root, ignore_errors=True)
    rng = random.Random(20261217)
    plan = layout(args.shape, args.files, args.folders, rng)
    os.makedirs(args.root, exist_ok=True)
    deepest = 0
    for n, (relative, count) in enumerate(plan):
        folder = os.path.join(args.root, relative)
        os.makedirs(folder, exist_ok=True)
        deepest = max(deepest, relative.count(os.sep) + 1)
        for f in range(count):
            ext = EXTENSIONS[rng.randrange(len(EXTENSIONS))]
            name = f"file_{n}_{f}" + (f".{ext}" if ext else "")
            fd = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            try:
                os.ftruncate(fd, rng.randrange(0, 1 << 20))
            finally:
                os.close(fd)
    counts = sorted((c for _, c in plan), reverse=True)
    summary = (f"{args.shape}: {sum(counts)} files in {len(plan)} folders, up to {deepest} deep,"
               f" files per folder: most {counts[0]}, median {counts[len(counts) // 2]}")
    with open(marker, "w") as out:
        out.write(summary + "\n")
    print(f"made {args.root}: {summary}")


if __name__ == "__main__":
    main()
