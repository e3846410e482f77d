import '../test/virtualViewport';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '../store/useAppStore';
import { renderApp, scanResult } from '../test/renderApp';
import { deferred } from '../test/deferred';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { deleteResult, fileEntry } from '../test/files';
import { sendShortcut, tableColumn } from '../test/tables';
import type { DeleteResult } from '../types/native';

const bridge = installFakeBridge();
// The routes load their pages' code on first showing; load it before any test is timed.
beforeAll(() => Promise.all([import('./LargeTempPage'), import('./DashboardPage')]));
beforeEach(() => localStorage.clear());

const KB = 1024;
const large = [
  fileEntry('/home/me/Videos/holiday.mkv', { size: 900 * KB, modified: 1_700_000_000, category: 'video' }),
  fileEntry('/home/me/Backups/disk.iso', { size: 700 * KB, modified: 1_600_000_000, category: 'archive' }),
  fileEntry('/home/me/Pictures/beach.png', { size: 300 * KB, modified: 1_710_000_000, category: 'image' }),
  fileEntry('/home/me/Videos/clip.mp4', { size: 100 * KB, modified: 1_650_000_000, category: 'video' }),
];
const temp = [
  fileEntry('/home/me/build.log', { size: 2 * KB, is_temp: true }),
  fileEntry('/home/me/Thumbs.db', { size: 1 * KB, is_temp: true }),
];

async function open(state = {}) {
  // A scan of its own for each test: what went to the trash is kept beside the scan.
  renderApp('/large-files', { scanResult: scanResult({ files: [...large, ...temp] }), largeFiles: large, ...state });
  // The page's chunk loads on first use, slowly on a busy machine.
  await screen.findByRole('heading', { name: 'File Cleaner' });
}

const names = (table = 'Large files') => tableColumn(table, 2);
const select = (user: ReturnType<typeof userEvent.setup>, name: string) =>
  user.click(screen.getByRole('checkbox', { name: `Select ${name}` }));
const deleteButton = () => screen.getByRole('button', { name: /^Delete selected/ });

describe('sorting', () => {
  it('starts largest first; a header click flips its key, another key starts descending', async () => {
    const user = userEvent.setup();
    await open();
    expect(names()).toEqual(['holiday.mkv', 'disk.iso', 'beach.png', 'clip.mp4']);
    expect(tableColumn('Large files', 1)).toEqual(['1', '2', '3', '4']);

    await user.click(screen.getByRole('button', { name: 'Size' }));
    expect(names()).toEqual(['clip.mp4', 'beach.png', 'disk.iso', 'holiday.mkv']);

    await user.click(screen.getByRole('button', { name: 'Modified' }));
    expect(names()).toEqual(['beach.png', 'holiday.mkv', 'clip.mp4', 'disk.iso']);

    await user.click(screen.getByRole('button', { name: 'File Name' }));
    expect(names()).toEqual(['holiday.mkv', 'disk.iso', 'clip.mp4', 'beach.png']);
  });

  it('keeps the sort and the filter but not the selection across tabs', async () => {
    const user = userEvent.setup();
    await open();
    await user.click(screen.getByRole('button', { name: 'Size' }));
    await user.type(screen.getByPlaceholderText('Filter by name or path…'), 'home');
    await select(user, 'clip.mp4');
    expect(deleteButton().textContent).toBe('Delete selected (1) · 100 KB');

    await user.click(screen.getByRole('tab', { name: /Temp \/ Junk Files \(2\)/ }));
    expect(names('Temp and junk files')).toEqual(['Thumbs.db', 'build.log']);
    expect(screen.getByDisplayValue('home')).toBeTruthy();
    expect(deleteButton().textContent).toBe('Delete selected (0) · 0 B');
    expect(screen.getByText(/Temp\/junk files \(\.tmp, \.log, \.bak, thumbs\.db etc\.\) taking up/).textContent).toBe(
      'Temp/junk files (.tmp, .log, .bak, thumbs.db etc.) taking up 3 KB. Safe to delete in most cases.',
    );
  });
});

describe('selection', () => {
  it('selects only the filtered rows with the button and with Ctrl+A; Escape clears', async () => {
    const user = userEvent.setup();
    await open();
    await user.type(screen.getByPlaceholderText('Filter by name or path…'), 'videos');
    expect(names()).toEqual(['holiday.mkv', 'clip.mp4']);
    expect(screen.getByText('2 of 4')).toBeTruthy();

    await user.click(screen.getByRole('button', { name: 'Select all (filtered)' }));
    expect(deleteButton().textContent).toBe('Delete selected (2) · 1000 KB');

    act(() => sendShortcut('escape'));
    expect(deleteButton().textContent).toBe('Delete selected (0) · 0 B');

    act(() => sendShortcut('select-all-shortcut'));
    expect(deleteButton().textContent).toBe('Delete selected (2) · 1000 KB');
  });
});

describe('deleting', () => {
  it('moves the selection to the trash, offers the undo toast and drops the files', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => deleteResult(2));
    await open();
    await select(user, 'disk.iso');
    await select(user, 'clip.mp4');
    act(() => sendShortcut('delete-shortcut'));

    await screen.findByText('Deleted 2 files.');
    expect(callsOf(bridge(), 'delete_files')).toEqual([
      { paths: ['/home/me/Backups/disk.iso', '/home/me/Videos/clip.mp4'] },
    ]);
    expect(names()).toEqual(['holiday.mkv', 'beach.png']);
    expect(useAppStore.getState().largeFiles.map((f) => f.name)).toEqual(['holiday.mkv', 'beach.png']);
    const [entry] = useAppStore.getState().undoStack;
    expect(entry.summary).toBe('Moved 2 files to Trash');
    expect(entry.items).toEqual([
      { from: '/home/me/Backups/disk.iso', to: 'trash' },
      { from: '/home/me/Videos/clip.mp4', to: 'trash' },
    ]);
    expect(deleteButton().textContent).toBe('Delete selected (0) · 0 B');
  });

  it('keeps a file whose deletion failed in the list and counts the error', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => deleteResult(1, ['/home/me/Backups/disk.iso']));
    await open();
    await select(user, 'disk.iso');
    await select(user, 'clip.mp4');
    await user.click(deleteButton());

    const alert = await screen.findByText('Deleted 1 files. 1 errors.');
    expect(alert.closest('.MuiAlert-colorWarning')).toBeTruthy();
    expect(names()).toEqual(['holiday.mkv', 'disk.iso', 'beach.png']);
    expect(useAppStore.getState().undoStack[0].summary).toBe('Moved 1 file to Trash');
  });

  it('pushes no undo entry and keeps every row when nothing was deleted', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () =>
      deleteResult(0, ['/home/me/Videos/clip.mp4'], 'Error trashing file: No such file or directory'),
    );
    await open();
    await select(user, 'clip.mp4');
    await user.click(deleteButton());
    await screen.findByText('Deleted 0 files. 1 errors.');
    expect(useAppStore.getState().undoStack).toEqual([]);
    expect(names()).toHaveLength(4);
  });

  it('ignores Delete with nothing selected and while a deletion runs', async () => {
    const user = userEvent.setup();
    const answer = deferred<DeleteResult>();
    bridge().handle('delete_files', () => answer.promise);
    await open();
    act(() => sendShortcut('delete-shortcut'));
    expect(callsOf(bridge(), 'delete_files')).toHaveLength(0);

    await select(user, 'clip.mp4');
    act(() => sendShortcut('delete-shortcut'));
    act(() => sendShortcut('delete-shortcut'));
    await waitFor(() => expect(deleteButton().hasAttribute('disabled')).toBe(true));
    await user.click(screen.getByRole('button', { name: 'Select all' }));
    act(() => sendShortcut('delete-shortcut'));
    expect(callsOf(bridge(), 'delete_files')).toHaveLength(1);

    await act(async () => answer.resolve(deleteResult(1)));
    await screen.findByText('Deleted 1 files.');
  });

  it('drops trashed temp files from the Temp / Junk tab, from the Large tab too, and after a visit elsewhere', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => deleteResult(1));
    // The log is big enough to be among the largest files as well.
    await open({ largeFiles: [...large, temp[0]] });
    await user.click(screen.getByRole('tab', { name: /Temp \/ Junk Files \(2\)/ }));
    await select(user, 'build.log');
    await user.click(deleteButton());
    await screen.findByText('Deleted 1 files.');
    expect(names('Temp and junk files')).toEqual(['Thumbs.db']);
    expect(screen.getByRole('tab', { name: /Temp \/ Junk Files \(1\)/ }).textContent).toContain('1 KB');
    expect(useAppStore.getState().largeFiles).toEqual(large);

    await user.click(screen.getByRole('button', { name: 'Dashboard' }));
    await user.click(screen.getByRole('button', { name: 'Large & Temp' }));
    await user.click(await screen.findByRole('tab', { name: /Temp \/ Junk Files \(1\)/ }));
    expect(names('Temp and junk files')).toEqual(['Thumbs.db']);
  });

  it('leaves everything as it was when the call is rejected', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => {
      throw 'bridge down';
    });
    await open();
    await select(user, 'clip.mp4');
    await user.click(deleteButton());
    await waitFor(() => expect(deleteButton().hasAttribute('disabled')).toBe(false));
    expect(names()).toHaveLength(4);
    expect(screen.queryByText(/^Deleted/)).toBeNull();
  });
});

describe('names', () => {
  it('shows hidden characters in names and paths as marks, each name in its own direction', async () => {
    const liar = fileEntry('/home/me/Downloads/invoice\u202egpj.exe', { size: 800 * KB });
    const twin = fileEntry('/home/me/Downloads/report\u200b.pdf', { size: 600 * KB });
    await open({ largeFiles: [liar, twin, fileEntry('/home/me/Downloads/report.pdf', { size: 500 * KB })] });
    expect(names()).toEqual(['invoice⟨U+202E⟩gpj.exe', 'report⟨U+200B⟩.pdf', 'report.pdf']);
    const row = screen.getByRole('table', { name: 'Large files' }).querySelector('tr[data-index="0"]')!;
    expect(row.querySelector('.lh-name')!.getAttribute('dir')).toBe('auto');
    expect(row.querySelector('.lh-path')!.getAttribute('dir')).toBe('ltr');
    expect(row.querySelector('.lh-path')!.textContent).toBe('/home/me/Downloads/invoice⟨U+202E⟩gpj.exe');
    expect(screen.getByRole('checkbox', { name: 'Select invoice⟨U+202E⟩gpj.exe' })).toBeTruthy();
  });
});

describe('empty states', () => {
  it('asks for a scan first', async () => {
    renderApp('/large-files');
    await screen.findByRole('heading', { name: 'File Cleaner' });
    expect(screen.getByText('Run a drive scan first.')).toBeTruthy();
  });

  it('finds the 50 largest files on request', async () => {
    const user = userEvent.setup();
    bridge().handle('find_large_files', () => large.slice(0, 2));
    await open({ largeFiles: [] });
    expect(screen.getByText('No large files identified yet')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Find large files' }));
    await waitFor(() => expect(names()).toEqual(['holiday.mkv', 'disk.iso']));
    expect(callsOf(bridge(), 'find_large_files')).toEqual([{ n: 50 }]);
    expect(screen.getByRole('tab', { name: 'Large Files (2)' })).toBeTruthy();
  });

  it('says so when the scan has no junk, and when the filter matches nothing', async () => {
    const user = userEvent.setup();
    await open({ scanResult: scanResult({ files: large }) });
    await user.type(screen.getByPlaceholderText('Filter by name or path…'), 'zzz');
    expect(screen.getByText('No matching files')).toBeTruthy();
    expect(screen.getByText('No files match "zzz".')).toBeTruthy();
    await user.click(screen.getByRole('tab', { name: /Temp \/ Junk Files \(0\)/ }));
    expect(screen.getByText('No junk files found')).toBeTruthy();
  });
});
