import { lastPiece, parentOf } from '../../lib/posixPath';
import { runToEnd, YIELD_MASK, type SlicedJob } from '../../lib/sliced';
import type { UndoBatch, UndoEntry, UndoOp } from '../../types/native';

export type KindColor = 'warning' | 'info' | 'secondary' | 'primary';

export const UNDO_KIND_LABELS: Record<string, string> = {
  move: 'Smart Move',
  rename: 'Batch Rename',
  organize: 'Image Organizer',
  template: 'Smart Organizer',
};

export const UNDO_KIND_COLORS: Record<string, KindColor> = {
  move: 'warning',
  rename: 'info',
  organize: 'secondary',
  template: 'primary',
};

export function kindLabel(kind: string): string {
  return UNDO_KIND_LABELS[kind] ?? kind;
}

export function kindColor(kind: string): KindColor {
  return UNDO_KIND_COLORS[kind] ?? 'primary';
}

/** The folder part of a path; the whole path when it has no "/" past its first character. */
export function parentFolderOf(path: string): string {
  return path.lastIndexOf('/') > 0 ? (parentOf(path) ?? path) : path;
}

/** The part after the last "/"; the whole path when it has none. */
export const fileNameOf = lastPiece;

// Fields are joined with a character no one can type into the filter, so a
// match never spans two of them.
const FIELD_BREAK = '\u0000';

/** Entries whose texts are joined into one piece of a batch's search text. */
const PIECE_ENTRIES = 4096;

/**
 * Every text a filter searches in, lower-cased, once per loaded list: for
 * each batch its pieces (the batch's own fields, then its entries a few
 * thousand at a time), so a batch of a million files is read a piece at a
 * time, and a match never spans two fields.
 */
export function* searchTextsJob(batches: readonly UndoOp[]): SlicedJob<string[][]> {
  const texts: string[][] = [];
  for (const batch of batches) {
    const pieces = [
      [batch.label, batch.kind, batch.source_root ?? '', batch.dest_root ?? ''].join(FIELD_BREAK).toLowerCase(),
    ];
    const entries = batch.entries;
    for (let start = 0; start < entries.length; start += PIECE_ENTRIES) {
      const end = Math.min(entries.length, start + PIECE_ENTRIES);
      const fields: string[] = [];
      for (let i = start; i < end; i++) fields.push(entries[i].src, entries[i].dst);
      pieces.push(fields.join(FIELD_BREAK).toLowerCase());
      yield;
    }
    texts.push(pieces);
  }
  return texts;
}

/**
 * The batches whose texts contain the filter (lower-cased, not trimmed);
 * every batch when the filter is blank. `texts` are from searchTextsJob.
 */
export function* filterBatchesJob(
  batches: readonly UndoOp[],
  texts: readonly string[][],
  filter: string,
): SlicedJob<readonly UndoOp[]> {
  if (filter.trim() === '') return batches;
  const needle = filter.toLowerCase();
  const shown: UndoOp[] = [];
  for (let b = 0; b < batches.length; b++) {
    for (const piece of texts[b]) {
      const found = piece.includes(needle);
      yield;
      if (found) {
        shown.push(batches[b]);
        break;
      }
    }
  }
  return shown;
}

/**
 * The search texts of one loaded list, made the first time a filter needs
 * them and kept: a job that was dropped (another keystroke) leaves what it
 * made for the next.
 */
export class SearchTexts {
  private readonly job: SlicedJob<string[][]>;
  private texts: string[][] | null = null;

  constructor(batches: readonly UndoOp[]) {
    this.job = searchTextsJob(batches);
  }

  *ready(): SlicedJob<string[][]> {
    while (this.texts === null) {
      const step = this.job.next();
      if (step.done) this.texts = step.value;
      else yield;
    }
    return this.texts;
  }
}

/** The batches the filter leaves, in order. */
export function* shownBatchesJob(
  batches: readonly UndoOp[],
  search: SearchTexts,
  filter: string,
): SlicedJob<readonly UndoOp[]> {
  if (filter.trim() === '') return batches;
  const texts = yield* search.ready();
  return yield* filterBatchesJob(batches, texts, filter);
}

export const GROUP_ROWS = 30;

export interface EntryGroup {
  folder: string;
  count: number;
  /** The first `GROUP_ROWS` entries, in entry order. */
  shown: UndoEntry[];
  /** How many entries are beyond those shown. */
  more: number;
}

/**
 * Entries by the folder of their `src`, the largest group first (ties in
 * order of first entry). Only the rows a group shows are kept.
 */
export function* groupEntriesJob(entries: readonly UndoEntry[]): SlicedJob<EntryGroup[]> {
  const byFolder = new Map<string, EntryGroup>();
  for (let i = 0; i < entries.length; i++) {
    const entry = entries[i];
    const folder = parentFolderOf(entry.src);
    let group = byFolder.get(folder);
    if (!group) {
      group = { folder, count: 0, shown: [], more: 0 };
      byFolder.set(folder, group);
    }
    if (group.count++ < GROUP_ROWS) group.shown.push(entry);
    else group.more++;
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
  }
  // Array sort is stable: equal groups keep the order of their first entries.
  return [...byFolder.values()].sort((a, b) => b.count - a.count);
}

export function groupEntries(entries: readonly UndoEntry[]): EntryGroup[] {
  return runToEnd(groupEntriesJob(entries));
}

/** One row of an open batch: a group's folder line, its column heads, a file, or the count of the rest. */
export type DetailRow =
  | { kind: 'folder'; group: EntryGroup }
  | { kind: 'head'; group: EntryGroup }
  | { kind: 'entry'; group: EntryGroup; entry: UndoEntry }
  | { kind: 'more'; group: EntryGroup };

/**
 * The rows of the groups laid out one after another, found by their index
 * without making a row for each (a batch may have a million folders).
 */
export class DetailRows {
  readonly count: number;
  private readonly starts: number[];

  constructor(readonly groups: readonly EntryGroup[]) {
    this.starts = [];
    let n = 0;
    for (const g of groups) {
      this.starts.push(n);
      n += 2 + g.shown.length + (g.more > 0 ? 1 : 0);
    }
    this.count = n;
  }

  at(index: number): DetailRow {
    // The last group that starts at or before the index.
    let lo = 0;
    let hi = this.starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.starts[mid] <= index) lo = mid;
      else hi = mid - 1;
    }
    const group = this.groups[lo];
    const offset = index - this.starts[lo];
    if (offset === 0) return { kind: 'folder', group };
    if (offset === 1) return { kind: 'head', group };
    if (offset - 2 < group.shown.length) return { kind: 'entry', group, entry: group.shown[offset - 2] };
    return { kind: 'more', group };
  }
}

/** A card of the page: a batch, and its entries once they are loaded. */
export interface HistoryItem {
  batch: UndoBatch;
  entries: UndoEntry[] | null;
}

export function withEntries(op: UndoOp): HistoryItem {
  const { entries, ...fields } = op;
  return { batch: { ...fields, entry_count: entries.length }, entries };
}

export function batchCountLine(n: number): string {
  return (
    `${n} batch${n === 1 ? '' : 'es'} — newest first. Files moved to the Trash ` +
    "(Duplicates / cleanup) aren't tracked here; recover those from your system trash."
  );
}

export function revertQuestion(batch: UndoBatch): string {
  return `Undo "${batch.label}"? This will move ${batch.entry_count} files back.`;
}

export const CLEAR_QUESTION = 'Clear the entire history? Past batches will no longer be reversible.';

// An undo's error about the undo log itself rather than one file: it could
// not be read or changed, so nothing was moved back, or it still lists files that were.
const LOG_ERROR = /\/undo\.jsonl: the (?:undo log cannot be changed|undo history cannot be read|files were moved back)/;

/** What an undo did, in words; with why, when the undo log could not follow. */
export function revertMessage(
  reverted: number,
  errors: readonly string[],
): { severity: 'success' | 'error'; text: string } {
  if (errors.length === 0) return { severity: 'success', text: `Reverted ${reverted} files.` };
  const counts = `Reverted ${reverted} · ${errors.length} errors`;
  const logError = errors.find((e) => LOG_ERROR.test(e));
  if (logError === undefined) return { severity: 'error', text: counts };
  return { severity: 'error', text: reverted === 0 && errors.length === 1 ? logError : `${counts}. ${logError}` };
}
