import type { FileEntry, ScanResult } from '../../types/native';

export interface TempFiles {
  files: FileEntry[];
  size: number;
}

const NONE: TempFiles = { files: [], size: 0 };

/** The scan's temporary and junk files, in scan order, and their summed size. */
export function tempFiles(scan: ScanResult | null): TempFiles {
  if (!scan) return NONE;
  const files: FileEntry[] = [];
  let size = 0;
  for (const f of scan.files) {
    if (!f.is_temp) continue;
    files.push(f);
    size += f.size;
  }
  return { files, size };
}
