import { invoke } from '../bridge';
import { markScan, useAppStore } from '../store/useAppStore';
import type { DuplicateGroup } from '../types/native';
import { errorText } from './errors';

/** How many of the largest files the Large & Temp page lists. */
export const LARGE_FILES_COUNT = 50;

let running: { epoch: number; search: Promise<DuplicateGroup[] | null> } | null = null;

/**
 * The one duplicate search, whichever page starts it. It raises
 * `findingDuplicates` at once (before the first await) and lowers it when
 * the search ends; the groups go into the store, a failure into
 * `duplicatesError` for the Duplicates page (the groups already shown stay).
 * A call while a search of this scan runs joins that search.
 *
 * Resolves with the groups, or with null when a new scan began meanwhile:
 * the answer describes the earlier scan's files and is dropped (the new scan
 * has lowered the flag itself). Rejects with the error text.
 */
export function searchDuplicates(): Promise<DuplicateGroup[] | null> {
  const { scanEpoch, findingDuplicates } = useAppStore.getState();
  if (findingDuplicates && running?.epoch === scanEpoch) return running.search;
  const search = runSearch();
  running = { epoch: scanEpoch, search };
  const forget = () => {
    if (running?.search === search) running = null;
  };
  search.then(forget, forget);
  return search;
}

async function runSearch(): Promise<DuplicateGroup[] | null> {
  const scan = markScan();
  const { setFindingDuplicates, setDuplicatesError } = useAppStore.getState();
  setFindingDuplicates(true);
  setDuplicatesError(null);
  try {
    const groups = await invoke('find_duplicates');
    if (!scan.stillCurrent()) return null;
    useAppStore.getState().setDuplicates(groups);
    return groups;
  } catch (err) {
    if (!scan.stillCurrent()) return null;
    const text = errorText(err);
    useAppStore.getState().setDuplicatesError(text);
    throw text;
  } finally {
    if (scan.stillCurrent()) useAppStore.getState().setFindingDuplicates(false);
  }
}
