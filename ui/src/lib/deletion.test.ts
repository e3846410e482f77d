import { describe, expect, it } from 'vitest';
import { deleteResult } from '../test/files';
import { deletedPaths, movedToTrashSummary } from './deletion';

describe('movedToTrashSummary', () => {
  it.each([
    [2, 'duplicate', 'Moved 2 duplicates to Trash'],
    [1, 'duplicate', 'Moved 1 duplicate to Trash'],
    [1, 'file', 'Moved 1 file to Trash'],
    [3, 'stale file', 'Moved 3 stale files to Trash'],
  ])('%i %s', (n, noun, want) => {
    expect(movedToTrashSummary(n, noun)).toBe(want);
  });
});

describe('deletedPaths', () => {
  it.each<[string, string[], string[], string[]]>([
    ['all gone', ['/a', '/b'], [], ['/a', '/b']],
    ['one failed', ['/a', '/b', '/c'], ['/b'], ['/a', '/c']],
    ['all failed', ['/a', '/b'], ['/a', '/b'], []],
    // The error text "/x: y: …" also begins with "/x: ", but only "/x: y" failed.
    ['a path that begins another', ['/x', '/x: y'], ['/x: y'], ['/x']],
    ['both of those failed', ['/x', '/x: y'], ['/x', '/x: y'], []],
    // Asked twice: the first went, the second found nothing.
    ['a path asked twice', ['/a', '/a'], ['/a'], ['/a']],
    ['a path asked twice, failed twice', ['/a', '/a'], ['/a', '/a'], []],
  ])('%s', (_, requested, failed, gone) => {
    const result = deleteResult(requested.length - failed.length, failed);
    expect([...deletedPaths(requested, result)].sort()).toEqual(gone);
  });

  it('goes by the failed paths, not by what the error texts say', () => {
    const result = { deleted: 1, errors: ['/a: something went wrong'], failed_paths: ['/b'] };
    expect([...deletedPaths(['/a', '/b'], result)]).toEqual(['/a']);
  });
});
