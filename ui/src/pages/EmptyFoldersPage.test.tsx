import '../test/virtualViewport';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '../store/useAppStore';
import { renderApp, scanResult } from '../test/renderApp';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { deleteResult } from '../test/files';

const bridge = installFakeBridge();
// The route loads the page's code on first showing; load it before any test is timed.
beforeAll(() => import('./EmptyFoldersPage'));
beforeEach(() => localStorage.clear());

const folders = ['/home/me/old/a', '/home/me/old/b', '/home/me/tmp/c'];

async function open(emptyFolders = folders) {
  renderApp('/cleanup', { scanResult: scanResult(), emptyFolders });
  await screen.findByRole('heading', { name: 'Empty Folder Cleaner' });
}

const listed = () =>
  within(screen.getByRole('list', { name: 'Empty folders' }))
    .getAllByRole('listitem')
    .map((row) => row.textContent);
const deleteButton = () => screen.getByRole('button', { name: /^Delete \d+ folders$/ });

describe('Empty Folders', () => {
  it('says there are none before any analysis', async () => {
    await open([]);
    expect(screen.getByText('No empty folders found.')).toBeTruthy();
  });

  it('lists each folder by its last piece above its path', async () => {
    await open();
    expect(screen.getByText('3 empty folders found')).toBeTruthy();
    expect(listed()).toEqual(['a/home/me/old/a', 'b/home/me/old/b', 'c/home/me/tmp/c']);
    expect(deleteButton().hasAttribute('disabled')).toBe(true);
  });

  it('moves the selected folders to the trash without an undo entry', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_folders', () => deleteResult(2));
    await open();
    await user.click(screen.getByRole('checkbox', { name: 'Select c' }));
    await user.click(screen.getByRole('checkbox', { name: 'Select a' }));
    await user.click(screen.getByRole('button', { name: 'Delete 2 folders' }));

    const alert = await screen.findByText('Deleted 2 empty folders.');
    expect(alert.closest('.MuiAlert-colorSuccess')).toBeTruthy();
    expect(callsOf(bridge(), 'delete_folders')).toEqual([{ paths: ['/home/me/tmp/c', '/home/me/old/a'] }]);
    expect(useAppStore.getState().emptyFolders).toEqual(['/home/me/old/b']);
    expect(useAppStore.getState().undoStack).toEqual([]);
    expect(deleteButton().textContent).toBe('Delete 0 folders');
  });

  it('keeps the folders that could not be moved, in the warning colour', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_folders', () => deleteResult(2, ['/home/me/old/b']));
    await open();
    await user.click(screen.getByRole('button', { name: 'Select All' }));
    await user.click(screen.getByRole('button', { name: 'Delete 3 folders' }));
    const alert = await screen.findByText('Deleted 2 empty folders.');
    expect(alert.closest('.MuiAlert-colorWarning')).toBeTruthy();
    expect(useAppStore.getState().emptyFolders).toEqual(['/home/me/old/b']);
  });

  it('shows the outcome above the empty message once every folder went', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_folders', () => deleteResult(3));
    await open();
    await user.click(screen.getByRole('button', { name: 'Select All' }));
    await user.click(deleteButton());
    await screen.findByText('Deleted 3 empty folders.');
    expect(screen.getByText('No empty folders found.')).toBeTruthy();
  });

  it('keeps the list and the selection when the call is rejected', async () => {
    const user = userEvent.setup();
    bridge().handle('delete_folders', () => {
      throw 'bridge down';
    });
    await open();
    await user.click(screen.getByRole('checkbox', { name: 'Select b' }));
    await user.click(deleteButton());
    await waitFor(() => expect(deleteButton().hasAttribute('disabled')).toBe(false));
    expect(deleteButton().textContent).toBe('Delete 1 folders');
    expect(useAppStore.getState().emptyFolders).toEqual(folders);
    expect(screen.queryByText(/^Deleted/)).toBeNull();
  });
});
