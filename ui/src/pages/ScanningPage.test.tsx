import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { renderApp, scanResult } from '../test/renderApp';
import { useAppStore } from '../store/useAppStore';

const bridge = installFakeBridge();
// The routes load their pages' code on first showing (a finished scan moves to the
// Dashboard); load it before any test is timed.
beforeAll(() => Promise.all([import('./ScanningPage'), import('./DashboardPage')]));
beforeEach(() => {
  bridge().handle('cancel_scan', () => null);
});

const progress = (scanned: number, skipped_dirs: number, current_path: string, skipped_files = 0) =>
  act(() => bridge().emit('scan_progress', { scanned, skipped_dirs, current_path, skipped_files }));

async function openScanning() {
  renderApp('/scanning', { scanning: true });
  await screen.findByRole('heading', { name: 'Scanning…' });
  await waitFor(() => expect(bridge().listenerCount('scan_progress')).toBe(1));
}

describe('Scanning page', () => {
  it('shows the live count, the skipped folders and files and the current file', async () => {
    await openScanning();
    expect(screen.queryByText('files found')).toBeNull();
    await progress(1500, 0, '/home/me/a/very/long/path/file.txt');
    expect(screen.getByTestId('scanned-count').textContent).toBe((1500).toLocaleString());
    expect(screen.getByText('files found')).toBeTruthy();
    expect(screen.getByText('/home/me/a/very/long/path/file.txt')).toBeTruthy();
    expect(screen.queryByText(/folders skipped/)).toBeNull();
    expect(screen.queryByText(/files skipped/)).toBeNull();
    await progress(2000, 7, '/home/me/b.txt', 3);
    expect(screen.getByText('7 folders skipped')).toBeTruthy();
    expect(screen.getByText('3 files skipped: names not valid UTF-8')).toBeTruthy();
    expect(useAppStore.getState().scanProgress).toEqual({
      scanned: 2000,
      skipped_dirs: 7,
      current_path: '/home/me/b.txt',
      skipped_files: 3,
    });
  });

  it('cancels once, then waits for the scanner to stop', async () => {
    const user = userEvent.setup();
    await openScanning();
    await user.click(screen.getByRole('button', { name: 'Cancel Scan' }));
    expect(callsOf(bridge(), 'cancel_scan')).toHaveLength(1);
    expect(screen.getByRole('heading', { name: 'Cancelling…' })).toBeTruthy();
    expect(screen.getByText('Finishing current file, then stopping…')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Cancel Scan' })).toBeNull();
  });

  it.each(['Done', 'Cancelled'])('hides Cancel Scan once the last event says %s', async (last) => {
    await openScanning();
    await progress(500, 0, '/x/y');
    expect(screen.getByRole('button', { name: 'Cancel Scan' })).toBeTruthy();
    // A small scan's only event carries the total and the closing word.
    await progress(812, 0, last);
    expect(screen.queryByRole('button', { name: 'Cancel Scan' })).toBeNull();
    expect(screen.getByText(last)).toBeTruthy();
    expect(screen.getByTestId('scanned-count').textContent).toBe('812');
  });

  it('moves to the Dashboard when the result arrives and stops listening', async () => {
    await openScanning();
    act(() => useAppStore.getState().setScanResult(scanResult({ total_files: 4 })));
    expect(await screen.findByRole('heading', { name: 'Analysis Report' })).toBeTruthy();
    expect(window.location.hash).toBe('#/dashboard');
    await waitFor(() => expect(bridge().listenerCount('scan_progress')).toBe(0));
    // An event still in flight no longer reaches the store.
    bridge().emit('scan_progress', { scanned: 9, skipped_dirs: 0, current_path: 'Done', skipped_files: 0 });
    expect(useAppStore.getState().scanProgress).toBeNull();
  });
});
