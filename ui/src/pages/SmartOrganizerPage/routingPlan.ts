// The wizard's judgement of templates, from a folder's top-level files.
import type { FileEntry } from '../../types/native';
import type { FolderTemplate, TemplateFolderNode } from '../../types/templates';

/** How many of the files a template's extensions cover, as a whole percentage. */
export function templateMatchScore(template: FolderTemplate, files: FileEntry[]): number {
  if (files.length === 0) return 0;
  const known = new Set<string>();
  const collect = (folders: TemplateFolderNode[]) => {
    for (const f of folders) {
      for (const ext of f.extensions ?? []) known.add(ext.toLowerCase());
      collect(f.subfolders ?? []);
    }
  };
  collect(template.folders);
  const count = files.filter((f) => known.has(f.extension.toLowerCase())).length;
  // Halves upward in whole numbers: in floating point 23 of 40 gives 57.49999… and would round down.
  return Math.floor((200 * count + files.length) / (2 * files.length));
}

/** Templates by score, highest first; equal scores keep store order. */
export function rankTemplates(templates: FolderTemplate[], files: FileEntry[]) {
  return templates
    .map((template) => ({ template, score: templateMatchScore(template, files) }))
    .sort((a, b) => b.score - a.score);
}

export interface RoutingGroup {
  folderName: string;
  folderRelPath: string;
  color: string;
  emoji: string;
  extensions: string[];
  files: FileEntry[];
  totalSize: number;
}

export interface RoutingPreview {
  groups: RoutingGroup[];
  unmatched: FileEntry[];
}

/**
 * Which template folder each file would go to. A folder's subfolders claim
 * their extensions before it does; the first claim wins.
 */
export function planRoutingPreview(files: FileEntry[], template: FolderTemplate): RoutingPreview {
  const claims = new Map<string, { folder: TemplateFolderNode; path: string }>();
  const walk = (folders: TemplateFolderNode[], parent: string) => {
    for (const folder of folders) {
      const path = parent ? `${parent}/${folder.name}` : folder.name;
      walk(folder.subfolders ?? [], path);
      for (const ext of folder.extensions ?? []) {
        const key = ext.toLowerCase();
        if (!claims.has(key)) claims.set(key, { folder, path });
      }
    }
  };
  walk(template.folders, '');

  const groups = new Map<string, RoutingGroup>();
  const unmatched: FileEntry[] = [];
  for (const file of files) {
    const claim = claims.get(file.extension.toLowerCase());
    if (!claim) {
      unmatched.push(file);
      continue;
    }
    let group = groups.get(claim.path);
    if (!group) {
      group = {
        folderName: claim.folder.name,
        folderRelPath: claim.path,
        color: claim.folder.color,
        emoji: claim.folder.emoji,
        extensions: claim.folder.extensions ?? [],
        files: [],
        totalSize: 0,
      };
      groups.set(claim.path, group);
    }
    group.files.push(file);
    group.totalSize += file.size;
  }
  // Array.prototype.sort is stable: equal counts keep the order of their first file.
  return { groups: [...groups.values()].sort((a, b) => b.files.length - a.files.length), unmatched };
}

/** Items counted by a key, most frequent first; ties in order of first appearance. */
export function countBy<T>(items: T[], key: (item: T) => string): [string, number][] {
  const counts = new Map<string, number>();
  for (const item of items) counts.set(key(item), (counts.get(key(item)) ?? 0) + 1);
  return [...counts.entries()].sort((a, b) => b[1] - a[1]);
}
