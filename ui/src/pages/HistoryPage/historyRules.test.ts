import { describe, expect, it } from 'vitest';
import type { UndoEntry, UndoOp } from '../../types/native';
import {
  batchCountLine,
  fileNameOf,
  filterBatches,
  groupEntries,
  kindColor,
  kindLabel,
  parentFolderOf,
  revertMessage,
  revertQuestion,
  searchText,
} from './historyRules';

function op(over: Partial<UndoOp>): UndoOp {
  return { id: 'id', kind: 'rename', label: 'Rename — 1 files', timestamp: 0, entries: [], ...over };
}

function entry(src: string, dst = src + '.new'): UndoEntry {
  return { src, dst };
}

describe('path helpers', () => {
  it.each([
    ['/home/me/a.txt', '/home/me', 'a.txt'],
    // A backslash is part of a name on Linux.
    ['/a/x\\y.txt', '/a', 'x\\y.txt'],
    ['/home/me\\mixed/b', '/home/me\\mixed', 'b'],
    ['back\\slash', 'back\\slash', 'back\\slash'],
    ['plain.txt', 'plain.txt', 'plain.txt'],
    // A separator only in front: the whole path is its own folder.
    ['/top', '/top', 'top'],
    ['/home/me/', '/home/me', ''],
  ])('%s has the folder %s and the name %s', (path, folder, name) => {
    expect(parentFolderOf(path)).toBe(folder);
    expect(fileNameOf(path)).toBe(name);
  });
});

describe('kind chips', () => {
  it.each([
    ['move', 'Smart Move', 'warning'],
    ['rename', 'Batch Rename', 'info'],
    ['organize', 'Image Organizer', 'secondary'],
    ['template', 'Smart Organizer', 'primary'],
    ['future', 'future', 'primary'],
  ])('%s shows %s in %s', (kind, label, color) => {
    expect(kindLabel(kind)).toBe(label);
    expect(kindColor(kind)).toBe(color);
  });
});

describe('filter', () => {
  const batches = [
    op({ id: '1', label: 'Smart move — 2 files', kind: 'move', dest_root: '/home/me/Sorted' }),
    op({ id: '2', label: 'Batch rename — 1 files', entries: [entry('/home/me/Pics/Holiday.JPG', '/home/me/Pics/holiday.jpg')] }),
    op({ id: '3', label: 'Organize images — 3 files', kind: 'organize' }),
  ];
  const texts = batches.map(searchText);
  const ids = (filter: string) => filterBatches(batches, texts, filter).map((b) => b.id);

  it.each([
    ['', ['1', '2', '3']],
    ['   ', ['1', '2', '3']],
    ['RENAME', ['2']],
    // The stored kind word, not the chip text.
    ['move', ['1']],
    ['organizer', []],
    ['sorted', ['1']],
    ['holiday.jpg', ['2']],
    // A leading blank is kept: only texts holding " images" match.
    [' images', ['3']],
    [' holiday', []],
    ['files', ['1', '2', '3']],
  ])('%j keeps %j', (filter, expected) => {
    expect(ids(filter)).toEqual(expected);
  });

  it('never matches across two fields', () => {
    const one = [op({ label: 'abc', kind: 'def' })];
    expect(filterBatches(one, one.map(searchText), 'cdef')).toEqual([]);
  });
});

describe('grouping', () => {
  it('orders groups by size, keeps ties in order of first entry and cuts at 30 rows', () => {
    const entries = [
      entry('/small/1'),
      ...Array.from({ length: 40 }, (_, i) => entry(`/big/${i}`)),
      entry('/tie/1'),
      ...Array.from({ length: 4 }, (_, i) => entry(`/small/${i + 2}`)),
      entry('loose'),
    ];
    const groups = groupEntries(entries);
    expect(groups.map((g) => [g.folder, g.count, g.shown.length, g.more])).toEqual([
      ['/big', 40, 30, 10],
      ['/small', 5, 5, 0],
      ['/tie', 1, 1, 0],
      ['loose', 1, 1, 0],
    ]);
    expect(groups[0].shown[29].src).toBe('/big/29');
    expect(groups[1].shown.map((e) => e.src)).toEqual(['/small/1', '/small/2', '/small/3', '/small/4', '/small/5']);
  });
});

describe('texts', () => {
  it.each([
    [1, '1 batch — newest first.'],
    [2, '2 batches — newest first.'],
    [0, '0 batches — newest first.'],
  ])('counts %s batches', (n, start) => {
    expect(batchCountLine(n).startsWith(start)).toBe(true);
  });

  it('asks before a revert with the label and the number of files', () => {
    const batch = op({ label: 'Rename — 2 files', entries: [entry('/a'), entry('/b')] });
    expect(revertQuestion(batch)).toBe('Undo "Rename — 2 files"? This will move 2 files back.');
  });

  it.each([
    [3, 0, 'success', 'Reverted 3 files.'],
    [2, 1, 'error', 'Reverted 2 · 1 errors'],
  ])('reports %s reverted with %s errors', (reverted, errors, severity, text) => {
    expect(revertMessage(reverted, errors)).toEqual({ severity, text });
  });
});
