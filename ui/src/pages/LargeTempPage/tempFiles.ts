import { YIELD_MASK, type SlicedJob } from '../../lib/sliced';
import { NOTHING_TRASHED } from '../../lib/trashed';
import type { FileEntry, ScanResult } from '../../types/native';

export interface TempFiles {
  files: FileEntry[];
  size: number;
}

const NONE: TempFiles = { files: [], size: 0 };

/**
 * The scan's temporary and junk files still on disk, in scan order, and
 * their summed size; a job that yields every few thousand files.
 */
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
