import type { FileEntry, ScanResult } from '../types/native';

// The scan result is a snapshot that a deletion does not change, and the file
// lists are derived from it again whenever a page opens or its period
// changes. The paths the lists sent to the trash are kept beside it, for as
// long as it lives, so that no list brings them back; a new scan is a new
// result with nothing beside it. Each note makes a new set, so a page can
// tell by identity that it changed.
const trashedByScan = new WeakMap<ScanResult, ReadonlySet<string>>();

export const NOTHING_TRASHED: ReadonlySet<string> = new Set();

/** The paths of `scan` that went to the trash from a file list. */
export function trashedFrom(scan: ScanResult | null): ReadonlySet<string> {
  return (scan && trashedByScan.get(scan)) ?? NOTHING_TRASHED;
}

export function noteTrashed(scan: ScanResult | null, gone: ReadonlySet<string>): void {
  if (scan && gone.size > 0) trashedByScan.set(scan, new Set([...trashedFrom(scan), ...gone]));
}

/** `files` without the trashed ones; the same array when none of them went. */
export function withoutTrashed<T extends FileEntry>(files: T[], trashed: ReadonlySet<string>): T[] {
  if (trashed.size === 0 || !files.some((f) => trashed.has(f.path))) return files;
  return files.filter((f) => !trashed.has(f.path));
}
