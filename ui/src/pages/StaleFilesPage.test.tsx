import '../test/virtualViewport';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '../store/useAppStore';
import { renderApp, scanResult } from '../test/renderApp';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { agedFiles, daysAgo, deleteResult, fileEntry } from '../test/files';
import { sendShortcut, tableColumn, tableLength, tableRows } from '../test/tables';
import type { FileEntry } from '../types/native';
import { daysSince } from './StaleFilesPage';

const bridge = installFakeBridge();
// The routes load their pages' code on first showing; load it before any test is timed.
beforeAll(() => Promise.all([import('./StaleFilesPage'), import('./RecentFilesPage'), import('./LargeTempPage')]));
beforeEach(() => localStorage.clear());

const KB = 1024;

async function open(route: string, heading: string, files: FileEntry[] = []) {
  renderApp(route, { scanResult: scanResult({ files }) });
  await screen.findByRole('heading', { name: heading });
}

const pressed = (name: string) => screen.getByRole('button', { name }).getAttribute('aria-pressed');

describe('Stale Files', () => {
  const stale = [
    fileEntry('/home/me/old/report.pdf', { size: 30 * KB, modified: daysAgo(900), category: 'document' }),
    fileEntry('/home/me/old/tape.wav', { size: 10 * KB, modified: daysAgo(800), category: 'audio' }),
    fileEntry('/home/me/keep/photo.jpg', { size: 20 * KB, modified: daysAgo(400), category: 'image' }),
  ];
  const names = () => tableColumn('Stale files', 1);
  const select = (user: ReturnType<typeof userEvent.setup>, name: string) =>
    user.click(screen.getByRole('checkbox', { name: `Select ${name}` }));

  // Scanned in another order than the page lists them, with a fresh file among them.
  async function openStale(list = stale) {
    const scanned = [...list].reverse();
    scanned.splice(1, 0, fileEntry('/home/me/new.txt', { modified: daysAgo(3) }));
    await open('/stale', 'Stale Files', scanned);
    await waitFor(() => expect(tableRows('Stale files').length).toBeGreaterThan(0));
  }

  it('opens on 6 months, oldest first; a new key sorts ascending', async () => {
    const user = userEvent.setup();
    await openStale();
    expect(callsOf(bridge(), 'get_stale_files')).toEqual([]);
    expect(pressed('6 mo')).toBe('true');
    expect(names()).toEqual(['report.pdf', 'tape.wav', 'photo.jpg']);
    await user.click(screen.getByRole('button', { name: 'Size' }));
    expect(names()).toEqual(['tape.wav', 'photo.jpg', 'report.pdf']);
    await user.click(screen.getByRole('button', { name: 'Size' }));
    expect(names()).toEqual(['report.pdf', 'photo.jpg', 'tape.wav']);
  });

  it('shows 500 of 700 rows but selects and counts all 700', async () => {
    const user = userEvent.setup();
    await openStale(agedFiles(700, 'Archive', false));
    expect(tableLength('Stale files')).toBe(500);
    expect(tableRows('Stale files').length).toBeLessThan(60);
    await user.click(screen.getByRole('button', { name: 'Select All' }));
    expect(screen.getByRole('button', { name: 'Delete 700 · 700 KB' })).toBeTruthy();
    expect(screen.getByText('700 selected · 700 shown')).toBeTruthy();
    const header = screen.getByRole('checkbox', { name: 'Select all shown' }) as HTMLInputElement;
    expect(header.checked).toBe(true);
    await user.click(screen.getByRole('button', { name: 'Deselect All' }));
    expect(screen.queryByRole('button', { name: /^Delete/ })).toBeNull();
  });

  it('keeps its chips whatever the filter, and Ctrl+A selects only what is shown', async () => {
    const user = userEvent.setup();
    await openStale();
    await user.type(screen.getByPlaceholderText('Filter stale files…'), 'old/');
    expect(names()).toEqual(['report.pdf', 'tape.wav']);
    expect(screen.getByText('3 files')).toBeTruthy();
    expect(screen.getByText('60 KB')).toBeTruthy();

    act(() => sendShortcut('select-all-shortcut'));
    expect(screen.getByText('2 selected · 2 shown')).toBeTruthy();
    const header = screen.getByRole('checkbox', { name: 'Select all shown' }) as HTMLInputElement;
    expect(header.checked).toBe(true);
    act(() => sendShortcut('escape'));
    expect(screen.getByText('0 selected · 2 shown')).toBeTruthy();

    await select(user, 'tape.wav');
    expect(header.getAttribute('data-indeterminate')).toBe('true');
  });

  it('judges Select All by the files shown, not by how many are selected', async () => {
    const user = userEvent.setup();
    await openStale([
      ...stale,
      fileEntry('/home/me/keep/clip.mp4', { size: KB, modified: daysAgo(300), category: 'video' }),
    ]);
    await select(user, 'report.pdf');
    await select(user, 'tape.wav');
    // Two selected files hidden by the filter, two others shown and not selected.
    await user.type(screen.getByPlaceholderText('Filter stale files…'), 'keep/');
    expect(names()).toEqual(['photo.jpg', 'clip.mp4']);
    const header = screen.getByRole('checkbox', { name: 'Select all shown' }) as HTMLInputElement;
    expect(screen.getByText('2 selected · 2 shown')).toBeTruthy();
    expect(header.checked).toBe(false);
    expect(header.getAttribute('data-indeterminate')).toBe('true');
    await user.click(screen.getByRole('button', { name: 'Select All' }));
    expect(header.checked).toBe(true);
    expect(screen.getByRole('button', { name: 'Delete 2 · 21 KB' })).toBeTruthy();

    await user.click(screen.getByRole('button', { name: 'Deselect All' }));
    expect(screen.getByText('0 selected · 2 shown')).toBeTruthy();
    await user.click(header);
    expect(screen.getByRole('button', { name: 'Deselect All' })).toBeTruthy();
  });

  it('deletes hidden selected files too, in list order, and drops what went', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => deleteResult(2));
    await openStale();
    await select(user, 'photo.jpg');
    await select(user, 'report.pdf');
    await user.type(screen.getByPlaceholderText('Filter stale files…'), 'tape');
    expect(names()).toEqual(['tape.wav']);
    act(() => sendShortcut('delete-shortcut'));

    await screen.findByText('Deleted 2 files.');
    expect(callsOf(bridge(), 'delete_files')).toEqual([
      { paths: ['/home/me/old/report.pdf', '/home/me/keep/photo.jpg'] },
    ]);
    expect(useAppStore.getState().undoStack[0].summary).toBe('Moved 2 stale files to Trash');
    await user.clear(screen.getByPlaceholderText('Filter stale files…'));
    expect(names()).toEqual(['tape.wav']);
    expect(screen.getByText('0 selected · 1 shown')).toBeTruthy();
  });

  it('keeps the list and the selection when nothing was deleted, and failed files always', async () => {
    const user = userEvent.setup();
    let answer = deleteResult(0, ['/home/me/old/tape.wav']);
    bridge().handle('delete_files', () => answer);
    await openStale();
    await select(user, 'tape.wav');
    await user.click(screen.getByRole('button', { name: 'Delete 1 · 10 KB' }));
    await screen.findByText('Deleted 0 files. 1 errors.');
    expect(names()).toHaveLength(3);
    expect(screen.getByText('1 selected · 3 shown')).toBeTruthy();
    expect(useAppStore.getState().undoStack).toEqual([]);

    answer = deleteResult(1, ['/home/me/old/tape.wav']);
    await select(user, 'photo.jpg');
    await user.click(screen.getByRole('button', { name: 'Delete 2 · 30 KB' }));
    await screen.findByText('Deleted 1 files. 1 errors.');
    expect(names()).toEqual(['report.pdf', 'tape.wav']);
    expect(useAppStore.getState().undoStack[0].summary).toBe('Moved 1 stale file to Trash');
  });

  it('clears the selection on a new period or scan and says when nothing is stale', async () => {
    const user = userEvent.setup();
    await openStale();
    await select(user, 'tape.wav');
    await user.click(screen.getByRole('button', { name: '2 yr' }));
    await waitFor(() => expect(names()).toEqual(['report.pdf', 'tape.wav']));
    expect(screen.getByText('0 selected · 2 shown')).toBeTruthy();
    await select(user, 'tape.wav');
    const fresh = [fileEntry('/home/me/new.txt', { modified: daysAgo(3) })];
    act(() => useAppStore.getState().setScanResult(scanResult({ files: fresh })));
    expect(await screen.findByText('No files older than 730 days')).toBeTruthy();
  });

  it('keeps a trashed file out of the list until the next scan', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => deleteResult(1));
    await openStale();
    await select(user, 'tape.wav');
    await user.click(screen.getByRole('button', { name: 'Delete 1 · 10 KB' }));
    await screen.findByText('Deleted 1 files.');
    expect(names()).toEqual(['report.pdf', 'photo.jpg']);

    // Another period, and the page opened again: both derive the list from the scan anew.
    await user.click(screen.getByRole('button', { name: '2 yr' }));
    await waitFor(() => expect(names()).toEqual(['report.pdf']));
    await user.click(screen.getByRole('button', { name: 'Recent Files' }));
    await screen.findByRole('heading', { name: 'Recent Files' });
    await user.click(screen.getByRole('button', { name: 'Stale Files' }));
    await screen.findByRole('heading', { name: 'Stale Files' });
    await waitFor(() => expect(names()).toEqual(['report.pdf', 'photo.jpg']));
    expect(screen.getByText('2 files')).toBeTruthy();

    // A new scan is what is on disk now: its files are all listed.
    const files = useAppStore.getState().scanResult!.files;
    act(() => useAppStore.getState().setScanResult(scanResult({ files: [...files] })));
    await waitFor(() => expect(names()).toEqual(['report.pdf', 'tape.wav', 'photo.jpg']));
  });

  it('shows the age in whole days in the date tooltip', async () => {
    const user = userEvent.setup();
    await openStale([fileEntry('/home/me/x.txt', { modified: daysAgo(200 + 5 / 24) })]);
    const row = screen.getByRole('table', { name: 'Stale files' }).querySelector('tr[data-index]')!;
    await user.hover(
      within(row as HTMLElement)
        .getAllByRole('cell')[4]
        .querySelector('span')!,
    );
    expect((await screen.findByRole('tooltip')).textContent).toBe('200 days ago');
  });

  it.each([
    [daysAgo(10 + 5 / 24), 10],
    [daysAgo(0.5), 0],
    [daysAgo(365), 365],
  ])('daysSince(%i) is %i', (modified, want) => {
    expect(daysSince(modified)).toBe(want);
  });

  it('needs a scan', async () => {
    renderApp('/stale');
    expect(await screen.findByText('Run a scan first to detect stale files.', {})).toBeTruthy();
  });
});

describe('a file sent to the trash from one list', () => {
  it('is in no other list of the same scan', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', ({ paths }) => deleteResult(paths.length));
    const oldMovie = fileEntry('/home/me/old/movie.mkv', { size: 900 * KB, modified: daysAgo(900), category: 'video' });
    const newMovie = fileEntry('/home/me/new/movie.mkv', { size: 800 * KB, modified: daysAgo(2), category: 'video' });
    const note = fileEntry('/home/me/new/note.txt', { size: KB, modified: daysAgo(1) });
    renderApp('/stale', {
      scanResult: scanResult({ files: [oldMovie, newMovie, note] }),
      largeFiles: [oldMovie, newMovie],
    });
    await screen.findByRole('heading', { name: 'Stale Files' });
    await user.click(await screen.findByRole('checkbox', { name: 'Select movie.mkv' }));
    await user.click(screen.getByRole('button', { name: /^Delete 1/ }));
    await screen.findByText('Deleted 1 files.');

    // The large files were found before: the one gone is not among them.
    await user.click(screen.getByRole('button', { name: 'Large & Temp' }));
    await waitFor(() => expect(tableColumn('Large files', 6)).toEqual(['/home/me/new/movie.mkv']));
    await user.click(screen.getByRole('checkbox', { name: 'Select movie.mkv' }));
    await user.click(screen.getByRole('button', { name: /^Delete selected/ }));
    await screen.findByText('Deleted 1 files.');

    await user.click(screen.getByRole('button', { name: 'Recent Files' }));
    await waitFor(() => expect(tableColumn('Recent files', 0)).toEqual(['note.txt']));
  });
});
