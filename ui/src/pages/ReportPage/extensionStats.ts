import { runToEnd, YIELD_MASK, type SlicedJob } from '../../lib/sliced';
import type { FileEntry } from '../../types/native';

/** Files without an extension are counted under this key. */
export const NO_EXTENSION = '(none)';
export const TOP_EXTENSIONS = 15;

export interface ExtensionStat {
  extension: string;
  count: number;
  size: number;
}

/** Count and summed size per extension key, in the order keys are first seen. */
export function extensionStats(files: readonly FileEntry[]): Map<string, ExtensionStat> {
  return runToEnd(extensionStatsJob(files));
}

/** `extensionStats` as a job that yields every few thousand files. */
export function* extensionStatsJob(files: readonly FileEntry[]): SlicedJob<Map<string, ExtensionStat>> {
  const stats = new Map<string, ExtensionStat>();
  for (let i = 0; i < files.length; i++) {
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
    const file = files[i];
    const key = file.extension || NO_EXTENSION;
    const stat = stats.get(key);
    if (stat) {
      stat.count++;
      stat.size += file.size;
    } else {
      stats.set(key, { extension: key, count: 1, size: file.size });
    }
  }
  return stats;
}

/** The `n` keys with the largest summed size, largest first; ties keep first-seen order. */
export function topExtensions(stats: Map<string, ExtensionStat>, n = TOP_EXTENSIONS): ExtensionStat[] {
  return [...stats.values()].sort((a, b) => b.size - a.size).slice(0, n);
}

export function averageSize(stat: ExtensionStat): number {
  return Math.round(stat.size / stat.count);
}
