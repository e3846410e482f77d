// The recent and stale files of the scan, worked out in the page from the
// scan's own records. The native cache holds exactly the list the scan
// answered (a scan replaces it as a whole and nothing else edits it), so the
// same rule over the same list gives what `get_recent_files` and
// `get_stale_files` answer, in the same order, while the page keeps no
// second copy of several hundred thousand records: the result holds the
// scan's own objects.
import type { FileEntry } from '../types/native';
import { YIELD_MASK, type SlicedJob } from './sliced';

export type AgeCommand = 'get_recent_files' | 'get_stale_files';

const SECONDS_PER_DAY = 86400;

/** Whole seconds since 1970, as the native side reads the clock. */
export function nowSeconds(): number {
  return Math.floor(Date.now() / 1000);
}

/**
 * The files the command would answer for `days` at `now`: recent keeps
 * `modified` ≥ cutoff, newest first; stale keeps 0 < `modified` < cutoff,
 * oldest first; equal times keep scan order. Null when the list holds a
 * time the page cannot compare exactly (beyond 2^53) or `days` is out of
 * the range the page offers: the caller then asks the command.
 */
export function* filesByAgeJob(
  files: readonly FileEntry[],
  command: AgeCommand,
  days: number,
  now: number,
): SlicedJob<FileEntry[] | null> {
  const cutoff = now - days * SECONDS_PER_DAY;
  if (!Number.isSafeInteger(days) || !Number.isSafeInteger(cutoff)) return null;
  const recent = command === 'get_recent_files';
  const n = files.length;
  const kept = new Uint32Array(n);
  let count = 0;
  // Times in [0, 2^32) sort by two 16-bit digit passes; anything else by comparison.
  let small = true;
  for (let i = 0; i < n; i++) {
    const m = files[i].modified;
    if (!Number.isSafeInteger(m)) return null;
    if (recent ? m >= cutoff : m > 0 && m < cutoff) {
      kept[count++] = i;
      if (m >>> 0 !== m) small = false;
    }
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
  }
  const picked = kept.subarray(0, count);
  const order = small ? yield* radixOrder(files, picked, recent) : compareOrder(files, picked, recent);
  const out = new Array<FileEntry>(count);
  for (let k = 0; k < count; k++) {
    out[k] = files[order[k]];
    if ((k & YIELD_MASK) === YIELD_MASK) yield;
  }
  return out;
}

/**
 * `picked` (positions in scan order) stably sorted by time: two passes of a
 * least-significant-digit radix sort, each stable, on the time (or its
 * complement, newest first).
 */
function* radixOrder(files: readonly FileEntry[], picked: Uint32Array, newestFirst: boolean): SlicedJob<Uint32Array> {
  const n = picked.length;
  const keys = new Uint32Array(n);
  for (let k = 0; k < n; k++) {
    const m = files[picked[k]].modified;
    keys[k] = newestFirst ? 0xffffffff - m : m;
    if ((k & YIELD_MASK) === YIELD_MASK) yield;
  }
  let from = picked.slice();
  let fromKeys = keys;
  let to = new Uint32Array(n);
  let toKeys = new Uint32Array(n);
  for (const shift of [0, 16]) {
    const counts = new Uint32Array(65537);
    for (let k = 0; k < n; k++) counts[((fromKeys[k] >>> shift) & 0xffff) + 1]++;
    for (let d = 0; d < 65536; d++) counts[d + 1] += counts[d];
    for (let k = 0; k < n; k++) {
      const at = counts[(fromKeys[k] >>> shift) & 0xffff]++;
      to[at] = from[k];
      toKeys[at] = fromKeys[k];
      if ((k & YIELD_MASK) === YIELD_MASK) yield;
    }
    [from, to] = [to, from];
    [fromKeys, toKeys] = [toKeys, fromKeys];
  }
  return from;
}

function compareOrder(files: readonly FileEntry[], picked: Uint32Array, newestFirst: boolean): Uint32Array {
  const order = Array.from(picked);
  // Position breaks ties, so the order is the stable one whatever the sort.
  order.sort((a, b) => {
    const d = newestFirst ? files[b].modified - files[a].modified : files[a].modified - files[b].modified;
    return d !== 0 ? d : a - b;
  });
  return Uint32Array.from(order);
}
