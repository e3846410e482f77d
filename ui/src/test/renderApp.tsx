import { render } from '@testing-library/react';
import App from '../App';
import { INITIAL_STATE, useAppStore, type AppState } from '../store/useAppStore';
import type { ScanResult } from '../types/native';

/** Renders the whole page at `route` with the store set to `state`. */
export function renderApp(route: string, state: Partial<AppState> = {}) {
  useAppStore.setState({ ...INITIAL_STATE, ...state });
  window.location.hash = `#${route}`;
  return render(<App />);
}

export function scanResult(over: Partial<ScanResult> = {}): ScanResult {
  return {
    total_files: 0,
    total_size: 0,
    images: 0,
    images_size: 0,
    videos: 0,
    videos_size: 0,
    audio: 0,
    audio_size: 0,
    documents: 0,
    documents_size: 0,
    archives: 0,
    archives_size: 0,
    others: 0,
    others_size: 0,
    temp_files: 0,
    temp_size: 0,
    cancelled: false,
    files: [],
    ...over,
  };
}
