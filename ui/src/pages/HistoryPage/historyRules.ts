import { lastPiece, parentOf } from '../../lib/posixPath';
import type { UndoEntry, UndoOp } from '../../types/native';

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

/** Every text a filter searches in, lower-cased, once per loaded list. */
export function searchText(batch: UndoOp): string {
  const fields = [batch.label, batch.kind, batch.source_root ?? '', batch.dest_root ?? ''];
  for (const entry of batch.entries) fields.push(entry.src, entry.dst);
  return fields.join(FIELD_BREAK).toLowerCase();
}

/**
 * The batches whose texts contain the filter (lower-cased, not trimmed);
 * every batch when the filter is blank. `texts` are the batches' `searchText`.
 */
export function filterBatches(batches: UndoOp[], texts: string[], filter: string): UndoOp[] {
  if (filter.trim() === '') return batches;
  const needle = filter.toLowerCase();
  return batches.filter((_, i) => texts[i].includes(needle));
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

/** Entries by the folder of their `src`, the largest group first (ties in order of first entry). */
export function groupEntries(entries: UndoEntry[]): EntryGroup[] {
  const byFolder = new Map<string, UndoEntry[]>();
  for (const entry of entries) {
    const folder = parentFolderOf(entry.src);
    const group = byFolder.get(folder);
    if (group) group.push(entry);
    else byFolder.set(folder, [entry]);
  }
  return [...byFolder]
    .sort((a, b) => b[1].length - a[1].length)
    .map(([folder, all]) => ({
      folder,
      count: all.length,
      shown: all.slice(0, GROUP_ROWS),
      more: Math.max(0, all.length - GROUP_ROWS),
    }));
}

export function batchCountLine(n: number): string {
  return (
    `${n} batch${n === 1 ? '' : 'es'} — newest first. Files moved to the Trash ` +
    "(Duplicates / cleanup) aren't tracked here; recover those from your system trash."
  );
}

export function revertQuestion(batch: UndoOp): string {
  return `Undo "${batch.label}"? This will move ${batch.entries.length} files back.`;
}

export const CLEAR_QUESTION = 'Clear the entire history? Past batches will no longer be reversible.';

export function revertMessage(reverted: number, errors: number): { severity: 'success' | 'error'; text: string } {
  return errors === 0
    ? { severity: 'success', text: `Reverted ${reverted} files.` }
    : { severity: 'error', text: `Reverted ${reverted} · ${errors} errors` };
}
