import { describe, expect, it } from 'vitest';
import { fileEntry } from '../test/files';
import { fileHaystack, filterJob, sortOrderJob, summarizeFiles, type FileSort } from './fileList';
import { runFor, runToEnd } from './sliced';

const names = (files: { name: string }[]) => files.map((f) => f.name);
const sorted = (files: ReturnType<typeof fileEntry>[], sort: FileSort) =>
  Array.from(runToEnd(sortOrderJob(files, sort)), (i) => files[i]);

describe('sortOrderJob', () => {
  const files = [
    fileEntry('/a/b.txt', { size: 5, modified: 30, category: 'document' }),
    fileEntry('/a/A.jpg', { size: 9, modified: 10, category: 'image' }),
    fileEntry('/a/c.mp4', { size: 9, modified: 20, category: 'video' }),
    fileEntry('/a/d.tmp', { size: 1, modified: 20, category: 'other' }),
  ];

  it.each<[FileSort, string[]]>([
    // Equal sizes keep list order in both directions.
    [{ key: 'size', dir: 'desc' }, ['A.jpg', 'c.mp4', 'b.txt', 'd.tmp']],
    [{ key: 'size', dir: 'asc' }, ['d.tmp', 'b.txt', 'A.jpg', 'c.mp4']],
    [{ key: 'modified', dir: 'desc' }, ['b.txt', 'c.mp4', 'd.tmp', 'A.jpg']],
    [{ key: 'modified', dir: 'asc' }, ['A.jpg', 'c.mp4', 'd.tmp', 'b.txt']],
    // Locale-aware: capital A sorts with a, not before every lower-case letter.
    [{ key: 'name', dir: 'asc' }, ['A.jpg', 'b.txt', 'c.mp4', 'd.tmp']],
    [{ key: 'category', dir: 'asc' }, ['b.txt', 'A.jpg', 'd.tmp', 'c.mp4']],
  ])('%j', (sort, want) => {
    expect(names(sorted(files, sort))).toEqual(want);
  });

  it('matches a stable built-in sort on a large list and does not touch its input', () => {
    let seed = 7;
    const rand = (n: number) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
    const big = Array.from({ length: 5000 }, (_, i) =>
      fileEntry(`/d/f${rand(500)}.bin`, { size: rand(100), modified: i }),
    );
    const before = big.slice();
    for (const sort of [
      { key: 'size', dir: 'desc' },
      { key: 'name', dir: 'asc' },
    ] as FileSort[]) {
      const want = big
        .slice()
        .sort((a, b) => (sort.key === 'size' ? b.size - a.size : new Intl.Collator().compare(a.name, b.name)));
      expect(sorted(big, sort)).toEqual(want);
    }
    expect(big).toEqual(before);
  });

  it('yields on a large list instead of finishing in one step', () => {
    const big = Array.from({ length: 50000 }, (_, i) => fileEntry(`/f${i}`, { size: i % 97 }));
    const job = sortOrderJob(big, { key: 'size', dir: 'desc' });
    expect(job.next().done).toBe(false);
    expect(runToEnd(job)).toHaveLength(50000);
  });
});

describe('filterJob', () => {
  const files = [
    fileEntry('/home/me/Photos/Beach.JPG'),
    fileEntry('/home/me/Music/song.mp3'),
    // A record whose name is not the end of its path still matches by name.
    fileEntry('/home/me/x/renamed', { name: 'Original.txt' }),
  ];
  const hay = fileHaystack;

  it.each([
    ['', ['Beach.JPG', 'song.mp3', 'Original.txt']],
    ['beach', ['Beach.JPG']],
    ['PHOTOS', ['Beach.JPG']],
    ['home/me', ['Beach.JPG', 'song.mp3', 'Original.txt']],
    ['original', ['Original.txt']],
    ['renamed', ['Original.txt']],
    // Spaces are part of the filter.
    [' ', []],
    ['nothing', []],
  ])('%j keeps %j', (filter, want) => {
    expect(names(runToEnd(filterJob(files, hay, filter)))).toEqual(want);
  });

  it('walks a given order, so filtering after sorting keeps the sort', () => {
    const order = Uint32Array.from([2, 0, 1]);
    expect(names(runToEnd(filterJob(files, hay, '', order)))).toEqual(['Original.txt', 'Beach.JPG', 'song.mp3']);
    expect(names(runToEnd(filterJob(files, hay, 'me', order)))).toEqual(['Original.txt', 'Beach.JPG', 'song.mp3']);
  });

  it('keeps the work of a dropped job for the next filter of the same list', () => {
    const big = Array.from({ length: 30000 }, (_, i) => fileEntry(`/d/file${i}.txt`));
    const first = filterJob(big, hay, 'file1');
    first.next();
    first.next();
    // Abandoned after two steps; the next filter finishes with a correct answer.
    expect(runToEnd(filterJob(big, hay, 'file29999'))).toEqual([big[29999]]);
    const step = runFor(filterJob(big, hay, 'file2999'), 1000);
    expect(step.done && step.value.length).toBe(11);
  });
});

describe('summarizeFiles', () => {
  it('sums sizes and counts categories in order of first appearance', () => {
    const s = summarizeFiles([
      fileEntry('/a', { size: 1, category: 'video' }),
      fileEntry('/b', { size: 2, category: 'image' }),
      fileEntry('/c', { size: 3, category: 'video' }),
    ]);
    expect(s).toEqual({
      totalSize: 6,
      categories: [
        ['video', 2],
        ['image', 1],
      ],
    });
  });
});
