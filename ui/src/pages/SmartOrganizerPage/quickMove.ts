// The Quick Move panel's rules: scanned categories mapped to template folders.
import type { MoveRule } from '../../types/native';
import type { TemplateFolderNode } from '../../types/templates';

export const QUICK_MOVE_CATEGORIES = ['image', 'video', 'audio', 'document', 'archive', 'other'] as const;
export type QuickMoveCategory = (typeof QUICK_MOVE_CATEGORIES)[number];
export type Structure = 'none' | 'leaf' | 'full';

export interface FolderOption {
  path: string;
  label: string;
}

/** Every folder of the tree in pre-order: its path inside the template and its label. */
export function flattenTemplateFolders(
  folders: TemplateFolderNode[],
  labelPrefix = '',
  pathPrefix = '',
): FolderOption[] {
  const options: FolderOption[] = [];
  for (const folder of folders) {
    const path = pathPrefix ? `${pathPrefix}/${folder.name}` : folder.name;
    const display = labelPrefix ? `${labelPrefix} / ${folder.name}` : folder.name;
    options.push({ path, label: `${folder.emoji} ${display}` });
    if (folder.subfolders?.length) options.push(...flattenTemplateFolders(folder.subfolders, display, path));
  }
  return options;
}

/** One rule per category that is not skipped, in category order. */
export function buildMoveRules(
  mapping: Record<QuickMoveCategory, string>,
  destination: string,
  structure: Structure,
  root: string | null,
): MoveRule[] {
  const base = destination.replace(/\/+$/, '');
  return QUICK_MOVE_CATEGORIES.filter((c) => mapping[c] !== '').map((category) => {
    const rule: MoveRule = {
      category,
      extensions: [],
      destination: `${base}/${mapping[category]}`,
      preserve_structure: structure,
    };
    if (root) rule.source_root = root;
    return rule;
  });
}

/** How many scanned files each category holds. */
export function countCategories(files: { category: string }[]): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const f of files) counts[f.category] = (counts[f.category] ?? 0) + 1;
  return counts;
}
