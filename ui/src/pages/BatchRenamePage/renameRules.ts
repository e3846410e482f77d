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
  const index = {} as Record<RenameCategory, CategoryFiles>;
  for (const c of RENAME_CATEGORIES) index[c] = { count: 0, first: [] };
  for (const file of files) {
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
export function renamesToApply(previews: RenamePreviewItem[], selection: ReadonlySet<string>): RenamePreviewItem[] {
  return previews.filter((p) => selection.has(p.path) && changes(p));
}

export function allSelected(previews: RenamePreviewItem[], selection: ReadonlySet<string>): boolean {
  return selection.size === previews.length;
}

/** "Select All" empties a full selection, otherwise selects every preview. */
export function toggleAll(previews: RenamePreviewItem[], selection: ReadonlySet<string>): Set<string> {
  return allSelected(previews, selection) ? new Set() : new Set(previews.map((p) => p.path));
}

export function summaryLine(previews: RenamePreviewItem[]): string {
  return `${previews.length} files · ${previews.filter(changes).length} will change`;
}

export function resultText(result: RenameResult): string {
  const k = result.errors.length;
  return `Renamed ${result.done} files.${k > 0 ? ` ${k} errors.` : ''}`;
}
