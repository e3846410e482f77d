import type { NavigateFunction } from 'react-router-dom';
import { invoke } from '../../bridge';
import { errorText } from '../../lib/errors';
import { markScan, useAppStore } from '../../store/useAppStore';
import { scannedPlace } from '../../store/scannedPlace';
import { LARGE_FILES_COUNT, searchDuplicates } from '../../lib/findings';
import type { AnalysisSummary } from './dashboardModel';
import { ROUTE } from '../../routePaths';

const store = () => useAppStore.getState();

/** Empty folders below the scanned folder; none to look for without one (never the whole "/"). */
function findEmptyFolders(): Promise<string[]> {
  const place = scannedPlace(store());
  if (!place) return Promise.resolve([]);
  return invoke('find_empty_folders', { path: place.path, opts: store().scanOptions });
}

/** What Analyze All found, why it stopped, or null when a new scan began meanwhile (nothing to show). */
export type AnalyzeAllOutcome = { summary: AnalysisSummary } | { error: string } | null;

/**
 * Large files and empty folders together, then duplicates; each phase raises
 * and clears its own flag, whatever its calls answer.
 */
export async function analyzeAll(): Promise<AnalyzeAllOutcome> {
  const scan = markScan();
  store().setAnalyzing(true);
  // Both calls are awaited even when one fails, so the lock lifts only once
  // nothing of this phase is still running.
  const [large, empty] = await Promise.allSettled([
    invoke('find_large_files', { n: LARGE_FILES_COUNT }),
    findEmptyFolders(),
  ]);
  // A new scan has lowered the flag and wants none of these answers.
  if (!scan.stillCurrent()) return null;
  if (large.status === 'fulfilled' && empty.status === 'fulfilled') {
    store().setLargeFiles(large.value);
    store().setEmptyFolders(empty.value);
  }
  store().setAnalyzing(false);
  if (large.status === 'rejected') return { error: errorText(large.reason) };
  if (empty.status === 'rejected') return { error: errorText(empty.reason) };

  let groups;
  try {
    groups = await searchDuplicates();
  } catch (err) {
    return { error: errorText(err) };
  }
  if (!groups) return null;
  return {
    summary: {
      duplicateGroups: groups.length,
      wastedBytes: groups.reduce((sum, g) => sum + g.wasted_bytes, 0),
      largeFilesCount: large.value.length,
      emptyFoldersCount: empty.value.length,
    },
  };
}

/** The Duplicates page shows the search running, and its error if it fails. */
export function findDuplicates(navigate: NavigateFunction): void {
  searchDuplicates().catch(() => {});
  navigate(ROUTE.duplicates);
}

/** Rejects with the error text; the page stays and the store is unchanged. */
export async function reviewLargeFiles(navigate: NavigateFunction): Promise<void> {
  const scan = markScan();
  const files = await invoke('find_large_files', { n: LARGE_FILES_COUNT });
  if (!scan.stillCurrent()) return;
  store().setLargeFiles(files);
  navigate(ROUTE.largeTemp);
}

/** Rejects with the error text; the page stays and the store is unchanged. */
export async function cleanUpEmptyFolders(navigate: NavigateFunction): Promise<void> {
  const scan = markScan();
  const folders = await findEmptyFolders();
  if (!scan.stillCurrent()) return;
  store().setEmptyFolders(folders);
  navigate(ROUTE.emptyFolders);
}

/** The Image Organizer opens at once and receives the dates when they come. */
export function organizeImages(navigate: NavigateFunction): void {
  const scan = markScan();
  invoke('get_image_dates').then(
    (dates) => {
      if (scan.stillCurrent()) store().setImageDates(dates);
    },
    () => {
      // A failure leaves the dates the store already holds.
    },
  );
  navigate(ROUTE.imageOrganizer);
}
