import { describe, expect, it } from 'vitest';
import { fileEntry } from '../test/files';
import type { FileEntry } from '../types/native';
import { filesByAgeJob, type AgeCommand } from './filesByAge';
import { runToEnd } from './sliced';

const NOW = 1_765_000_000;
const DAY = 86400;

// The commands' rule, written the plain way: filter, then a stable sort.
function reference(files: FileEntry[], command: AgeCommand, days: number, now: number): FileEntry[] {
  const cutoff = now - days * DAY;
  if (command === 'get_recent_files')
    return files.filter((f) => f.modified >= cutoff).sort((a, b) => b.modified - a.modified);
  return files.filter((f) => f.modified > 0 && f.modified < cutoff).sort((a, b) => a.modified - b.modified);
}

const at = (name: string, modified: number) => fileEntry(`/s/${name}`, { modified });
const names = (list: FileEntry[] | null) => list?.map((f) => f.name);
const derive = (files: FileEntry[], command: AgeCommand, days: number) =>
  runToEnd(filesByAgeJob(files, command, days, NOW));

describe('filesByAgeJob', () => {
  const edge = [
    at('a', NOW - 200 * DAY),
    at('zero', 0),
    at('cut180', NOW - 180 * DAY), // exactly on the cutoff: recent, not stale
    at('b', NOW - 400 * DAY),
    at('future', NOW + 5 * DAY),
    at('c', NOW - 200 * DAY), // same time as a: stays after it
    at('d', NOW - 181 * DAY),
    at('e', NOW - 400 * DAY),
  ];

  it.each([
    ['get_stale_files', 180, ['b', 'e', 'a', 'c', 'd']],
    ['get_recent_files', 180, ['future', 'cut180']],
    ['get_stale_files', 0, ['b', 'e', 'a', 'c', 'd', 'cut180']],
    ['get_recent_files', 0, ['future']],
    ['get_stale_files', -10, ['b', 'e', 'a', 'c', 'd', 'cut180', 'future']],
    ['get_recent_files', 730, ['future', 'cut180', 'd', 'a', 'c', 'b', 'e']],
  ] as const)('%s for %i days keeps the command order', (command, days, want) => {
    expect(names(derive(edge, command, days))).toEqual(want);
  });

  it('answers the scan’s own records, not copies', () => {
    const got = derive(edge, 'get_stale_files', 180)!;
    expect(got[0]).toBe(edge[3]);
  });

  it('matches the plain rule on a large shuffled list, times spread over both digits', () => {
    let seed = 7;
    const rand = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const files = Array.from({ length: 20_000 }, (_, i) =>
      at(`f${i}`, rand() < 0.05 ? 0 : NOW - Math.floor(rand() * 3000) * DAY + (i % 3) * 70_000),
    );
    for (const command of ['get_stale_files', 'get_recent_files'] as const)
      for (const days of [7, 90, 180, 730])
        expect(names(derive(files, command, days))).toEqual(names(reference(files, command, days, NOW)));
  });

  it('sorts times beyond 32 bits by comparison, still stably', () => {
    const files = [at('far', 2 ** 40), at('near', NOW + DAY), at('far2', 2 ** 40), at('old', NOW - 9 * DAY)];
    expect(names(derive(files, 'get_recent_files', 30))).toEqual(['far', 'far2', 'near', 'old']);
  });

  it('gives up on times it cannot compare exactly', () => {
    expect(derive([at('huge', 2 ** 60), at('a', NOW)], 'get_recent_files', 30)).toBeNull();
    expect(derive([at('a', NOW)], 'get_stale_files', 1.5)).toBeNull();
  });

  it('handles an empty scan', () => {
    expect(derive([], 'get_stale_files', 180)).toEqual([]);
  });
});
