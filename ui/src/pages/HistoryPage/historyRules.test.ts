import { describe, expect, it } from 'vitest';
import type { UndoEntry, UndoOp } from '../../types/native';
import { runToEnd } from '../../lib/sliced';
import {
  batchCountLine,
  DetailRows,
  fileNameOf,
  groupEntries,
  kindColor,
  kindLabel,
  parentFolderOf,
  revertMessage,
  revertQuestion,
  withEntries,
  SearchTexts,
  shownBatchesJob,
} from './historyRules';

const log = '/home/me/.local/share/larkhold/undo.jsonl';
const missing = 'missing: /home/me/b.txt';
const cannotChange = `${log}: the undo log cannot be changed, so nothing was moved back: Read-only file system (os error 30)`;
const cannotRead = `${log}: the undo history cannot be read, so nothing was moved back: Permission denied (os error 13)`;
const stillListed = `${log}: the files were moved back, but the undo log still lists them: No space left on device (os error 28)`;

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
    op({
      id: '2',
      label: 'Batch rename — 1 files',
      entries: [entry('/home/me/Pics/Holiday.JPG', '/home/me/Pics/holiday.jpg')],
    }),
    op({ id: '3', label: 'Organize images — 3 files', kind: 'organize' }),
  ];
  const search = new SearchTexts(batches);
  const ids = (filter: string) => runToEnd(shownBatchesJob(batches, search, filter)).map((b) => b.id);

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

  it('never matches across two fields, nor across the pieces of a long batch', () => {
    const one = [op({ label: 'abc', kind: 'def' })];
    expect(runToEnd(shownBatchesJob(one, new SearchTexts(one), 'cdef'))).toEqual([]);

    // Long batches are searched a few thousand entries at a time.
    const long = [op({ entries: Array.from({ length: 10_000 }, (_, i) => entry(`/f/${i}`, `/g/${i}`)) })];
    const search = new SearchTexts(long);
    expect(runToEnd(shownBatchesJob(long, search, '/g/9999'))).toEqual(long);
    expect(runToEnd(shownBatchesJob(long, search, '/g/4095\u0000/f/4096'))).toEqual([]);
    expect(runToEnd(shownBatchesJob(long, search, '/f/10000'))).toEqual([]);
  });

  it('keeps what a dropped search made for the next', () => {
    const long = [op({ entries: Array.from({ length: 20_000 }, (_, i) => entry(`/f/${i}`)) })];
    const search = new SearchTexts(long);
    const first = shownBatchesJob(long, search, 'f/1');
    first.next();
    first.next(); // dropped part way
    expect(runToEnd(shownBatchesJob(long, search, '/f/19999'))).toEqual(long);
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

describe('rows of an open batch', () => {
  it('lays out each group as its folder, the column heads, its rows and the count of the rest', () => {
    const groups = groupEntries([...Array.from({ length: 32 }, (_, i) => entry(`/big/${i}`)), entry('/one/a')]);
    const rows = new DetailRows(groups);
    expect(rows.count).toBe(2 + 30 + 1 + 2 + 1);
    const kinds = Array.from({ length: rows.count }, (_, i) => rows.at(i).kind);
    expect(kinds).toEqual(['folder', 'head', ...Array(30).fill('entry'), 'more', 'folder', 'head', 'entry']);
    const last = rows.at(30 + 2);
    expect(last.kind === 'more' && last.group.more).toBe(2);
    const row = rows.at(rows.count - 1);
    expect(row.kind === 'entry' && row.entry.src).toBe('/one/a');
    expect(new DetailRows([]).count).toBe(0);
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
    const { batch } = withEntries(op({ label: 'Rename — 2 files', entries: [entry('/a'), entry('/b')] }));
    expect(revertQuestion(batch)).toBe('Undo "Rename — 2 files"? This will move 2 files back.');
  });

  it.each([
    [3, [], 'success', 'Reverted 3 files.'],
    [2, [missing], 'error', 'Reverted 2 · 1 errors'],
    [0, [cannotChange], 'error', cannotChange],
    [0, [cannotRead], 'error', cannotRead],
    [2, [missing, stillListed], 'error', `Reverted 2 · 2 errors. ${stillListed}`],
    // A file of that name is one file's error like any other.
    [1, ['missing: /home/me/undo.jsonl'], 'error', 'Reverted 1 · 1 errors'],
  ])('reports %s reverted with the errors %j', (reverted, errors, severity, text) => {
    expect(revertMessage(reverted, errors)).toEqual({ severity, text });
  });
});
