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

const FILE_CATEGORIES = ['image', 'document', 'video'];

/**
 * `n` files of 1 KB under /home/me/`dir`, a category by turn (image,
 * document, video), modified newest first (within the last few days) or
 * oldest first (about three years back).
 */
export function agedFiles(n: number, dir: string, newestFirst: boolean): FileEntry[] {
  return Array.from({ length: n }, (_, i) =>
    fileEntry(`/home/me/${dir}/f${String(i).padStart(3, '0')}.bin`, {
      size: 1024,
      category: FILE_CATEGORIES[i % 3],
      modified: newestFirst ? daysAgo(i / 100) : daysAgo(1000 - i),
    }),
  );
}
