import type { NavigateFunction } from 'react-router-dom';
import { invoke } from '../../bridge';
import { useAppStore } from '../../store/useAppStore';
import { LARGE_FILES_COUNT, searchDuplicates } from '../../lib/findings';
import type { AnalysisSummary } from './dashboardModel';
import { searchPath } from './dashboardModel';

const store = () => useAppStore.getState();

function emptyFolderArgs() {
  const s = store();
  return { path: searchPath(s.selectedDrive, s.customPath), opts: s.scanOptions };
}

export type AnalyzeAllOutcome = { summary: AnalysisSummary } | { error: string };

/**
 * Large files and empty folders together, then duplicates; each phase raises
 * and clears its own flags, whatever its calls answer.
 */
export async function analyzeAll(): Promise<AnalyzeAllOutcome> {
  store().setAnalyzing(true);
  // Both calls are awaited even when one fails, so the lock lifts only once
  // nothing of this phase is still running.
  const [large, empty] = await Promise.allSettled([
    invoke('find_large_files', { n: LARGE_FILES_COUNT }),
    invoke('find_empty_folders', emptyFolderArgs()),
  ]);
  if (large.status === 'fulfilled' && empty.status === 'fulfilled') {
    store().setLargeFiles(large.value);
    store().setEmptyFolders(empty.value);
  }
  store().setAnalyzing(false);
  if (large.status === 'rejected') return { error: String(large.reason) };
  if (empty.status === 'rejected') return { error: String(empty.reason) };

  store().setDuplicateScanning(true);
  store().setFindingDuplicates(true);
  let groups;
  try {
    groups = await invoke('find_duplicates');
    store().setDuplicates(groups);
  } catch (err) {
    return { error: String(err) };
  } finally {
    store().setDuplicateScanning(false);
    store().setFindingDuplicates(false);
  }
  return {
    summary: {
      duplicateGroups: groups.length,
      wastedBytes: groups.reduce((sum, g) => sum + g.wasted_bytes, 0),
      largeFilesCount: large.value.length,
      emptyFoldersCount: empty.value.length,
    },
  };
}

/** The Duplicates page shows the search running; it owns any error from here on. */
export async function findDuplicates(navigate: NavigateFunction): Promise<void> {
  const search = searchDuplicates();
  navigate('/duplicates');
  await search;
}

/** Rejects with the error text; the page stays and the store is unchanged. */
export async function reviewLargeFiles(navigate: NavigateFunction): Promise<void> {
  const files = await invoke('find_large_files', { n: LARGE_FILES_COUNT });
  store().setLargeFiles(files);
  navigate('/large-files');
}

/** Rejects with the error text; the page stays and the store is unchanged. */
export async function cleanUpEmptyFolders(navigate: NavigateFunction): Promise<void> {
  const folders = await invoke('find_empty_folders', emptyFolderArgs());
  store().setEmptyFolders(folders);
  navigate('/cleanup');
}

/** The Image Organizer opens at once and receives the dates when they come. */
export function organizeImages(navigate: NavigateFunction): void {
  invoke('get_image_dates').then(
    (dates) => store().setImageDates(dates),
    () => {
      // A failure leaves the dates the store already holds.
    },
  );
  navigate('/organizer');
}
