import { joinPath, lastPiece } from '../../lib/posixPath';
import { runToEnd, YIELD_MASK, type SlicedJob } from '../../lib/sliced';
import type { FileEntry } from '../../types/native';

export interface FolderNode {
  name: string;
  path: string;
  size: number;
  /** Absent on the "(files in root)" node. */
  children?: FolderNode[];
}

// Type aliases, not interfaces, so the chart's data type accepts them.
export type TreemapLeaf = {
  name: string;
  path: string;
  size: number;
  fill: string;
};

export type TreemapItem = TreemapLeaf & {
  children?: TreemapLeaf[];
};

export const FILES_IN_ROOT = '(files in root)';

export const TREEMAP_PALETTE = [
  '#42a5f5',
  '#ab47bc',
  '#26c6da',
  '#ef5350',
  '#ffa726',
  '#66bb6a',
  '#ec407a',
  '#5c6bc0',
  '#26a69a',
  '#d4e157',
  '#8d6e63',
  '#78909c',
  '#ff7043',
  '#29b6f6',
  '#9ccc65',
];

const SLASH = 47; // "/"; a backslash is part of a name

interface Building extends FolderNode {
  children: Building[];
  byName: Map<string, Building>;
}

function folder(name: string, path: string): Building {
  return { name, path, size: 0, children: [], byName: new Map() };
}

function childNamed(parent: Building, name: string): Building {
  let child = parent.byName.get(name);
  if (!child) {
    child = folder(name, joinPath(parent.path, name));
    parent.byName.set(name, child);
    parent.children.push(child);
  }
  return child;
}

/**
 * Folder sizes two levels below `root`: the root's children are its
 * first-level folders (largest first, with "(files in root)" for the files
 * lying directly in it), each holding its second-level folders in the order
 * they were first seen. Files deeper down count towards their second-level
 * folder; files outside the root are placed by the leading pieces of their path.
 */
export function buildFolderTree(files: readonly FileEntry[], root: string): FolderNode {
  return runToEnd(folderTreeJob(files, root));
}

/** `buildFolderTree` as a job that yields every few thousand files. */
export function* folderTreeJob(files: readonly FileEntry[], root: string): SlicedJob<FolderNode> {
  const rootName = lastPiece(root) || root;
  const top = folder(rootName, root);
  let ownSize = 0;
  // A scan lists a folder's files together, so the folders of the file
  // before usually hold this one too: then the path is compared, not cut.
  let lastStart = -1;
  let lastPrefix = ''; // the relative path's first piece, "/", and with `lastLevel2` the second and "/"
  let lastLevel1: Building | null = null;
  let lastLevel2: Building | null = null;

  for (let i = 0; i < files.length; i++) {
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
    const file = files[i];
    const path = file.path;
    // The relative path starts here.
    let start = 0;
    if (path.startsWith(root)) {
      start = root.length;
      if (start < path.length && path.charCodeAt(start) === SLASH) start++;
    }
    if (lastLevel1 !== null && start === lastStart && path.startsWith(lastPrefix, start)) {
      if (lastLevel2 !== null) {
        lastLevel1.size += file.size;
        lastLevel2.size += file.size;
        continue;
      }
      if (path.indexOf('/', start + lastPrefix.length) < 0) {
        lastLevel1.size += file.size;
        continue;
      }
    }
    const first = path.indexOf('/', start);
    if (first < 0) {
      ownSize += file.size;
      continue;
    }
    const level1 = childNamed(top, path.slice(start, first));
    level1.size += file.size;
    const second = path.indexOf('/', first + 1);
    let level2: Building | null = null;
    if (second >= 0) {
      level2 = childNamed(level1, path.slice(first + 1, second));
      level2.size += file.size;
    }
    lastStart = start;
    lastPrefix = path.slice(start, (second >= 0 ? second : first) + 1);
    lastLevel1 = level1;
    lastLevel2 = level2;
  }

  const children: FolderNode[] = top.children.map(finish);
  if (ownSize > 0 && children.length > 0) {
    children.push({ name: FILES_IN_ROOT, path: root, size: ownSize });
    ownSize = 0;
  }
  children.sort((a, b) => b.size - a.size);
  const size = children.reduce((sum, c) => sum + c.size, ownSize);
  return { name: top.name, path: root, size, children };
}

function finish(node: Building): FolderNode {
  return {
    name: node.name,
    path: node.path,
    size: node.size,
    children: node.children.map((c) => ({ name: c.name, path: c.path, size: c.size, children: [] })),
  };
}

/** The treemap's items: one colour per top-level folder, its children the colours after it. */
export function treemapItems(tree: FolderNode): TreemapItem[] {
  return (tree.children ?? []).map((node, i) => {
    const item: TreemapItem = {
      name: node.name,
      path: node.path,
      size: node.size,
      fill: TREEMAP_PALETTE[i % TREEMAP_PALETTE.length],
    };
    if (node.children && node.children.length > 0) {
      item.children = node.children.map((child, j) => ({
        name: child.name,
        path: child.path,
        size: child.size,
        fill: TREEMAP_PALETTE[(i + j + 1) % TREEMAP_PALETTE.length],
      }));
    }
    return item;
  });
}

/** A cell's name: at most 20 characters, longer ones cut to 18 and "…". */
export function cellLabel(name: string): string {
  return name.length > 20 ? `${name.slice(0, 18)}…` : name;
}

/** The share of `total` as "12.3%", or "—" when the total is 0. */
export function sharePercent(size: number, total: number): string {
  return total > 0 ? `${((size / total) * 100).toFixed(1)}%` : '—';
}

/** The most second-level boxes the treemap draws; more make it slow to draw and to hover. */
export const TREEMAP_BOX_BUDGET = 1000;

/**
 * The items as the treemap draws them. Up to `budget` second-level boxes
 * they are the items themselves. Beyond that, second-level folders with less
 * than 1/budget of the whole (boxes of a few pixels) are folded into one box
 * per top-level folder, "(n more folders)", so the top-level boxes keep their
 * sizes and places.
 */
export function drawnItems(items: TreemapItem[], budget = TREEMAP_BOX_BUDGET): TreemapItem[] {
  const boxes = items.reduce((n, item) => n + (item.children?.length ?? 0), 0);
  if (boxes <= budget) return items;
  // The chart sizes a folder with subfolders by their sum, any other by its own size.
  const whole = items.reduce(
    (sum, item) => sum + (item.children ? item.children.reduce((s, c) => s + c.size, 0) : item.size),
    0,
  );
  const least = whole / budget;
  return items.map((item) => {
    if (!item.children) return item;
    const kept = item.children.filter((c) => c.size >= least);
    const folded = item.children.filter((c) => c.size < least);
    if (folded.length < 2) return item;
    const rest: TreemapLeaf = {
      name: `(${folded.length} more folders)`,
      path: item.path,
      size: folded.reduce((s, c) => s + c.size, 0),
      fill: item.fill,
    };
    return { ...item, children: [...kept, rest] };
  });
}
