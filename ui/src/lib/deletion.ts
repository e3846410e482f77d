import type { DeleteResult } from '../types/native';

/** The undo toast's sentence: "Moved 2 duplicates to Trash", "Moved 1 file to Trash". */
export function movedToTrashSummary(count: number, noun: string): string {
  return `Moved ${count} ${noun}${count === 1 ? '' : 's'} to Trash`;
}

/**
 * The requested paths that are gone after a delete command. Each error names
 * its path first ("{path}: {reason}") and the reason may hold ": " too, so an
 * error belongs to the longest requested path it begins with. A path asked
 * for twice is gone when fewer errors name it than it was asked for. When an
 * error names no requested path, nothing is known for sure and no path
 * counts as gone: a list that shows a deleted file is better than one that
 * hides a file still on disk.
 */
export function deletedPaths(requested: readonly string[], result: DeleteResult): Set<string> {
  const asked = new Map<string, number>();
  for (const p of requested) asked.set(p, (asked.get(p) ?? 0) + 1);

  const failed = new Map<string, number>();
  for (const error of result.errors) {
    let owner: string | undefined;
    for (let at = error.indexOf(': '); at >= 0; at = error.indexOf(': ', at + 1)) {
      const candidate = error.slice(0, at);
      if (asked.has(candidate)) owner = candidate;
    }
    if (owner === undefined) return new Set();
    failed.set(owner, (failed.get(owner) ?? 0) + 1);
  }

  const gone = new Set<string>();
  for (const [p, times] of asked) if ((failed.get(p) ?? 0) < times) gone.add(p);
  return gone;
}
