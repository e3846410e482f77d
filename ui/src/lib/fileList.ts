// Sorting, filtering and summing file lists that may hold a million entries.
// Sorting yields an order (indices into the list) so that a filter typed
// afterwards only walks that order instead of sorting again.
import type { FileEntry } from '../types/native';
import { runToEnd, YIELD_MASK, type SlicedJob } from './sliced';

export type SortKey = 'name' | 'category' | 'size' | 'modified';
export type SortDir = 'asc' | 'desc';

export interface FileSort {
  key: SortKey;
  dir: SortDir;
}

// One collator for every comparison: a fresh localeCompare call per pair is
// several times slower.
const collator = new Intl.Collator();

const ASCENDING: Record<SortKey, (a: FileEntry, b: FileEntry) => number> = {
  name: (a, b) => collator.compare(a.name, b.name),
  category: (a, b) => collator.compare(a.category, b.category),
  size: (a, b) => a.size - b.size,
  modified: (a, b) => a.modified - b.modified,
};

export function fileComparator({ key, dir }: FileSort): (a: FileEntry, b: FileEntry) => number {
  const asc = ASCENDING[key];
  return dir === 'asc' ? asc : (a, b) => asc(b, a);
}

const RUN = 32;

/**
 * A stable sort of `files` by `sort`, as the positions of the files in sorted
 * order. A list already in that order (the native answers usually are) costs
 * one pass.
 */
export function* sortOrderJob(files: readonly FileEntry[], sort: FileSort): SlicedJob<Uint32Array> {
  const n = files.length;
  const cmp = fileComparator(sort);
  let a = new Uint32Array(n);
  for (let i = 0; i < n; i++) a[i] = i;

  let ordered = true;
  for (let i = 1; i < n && ordered; i++) {
    ordered = cmp(files[i - 1], files[i]) <= 0;
    if ((i & YIELD_MASK) === 0) yield;
  }
  if (ordered) return a;

  // Bottom-up merge sort: insertion-sorted runs, then merges of doubling width.
  for (let lo = 0; lo < n; lo += RUN) {
    const hi = Math.min(lo + RUN, n);
    for (let i = lo + 1; i < hi; i++) {
      const x = a[i];
      const fx = files[x];
      let j = i - 1;
      while (j >= lo && cmp(files[a[j]], fx) > 0) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = x;
    }
    if ((lo & YIELD_MASK) === 0) yield;
  }
  let b = new Uint32Array(n);
  let work = 0;
  for (let width = RUN; width < n; width *= 2) {
    for (let lo = 0; lo < n; lo += 2 * width) {
      const mid = Math.min(lo + width, n);
      const hi = Math.min(lo + 2 * width, n);
      let i = lo;
      let j = mid;
      let k = lo;
      while (i < mid && j < hi) {
        // Ties take the left run first, which keeps the sort stable.
        b[k++] = cmp(files[a[j]], files[a[i]]) < 0 ? a[j++] : a[i++];
        if ((++work & YIELD_MASK) === 0) yield;
      }
      while (i < mid) b[k++] = a[i++];
      while (j < hi) b[k++] = a[j++];
    }
    [a, b] = [b, a];
  }
  return a;
}

/**
 * The lower-cased text a filter looks in: the path, which ends with the name;
 * the name is added in front only for the rare entry whose path does not.
 */
export function fileHaystack(file: FileEntry): string {
  const path = file.path.toLowerCase();
  return file.path.endsWith(file.name) ? path : `${file.name.toLowerCase()}\0${path}`;
}

interface Haystacks {
  texts: string[];
  done: number;
}

// Built once per list, on the first filter typed; a job dropped half-way
// leaves its progress for the next one.
const haystackCache = new WeakMap<readonly object[], Haystacks>();

function* haystacksJob<T extends object>(items: readonly T[], haystackOf: (item: T) => string): SlicedJob<string[]> {
  let entry = haystackCache.get(items);
  if (!entry) {
    entry = { texts: new Array<string>(items.length), done: 0 };
    haystackCache.set(items, entry);
  }
  while (entry.done < items.length) {
    entry.texts[entry.done] = haystackOf(items[entry.done]);
    if ((++entry.done & YIELD_MASK) === 0) yield;
  }
  return entry.texts;
}

/**
 * The items whose haystack contains the lower-cased `filter`, in `order`
 * (positions into `items`; list order when null). An empty filter keeps all.
 */
export function* filterJob<T extends object>(
  items: readonly T[],
  haystackOf: (item: T) => string,
  filter: string,
  order: Uint32Array | null = null,
): SlicedJob<T[]> {
  const n = items.length;
  const out: T[] = [];
  if (filter === '') {
    if (!order) return items.slice();
    for (let k = 0; k < n; k++) {
      out.push(items[order[k]]);
      if ((k & YIELD_MASK) === YIELD_MASK) yield;
    }
    return out;
  }
  const needle = filter.toLowerCase();
  const texts = yield* haystacksJob(items, haystackOf);
  // Matching walks the texts in list order (a sorted order jumps all over
  // memory); only the small mask is then read in sorted order.
  const match = new Uint8Array(n);
  for (let i = 0; i < n; i++) {
    if (texts[i].includes(needle)) match[i] = 1;
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
  }
  for (let k = 0; k < n; k++) {
    const i = order ? order[k] : k;
    if (match[i]) out.push(items[i]);
    if ((k & YIELD_MASK) === YIELD_MASK) yield;
  }
  return out;
}

export interface FileSummary {
  totalSize: number;
  /** [category, count] in order of first appearance. */
  categories: [string, number][];
}

export function summarizeFiles(files: readonly FileEntry[]): FileSummary {
  return runToEnd(summarizeFilesJob(files));
}

/** summarizeFiles in slices, for lists of several hundred thousand files. */
export function* summarizeFilesJob(files: readonly FileEntry[]): SlicedJob<FileSummary> {
  let totalSize = 0;
  const counts = new Map<string, number>();
  for (let i = 0; i < files.length; i++) {
    const f = files[i];
    totalSize += f.size;
    counts.set(f.category, (counts.get(f.category) ?? 0) + 1);
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
  }
  return { totalSize, categories: [...counts] };
}

/** A click on a sortable header: the current key flips, another key starts in `fresh` order. */
export function clickedSort(sort: FileSort, key: SortKey, fresh: SortDir): FileSort {
  if (sort.key === key) return { key, dir: sort.dir === 'asc' ? 'desc' : 'asc' };
  return { key, dir: fresh };
}

/** The paths of the files for which `picked` holds, in list order. */
export function* pickedPathsJob(files: readonly FileEntry[], picked: (path: string) => boolean): SlicedJob<string[]> {
  const paths: string[] = [];
  for (let i = 0; i < files.length; i++) {
    if (picked(files[i].path)) paths.push(files[i].path);
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
  }
  return paths;
}
