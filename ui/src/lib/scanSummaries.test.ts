import { describe, expect, it } from 'vitest';
import { fileEntry } from '../test/files';
import { scanResult } from '../test/renderApp';
import type { FileEntry } from '../types/native';
import { extensionStats, extensionStatsJob } from '../pages/ReportPage/extensionStats';
import { filesByCategory, filesByCategoryJob } from '../pages/BatchRenamePage/renameRules';
import { tempFiles, tempFilesJob } from '../pages/LargeTempPage/tempFiles';
import { buildFolderTree, folderTreeJob } from '../pages/SpaceVisualizerPage/folderTree';
import { scanSummary } from './scanSummaries';
import { runToEnd, type SlicedJob } from './sliced';

/** Runs a job one step per slice, as the page does when every slice runs out of time; counts the pauses. */
function stepped<T>(job: SlicedJob<T>): { value: T; pauses: number } {
  let pauses = 0;
  for (;;) {
    const step = job.next();
    if (step.done) return { value: step.value, pauses };
    pauses++;
  }
}

// Ten thousand files in runs of one folder, as a scan lists them, with some
// folders seen again later and files beside and outside the root.
const CATEGORIES = ['image', 'video', 'audio', 'document', 'archive', 'other', 'unknown'];
const EXTENSIONS = ['jpg', 'mp4', '', 'log', 'tmp', 'pdf'];
const FILES: FileEntry[] = Array.from({ length: 10_000 }, (_, i) => {
  const folder = i % 997 === 0 ? '/elsewhere' : i % 13 === 0 ? '/r' : `/r/top${(i >> 6) % 7}/mid${(i >> 8) % 3}/leaf${i >> 5}`;
  const ext = EXTENSIONS[i % EXTENSIONS.length];
  return fileEntry(`${folder}/f${i}${ext ? `.${ext}` : ''}`, {
    size: (i * 7919) % 100_003,
    category: CATEGORIES[i % CATEGORIES.length],
    is_temp: ext === 'log' || ext === 'tmp',
  });
});

describe('summaries worked out in slices', () => {
  const scan = scanResult({ files: FILES });
  const trashed = new Set([FILES[4].path, FILES[10].path]);
  it.each([
    ['folder tree', () => folderTreeJob(FILES, '/r'), () => buildFolderTree(FILES, '/r')],
    ['extension statistics', () => extensionStatsJob(FILES), () => extensionStats(FILES)],
    ['files by category', () => filesByCategoryJob(FILES), () => filesByCategory(FILES)],
    ['temporary files', () => tempFilesJob(scan, trashed), () => tempFiles(scan, trashed)],
  ] as [string, () => SlicedJob<unknown>, () => unknown][])('%s equal the one-go result', (_, job, oneGo) => {
    const { value, pauses } = stepped(job());
    expect(pauses).toBeGreaterThan(0);
    expect(value).toEqual(oneGo());
  });
});

describe('scan summaries', () => {
  it('are worked out once per scan and key, and kept apart by both', () => {
    const a = scanResult({ files: FILES });
    const b = scanResult({ files: FILES });
    let made = 0;
    const job = function* () {
      made++;
      yield;
      return { made };
    };
    const first = runToEnd(scanSummary(a, 'k', job));
    // Kept: no work, no pause, the same value.
    expect(stepped(scanSummary(a, 'k', job))).toEqual({ value: first, pauses: 0 });
    expect(runToEnd(scanSummary(a, 'k', job))).toBe(first);
    expect(runToEnd(scanSummary(a, 'other', job))).toEqual({ made: 2 });
    expect(runToEnd(scanSummary(b, 'k', job))).toEqual({ made: 3 });
  });

  it('keep nothing from a job that was dropped half-way', () => {
    const scan = scanResult({ files: [] });
    let made = 0;
    const job = function* () {
      made++;
      yield;
      return made;
    };
    const dropped = scanSummary(scan, 'k', job);
    dropped.next();
    dropped.return(0);
    expect(runToEnd(scanSummary(scan, 'k', job))).toBe(2);
  });
});
