import type { ScanResult } from '../../types/native';
import { categoryColor, formatBytes, formatCount } from '../../lib/format';
import { SCAN_CATEGORIES, type CategoryTotals } from '../../lib/scanCategories';

const MiB = 1024 * 1024;
/** Temp junk above this is worth a mention on the Large & Temp card. */
export const TEMP_MENTION_BYTES = 10 * MiB;
/** Temp junk above this turns the tile red. */
export const TEMP_ALARM_BYTES = 50 * MiB;
/** Slices below this share carry no label. */
export const PIE_LABEL_MIN_SHARE = 0.04;

export type RowAction = 'organize' | 'review' | 'clean';

export interface CategoryRow extends CategoryTotals {
  action?: { label: string; kind: RowAction };
}

/** The category rows beside the chart; temporary files are coloured as "other". */
export const CATEGORY_ROWS: CategoryRow[] = [
  { ...SCAN_CATEGORIES[0], action: { label: 'Organize', kind: 'organize' } },
  { ...SCAN_CATEGORIES[1], action: { label: 'Review', kind: 'review' } },
  SCAN_CATEGORIES[2],
  SCAN_CATEGORIES[3],
  SCAN_CATEGORIES[4],
  {
    name: 'Temp Files',
    category: 'other',
    count: 'temp_files',
    size: 'temp_size',
    action: { label: 'Clean', kind: 'clean' },
  },
];

export interface Slice {
  name: string;
  category: string;
  value: number;
  fill: string;
}

/** One slice per category holding any bytes, read from the result's totals. */
export function storageSlices(result: ScanResult): Slice[] {
  return SCAN_CATEGORIES.filter((c) => result[c.size] > 0).map((c) => ({
    name: c.name,
    category: c.category,
    value: result[c.size],
    fill: categoryColor(c.category),
  }));
}

/** The percentage a slice shows, or null when it is too thin to carry one. */
export function pieLabelText(share: number): string | null {
  if (!(share >= PIE_LABEL_MIN_SHARE)) return null;
  return `${(share * 100).toFixed(0)}%`;
}

export interface AnalysisSummary {
  duplicateGroups: number;
  wastedBytes: number;
  largeFilesCount: number;
  emptyFoldersCount: number;
}

export interface CardText {
  description: string;
  badge: string | null;
}

export function duplicatesCard(
  summary: AnalysisSummary | null,
  findingDuplicates: boolean,
  totalFiles: number,
): CardText {
  const badge = summary && summary.duplicateGroups > 0 ? `${summary.duplicateGroups} groups` : null;
  if (findingDuplicates) return { description: 'Finding duplicates in background…', badge };
  if (summary) {
    return {
      description:
        summary.duplicateGroups > 0
          ? `${summary.duplicateGroups} groups · ${formatBytes(summary.wastedBytes)} recoverable`
          : 'No duplicates found',
      badge,
    };
  }
  return { description: `${formatCount(totalFiles)} files scanned`, badge };
}

export function largeFilesCard(summary: AnalysisSummary | null, tempSize: number): CardText {
  if (summary) {
    return {
      description: `${summary.largeFilesCount} large files found`,
      badge: summary.largeFilesCount > 0 ? `${summary.largeFilesCount} files` : null,
    };
  }
  return {
    description:
      tempSize > TEMP_MENTION_BYTES
        ? `${formatBytes(tempSize)} in temp junk alone`
        : 'Sort by size and identify space hogs',
    badge: null,
  };
}

export function emptyFoldersCard(summary: AnalysisSummary | null): CardText {
  if (summary) {
    const n = summary.emptyFoldersCount;
    return {
      description: n > 0 ? `${n} empty folders found` : 'No empty folders',
      badge: n > 0 ? `${n} found` : null,
    };
  }
  return { description: 'Remove leftover empty directories', badge: null };
}
