import { invoke } from '../bridge';

/** The folder the user picks in the native chooser; null when cancelled, or when the chooser failed. */
export function chooseFolder(): Promise<string | null> {
  return invoke('pick_folder').catch(() => null);
}
