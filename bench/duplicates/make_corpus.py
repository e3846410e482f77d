#!/usr/bin/env python3
"""Writes the duplicate-finder benchmark corpus: the same files, byte for
byte, on every run.

About 20,000 files and 2.5 GB in 200 folders: about 30 % of the files are
copies in groups of 2-5; many files share their size with others but not
their content (differing at the start, at the end only, or only in the
middle); a few large files share their first and last 4 KiB and differ in
the middle; some files are empty. No hard links or symbolic links, so every
tool counts the same groups.

usage: make_corpus.py DIR   (DIR must not exist or be empty)
"""
import os
import random
import sys

SEED = 20261217
POOL_BYTES = 64 << 20
PAGE = 4096


class Content:
    """Deterministic pseudo-random content: slices of one random pool at
    offsets chosen by a key, so equal keys give equal bytes."""

    def __init__(self):
        self.pool = random.Random(SEED).randbytes(POOL_BYTES)
        self.view = memoryview(self.pool)

    def chunks(self, key, size):
        """Yields the content of `size` bytes for `key` in pieces."""
        rng = random.Random(key)
        left = size
        while left > 0:
            n = min(left, 8 << 20)
            off = rng.randrange(0, POOL_BYTES - n)
            yield self.view[off:off + n]
            left -= n

    def bytes(self, key, size):
        return b"".join(bytes(c) for c in self.chunks(key, size))


def pick_size(rng):
    """Mostly small files, some of a few MB, as a home folder has."""
    r = rng.random()
    if r < 0.40:
        return rng.randint(1, 8 * 1024)
    if r < 0.85:
        return rng.randint(8 * 1024, 96 * 1024)
    if r < 0.99:
        return rng.randint(96 * 1024, 512 * 1024)
    return rng.randint(1 << 20, 4 << 20)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    os.makedirs(root, exist_ok=True)
    if os.listdir(root):
        sys.exit(f"{root} is not empty")
    rng = random.Random(SEED)
    content = Content()
    folders = [os.path.join(root, f"d{i // 20:02d}", f"s{i % 20:02d}") for i in range(200)]
    for f in folders:
        os.makedirs(f)
    counter = [0]
    totals = {"files": 0, "bytes": 0}

    def place(name_hint):
        counter[0] += 1
        folder = folders[rng.randrange(len(folders))]
        return os.path.join(folder, f"{name_hint}_{counter[0]:05d}.bin")

    def write(path, pieces):
        with open(path, "wb") as out:
            for p in pieces:
                out.write(p)
                totals["bytes"] += len(p)
        totals["files"] += 1

    def write_patched(path, key, size, patches):
        """Content of `key` with (offset, bytes) pieces written over it."""
        data = bytearray(content.bytes(key, size))
        for off, piece in patches:
            data[off:off + len(piece)] = piece
        write(path, [data])

    next_key = iter(range(1, 10**9))

    # Copies: groups of 2-5 identical files, about 30 % of all files.
    for _ in range(1700):
        key, size = next(next_key), pick_size(rng)
        for _ in range(rng.randint(2, 5)):
            write(place("copy"), content.chunks(key, size))

    # Same size, different content from the first byte.
    for _ in range(500):
        size = pick_size(rng)
        for _ in range(rng.randint(2, 6)):
            write(place("samesize"), content.chunks(next(next_key), size))

    # Same size and first 4 KiB, different last 4 KiB.
    for _ in range(150):
        base, size = next(next_key), rng.randint(3 * PAGE, 512 * 1024)
        for _ in range(rng.randint(2, 4)):
            write_patched(place("tail"), base, size, [(size - PAGE, content.bytes(next(next_key), PAGE))])

    # Same size, first and last 4 KiB; different in the middle.
    for _ in range(100):
        base, size = next(next_key), rng.randint(3 * PAGE, 512 * 1024)
        for _ in range(rng.randint(2, 4)):
            write_patched(place("middle"), base, size, [(size // 2, content.bytes(next(next_key), 64))])

    # A few large files alike at both ends, different in the middle.
    base = next(next_key)
    for _ in range(4):
        size = 64 << 20
        write_patched(place("large_middle"), base, size, [(size // 2, content.bytes(next(next_key), PAGE))])

    # Large copies, so that a few files dominate the bytes to hash.
    for _ in range(3):
        key = next(next_key)
        for _ in range(2):
            write(place("large_copy"), content.chunks(key, 32 << 20))

    # Empty files.
    for _ in range(200):
        write(place("empty"), [])

    # Unique files up to about 20,000 in all, with sizes mostly unshared.
    while totals["files"] < 20000:
        write(place("unique"), content.chunks(next(next_key), pick_size(rng)))

    print(f"{totals['files']} files, {totals['bytes'] / 1e9:.2f} GB in {root}")


if __name__ == "__main__":
    main()
