import type { NavigateFunction } from 'react-router-dom';
import { invoke } from '../../bridge';
import { errorText } from '../../lib/errors';
import { useAppStore } from '../../store/useAppStore';
import { ROUTE } from '../../routePaths';

/** What Home shows when a scan could not be run at all. */
export interface HomeLocationState {
  scanError?: string;
}

/**
 * Scans `path` with the stored options: the Scanning page shows the progress,
 * the Dashboard the answer. The flags are reset whichever page is showing
 * when the call settles.
 */
export async function startScan(path: string, navigate: NavigateFunction): Promise<void> {
  useAppStore.getState().beginScan(path);
  navigate(ROUTE.scanning);
  try {
    const result = await invoke('scan_directory', { path, opts: useAppStore.getState().scanOptions });
    useAppStore.getState().setScanResult(result);
    navigate(ROUTE.dashboard);
  } catch (err) {
    // A rejected call has no result to show: back to Home with the reason,
    // rather than leaving the Scanning page spinning.
    const state: HomeLocationState = { scanError: errorText(err) };
    navigate(ROUTE.home, { state });
  } finally {
    const s = useAppStore.getState();
    s.setScanning(false);
    s.setScanProgress(null);
  }
}
