import { describe, expect, it } from 'vitest';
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
  const gio = (p: string) => `${p}: Error trashing file ${p}: Permission denied`;

  it.each<[string, string[], string[], string[]]>([
    ['all gone', ['/a', '/b'], [], ['/a', '/b']],
    ['one failed', ['/a', '/b', '/c'], [gio('/b')], ['/a', '/c']],
    ['all failed', ['/a', '/b'], [gio('/a'), gio('/b')], []],
    // "/x: y" failed, "/x" did not, although the error also begins with "/x: ".
    ['a path that begins another', ['/x', '/x: y'], [gio('/x: y')], ['/x']],
    ['both of those failed', ['/x', '/x: y'], [gio('/x'), gio('/x: y')], []],
    // Asked twice: the first went, the second found nothing.
    ['a path asked twice', ['/a', '/a'], ['/a: No such file or directory'], ['/a']],
    // An error that names no requested path: nothing is known.
    ['an unreadable error', ['/a', '/b'], ['something went wrong'], []],
  ])('%s', (_, requested, errors, gone) => {
    const result = { deleted: requested.length - errors.length, errors };
    expect([...deletedPaths(requested, result)].sort()).toEqual(gone);
  });
});
