import type { ScanResult } from '../types/native';
import type { SlicedJob } from './sliced';

// Small summaries of a scan (a folder tree of a few hundred nodes, counts per
// extension) are worked out once per scan result and kept beside it, so a
// page opened again shows them at once. Lists as long as the scan are never
// kept here: they go with the page that made them.
const summaries = new WeakMap<ScanResult, Map<string, unknown>>();

/**
 * The summary `key` of `scan`: the one kept from before, or the value of
 * `make`'s job, kept for next time. Yields only while the job works.
 */
export function* scanSummary<T>(scan: ScanResult, key: string, make: () => SlicedJob<T>): SlicedJob<T> {
  let kept = summaries.get(scan);
  if (kept?.has(key)) return kept.get(key) as T;
  const value = yield* make();
  kept = summaries.get(scan);
  if (!kept) summaries.set(scan, (kept = new Map()));
  kept.set(key, value);
  return value;
}
