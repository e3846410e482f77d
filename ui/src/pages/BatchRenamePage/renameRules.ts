import { runToEnd, YIELD_MASK, type SlicedJob } from '../../lib/sliced';
import { fileErrors, unrecordedBatch } from '../../lib/unrecorded';
import type { FileEntry, RenamePreviewItem, RenameResult, RenameRule } from '../../types/native';

export const DEFAULT_RENAME_RULE: RenameRule = {
  add_date_prefix: false,
  lowercase: false,
  replace_spaces: true,
  strip_special: false,
  sequential: false,
  seq_prefix: 'file_',
  custom_prefix: '',
  custom_suffix: '',
};

export const RENAME_CATEGORIES = ['image', 'video', 'audio', 'document', 'archive', 'other'] as const;
export type RenameCategory = (typeof RENAME_CATEGORIES)[number];

/** Files sent for a preview, and preview rows shown in the table. */
export const PREVIEW_FILES = 500;
export const TABLE_ROWS = 100;

export type RuleSwitch = 'lowercase' | 'replace_spaces' | 'strip_special' | 'add_date_prefix' | 'sequential';

export const RULE_SWITCHES: { field: RuleSwitch; label: string }[] = [
  { field: 'lowercase', label: 'Lowercase' },
  { field: 'replace_spaces', label: 'Replace spaces with _' },
  { field: 'strip_special', label: 'Strip special characters' },
  { field: 'add_date_prefix', label: 'Add date prefix (YYYY-MM-DD_)' },
  { field: 'sequential', label: 'Sequential (001, 002…)' },
];

/** The rule with one switch set, and the switch it excludes turned off. */
export function setSwitch(rule: RenameRule, field: RuleSwitch, on: boolean): RenameRule {
  const next = { ...rule, [field]: on };
  if (field === 'lowercase' || field === 'add_date_prefix') next.sequential = false;
  if (field === 'sequential') next.add_date_prefix = false;
  return next;
}

export interface CategoryFiles {
  count: number;
  /** The first `PREVIEW_FILES` files of the category, in scan order. */
  first: FileEntry[];
}

/** Per category: how many files the scan found and the first ones to preview; one pass. */
export function filesByCategory(files: readonly FileEntry[]): Record<RenameCategory, CategoryFiles> {
  return runToEnd(filesByCategoryJob(files));
}

/** `filesByCategory` as a job that yields every few thousand files. */
export function* filesByCategoryJob(files: readonly FileEntry[]): SlicedJob<Record<RenameCategory, CategoryFiles>> {
  const index = {} as Record<RenameCategory, CategoryFiles>;
  for (const c of RENAME_CATEGORIES) index[c] = { count: 0, first: [] };
  for (let i = 0; i < files.length; i++) {
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
    const file = files[i];
    const entry = index[file.category as RenameCategory];
    if (!entry) continue;
    entry.count++;
    if (entry.first.length < PREVIEW_FILES) entry.first.push(file);
  }
  return index;
}

export function changes(item: RenamePreviewItem): boolean {
  return item.new_name !== item.old_name;
}

/** What an apply sends: the selected previews that change, in preview order. */
export function renamesToApply(
  previews: RenamePreviewItem[],
  selected: (path: string) => boolean,
): RenamePreviewItem[] {
  return previews.filter((p) => selected(p.path) && changes(p));
}

/**
 * The applied previews that were carried out. Each error names the file's
 * old name first ("{old_name}: {reason}"), and the reason may hold ": " too,
 * so an error belongs to the longest applied name it begins with; every
 * preview of that name counts as not renamed. An error that names no
 * applied file leaves nothing known for sure: none counts as renamed, so the
 * page never plans from a name a file may not carry. The entry saying the
 * batch could not be written to the undo log names no file, and every rename
 * was made all the same.
 */
export function carriedOut(applied: readonly RenamePreviewItem[], result: RenameResult): RenamePreviewItem[] {
  const names = new Set(applied.map((p) => p.old_name));
  const failed = new Set<string>();
  for (const error of fileErrors(result.errors)) {
    let owner: string | undefined;
    for (let at = error.indexOf(': '); at >= 0; at = error.indexOf(': ', at + 1)) {
      if (names.has(error.slice(0, at))) owner = error.slice(0, at);
    }
    if (owner === undefined) return [];
    failed.add(owner);
  }
  return applied.filter((p) => !failed.has(p.old_name));
}

/**
 * The scanned files as they are after this page's renames: `renamed` maps
 * a scanned path to its record under the new name.
 */
export function withRenames(files: FileEntry[], renamed: ReadonlyMap<string, FileEntry>): FileEntry[] {
  return renamed.size === 0 ? files : files.map((f) => renamed.get(f.path) ?? f);
}

/** `renamed` with the carried-out renames of files listed in `files` (as they are now) added. */
export function recordRenames(
  renamed: ReadonlyMap<string, FileEntry>,
  files: FileEntry[],
  done: readonly RenamePreviewItem[],
): Map<string, FileEntry> {
  const next = new Map(renamed);
  // A file renamed before is found by its current path, and kept under its scanned one.
  const scannedPath = new Map<string, string>();
  for (const [scanned, now] of renamed) scannedPath.set(now.path, scanned);
  const byPath = new Map(files.map((f) => [f.path, f]));
  for (const p of done) {
    const file = byPath.get(p.path);
    if (!file) continue;
    next.set(scannedPath.get(p.path) ?? p.path, { ...file, path: p.new_path, name: p.new_name });
  }
  return next;
}

export function summaryLine(previews: RenamePreviewItem[]): string {
  return `${previews.length} files · ${previews.filter(changes).length} will change`;
}

/** The count of files renamed and of files that failed, and in words why the renames cannot be undone. */
export function resultText(result: RenameResult): string {
  const k = fileErrors(result.errors).length;
  const unrecorded = unrecordedBatch(result.errors);
  return `Renamed ${result.done} files.${k > 0 ? ` ${k} errors.` : ''}${unrecorded ? ` ${unrecorded}` : ''}`;
}
