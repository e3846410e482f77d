import '../test/virtualViewport';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '../store/useAppStore';
import { renderApp, scanResult } from '../test/renderApp';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { daysAgo, fileEntry, filesByAge } from '../test/files';
import { tableColumn, tableLength, tableRows } from '../test/tables';

const bridge = installFakeBridge();
// The route loads the page's code on first showing; load it before any test is timed.
beforeAll(() => import('./RecentFilesPage'));
beforeEach(() => localStorage.clear());

async function open(route: string, heading: string) {
  renderApp(route, { scanResult: scanResult() });
  await screen.findByRole('heading', { name: heading });
}

const pressed = (name: string) => screen.getByRole('button', { name }).getAttribute('aria-pressed');

describe('Recent Files', () => {
  it('asks for 30 days first and again for another period', async () => {
    const user = userEvent.setup();
    bridge().handle('get_recent_files', ({ days }) =>
      days === 7 ? [] : [fileEntry('/home/me/a.txt', { modified: daysAgo(1) })],
    );
    await open('/recent', 'Recent Files');
    await waitFor(() => expect(tableColumn('Recent files', 0)).toEqual(['a.txt']));
    expect(pressed('30d')).toBe('true');

    await user.click(screen.getByRole('button', { name: '7d' }));
    expect(await screen.findByText('No files modified in the last 7 days')).toBeTruthy();
    expect(callsOf(bridge(), 'get_recent_files')).toEqual([{ days: 30 }, { days: 7 }]);
  });

  it('shows the 200 newest rows while the chips count every file shown', async () => {
    const user = userEvent.setup();
    bridge().handle('get_recent_files', () => filesByAge(250, 'Work', true));
    await open('/recent', 'Recent Files');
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

  it('keeps the list when a call is rejected, and needs a scan', async () => {
    const user = userEvent.setup();
    bridge().handle('get_recent_files', ({ days }) => {
      if (days === 90) throw 'busy';
      return [fileEntry('/home/me/a.txt', { modified: daysAgo(1) })];
    });
    await open('/recent', 'Recent Files');
    await waitFor(() => expect(tableRows('Recent files')).toHaveLength(1));
    await user.click(screen.getByRole('button', { name: '90d' }));
    await waitFor(() => expect(callsOf(bridge(), 'get_recent_files')).toHaveLength(2));
    expect(tableRows('Recent files')).toHaveLength(1);

    act(() => useAppStore.getState().setScanResult(null));
    expect(screen.getByText('Run a scan first to see recent files.')).toBeTruthy();
  });
});
