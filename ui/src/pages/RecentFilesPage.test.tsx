import '../test/virtualViewport';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '../store/useAppStore';
import { renderApp, scanResult } from '../test/renderApp';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { agedFiles, daysAgo, fileEntry } from '../test/files';
import { tableColumn, tableLength, tableRows } from '../test/tables';
import type { FileEntry } from '../types/native';

const bridge = installFakeBridge();
// The route loads the page's code on first showing; load it before any test is timed.
beforeAll(() => import('./RecentFilesPage'));
beforeEach(() => localStorage.clear());

async function open(route: string, heading: string, files: FileEntry[] = []) {
  renderApp(route, { scanResult: scanResult({ files }) });
  await screen.findByRole('heading', { name: heading });
}

const pressed = (name: string) => screen.getByRole('button', { name }).getAttribute('aria-pressed');

describe('Recent Files', () => {
  it('picks 30 days first and again for another period, from the scan itself', async () => {
    const user = userEvent.setup();
    const files = [
      fileEntry('/home/me/old.txt', { modified: daysAgo(40) }),
      fileEntry('/home/me/a.txt', { modified: daysAgo(10) }),
    ];
    await open('/recent', 'Recent Files', files);
    await waitFor(() => expect(tableColumn('Recent files', 0)).toEqual(['a.txt']));
    expect(pressed('30d')).toBe('true');
    // The scan's own record, not a copy.
    expect(screen.getByRole('row', { name: 'a.txt' })).toBeTruthy();

    await user.click(screen.getByRole('button', { name: '7d' }));
    expect(await screen.findByText('No files modified in the last 7 days')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: '90d' }));
    await waitFor(() => expect(tableColumn('Recent files', 0)).toEqual(['a.txt', 'old.txt']));
    expect(callsOf(bridge(), 'get_recent_files')).toEqual([]);
  });

  it('shows the 200 newest rows while the chips count every file shown', async () => {
    const user = userEvent.setup();
    // Scanned oldest first: the page lists them newest first.
    await open('/recent', 'Recent Files', agedFiles(250, 'Work', true).reverse());
    await waitFor(() => expect(tableLength('Recent files')).toBe(200));
    expect(tableColumn('Recent files', 0)[0]).toBe('f000.bin');
    expect(screen.getByText('250 files')).toBeTruthy();
    expect(screen.getByText('84 image')).toBeTruthy();
    expect(screen.getByText('250 KB')).toBeTruthy();

    // The filter narrows the chips too.
    await user.type(screen.getByPlaceholderText('Filter recent files…'), 'f00');
    await waitFor(() => expect(tableLength('Recent files')).toBe(10));
    expect(screen.getByText('10 files')).toBeTruthy();
    expect(screen.getByText('4 image')).toBeTruthy();
    expect(screen.getByText('10 of 250')).toBeTruthy();

    await user.clear(screen.getByPlaceholderText('Filter recent files…'));
    await user.type(screen.getByPlaceholderText('Filter recent files…'), 'nope');
    expect(screen.getByText('No recent files match "nope".')).toBeTruthy();
  });

  it('asks the command for times the page cannot compare exactly; a rejected call keeps the list', async () => {
    const user = userEvent.setup();
    bridge().handle('get_recent_files', ({ days }) => {
      if (days === 90) throw 'busy';
      return [fileEntry('/home/me/a.txt', { modified: daysAgo(1) })];
    });
    await open('/recent', 'Recent Files', [fileEntry('/home/me/far.txt', { modified: 2 ** 60 })]);
    await waitFor(() => expect(tableRows('Recent files')).toHaveLength(1));
    expect(tableColumn('Recent files', 0)).toEqual(['a.txt']);
    await user.click(screen.getByRole('button', { name: '90d' }));
    await waitFor(() => expect(callsOf(bridge(), 'get_recent_files')).toHaveLength(2));
    expect(tableRows('Recent files')).toHaveLength(1);

    act(() => useAppStore.getState().setScanResult(null));
    expect(screen.getByText('Run a scan first to see recent files.')).toBeTruthy();
  });
});
