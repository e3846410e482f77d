import type { DeleteResult } from '../types/native';

/** The undo toast's sentence: "Moved 2 duplicates to Trash", "Moved 1 file to Trash". */
export function movedToTrashSummary(count: number, noun: string): string {
  return `Moved ${count} ${noun}${count === 1 ? '' : 's'} to Trash`;
}

/**
 * The requested paths that are gone after a delete command, from the paths
 * its answer names as failed. A path asked for twice is gone when it failed
 * fewer times than it was asked for.
 */
export function deletedPaths(requested: readonly string[], result: DeleteResult): Set<string> {
  const failed = new Map<string, number>();
  for (const p of result.failed_paths) failed.set(p, (failed.get(p) ?? 0) + 1);

  const asked = new Map<string, number>();
  for (const p of requested) asked.set(p, (asked.get(p) ?? 0) + 1);

  const gone = new Set<string>();
  for (const [p, times] of asked) if ((failed.get(p) ?? 0) < times) gone.add(p);
  return gone;
}
