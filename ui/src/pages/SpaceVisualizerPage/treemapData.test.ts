import { describe, expect, it } from 'vitest';
import type { FileEntry } from '../../types/native';
import {
  buildFolderTree,
  folderTreeJob,
  cellLabel,
  drawnItems,
  FILES_IN_ROOT,
  sharePercent,
  TREEMAP_PALETTE,
  treemapItems,
  type FolderNode,
} from './treemapData';
import { joinPath } from '../../lib/posixPath';
import { expectSlicedToEqual, SCANNED_FILES } from '../../test/sliced';

const MB = 1024 * 1024;

function files(...entries: [string, number][]): FileEntry[] {
  return entries.map(([path, size]) => ({
    path,
    name: path.split('/').at(-1)!,
    size,
    extension: '',
    category: 'other',
    modified: 0,
    created: 0,
    is_temp: false,
  }));
}

/** name:size(children…) for a compact comparison. */
function shape(node: FolderNode): string {
  const kids = node.children?.length ? `(${node.children.map(shape).join(' ')})` : '';
  return `${node.name}:${node.size / MB}${kids}`;
}

describe('buildFolderTree', () => {
  it('groups the files into first- and second-level folders', () => {
    const root = '/media/me/Photos';
    const sep = '/';
    const tree = buildFolderTree(
      files(
        [`${root}${sep}2020${sep}a.jpg`, 3 * MB],
        [`${root}${sep}2020${sep}Trip${sep}b.jpg`, 5 * MB],
        [`${root}${sep}c.jpg`, 1 * MB],
      ),
      root,
    );
    expect(shape(tree)).toBe(`Photos:9(2020:8(Trip:5) ${FILES_IN_ROOT}:1)`);
    expect(tree.children![0].path).toBe(`${root}${sep}2020`);
    expect(tree.children![0].children![0].path).toBe(`${root}${sep}2020${sep}Trip`);
    expect(tree.children![1].path).toBe(root);
  });

  it('counts deeper files towards their second-level folder and sorts by size, ties stable', () => {
    const tree = buildFolderTree(
      files(
        ['/r/a/x/y/z/1', 1 * MB],
        ['/r/b/2', 2 * MB],
        ['/r/c/q/3', 2 * MB],
        ['/r/a/w/4', 1 * MB],
        ['/r/a/x/5', 1 * MB],
      ),
      '/r',
    );
    // b and c tie at 2 MB and keep their first-seen order; a's children too.
    expect(shape(tree)).toBe('r:7(a:3(x:2 w:1) b:2 c:2(q:2))');
  });

  it('places files outside the root by the leading pieces of their whole path', () => {
    const tree = buildFolderTree(files(['/r/a/1', 1 * MB], ['/other/b/2', 2 * MB], ['/rx/3', 4 * MB]), '/r');
    // "/rx/3" starts with "/r" (a text prefix): its relative path is "x/3".
    // "/other/b/2" splits into "", "other", "b", "2".
    expect(shape(tree)).toBe('r:7(x:4 :2(other:2) a:1)');
  });

  it('places each file of a folder shorter than the root by its own path', () => {
    // "/r/abcdef" starts with the root text, "/r/xyz" beside it does not.
    const tree = buildFolderTree(files(['/r/abcdef', 1 * MB], ['/r/xyz', 2 * MB], ['/r/abc/k/f', 4 * MB]), '/r/abc');
    expect(shape(tree)).toBe(`abc:7(k:4 :2(r:2) ${FILES_IN_ROOT}:1)`);
  });

  it('keeps files of the root alone when there is no folder', () => {
    const tree = buildFolderTree(files(['/r/1', 1 * MB], ['/r/2', 2 * MB]), '/r');
    expect(tree.children).toEqual([]);
    expect(tree.size).toBe(3 * MB);
    expect(treemapItems(tree)).toEqual([]);
  });

  it.each([
    ['/', '/home/me/f', '/', '/home', '/home/me'],
    // A backslash is part of a name.
    ['/data', '/data/a\\b/c\\d/f', 'data', '/data/a\\b', '/data/a\\b/c\\d'],
    ['/data/x\\y', '/data/x\\y/sub/in/f', 'x\\y', '/data/x\\y/sub', '/data/x\\y/sub/in'],
    [
      '/media/me/Photos/',
      '/media/me/Photos/2020/Trip/f',
      '/media/me/Photos/',
      '/media/me/Photos/2020',
      '/media/me/Photos/2020/Trip',
    ],
  ])('names the root %s and joins paths below it without a doubled separator', (root, path, name, p1, p2) => {
    const tree = buildFolderTree(files([path, MB]), root);
    expect(tree.name).toBe(name);
    expect(tree.children![0].path).toBe(p1);
    expect(tree.children![0].children![0].path).toBe(p2);
  });
});

// The steps of the rule, one by one, without any shortcut.
function referenceTree(list: FileEntry[], root: string): FolderNode {
  const top = { name: root.split('/').at(-1) || root, path: root, size: 0, children: [] as FolderNode[] };
  for (const f of list) {
    let rel = f.path;
    if (rel.startsWith(root)) {
      rel = rel.slice(root.length);
      if (rel.startsWith('/')) rel = rel.slice(1);
    }
    const pieces = rel.split('/');
    if (pieces.length === 1) {
      top.size += f.size;
      continue;
    }
    let l1 = top.children.find((c) => c.name === pieces[0]);
    if (!l1) top.children.push((l1 = { name: pieces[0], path: joinPath(root, pieces[0]), size: 0, children: [] }));
    l1.size += f.size;
    if (pieces.length > 2) {
      let l2 = l1.children!.find((c) => c.name === pieces[1]);
      if (!l2) l1.children!.push((l2 = { name: pieces[1], path: joinPath(l1.path, pieces[1]), size: 0, children: [] }));
      l2.size += f.size;
    }
  }
  if (top.size > 0 && top.children.length > 0) {
    top.children.push({ name: FILES_IN_ROOT, path: root, size: top.size });
    top.size = 0;
  }
  top.children.sort((a, b) => b.size - a.size);
  top.size += top.children.reduce((n, c) => n + c.size, 0);
  return top;
}

describe('buildFolderTree against the plain rule', () => {
  it.each(['/m/ab', '/m/ab/', '/m', 'C:\\m'])('agrees on random paths below and beside %s', (root) => {
    // mulberry32: a small seeded generator, so every run sees the same paths.
    let seed = 7;
    const next = (n: number) => {
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) % n;
    };
    const pieces = ['m', 'ab', 'abc', 'x', '', 'C:'];
    const list: [string, number][] = [];
    for (let i = 0; i < 3000; i++) {
      const depth = 1 + next(5);
      const parts = Array.from({ length: depth }, () => pieces[next(pieces.length)]);
      const seps = parts.map(() => (next(4) === 0 ? '\\' : '/'));
      const folder = parts.map((p, k) => seps[k] + p).join('') + seps[0];
      // Runs of files in one folder, as a scan lists them; some names begin like the root's last piece.
      for (let r = 1 + next(4); r > 0; r--)
        list.push([folder + pieces[next(pieces.length)] + r, (1 + next(1000)) * MB]);
    }
    const entries = files(...list);
    expect(buildFolderTree(entries, root)).toEqual(referenceTree(entries, root));
  });
});

describe('treemap items', () => {
  it('colours 16 top-level folders round the palette, children after their parent', () => {
    const entries: [string, number][] = [];
    for (let i = 0; i < 16; i++) entries.push([`/r/d${i}/sub/f`, (100 - i) * MB]);
    entries.push(['/r/d0/second/f', 1]);
    const items = treemapItems(buildFolderTree(files(...entries), '/r'));
    expect(items).toHaveLength(16);
    expect(items.map((i) => i.fill)).toEqual([...TREEMAP_PALETTE, TREEMAP_PALETTE[0]]);
    expect(items[0].children!.map((c) => c.fill)).toEqual([TREEMAP_PALETTE[1], TREEMAP_PALETTE[2]]);
    expect(items[14].children!.map((c) => c.fill)).toEqual([TREEMAP_PALETTE[0]]);
  });

  it('gives no children to a folder without subfolders or to "(files in root)"', () => {
    const items = treemapItems(buildFolderTree(files(['/r/a/f', 2], ['/r/f', 1]), '/r'));
    expect(items.map((i) => [i.name, 'children' in i])).toEqual([
      ['a', false],
      [FILES_IN_ROOT, false],
    ]);
  });
});

describe('drawn items', () => {
  const leaf = (name: string, size: number) => ({ name, path: `/r/a/${name}`, size, fill: '#000' });

  it('are the items themselves up to the budget of boxes', () => {
    const items = [{ ...leaf('a', 10), children: [leaf('x', 1), leaf('y', 9)] }, leaf('b', 5)];
    expect(drawnItems(items, 2)).toBe(items);
  });

  it('fold folders of less than 1/budget of the whole into one box per top-level folder', () => {
    const items = [
      { ...leaf('a', 100), path: '/r/a', children: [leaf('big', 60), leaf('s1', 3), leaf('s2', 2), leaf('s3', 4)] },
      { ...leaf('b', 30), path: '/r/b', children: [leaf('mid', 27), leaf('lone', 1)] },
      leaf('c', 5),
    ];
    // Six boxes over a budget of 5; the whole is 102 (sums of children, c's own size),
    // so boxes under 20.4 are folded.
    const drawn = drawnItems(items, 5);
    expect(drawn[0].children).toEqual([
      leaf('big', 60),
      { name: '(3 more folders)', path: '/r/a', size: 9, fill: '#000' },
    ]);
    // A single small folder stays as it is; items without children are untouched.
    expect(drawn[1]).toBe(items[1]);
    expect(drawn[2]).toBe(items[2]);
  });
});

describe('cell texts', () => {
  it.each([
    ['short', 'short'],
    ['a'.repeat(20), 'a'.repeat(20)],
    ['abcdefghijklmnopqrstuvwxy', 'abcdefghijklmnopqr…'],
  ])('labels %s as %s', (name, label) => {
    expect(cellLabel(name)).toBe(label);
  });

  it.each([
    [1, 4, '25.0%'],
    [1, 3, '33.3%'],
    [0, 0, '—'],
  ])('shows %s of %s as %s', (size, total, text) => {
    expect(sharePercent(size, total)).toBe(text);
  });
});

describe('folder tree worked out in slices', () => {
  it('follows the plain rule', () => {
    expectSlicedToEqual(folderTreeJob(SCANNED_FILES, '/r'), referenceTree(SCANNED_FILES, '/r'));
  });
});
