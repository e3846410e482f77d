import type { DuplicateGroup } from '../../types/native';

/** One line of the duplicates list: a group's header, its column heads, or one copy. */
export type GroupRow =
  | { kind: 'group'; group: DuplicateGroup; expanded: boolean }
  | { kind: 'head'; group: DuplicateGroup }
  | { kind: 'copy'; group: DuplicateGroup; index: number; last: boolean };

/**
 * The shown groups as list lines: a header per group, and for an open group
 * its column heads and one line per copy. Flat lines keep a group of
 * thousands of copies as cheap to scroll as thousands of small groups.
 */
export function groupRows(groups: readonly DuplicateGroup[], expanded: ReadonlySet<string>): GroupRow[] {
  const rows: GroupRow[] = [];
  for (const group of groups) {
    const open = expanded.has(group.hash);
    rows.push({ kind: 'group', group, expanded: open });
    if (!open) continue;
    rows.push({ kind: 'head', group });
    const n = group.files.length;
    for (let index = 0; index < n; index++) rows.push({ kind: 'copy', group, index, last: index === n - 1 });
  }
  return rows;
}

export function groupRowKey(row: GroupRow): string {
  switch (row.kind) {
    case 'group':
      return row.group.hash;
    case 'head':
      return `${row.group.hash}:head`;
    case 'copy':
      return `${row.group.hash}:${row.group.files[row.index].path}`;
  }
}
