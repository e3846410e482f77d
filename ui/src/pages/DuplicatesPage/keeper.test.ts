import { describe, expect, it } from 'vitest';
import { fileEntry } from '../../test/files';
import type { DuplicateGroup, FileEntry } from '../../types/native';
import { runToEnd } from '../../lib/sliced';
import {
  copiesToDeleteJob,
  deletableSelectionJob,
  duplicateTotals,
  keeperIndex,
  pickKeeper,
  withoutDeleted,
} from './keeper';

const f = (path: string, modified = 0) => fileEntry(path, { modified });

function group(hash: string, files: FileEntry[], size = 100): DuplicateGroup {
  return { hash, size, count: files.length, files, wasted_bytes: (files.length - 1) * size };
}

describe('pickKeeper', () => {
  it.each<[string, FileEntry[], number]>([
    ['a copy in Downloads goes', [f('/home/me/Photos/a.jpg'), f('/home/me/Downloads/a.jpg')], 0],
    ['also when listed first', [f('/home/me/Downloads/a.jpg'), f('/home/me/Photos/a.jpg')], 1],
    ['the older of two equal copies stays', [f('/data/y/a.txt', 2000), f('/data/x/a.txt', 1000)], 1],
    ['with equal times the first stays', [f('/data/x/a.txt', 1000), f('/data/y/a.txt', 1000)], 0],
    // "Golden" holds "old": no bonus.
    ['a mark anywhere in the path counts', [f('/srv/Golden/a.txt'), f('/srv/plain/a.txt')], 1],
    ['marks ignore letter case', [f('/home/me/TEMP/x.bin'), f('/home/me/docs/x.bin')], 1],
    ['the shallower copy stays', [f('/a/b/c/d.txt'), f('/a/d.txt')], 1],
    // A backslash is part of a name, not a deeper folder.
    ['only "/" counts towards depth', [f('/x/y\\z\\a.txt'), f('/x/y/a.txt')], 0],
    // Depth outweighs any realistic age difference.
    ['depth before age', [f('/a/b/x.txt', 1), f('/a/x.txt', 1_700_000_000)], 1],
  ])('%s', (_, files, want) => {
    expect(pickKeeper(files)).toBe(want);
  });
});

describe('keeper choices', () => {
  const a = f('/p/a');
  const b = f('/p/b');
  const c = f('/p/c');

  it('follows the chosen file when copies before it go, and falls back when it goes', () => {
    const g = group('h', [a, b, c]);
    const choices = new Map([['h', '/p/c']]);
    expect(keeperIndex(g, choices)).toBe(2);
    const [shorter] = withoutDeleted([g], new Set(['/p/a']));
    expect(keeperIndex(shorter, choices)).toBe(1);
    expect(runToEnd(copiesToDeleteJob([shorter], choices))).toEqual(['/p/b']);
    const [withoutChoice] = withoutDeleted([g], new Set(['/p/c']));
    expect(keeperIndex(withoutChoice, choices)).toBe(pickKeeper(withoutChoice.files));
  });

  it('never lets a selection take every copy of a group', () => {
    let seed = 11;
    const rand = (n: number) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
    for (let round = 0; round < 200; round++) {
      const groups = Array.from({ length: 1 + rand(4) }, (_, gi) =>
        group(
          `h${gi}`,
          Array.from({ length: 2 + rand(3) }, (_, i) => f(`/r${round}/g${gi}/${rand(2) ? 'tmp/' : ''}${i}`)),
        ),
      );
      const choices = new Map(groups.filter(() => rand(2)).map((g) => [g.hash, g.files[rand(g.files.length)].path]));
      const everything = groups.flatMap((g) => g.files.map((x) => x.path));
      const selected = everything.filter(() => rand(4) > 0);
      for (const list of [
        runToEnd(deletableSelectionJob(selected, groups, choices)),
        runToEnd(copiesToDeleteJob(groups, choices)),
      ]) {
        const gone = new Set(list);
        for (const g of groups) expect(g.files.some((x) => !gone.has(x.path))).toBe(true);
      }
    }
  });
});

describe('withoutDeleted', () => {
  it('updates counts and wasted bytes and drops groups left with one file', () => {
    const three = group('three', [f('/a/1'), f('/a/2'), f('/a/3')], 1000);
    const two = group('two', [f('/b/1'), f('/b/2')], 2000);
    const after = withoutDeleted([three, two], new Set(['/a/1', '/b/2']));
    expect(after).toEqual([{ ...three, files: three.files.slice(1), count: 2, wasted_bytes: 1000 }]);
  });
});

describe('duplicateTotals', () => {
  it('sums wasted bytes and what keeping one copy per group frees', () => {
    const groups = [group('a', [f('/1'), f('/2'), f('/3'), f('/4')], 1000), group('b', [f('/5'), f('/6')], 2000)];
    expect(duplicateTotals(groups)).toEqual({ wasted: 5000, keepBest: 5000 });
  });
});
