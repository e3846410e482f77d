import { invoke } from '../bridge';
import { useAppStore } from '../store/useAppStore';

/** How many of the largest files the Large & Temp page lists. */
export const LARGE_FILES_COUNT = 50;

/**
 * Searches the scan for duplicates into the store, raising the searching
 * flag at once (before the first await) and lowering it whatever the answer.
 * A failed search keeps the groups already shown.
 */
export async function searchDuplicates(): Promise<void> {
  const store = useAppStore.getState();
  store.setFindingDuplicates(true);
  try {
    useAppStore.getState().setDuplicates(await invoke('find_duplicates'));
  } catch {
    // The page can search again.
  } finally {
    useAppStore.getState().setFindingDuplicates(false);
  }
}
