// The recent and stale files of the scan, worked out in the page from the
// scan's own records. The native cache holds exactly the list the scan
// answered (a scan replaces it as a whole and nothing else edits it), so the
// same rule over the same list gives what `get_recent_files` and
// `get_stale_files` answer, in the same order, while the page keeps no
// second copy of several hundred thousand records: the result holds the
// scan's own objects. Files the page sent to the trash are left out.
import type { FileEntry } from '../types/native';
import { YIELD_MASK, type SlicedJob } from './sliced';
import { NOTHING_TRASHED } from './trashed';

export type AgeCommand = 'get_recent_files' | 'get_stale_files';

const SECONDS_PER_DAY = 86400;

/** Whole seconds since 1970, as the native side reads the clock. */
export function nowSeconds(): number {
  return Math.floor(Date.now() / 1000);
}

/**
 * The files the command would answer for `days` at `now`: recent keeps
 * `modified` ≥ cutoff, newest first; stale keeps 0 < `modified` < cutoff,
 * oldest first; equal times keep scan order; the paths in `trashed` are
 * left out. Null when the list holds a time the page cannot compare exactly
 * (beyond 2^53) or `days` is out of the range the page offers: the caller
 * then asks the command.
 */
export function* filesByAgeJob(
  files: readonly FileEntry[],
  command: AgeCommand,
  days: number,
  now: number,
  trashed: ReadonlySet<string> = NOTHING_TRASHED,
): SlicedJob<FileEntry[] | null> {
  const cutoff = now - days * SECONDS_PER_DAY;
  if (!Number.isSafeInteger(days) || !Number.isSafeInteger(cutoff)) return null;
  const recent = command === 'get_recent_files';
  const n = files.length;
  // The kept positions and their times, read from the records once: the
  // sort then never goes back to a million objects spread over the heap.
  const kept = new Uint32Array(n);
  const times = new Float64Array(n);
  let count = 0;
  // Times in [0, 2^32) sort by two 16-bit digit passes; anything else by comparison.
  let small = true;
  const skipTrashed = trashed.size > 0;
  for (let i = 0; i < n; i++) {
    const m = files[i].modified;
    if (!Number.isSafeInteger(m)) return null;
    if ((recent ? m >= cutoff : m > 0 && m < cutoff) && !(skipTrashed && trashed.has(files[i].path))) {
      kept[count] = i;
      times[count++] = m;
      if (m >>> 0 !== m) small = false;
    }
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
  }
  const picked = kept.subarray(0, count);
  const at = times.subarray(0, count);
  const order = small ? yield* radixOrder(picked, at, recent) : compareOrder(picked, at, recent);
  const out = new Array<FileEntry>(count);
  for (let k = 0; k < count; k++) {
    out[k] = files[order[k]];
    if ((k & YIELD_MASK) === YIELD_MASK) yield;
  }
  return out;
}

/**
 * `picked` (positions in scan order) stably sorted by their `times`: two
 * passes of a least-significant-digit radix sort, each stable, on the time
 * (or its complement, newest first).
 */
function* radixOrder(picked: Uint32Array, times: Float64Array, newestFirst: boolean): SlicedJob<Uint32Array> {
  const n = picked.length;
  let fromKeys = new Uint32Array(n);
  for (let k = 0; k < n; k++) fromKeys[k] = newestFirst ? 0xffffffff - times[k] : times[k];
  let from: Uint32Array = picked;
  let to: Uint32Array = new Uint32Array(n);
  let toKeys = new Uint32Array(n);
  for (const shift of [0, 16]) {
    const counts = new Uint32Array(65537);
    for (let k = 0; k < n; k++) counts[((fromKeys[k] >>> shift) & 0xffff) + 1]++;
    for (let d = 0; d < 65536; d++) counts[d + 1] += counts[d];
    for (let k = 0; k < n; k++) {
      const slot = counts[(fromKeys[k] >>> shift) & 0xffff]++;
      to[slot] = from[k];
      toKeys[slot] = fromKeys[k];
      if ((k & YIELD_MASK) === YIELD_MASK) yield;
    }
    if (from === picked) from = new Uint32Array(n); // `picked` is the caller's: not written into
    [from, to] = [to, from];
    [fromKeys, toKeys] = [toKeys, fromKeys];
  }
  return from;
}

function compareOrder(picked: Uint32Array, times: Float64Array, newestFirst: boolean): Uint32Array {
  const positions = Array.from(picked.keys());
  // Position breaks ties, so the order is the stable one whatever the sort.
  positions.sort((a, b) => {
    const d = newestFirst ? times[b] - times[a] : times[a] - times[b];
    return d !== 0 ? d : a - b;
  });
  return Uint32Array.from(positions, (k) => picked[k]);
}
