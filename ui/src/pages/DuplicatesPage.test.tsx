import '../test/virtualViewport';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '../store/useAppStore';
import { renderApp, scanResult } from '../test/renderApp';
import { deferred } from '../test/deferred';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { deleteResult, fileEntry } from '../test/files';
import { trashedFrom } from '../lib/trashed';
import type { DuplicateGroup, FileEntry } from '../types/native';

const bridge = installFakeBridge();
// The routes load their pages' code on first showing; load it before any test is timed.
beforeAll(() => Promise.all([import('./DuplicatesPage'), import('./TemplatesPage')]));
beforeEach(() => localStorage.clear());

const KB = 1024;
function group(hash: string, paths: string[], size: number): DuplicateGroup {
  const files: FileEntry[] = paths.map((p, i) => fileEntry(p, { size, modified: 1_600_000_000 + i }));
  return { hash: hash.padEnd(64, '0'), size, count: files.length, files, wasted_bytes: (files.length - 1) * size };
}
// Keepers by the automatic pick: Photos/a.jpg (no "download"), docs/r.pdf (shallowest).
const photos = group('aaaa1111bbbb2222', ['/home/me/Photos/a.jpg', '/home/me/Downloads/a.jpg'], 300 * KB);
const reports = group(
  'cccc3333dddd4444',
  ['/home/me/docs/2024/r.pdf', '/home/me/docs/r.pdf', '/home/me/docs/copy/r.pdf'],
  100 * KB,
);

async function open(duplicates: DuplicateGroup[] = [photos, reports], state = {}) {
  renderApp('/duplicates', { scanResult: scanResult(), duplicates, ...state });
  await screen.findByRole('heading', { name: 'Duplicate Files' });
}

const expand = (user: ReturnType<typeof userEvent.setup>, copies: string) =>
  user.click(screen.getByRole('button', { name: new RegExp(`^${copies}`) }));
const box = (path: string) => screen.getByRole('checkbox', { name: `Select ${path}` }) as HTMLInputElement;
const copyRow = (path: string) => box(path).closest('[aria-selected]') as HTMLElement;
const isKeeper = (path: string) => within(copyRow(path)).queryByText('keep') !== null;
const deleteSelected = () => screen.getByRole('button', { name: /^Delete selected/ });

describe('Duplicates', () => {
  it('sums the groups and opens each panel on request', async () => {
    const user = userEvent.setup();
    await open();
    expect(screen.getByText('2 groups')).toBeTruthy();
    expect(screen.getByText('500 KB wasted')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Keep best, delete rest (500 KB)' })).toBeTruthy();
    expect(screen.getByText('aaaa1111bbbb…')).toBeTruthy();
    expect(screen.queryByRole('checkbox')).toBeNull();

    await expand(user, '3 copies');
    expect(isKeeper('/home/me/docs/r.pdf')).toBe(true);
    expect(isKeeper('/home/me/docs/2024/r.pdf')).toBe(false);
    expect(box('/home/me/docs/r.pdf').disabled).toBe(true);
  });

  it('keeps the best copy of each group and moves the rest to the trash after OK', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', ({ paths }) => deleteResult((paths as string[]).length));
    await open();
    await user.click(screen.getByRole('button', { name: /^Keep best, delete rest/ }));
    const dialog = screen.getByRole('dialog');
    expect(dialog.textContent).toContain("Delete 3 duplicate files? They'll be moved to Trash (recoverable).");
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsOf(bridge(), 'delete_files')).toHaveLength(0);

    await user.click(screen.getByRole('button', { name: /^Keep best, delete rest/ }));
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'OK' }));
    await screen.findByText('Deleted 3 files.');
    expect(callsOf(bridge(), 'delete_files')).toEqual([
      { paths: ['/home/me/Downloads/a.jpg', '/home/me/docs/2024/r.pdf', '/home/me/docs/copy/r.pdf'] },
    ]);
    expect(useAppStore.getState().undoStack[0].summary).toBe('Moved 3 duplicates to Trash');
    // Gone from the scan's file lists (Large & Temp, Stale, Recent) too.
    expect([...trashedFrom(useAppStore.getState().scanResult)].sort()).toEqual([
      '/home/me/Downloads/a.jpg',
      '/home/me/docs/2024/r.pdf',
      '/home/me/docs/copy/r.pdf',
    ]);
    expect(useAppStore.getState().duplicates).toEqual([]);
    expect(screen.getByText('No duplicate analysis yet')).toBeTruthy();
  });

  it('deselects a file made the keeper, so no selection takes every copy', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => deleteResult(1));
    await open();
    await expand(user, '2 copies');
    await user.click(box('/home/me/Downloads/a.jpg'));
    expect(deleteSelected().textContent).toBe('Delete selected (1)');

    // A click on the row (not its check box) makes the selected copy the keeper.
    await user.click(within(copyRow('/home/me/Downloads/a.jpg')).getByText('/home/me/Downloads/a.jpg'));
    expect(isKeeper('/home/me/Downloads/a.jpg')).toBe(true);
    expect(box('/home/me/Downloads/a.jpg').checked).toBe(false);
    expect(deleteSelected().hasAttribute('disabled')).toBe(true);

    // Auto-select now picks the other copy, and only that one goes.
    await user.click(screen.getByRole('button', { name: 'Auto-select rest' }));
    expect(box('/home/me/Photos/a.jpg').checked).toBe(true);
    await user.click(deleteSelected());
    await screen.findByText('Deleted 1 files.');
    expect(callsOf(bridge(), 'delete_files')[0].paths).toContain('/home/me/Photos/a.jpg');
    expect(callsOf(bridge(), 'delete_files')[0].paths).not.toContain('/home/me/Downloads/a.jpg');
  });

  it('drops a copy from the selection when new groups make it a keeper', async () => {
    const user = userEvent.setup();
    await open();
    await expand(user, '2 copies');
    await user.click(box('/home/me/Downloads/a.jpg'));
    expect(deleteSelected().textContent).toBe('Delete selected (1)');
    // A new analysis: the selected copy is now the shallowest of its group.
    const again = group('aaaa1111bbbb2222', ['/home/me/Downloads/a.jpg', '/home/me/Downloads/old/a.jpg'], 300 * KB);
    act(() => useAppStore.getState().setDuplicates([again]));
    await waitFor(() => expect(deleteSelected().textContent).toBe('Delete selected (0)'));
  });

  it('updates a group that lost a copy, and the chosen keeper stays with its file', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => deleteResult(1));
    await open([reports]);
    await expand(user, '3 copies');
    await user.click(within(copyRow('/home/me/docs/copy/r.pdf')).getByText('/home/me/docs/copy/r.pdf'));
    await user.click(box('/home/me/docs/2024/r.pdf'));
    await user.click(deleteSelected());

    await screen.findByText('Deleted 1 files.');
    const [left] = useAppStore.getState().duplicates;
    expect(left.count).toBe(2);
    expect(left.wasted_bytes).toBe(100 * KB);
    expect(screen.getByText('2 copies')).toBeTruthy();
    expect(isKeeper('/home/me/docs/copy/r.pdf')).toBe(true);
    expect(useAppStore.getState().undoStack[0].summary).toBe('Moved 1 duplicate to Trash');
  });

  it('keeps a copy whose deletion failed in its group', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => deleteResult(1, ['/home/me/docs/copy/r.pdf']));
    await open([reports]);
    await user.click(screen.getByRole('button', { name: 'Auto-select rest' }));
    expect(deleteSelected().textContent).toBe('Delete selected (2)');
    await user.click(deleteSelected());

    const alert = await screen.findByText('Deleted 1 files. 1 errors.');
    expect(alert.closest('.MuiAlert-colorWarning')).toBeTruthy();
    expect(useAppStore.getState().duplicates[0].files.map((f) => f.path)).toEqual([
      '/home/me/docs/r.pdf',
      '/home/me/docs/copy/r.pdf',
    ]);
  });

  it('auto-selects copies in groups the filter hides, and deletes them too', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', ({ paths }) => deleteResult((paths as string[]).length));
    await open();
    await user.type(screen.getByPlaceholderText('Filter groups by file name or path…'), 'photos');
    await waitFor(() => expect(screen.queryByText('3 copies')).toBeNull());
    expect(screen.getByText('1 of 2')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Auto-select rest' }));
    expect(deleteSelected().textContent).toBe('Delete selected (3)');
    await user.click(deleteSelected());
    await screen.findByText('Deleted 3 files.');
    expect((callsOf(bridge(), 'delete_files')[0].paths as string[]).sort()).toEqual(
      ['/home/me/Downloads/a.jpg', '/home/me/docs/2024/r.pdf', '/home/me/docs/copy/r.pdf'].sort(),
    );
    expect(screen.getByText('No duplicate analysis yet')).toBeTruthy();
  });

  it('says so when no group matches the filter', async () => {
    const user = userEvent.setup();
    await open();
    await user.type(screen.getByPlaceholderText('Filter groups by file name or path…'), 'zzz');
    expect(await screen.findByText('No matching duplicate groups')).toBeTruthy();
    expect(screen.getByText('No groups contain a file matching "zzz".')).toBeTruthy();
  });

  it('searches on request, with a spinner while the files are hashed and the frame showing it', async () => {
    const user = userEvent.setup();
    const answer = deferred<DuplicateGroup[]>();
    bridge().handle('find_duplicates', () => answer.promise);
    await open([]);
    await user.click(screen.getByRole('button', { name: 'Find duplicates' }));
    expect(screen.getByText('Finding duplicates (hashing files)…')).toBeTruthy();
    expect(useAppStore.getState().findingDuplicates).toBe(true);
    // The same search, the same signs as one the Dashboard starts: the banner, and the badge elsewhere.
    expect(screen.getByRole('status').textContent).toBe('Finding duplicates…');
    await user.click(screen.getByRole('button', { name: 'Templates' }));
    expect(within(screen.getByRole('button', { name: /^Duplicates/ })).getByRole('progressbar')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: /^Duplicates/ }));
    await act(async () => answer.resolve([photos]));
    expect(await screen.findByText('1 groups')).toBeTruthy();
    expect(useAppStore.getState().findingDuplicates).toBe(false);
  });

  it('shows why a rejected search failed and keeps what it had, and asks for a scan first', async () => {
    const user = userEvent.setup();
    bridge().handle('find_duplicates', () => {
      throw 'task failed';
    });
    await open([]);
    await user.click(screen.getByRole('button', { name: 'Find duplicates' }));
    expect(await screen.findByText('The duplicate search failed: task failed')).toBeTruthy();
    expect(useAppStore.getState().findingDuplicates).toBe(false);
    expect(screen.getByText('No duplicate analysis yet')).toBeTruthy();
    // A new search clears the old reason.
    bridge().handle('find_duplicates', () => [photos]);
    await user.click(screen.getByRole('button', { name: 'Find duplicates' }));
    expect(await screen.findByText('1 groups')).toBeTruthy();
    expect(screen.queryByText(/The duplicate search failed/)).toBeNull();
    act(() => useAppStore.getState().setDuplicates([]));

    act(() => useAppStore.getState().setScanResult(null));
    expect(screen.getByText('Run a drive scan first.')).toBeTruthy();
  });
});
