import { runToEnd, YIELD_MASK, type SlicedJob } from '../../lib/sliced';
import type { FileEntry, ScanResult } from '../../types/native';

export interface TempFiles {
  files: FileEntry[];
  size: number;
}

const NONE: TempFiles = { files: [], size: 0 };
const NOTHING_TRASHED: ReadonlySet<string> = new Set();

// The scan result is a snapshot that a deletion does not change: the paths
// this page sent to the trash are kept beside it, for as long as it lives.
// Each note makes a new set, so a page can tell by identity that it changed.
const trashedByScan = new WeakMap<ScanResult, ReadonlySet<string>>();

/** The paths of `scan` that went to the trash from this page. */
export function trashedFrom(scan: ScanResult | null): ReadonlySet<string> {
  return (scan && trashedByScan.get(scan)) ?? NOTHING_TRASHED;
}

export function noteTrashed(scan: ScanResult | null, gone: ReadonlySet<string>): void {
  if (scan) trashedByScan.set(scan, new Set([...trashedFrom(scan), ...gone]));
}

/** The scan's temporary and junk files still on disk, in scan order, and their summed size. */
export function tempFiles(scan: ScanResult | null, trashed: ReadonlySet<string> = NOTHING_TRASHED): TempFiles {
  return runToEnd(tempFilesJob(scan, trashed));
}

/** `tempFiles` as a job that yields every few thousand files. */
export function* tempFilesJob(
  scan: ScanResult | null,
  trashed: ReadonlySet<string> = NOTHING_TRASHED,
): SlicedJob<TempFiles> {
  if (!scan) return NONE;
  const files: FileEntry[] = [];
  let size = 0;
  const all = scan.files;
  for (let i = 0; i < all.length; i++) {
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
    const f = all[i];
    if (!f.is_temp || trashed.has(f.path)) continue;
    files.push(f);
    size += f.size;
  }
  return { files, size };
}
