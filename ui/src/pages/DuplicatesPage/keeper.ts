// Which copy of a duplicate group stays, and what may go. Whatever the page
// does, every group keeps its keeper: no action removes a group's last copy.
import { fileHaystack } from '../../lib/fileList';
import { runToEnd, type SlicedJob } from '../../lib/sliced';
import type { DuplicateGroup, FileEntry } from '../../types/native';

/** Path pieces that mark a copy as a likely leftover. */
const LEFTOVER_MARKS = ['temp', 'cache', 'download', 'recycle', 'trash', 'tmp', 'backup', 'old'];

function keeperScore(file: FileEntry): number {
  const path = file.path.toLowerCase();
  let score = LEFTOVER_MARKS.some((m) => path.includes(m)) ? 0 : 100;
  // Depth: only "/" separates; a backslash is part of a name.
  for (let i = 0; i < file.path.length; i++) if (file.path.charCodeAt(i) === 47) score--;
  return score - file.modified / 1_000_000_000_000;
}

/**
 * The position of the copy to keep: a path without leftover marks, then the
 * shallowest, then the oldest; the first listed on a tie.
 */
export function pickKeeper(files: readonly FileEntry[]): number {
  let best = -Infinity;
  let keeper = 0;
  files.forEach((f, i) => {
    const score = keeperScore(f);
    if (score > best) {
      best = score;
      keeper = i;
    }
  });
  return keeper;
}

/** The user's keeper per group, by the group's hash: the chosen file's path. */
export type KeeperChoices = ReadonlyMap<string, string>;

// Groups are replaced, never changed, so the automatic pick is kept per file list.
const picked = new WeakMap<readonly FileEntry[], number>();

/**
 * The keeper's position: the file the user chose while it is still in the
 * group (a choice follows its file when others before it go), else the pick.
 */
export function keeperIndex(group: DuplicateGroup, choices: KeeperChoices): number {
  const chosen = choices.get(group.hash);
  if (chosen !== undefined) {
    const at = group.files.findIndex((f) => f.path === chosen);
    if (at >= 0) return at;
  }
  let auto = picked.get(group.files);
  if (auto === undefined) {
    auto = pickKeeper(group.files);
    picked.set(group.files, auto);
  }
  return auto;
}

// Groups handled between two yields of the jobs below.
const GROUP_MASK = 1023;

/** Every keeper's path. */
export function* keeperPathsJob(groups: readonly DuplicateGroup[], choices: KeeperChoices): SlicedJob<Set<string>> {
  const keep = new Set<string>();
  for (let gi = 0; gi < groups.length; gi++) {
    const g = groups[gi];
    if (g.files.length > 0) keep.add(g.files[keeperIndex(g, choices)].path);
    if ((gi & GROUP_MASK) === GROUP_MASK) yield;
  }
  return keep;
}

export const keeperPaths = (groups: readonly DuplicateGroup[], choices: KeeperChoices) =>
  runToEnd(keeperPathsJob(groups, choices));

/** The path of every copy that is not its group's keeper, in all groups. */
export function* copiesToDeleteJob(groups: readonly DuplicateGroup[], choices: KeeperChoices): SlicedJob<string[]> {
  const paths: string[] = [];
  for (let gi = 0; gi < groups.length; gi++) {
    const g = groups[gi];
    const keep = keeperIndex(g, choices);
    for (let i = 0; i < g.files.length; i++) if (i !== keep) paths.push(g.files[i].path);
    if ((gi & GROUP_MASK) === GROUP_MASK) yield;
  }
  return paths;
}

/** The selected paths that may go: keepers never do. */
export function* deletableSelectionJob(
  selected: readonly string[],
  groups: readonly DuplicateGroup[],
  choices: KeeperChoices,
): SlicedJob<string[]> {
  const keep = yield* keeperPathsJob(groups, choices);
  return selected.filter((p) => !keep.has(p));
}

/**
 * The groups without the files that went: counts and wasted bytes follow,
 * and a group left with one file is no longer a group.
 */
export function withoutDeleted(groups: readonly DuplicateGroup[], gone: ReadonlySet<string>): DuplicateGroup[] {
  if (gone.size === 0) return groups.slice();
  const out: DuplicateGroup[] = [];
  for (const g of groups) {
    if (!g.files.some((f) => gone.has(f.path))) {
      out.push(g);
      continue;
    }
    const files = g.files.filter((f) => !gone.has(f.path));
    if (files.length < 2) continue;
    out.push({ ...g, files, count: files.length, wasted_bytes: (files.length - 1) * g.size });
  }
  return out;
}

/** The text a group filter looks in: every copy's name and path. */
export function groupHaystack(group: DuplicateGroup): string {
  return group.files.map(fileHaystack).join('\0');
}

export interface DuplicateTotals {
  /** Sum of every group's wasted bytes. */
  wasted: number;
  /** What "Keep best, delete rest" frees: each group's size times its copies but one. */
  keepBest: number;
}

export function duplicateTotals(groups: readonly DuplicateGroup[]): DuplicateTotals {
  let wasted = 0;
  let keepBest = 0;
  for (const g of groups) {
    wasted += g.wasted_bytes;
    keepBest += g.size * (g.files.length - 1);
  }
  return { wasted, keepBest };
}
