import { describe, expect, it } from 'vitest';
import { scanResult } from '../../test/renderApp';
import {
  duplicatesCard,
  emptyFoldersCard,
  largeFilesCard,
  pieLabelText,
  storageSlices,
  type AnalysisSummary,
} from './dashboardModel';

const MiB = 1024 * 1024;
const summary = (over: Partial<AnalysisSummary> = {}): AnalysisSummary => ({
  duplicateGroups: 0,
  wastedBytes: 0,
  largeFilesCount: 0,
  emptyFoldersCount: 0,
  ...over,
});

describe('storage slices', () => {
  it('has one slice per category holding bytes, in chart order, coloured by category', () => {
    const slices = storageSlices(
      scanResult({ others_size: 5, images_size: 1, audio_size: 0, archives_size: 3, temp_size: 99 }),
    );
    expect(slices).toEqual([
      { name: 'Images', category: 'image', value: 1, fill: '#42a5f5' },
      { name: 'Archives', category: 'archive', value: 3, fill: '#ffa726' },
      { name: 'Others', category: 'other', value: 5, fill: '#78909c' },
    ]);
  });

  it('is empty for a result without bytes', () => {
    expect(storageSlices(scanResult({ total_files: 3 }))).toEqual([]);
  });

  it.each([
    [1, '100%'],
    [0.04, '4%'],
    [0.0399, null],
    [0.03, null],
    [0.125, '13%'],
    [0, null],
  ])('a slice with share %d is labelled %j', (share, text) => {
    expect(pieLabelText(share)).toBe(text);
  });
});

describe('quick action texts', () => {
  it.each([
    [null, false, 1234567, { description: `${(1234567).toLocaleString()} files scanned`, badge: null }],
    [null, true, 10, { description: 'Finding duplicates in background…', badge: null }],
    [summary(), false, 10, { description: 'No duplicates found', badge: null }],
    [
      summary({ duplicateGroups: 3, wastedBytes: 1536 }),
      false,
      10,
      { description: '3 groups · 1.5 KB recoverable', badge: '3 groups' },
    ],
  ])('duplicates with summary %o, searching %s', (s, searching, total, text) => {
    expect(duplicatesCard(s, searching, total)).toEqual(text);
  });

  it.each([
    [null, 10 * MiB, 'Sort by size and identify space hogs', null],
    [null, 10 * MiB + 1, '10 MB in temp junk alone', null],
    [summary({ largeFilesCount: 50 }), 99 * MiB, '50 large files found', '50 files'],
    [summary(), 0, '0 large files found', null],
  ])('large files with summary %o and %d temp bytes', (s, temp, description, badge) => {
    expect(largeFilesCard(s, temp)).toEqual({ description, badge });
  });

  it.each([
    [null, 'Remove leftover empty directories', null],
    [summary(), 'No empty folders', null],
    [summary({ emptyFoldersCount: 4 }), '4 empty folders found', '4 found'],
  ])('empty folders with summary %o', (s, description, badge) => {
    expect(emptyFoldersCard(s)).toEqual({ description, badge });
  });
});
