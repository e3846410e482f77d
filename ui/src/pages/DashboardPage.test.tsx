import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { deferred } from '../test/deferred';
import { renderApp, scanResult } from '../test/renderApp';
import { fileEntry } from '../test/files';
import { DEFAULT_SCAN_OPTIONS, useAppStore } from '../store/useAppStore';
import type { DriveInfo, DuplicateGroup, FileEntry, ImageDateInfo } from '../types/native';

const MiB = 1024 * 1024;
const file = (path: string, size: number): FileEntry => fileEntry(path, { size, extension: 'bin' });
const group = (size: number, count: number): DuplicateGroup => ({
  hash: String(size).padStart(64, '0'),
  size,
  count,
  files: Array.from({ length: count }, (_, i) => file(`/d/${size}-${i}`, size)),
  wasted_bytes: (count - 1) * size,
});
const DRIVE: DriveInfo = {
  path: '/media/me/Data',
  label: 'Data (/media/me/Data)',
  drive_type: 'fixed',
  total_bytes: 10,
  free_bytes: 5,
  used_bytes: 5,
};
const RESULT = scanResult({ total_files: 1234, total_size: 5 * MiB, images: 7, images_size: 5 * MiB });

const bridge = installFakeBridge();
beforeAll(async () => {
  // The pages the journeys below pass through.
  await Promise.all([
    import('./DashboardPage'),
    import('./DuplicatesPage'),
    import('./ImageOrganizerPage'),
    import('./HomePage'),
    import('./ScanningPage'),
    import('./LargeTempPage'),
    import('./EmptyFoldersPage'),
    import('./SpaceVisualizerPage'),
  ]);
});
beforeEach(() => {
  localStorage.clear();
});
afterEach(() => {
  vi.useRealTimers();
});

const flags = () => {
  const s = useAppStore.getState();
  return { analyzing: s.analyzing, findingDuplicates: s.findingDuplicates };
};
const IDLE = { analyzing: false, findingDuplicates: false };

async function openDashboard(state = {}) {
  renderApp('/dashboard', { scanResult: RESULT, lastScanPath: '/home/me', ...state });
  await screen.findByRole('heading', { name: 'Analysis Report' });
}

/** Holds each analysis command until the test answers it. */
function holdAnalysis() {
  const large = deferred<FileEntry[]>();
  const empty = deferred<string[]>();
  const dups = deferred<DuplicateGroup[]>();
  bridge().handle('find_large_files', () => large.promise);
  bridge().handle('find_empty_folders', () => empty.promise);
  bridge().handle('find_duplicates', () => dups.promise);
  return { large, empty, dups };
}

describe('Analyze All', () => {
  it('runs large files and empty folders together, then duplicates, and sums up', async () => {
    const user = userEvent.setup();
    const { large, empty, dups } = holdAnalysis();
    await openDashboard({ lastScanPath: DRIVE.path, drives: [DRIVE] });
    await user.click(screen.getByRole('button', { name: 'Analyze All' }));

    expect(callsOf(bridge(), 'find_large_files')).toEqual([{ n: 50 }]);
    expect(callsOf(bridge(), 'find_empty_folders')).toEqual([{ path: '/media/me/Data', opts: DEFAULT_SCAN_OPTIONS }]);
    expect(callsOf(bridge(), 'find_duplicates')).toHaveLength(0);
    expect(flags()).toEqual({ ...IDLE, analyzing: true });
    expect(screen.getByRole('button', { name: 'Analyzing…' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'New Scan' })).toHaveProperty('disabled', true);
    expect(screen.getByText('Fast analysis in progress…')).toBeTruthy();
    expect(screen.getByText('Finding large files & empty folders · 0s')).toBeTruthy();

    // One answer alone stores nothing.
    await act(async () => large.resolve([file('/a', 9), file('/b', 5)]));
    expect(useAppStore.getState().largeFiles).toEqual([]);
    expect(flags().analyzing).toBe(true);

    await act(async () => empty.resolve(['/media/me/Data/empty']));
    expect(useAppStore.getState().largeFiles.map((f) => f.path)).toEqual(['/a', '/b']);
    expect(useAppStore.getState().emptyFolders).toEqual(['/media/me/Data/empty']);
    expect(flags()).toEqual({ analyzing: false, findingDuplicates: true });
    expect(callsOf(bridge(), 'find_duplicates')).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Finding duplicates…' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'New Scan' })).toHaveProperty('disabled', false);
    expect(screen.getByText('Finding duplicates in background…')).toBeTruthy();
    expect(screen.queryByText('Fast analysis in progress…')).toBeNull();
    expect(screen.queryByText('Analysis complete')).toBeNull();

    const groups = [group(1024, 3), group(512, 2)];
    await act(async () => dups.resolve(groups));
    expect(useAppStore.getState().duplicates).toEqual(groups);
    expect(flags()).toEqual(IDLE);
    expect(screen.getByText('Analysis complete')).toBeTruthy();
    expect(screen.getByText('2 groups · 2.5 KB recoverable')).toBeTruthy();
    expect(screen.getByText('2 groups')).toBeTruthy();
    expect(screen.getByText('2 large files found')).toBeTruthy();
    expect(screen.getByText('2 files')).toBeTruthy();
    expect(screen.getByText('1 empty folders found')).toBeTruthy();
    expect(screen.getByText('1 found')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Analyze All' })).toHaveProperty('disabled', false);
  });

  it.each(['find_large_files', 'find_empty_folders'])(
    'stops after the first phase, storing neither answer, when %s fails',
    async (failing) => {
      const user = userEvent.setup();
      const { large, empty } = holdAnalysis();
      await openDashboard();
      await user.click(screen.getByRole('button', { name: 'Analyze All' }));
      // The failing call answers first; the lock holds until the other one has answered too.
      await act(async () => (failing === 'find_large_files' ? large : empty).reject('Permission denied (os error 13)'));
      expect(flags().analyzing).toBe(true);
      await act(async () => (failing === 'find_large_files' ? empty.resolve(['/e']) : large.resolve([file('/a', 1)])));

      expect(flags()).toEqual(IDLE);
      expect(useAppStore.getState().largeFiles).toEqual([]);
      expect(useAppStore.getState().emptyFolders).toEqual([]);
      expect(callsOf(bridge(), 'find_duplicates')).toHaveLength(0);
      expect(screen.getByText('Permission denied (os error 13)')).toBeTruthy();
      expect(screen.queryByText('Analysis complete')).toBeNull();
      expect(callsOf(bridge(), 'find_empty_folders')[0].path).toBe('/home/me');
    },
  );

  it('keeps the first answers and shows no summary when the duplicate search fails', async () => {
    const user = userEvent.setup();
    const { large, empty, dups } = holdAnalysis();
    await openDashboard({ lastScanPath: '/home/me/Photos', duplicates: [group(8, 2)] });
    await user.click(screen.getByRole('button', { name: 'Analyze All' }));
    expect(callsOf(bridge(), 'find_empty_folders')[0].path).toBe('/home/me/Photos');
    await act(async () => {
      large.resolve([file('/a', 1)]);
      empty.resolve([]);
    });
    await act(async () => dups.reject('task 7 panicked with message boom'));
    expect(flags()).toEqual(IDLE);
    expect(useAppStore.getState().largeFiles).toHaveLength(1);
    expect(useAppStore.getState().duplicates).toEqual([group(8, 2)]);
    expect(screen.getByText('task 7 panicked with message boom')).toBeTruthy();
    expect(screen.queryByText('Analysis complete')).toBeNull();
  });

  it('counts the elapsed seconds of the first phase and drops them when it ends', async () => {
    await openDashboard();
    vi.useFakeTimers();
    act(() => useAppStore.getState().setAnalyzing(true));
    expect(screen.getByText('Finding large files & empty folders · 0s')).toBeTruthy();
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByText('Finding large files & empty folders · 1s')).toBeTruthy();
    act(() => vi.advanceTimersByTime(1500));
    expect(screen.getByText('Finding large files & empty folders · 2s')).toBeTruthy();
    act(() => useAppStore.getState().setAnalyzing(false));
    expect(screen.queryByText(/Finding large files & empty folders/)).toBeNull();
    act(() => useAppStore.getState().setAnalyzing(true));
    expect(screen.getByText('Finding large files & empty folders · 0s')).toBeTruthy();
  });
});

describe('cards and tiles', () => {
  it('Review Files stores the 50 largest files, then opens Large & Temp', async () => {
    const user = userEvent.setup();
    bridge().handle('find_large_files', () => [file('/big', 99)]);
    await openDashboard();
    await user.click(screen.getByRole('button', { name: /^Large & Temp Files/ }));
    await waitFor(() => expect(window.location.hash).toBe('#/large-files'));
    expect(callsOf(bridge(), 'find_large_files')[0]).toEqual({ n: 50 });
    expect(useAppStore.getState().largeFiles.map((f) => f.path)).toEqual(['/big']);
  });

  it.each<[RegExp, 'find_large_files' | 'find_empty_folders']>([
    [/^Large & Temp Files/, 'find_large_files'],
    [/^Empty Folders.*Clean Up/, 'find_empty_folders'],
    [/Temp Junk/, 'find_large_files'],
    [/^Temp Files.*Clean$/, 'find_large_files'],
  ])('%s stays on the Dashboard with the error when %s fails', async (name, cmd) => {
    const user = userEvent.setup();
    bridge().handle(cmd, () => {
      throw 'No such file or directory (os error 2)';
    });
    await openDashboard({ largeFiles: [file('/kept', 1)], emptyFolders: ['/kept'] });
    const target = name.source.startsWith('^Temp Files')
      ? screen.getByRole('button', { name: 'Clean' })
      : screen.getByRole('button', { name });
    await user.click(target);
    expect(await screen.findByText('No such file or directory (os error 2)')).toBeTruthy();
    expect(window.location.hash).toBe('#/dashboard');
    expect(useAppStore.getState().largeFiles.map((f) => f.path)).toEqual(['/kept']);
    expect(useAppStore.getState().emptyFolders).toEqual(['/kept']);
  });

  it('Clean Up stores the empty folders of the scanned folder, then opens Empty Folders', async () => {
    const user = userEvent.setup();
    bridge().handle('find_empty_folders', () => ['/home/me/x/empty']);
    await openDashboard({
      lastScanPath: '/home/me/x',
      scanOptions: { ...DEFAULT_SCAN_OPTIONS, extra_exclude: ['tmp'] },
    });
    await user.click(screen.getByRole('button', { name: /^Empty Folders.*Clean Up/ }));
    await waitFor(() => expect(window.location.hash).toBe('#/cleanup'));
    expect(callsOf(bridge(), 'find_empty_folders')[0]).toEqual({
      path: '/home/me/x',
      opts: { ...DEFAULT_SCAN_OPTIONS, extra_exclude: ['tmp'] },
    });
    expect(useAppStore.getState().emptyFolders).toEqual(['/home/me/x/empty']);
  });

  it('Find Duplicates opens the Duplicates page at once and fills it when the search answers', async () => {
    const user = userEvent.setup();
    const dups = deferred<DuplicateGroup[]>();
    bridge().handle('find_duplicates', () => dups.promise);
    await openDashboard();
    await user.click(screen.getByRole('button', { name: /^Duplicate Files/ }));
    expect(window.location.hash).toBe('#/duplicates');
    expect(flags()).toEqual({ ...IDLE, findingDuplicates: true });
    await act(async () => dups.resolve([group(4, 2)]));
    expect(useAppStore.getState().duplicates).toEqual([group(4, 2)]);
    expect(flags()).toEqual(IDLE);
  });

  it('a failed duplicate search from the card leaves the groups and clears the flag', async () => {
    const user = userEvent.setup();
    bridge().handle('find_duplicates', () => {
      throw 'boom';
    });
    await openDashboard({ duplicates: [group(4, 2)] });
    await user.click(screen.getByRole('button', { name: /^Duplicate Files/ }));
    await waitFor(() => expect(flags()).toEqual(IDLE));
    expect(useAppStore.getState().duplicates).toEqual([group(4, 2)]);
  });

  it.each([/^40\s*Images/, /^Images.*Organize$/])(
    'the images entry %s opens the Image Organizer before the dates arrive',
    async (name) => {
      const user = userEvent.setup();
      const dates = deferred<ImageDateInfo[]>();
      bridge().handle('get_image_dates', () => dates.promise);
      renderApp('/dashboard', { scanResult: { ...RESULT, images: 40 } });
      await screen.findByRole('heading', { name: 'Analysis Report' });
      const target = name.source.startsWith('^40')
        ? screen.getByRole('button', { name })
        : screen.getByRole('button', { name: 'Organize' });
      await user.click(target);
      expect(window.location.hash).toBe('#/organizer');
      const info: ImageDateInfo = {
        path: '/p.jpg',
        name: 'p.jpg',
        size: 1,
        exif_date: null,
        fallback_date: '2024:01:01 00:00:00',
        has_exif: false,
      };
      await act(async () => dates.resolve([info]));
      expect(useAppStore.getState().imageDates).toEqual([info]);
    },
  );

  it.each([
    [/^1,234\s*Total Files/, '#/space'],
    [/^5 MB\s*Total Size/, '#/space'],
  ])('the tile %s leads to %s', async (name, hash) => {
    const user = userEvent.setup();
    await openDashboard();
    await user.click(screen.getByRole('button', { name }));
    expect(window.location.hash).toBe(hash);
  });

  it('New Scan goes back Home', async () => {
    const user = userEvent.setup();
    bridge().handle('list_drives', () => []);
    await openDashboard();
    await user.click(screen.getByRole('button', { name: 'New Scan' }));
    expect(window.location.hash).toBe('#/');
  });
});

describe('answers for an earlier scan', () => {
  it('are dropped when a new scan began, and the flags they held go with it', async () => {
    const user = userEvent.setup();
    const oldDups = deferred<DuplicateGroup[]>();
    const oldDates = deferred<ImageDateInfo[]>();
    bridge().handle('find_duplicates', () => oldDups.promise);
    bridge().handle('get_image_dates', () => oldDates.promise);
    bridge().handle('list_drives', () => []);
    bridge().handle('pick_folder', () => '/home/me/Other');
    bridge().handle('scan_directory', () => scanResult({ total_files: 2 }));
    await openDashboard({ scanResult: { ...RESULT, images: 40 } });
    await user.click(screen.getByRole('button', { name: /^40\s*Images/ }));
    await user.click(await screen.findByRole('button', { name: 'Dashboard' }));
    await user.click(await screen.findByRole('button', { name: /^Duplicate Files/ }));
    expect(flags().findingDuplicates).toBe(true);

    // While both are still running, the user scans another folder.
    await user.click(screen.getByRole('button', { name: 'Home' }));
    await user.click(await screen.findByRole('button', { name: 'Pick Folder' }));
    await screen.findByRole('button', { name: 'Analyze All' });
    expect(within(screen.getByRole('main')).getByText('/home/me/Other')).toBeTruthy();
    expect(flags()).toEqual(IDLE);
    expect(screen.queryByText('Finding duplicates…')).toBeNull();
    expect(screen.getByRole('button', { name: 'Analyze All' })).toHaveProperty('disabled', false);

    const old: ImageDateInfo = {
      path: '/home/me/p.jpg',
      name: 'p.jpg',
      size: 1,
      exif_date: null,
      fallback_date: '',
      has_exif: false,
    };
    await act(async () => {
      oldDups.resolve([group(4, 2)]);
      oldDates.resolve([old]);
    });
    let s = useAppStore.getState();
    expect([s.duplicates, s.imageDates, s.findingDuplicates]).toEqual([[], [], false]);

    // A search for the new scan is a search of its own.
    bridge().handle('find_duplicates', () => [group(8, 2)]);
    await user.click(screen.getByRole('button', { name: /^Duplicate Files/ }));
    await waitFor(() => expect(useAppStore.getState().duplicates).toEqual([group(8, 2)]));
    s = useAppStore.getState();
    expect(callsOf(bridge(), 'find_duplicates')).toHaveLength(2);
    expect(s.findingDuplicates).toBe(false);
  });
});

describe('what the page shows', () => {
  it('invites a scan when there is no result', async () => {
    const user = userEvent.setup();
    bridge().handle('list_drives', () => []);
    renderApp('/dashboard');
    expect(await screen.findByText('No scan results yet')).toBeTruthy();
    const main = within(screen.getByRole('main'));
    expect(main.getByText('Scan a drive from Home to unlock the dashboard.')).toBeTruthy();
    await user.click(main.getByRole('button', { name: 'Go to Home' }));
    expect(window.location.hash).toBe('#/');
  });

  it('names the drive, marks a partial scan and shows the totals of the result', async () => {
    await openDashboard({
      lastScanPath: DRIVE.path,
      drives: [DRIVE],
      scanResult: { ...RESULT, cancelled: true, temp_files: 2, temp_size: 3 * MiB, videos: 1, videos_size: 2048 },
    });
    const main = within(screen.getByRole('main'));
    expect(main.getByText('Data (/media/me/Data)')).toBeTruthy();
    expect(main.getByText('Partial scan')).toBeTruthy();
    expect(screen.getByText('1,234')).toBeTruthy();
    expect(screen.getByText('7 files · 5 MB')).toBeTruthy();
    expect(screen.getByText('1 files · 2 KB')).toBeTruthy();
    expect(screen.getByText('2 files · 3 MB')).toBeTruthy();
    expect(screen.getByText('Images 5 MB')).toBeTruthy();
    expect(screen.getByText('Videos 2 KB')).toBeTruthy();
    expect(screen.getByText('1,234 files scanned')).toBeTruthy();
    expect(screen.getByText('Sort by size and identify space hogs')).toBeTruthy();
  });

  it('shows no partial mark for a complete scan and names an unknown source', async () => {
    await openDashboard({ lastScanPath: null });
    expect(screen.queryByText('Partial scan')).toBeNull();
    expect(screen.getByText('Unknown')).toBeTruthy();
  });

  it('names and searches what was scanned, whichever drive is chosen on Home since', async () => {
    const user = userEvent.setup();
    const { large, empty, dups } = holdAnalysis();
    // A folder was scanned; a drive card was clicked afterwards without scanning.
    await openDashboard({
      lastScanPath: '/home/me/Photos',
      customPath: '/home/me/Photos',
      drives: [DRIVE],
      selectedDrive: DRIVE,
    });
    const main = within(screen.getByRole('main'));
    expect(main.getByText('/home/me/Photos')).toBeTruthy();
    expect(main.queryByText(DRIVE.label)).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Analyze All' }));
    expect(callsOf(bridge(), 'find_empty_folders')[0].path).toBe('/home/me/Photos');
    await act(async () => {
      large.resolve([]);
      empty.resolve([]);
      dups.resolve([]);
    });
  });

  it('searches no empty folders without a scanned folder, never the whole file system', async () => {
    const user = userEvent.setup();
    const { large, dups } = holdAnalysis();
    await openDashboard({ lastScanPath: null });
    await user.click(screen.getByRole('button', { name: 'Analyze All' }));
    await act(async () => large.resolve([]));
    await act(async () => dups.resolve([]));
    expect(await screen.findByText('No empty folders')).toBeTruthy();
    expect(callsOf(bridge(), 'find_empty_folders')).toHaveLength(0);
  });
});
