import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { deferred } from '../test/deferred';
import { renderApp, scanResult } from '../test/renderApp';
import { DEFAULT_SCAN_OPTIONS, useAppStore } from '../store/useAppStore';
import type { DriveInfo, ScanResult } from '../types/native';

const GiB = 1024 ** 3;
const ROOT: DriveInfo = {
  path: '/',
  label: 'Local Disk (/)',
  drive_type: 'fixed',
  total_bytes: 100 * GiB,
  free_bytes: 25 * GiB,
  used_bytes: 75 * GiB,
};
const STICK: DriveInfo = {
  path: '/media/me/STICK',
  label: 'STICK (/media/me/STICK)',
  drive_type: 'removable',
  total_bytes: 0,
  free_bytes: 0,
  used_bytes: 0,
};

const bridge = installFakeBridge();
// The pages a scan moves through load lazily; load them once up front.
beforeAll(async () => {
  await Promise.all([import('./HomePage'), import('./ScanningPage'), import('./DashboardPage')]);
});
beforeEach(() => {
  localStorage.clear();
  bridge().handle('list_drives', () => [ROOT, STICK]);
});

const mainButton = () => screen.getByRole('button', { name: /^(Select a drive|Scan |Scanning…)/ });
// A card is named by its words, the drive's label first.
const cardName = (label: string) => (name: string) => name.startsWith(`${label} `);
const card = (label: string) => screen.getByRole('button', { name: cardName(label) });
describe('drives', () => {
  it('lists the drives with their usage and selects one card at a time', async () => {
    const user = userEvent.setup();
    renderApp('/');
    expect(await screen.findByText('Local Disk (/)')).toBeTruthy();
    expect(screen.getByText('75%')).toBeTruthy();
    expect(screen.getByText('Removable')).toBeTruthy();
    expect(screen.getByText('0%')).toBeTruthy();
    expect(screen.getByText('0 B / 0 B')).toBeTruthy();
    expect(screen.getByText('75 GB / 100 GB')).toBeTruthy();
    // A card's name holds all of its words, so speaking any of them finds it.
    expect(screen.getByRole('button', { name: 'Local Disk (/) Fixed 75 GB / 100 GB 75% used' })).toBeTruthy();

    expect(mainButton().textContent).toBe('Select a drive');
    expect(mainButton()).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'Pick Folder' })).toHaveProperty('disabled', false);

    await user.click(card(ROOT.label));
    expect(useAppStore.getState().selectedDrive).toEqual(ROOT);
    expect(card(ROOT.label).getAttribute('aria-pressed')).toBe('true');
    expect(mainButton().textContent).toBe('Scan Local Disk (/)');
    expect(screen.getByText('75 GB used · 100 GB total')).toBeTruthy();

    await user.click(card(STICK.label));
    expect(useAppStore.getState().selectedDrive).toEqual(STICK);
    expect(card(ROOT.label).getAttribute('aria-pressed')).toBe('false');

    // Clicking the selected card clears the choice.
    await user.click(card(STICK.label));
    expect(useAppStore.getState().selectedDrive).toBeNull();
    expect(mainButton().textContent).toBe('Select a drive');
  });

  it('shows the loading state, then an empty list with a Refresh that asks again', async () => {
    const user = userEvent.setup();
    const first = deferred<DriveInfo[]>();
    bridge().handle('list_drives', () => first.promise);
    renderApp('/');
    expect(await screen.findByText('Detecting drives…')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Refresh drive list' })).toHaveProperty('disabled', true);
    await act(async () => first.resolve([]));
    expect(await screen.findByText('No drives detected.')).toBeTruthy();

    bridge().handle('list_drives', () => [ROOT]);
    await user.click(screen.getByRole('button', { name: 'Refresh' }));
    expect(await screen.findByText('Local Disk (/)')).toBeTruthy();
    expect(callsOf(bridge(), 'list_drives')).toHaveLength(2);
  });

  it('keeps the previous list when a refresh fails', async () => {
    const user = userEvent.setup();
    renderApp('/');
    await screen.findByText('Local Disk (/)');
    bridge().handle('list_drives', () => {
      throw 'no mounts';
    });
    await user.click(screen.getByRole('button', { name: 'Refresh drive list' }));
    await waitFor(() =>
      expect(screen.getByRole('button', { name: 'Refresh drive list' })).toHaveProperty('disabled', false),
    );
    expect(screen.getByText('Local Disk (/)')).toBeTruthy();
    expect(useAppStore.getState().drives).toEqual([ROOT, STICK]);
  });
});

describe('scan options', () => {
  it('toggles an option chip and keeps the choice in the store', async () => {
    const user = userEvent.setup();
    renderApp('/');
    const chip = await screen.findByRole('button', { name: /^Skip Hidden/ });
    expect(chip.getAttribute('aria-pressed')).toBe('true');
    await user.click(chip);
    expect(useAppStore.getState().scanOptions).toEqual({ ...DEFAULT_SCAN_OPTIONS, skip_hidden: false });
    expect(screen.getByRole('button', { name: /^Skip Hidden/ }).getAttribute('aria-pressed')).toBe('false');
  });

  it('adds trimmed exclusions once, with Enter or the add button, and removes them', async () => {
    const user = userEvent.setup();
    renderApp('/');
    await user.click(await screen.findByRole('button', { name: 'Custom exclusions' }));
    expect(screen.getByText('No custom exclusions added.')).toBeTruthy();
    const field = screen.getByPlaceholderText('e.g. /media/me/Backups or folder name');

    await user.type(field, '  node_modules  {Enter}');
    expect(useAppStore.getState().scanOptions.extra_exclude).toEqual(['node_modules']);
    expect(field).toHaveProperty('value', '');
    expect(screen.getByRole('button', { name: 'Custom exclusions (1)' })).toBeTruthy();

    // Already listed: nothing changes and the text stays for correcting.
    await user.type(field, 'node_modules');
    await user.click(screen.getByRole('button', { name: 'Add exclusion' }));
    expect(useAppStore.getState().scanOptions.extra_exclude).toEqual(['node_modules']);
    expect(field).toHaveProperty('value', 'node_modules');

    await user.clear(field);
    await user.type(field, '/media/me/Backups');
    await user.click(screen.getByRole('button', { name: 'Add exclusion' }));
    expect(useAppStore.getState().scanOptions.extra_exclude).toEqual(['node_modules', '/media/me/Backups']);

    const chip = screen.getByText('node_modules').closest('.MuiChip-root') as HTMLElement;
    await user.click(within(chip).getByTestId('CancelIcon'));
    expect(useAppStore.getState().scanOptions.extra_exclude).toEqual(['/media/me/Backups']);
  });
});

describe('scanning', () => {
  const answer = scanResult({ total_files: 3, total_size: 30 });

  it('scans the selected drive: Scanning page while it runs, then the Dashboard', async () => {
    const user = userEvent.setup();
    const scan = deferred<ScanResult>();
    bridge().handle('scan_directory', () => scan.promise);
    renderApp('/', {
      customPath: '/old/folder',
      scanResult: scanResult(),
      // What an analysis of the previous scan found.
      duplicates: [{ hash: 'h', size: 1, count: 2, files: [], wasted_bytes: 1 }],
      largeFiles: [
        {
          path: '/old/folder/a',
          name: 'a',
          size: 9,
          extension: '',
          category: 'other',
          modified: 0,
          created: 0,
          is_temp: false,
        },
      ],
      emptyFolders: ['/old/folder/empty'],
      imageDates: [
        { path: '/old/folder/a.jpg', name: 'a.jpg', size: 1, exif_date: null, fallback_date: '', has_exif: false },
      ],
    });
    await user.click(await screen.findByRole('button', { name: cardName(ROOT.label) }));
    await user.click(mainButton());

    expect(await screen.findByRole('heading', { name: 'Scanning…' })).toBeTruthy();
    expect(window.location.hash).toBe('#/scanning');
    const s = useAppStore.getState();
    expect([s.scanning, s.scanResult, s.customPath, s.lastScanPath]).toEqual([true, null, null, '/']);
    expect([s.duplicates, s.largeFiles, s.emptyFolders, s.imageDates]).toEqual([[], [], [], []]);
    expect(callsOf(bridge(), 'scan_directory')[0]).toEqual({ path: '/', opts: DEFAULT_SCAN_OPTIONS });

    bridge().emit('scan_progress', { scanned: 500, skipped_dirs: 0, current_path: '/a/b', skipped_files: 0 });
    await act(async () => scan.resolve(answer));
    expect(await screen.findByRole('heading', { name: 'Analysis Report' })).toBeTruthy();
    expect(window.location.hash).toBe('#/dashboard');
    const after = useAppStore.getState();
    expect([after.scanning, after.scanProgress, after.scanResult]).toEqual([false, null, answer]);
  });

  it('scans a picked folder at once, forgetting the selected drive', async () => {
    const user = userEvent.setup();
    bridge().handle('pick_folder', () => '/home/me/Photos');
    bridge().handle('scan_directory', () => answer);
    renderApp('/', { selectedDrive: ROOT });
    await user.click(await screen.findByRole('button', { name: 'Pick Folder' }));
    expect(await screen.findByRole('heading', { name: 'Analysis Report' })).toBeTruthy();
    expect(screen.getAllByText('/home/me/Photos').length).toBeGreaterThan(0);
    const s = useAppStore.getState();
    expect([s.selectedDrive, s.customPath, s.lastScanPath]).toEqual([null, '/home/me/Photos', '/home/me/Photos']);
    expect(callsOf(bridge(), 'scan_directory')[0].path).toBe('/home/me/Photos');
  });

  it('starts nothing when the folder picker is dismissed', async () => {
    const user = userEvent.setup();
    bridge().handle('pick_folder', () => null);
    renderApp('/', { selectedDrive: ROOT });
    await user.click(await screen.findByRole('button', { name: 'Pick Folder' }));
    await waitFor(() => expect(callsOf(bridge(), 'pick_folder')).toHaveLength(1));
    expect(callsOf(bridge(), 'scan_directory')).toHaveLength(0);
    expect(useAppStore.getState().selectedDrive).toEqual(ROOT);
    expect(window.location.hash).toBe('#/');
  });

  it('returns to Home with the reason when the scan call is rejected', async () => {
    const user = userEvent.setup();
    bridge().handle('pick_folder', () => '/home/me');
    bridge().handle('scan_directory', () => {
      throw 'missing field `skip_temp`';
    });
    renderApp('/');
    await user.click(await screen.findByRole('button', { name: 'Pick Folder' }));
    expect(await screen.findByText('The scan could not run: missing field `skip_temp`')).toBeTruthy();
    expect(window.location.hash).toBe('#/');
    const s = useAppStore.getState();
    expect([s.scanning, s.scanProgress, s.scanResult]).toEqual([false, null, null]);
  });

  it('shows the scanning state on the buttons while a scan runs', async () => {
    renderApp('/', { scanning: true, selectedDrive: ROOT });
    expect((await screen.findByRole('button', { name: 'Scanning…' })).textContent).toBe('Scanning…');
    expect(mainButton()).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'Pick Folder' })).toHaveProperty('disabled', true);
  });
});
