#!/usr/bin/env python3
"""Makes the page benchmark's tree: FILES sparse files (no disk blocks) in
FOLDERS leaf folders, with sizes, modification times over the last four
years, temporary and junk files among them and every tenth name not ASCII,
so that every page has something to show. A fixed seed makes every run the
same tree; ROOT.complete is written last, so a half-made tree is made again.

    make_tree.py ROOT [--files 1000000] [--folders 20000]
"""
import argparse
import os
import random
import shutil
import time

EXTENSIONS = ["jpg", "JPG", "png", "heic", "mp4", "mov", "mp3", "flac", "pdf", "docx", "xlsx", "txt", "md",
              "zip", "gz", "iso", "log", "tmp", "bak", "c", "py", "json", ""]
WORDS = ["report", "photo", "IMG", "invoice", "notes", "backup", "song", "draft", "scan", "video"]
NOT_ASCII = ["caf\u00e9", "\u65e5\u672c", "r\u00e9sum\u00e9", "\u00fcber", "\U0001F4F7"]
DAY = 86400


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--files", type=int, default=1_000_000)
    ap.add_argument("--folders", type=int, default=20_000)
    args = ap.parse_args()
    marker = args.root.rstrip("/") + ".complete"
    if os.path.exists(marker):
        return
    shutil.rmtree(args.root, ignore_errors=True)
    rng = random.Random(20261217)
    now = int(time.time())
    per_leaf, extra = divmod(args.files, args.folders)
    made = 0
    for leaf in range(args.folders):
        folder = os.path.join(args.root, f"top{leaf % 20:02d}", f"mid{leaf // 20 % 10}", f"leaf{leaf:05d}")
        os.makedirs(folder, exist_ok=True)
        for f in range(per_leaf + (1 if leaf < extra else 0)):
            ext = EXTENSIONS[rng.randrange(len(EXTENSIONS))]
            word = NOT_ASCII[made // 10 % len(NOT_ASCII)] if made % 10 == 0 else WORDS[rng.randrange(len(WORDS))]
            name = f"{word}_{leaf}_{f}" + (f".{ext}" if ext else "")
            # Mostly small, a few large ones.
            size = rng.randrange(0, 1 << 20) if rng.random() < 0.995 else rng.randrange(1 << 27, 1 << 31)
            mtime = now - rng.randrange(0, 4 * 365 * DAY)
            fd = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            try:
                os.ftruncate(fd, size)
                os.utime(fd, (mtime, mtime))
            finally:
                os.close(fd)
            made += 1
    with open(marker, "w") as out:
        out.write(f"{made} files in {args.folders} folders\n")
    print(f"made {args.root}: {made} files in {args.folders} folders")


if __name__ == "__main__":
    main()
