import type { DeleteResult, FileEntry } from '../types/native';

/** A file record; the name defaults to the path's last piece. */
export function fileEntry(path: string, over: Partial<FileEntry> = {}): FileEntry {
  const name = path.split('/').pop() ?? path;
  const dot = name.lastIndexOf('.');
  return {
    path,
    name,
    size: 0,
    extension: dot > 0 ? name.slice(dot + 1).toLowerCase() : '',
    category: 'other',
    modified: 0,
    created: 0,
    is_temp: false,
    ...over,
  };
}

/** Seconds since 1970, `days` ago. */
export function daysAgo(days: number): number {
  return Math.floor(Date.now() / 1000) - Math.round(days * 86400);
}

/** A delete command's answer in which each path of `failed` failed with `reason`. */
export function deleteResult(
  deleted: number,
  failed: string[] = [],
  reason = 'Error trashing file: Permission denied',
): DeleteResult {
  return { deleted, errors: failed.map((p) => `${p}: ${reason}`), failed_paths: failed };
}
