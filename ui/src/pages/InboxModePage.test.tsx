import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { renderApp, scanResult } from '../test/renderApp';
import { trashedFrom } from '../lib/trashed';
import { useAppStore } from '../store/useAppStore';
import { deleteResult, fileEntry } from '../test/files';
import { expectWarning, unrecordedError } from '../test/unrecorded';
import type { FileEntry } from '../types/native';

const bridge = installFakeBridge();

function file(name: string, category = 'document'): FileEntry {
  return fileEntry(`/home/me/Downloads/${name}`, { size: 2048, extension: '', category });
}

const listing = [file('a.png', 'image'), file('b.pdf'), file('c.zip', 'archive')];

// The route loads the page's code on first showing; load it before any test is timed.
beforeAll(() => import('./InboxModePage'));

beforeEach(() => {
  bridge().handle('plugin:path|resolve_directory', () => '/home/me');
  bridge().handle('list_folder_files', () => listing);
  bridge().handle('get_thumbnail', (args) => (args.path === listing[0].path ? 'data:image/jpeg;base64,AAAA' : null));
});

async function openDownloads(user: ReturnType<typeof userEvent.setup>) {
  renderApp('/inbox');
  await user.click(await screen.findByRole('button', { name: 'Downloads' }));
  await screen.findByText('a.png', { selector: 'p' });
}

describe('Inbox Mode page', () => {
  it('opens a home shortcut and shows the first file with its thumbnail', async () => {
    const user = userEvent.setup();
    await openDownloads(user);
    expect(callsOf(bridge(), 'list_folder_files')).toEqual([{ folder: '/home/me/Downloads' }]);
    expect(callsOf(bridge(), 'get_thumbnail')).toEqual([{ path: '/home/me/Downloads/a.png', maxPx: 300 }]);
    await waitFor(() => expect(document.querySelector('img')?.getAttribute('src')).toBe('data:image/jpeg;base64,AAAA'));
    expect(screen.getByText('3 files')).toBeTruthy();
    expect(screen.getByText('2 more after this')).toBeTruthy();
  });

  it('keeps, renames, fails a move and a delete, deletes and reaches inbox zero', async () => {
    const user = userEvent.setup();
    let moveFails = true;
    bridge().handle('rename_files', () =>
      moveFails
        ? { done: 0, errors: ['/home/me/Downloads/b.pdf: File exists (os error 17)'] }
        : { done: 1, errors: [] },
    );
    let deleteFails = true;
    bridge().handle('delete_files', () =>
      deleteFails ? deleteResult(0, ['/home/me/Downloads/c.zip'], 'Permission denied') : deleteResult(1),
    );
    await openDownloads(user);

    await user.click(screen.getByRole('button', { name: 'Keep' }));
    expect(screen.getByText('Kept: a.png')).toBeTruthy();
    // No thumbnail request for a file that is not an image.
    expect(callsOf(bridge(), 'get_thumbnail')).toHaveLength(1);

    await user.click(screen.getByRole('button', { name: 'Move to…' }));
    const move = await screen.findByRole('dialog');
    const destination = within(move).getByLabelText('Destination folder');
    await user.type(destination, 'Work');
    expect((within(move).getByRole('button', { name: 'Move' }) as HTMLButtonElement).disabled).toBe(true);
    await user.clear(destination);
    await user.type(destination, '/home/me/Work/');
    await user.click(within(move).getByRole('button', { name: 'Move' }));
    expect(await screen.findByText('Move failed: /home/me/Downloads/b.pdf: File exists (os error 17)')).toBeTruthy();
    expect(callsOf(bridge(), 'rename_files')[0]).toEqual({
      renames: [{ src: '/home/me/Downloads/b.pdf', dst: '/home/me/Work/b.pdf' }],
    });
    // The file stays current.
    expect(screen.getByText('b.pdf', { selector: 'p' })).toBeTruthy();

    moveFails = false;
    await user.click(await screen.findByRole('button', { name: 'Rename' }));
    const rename = await screen.findByRole('dialog');
    const name = within(rename).getByLabelText('New name');
    const submit = within(rename).getByRole('button', { name: 'Rename' }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    await user.clear(name);
    await user.type(name, 'b 2024.pdf');
    await user.click(submit);
    expect((await screen.findByText('Renamed to: b 2024.pdf')).closest('.MuiAlert-colorSuccess')).toBeTruthy();
    expect(callsOf(bridge(), 'rename_files')[1]).toEqual({
      renames: [{ src: '/home/me/Downloads/b.pdf', dst: '/home/me/Downloads/b 2024.pdf' }],
    });

    await user.click(await screen.findByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('Error: /home/me/Downloads/c.zip: Permission denied')).toBeTruthy();
    // Still on disk: still current, not counted as handled.
    expect(screen.getByText('c.zip', { selector: 'p' })).toBeTruthy();
    expect(screen.getByText('2 of 3 processed')).toBeTruthy();

    deleteFails = false;
    await user.click(screen.getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('Deleted: c.zip')).toBeTruthy();
    expect(screen.getByText('Inbox zero!')).toBeTruthy();
    expect(screen.getByText('All 3 files processed.')).toBeTruthy();
    expect(screen.getByText('3 of 3 processed')).toBeTruthy();

    await user.click(screen.getByRole('button', { name: 'Start over' }));
    expect(screen.getByText('a.png', { selector: 'p' })).toBeTruthy();
  });

  it.each([
    ['move', 'Move to…', 'Destination folder', '/home/me/Work', 'Move', 'Moved to: /home/me/Work'],
    ['rename', 'Rename', 'New name', 'a 2024.png', 'Rename', 'Renamed to: a 2024.png'],
  ])('counts a %s that cannot be undone as done, and warns why', async (_, action, field, value, submit, said) => {
    const user = userEvent.setup();
    bridge().handle('rename_files', () => ({ done: 1, errors: [unrecordedError('renames')] }));
    await openDownloads(user);
    await user.click(screen.getByRole('button', { name: action }));
    const dialog = await screen.findByRole('dialog');
    const input = within(dialog).getByLabelText(field);
    await user.clear(input);
    await user.type(input, value);
    await user.click(within(dialog).getByRole('button', { name: submit }));

    expect(await screen.findByText(said)).toBeTruthy();
    expectWarning(said);
    expectWarning(unrecordedError('renames'));
    expect(screen.getByText('1 of 3 processed')).toBeTruthy();
    expect(screen.getByText('b.pdf', { selector: 'p' })).toBeTruthy();
  });

  it("keeps a file it trashed out of the scan's file lists", async () => {
    const user = userEvent.setup();
    bridge().handle('delete_files', () => deleteResult(1));
    renderApp('/inbox', { scanResult: scanResult({ files: listing }) });
    await user.click(await screen.findByRole('button', { name: 'Downloads' }));
    await screen.findByText('a.png', { selector: 'p' });
    await user.click(screen.getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('Deleted: a.png')).toBeTruthy();
    expect([...trashedFrom(useAppStore.getState().scanResult)]).toEqual(['/home/me/Downloads/a.png']);
  });

  it('writes its counts as plain numbers', async () => {
    const user = userEvent.setup();
    bridge().handle('list_folder_files', () => Array.from({ length: 1200 }, (_, i) => file(`f${i}.pdf`)));
    bridge().handle('plugin:path|resolve_directory', () => '/home/me');
    renderApp('/inbox');
    await user.click(await screen.findByRole('button', { name: 'Downloads' }));
    expect(await screen.findByText('1200 files')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Keep' }));
    for (const text of ['1 done', '1199 left', '1 of 1200 processed', '1198 more after this']) {
      expect(screen.getByText(text)).toBeTruthy();
    }
  });

  it('browses with the folder picker and shows an empty folder without a card', async () => {
    const user = userEvent.setup();
    bridge().handle('pick_folder', () => '/srv/empty');
    bridge().handle('list_folder_files', () => []);
    renderApp('/inbox');
    await user.click(await screen.findByRole('button', { name: 'Browse folder…' }));
    expect(await screen.findByText('0 files')).toBeTruthy();
    expect(screen.getByText('0 done')).toBeTruthy();
    expect(screen.getByText('0 left')).toBeTruthy();
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.queryByText('Inbox zero!')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Change folder' }));
    expect(screen.getByText('Choose an inbox folder')).toBeTruthy();
  });

  it('offers no shortcuts when the home folder is unknown', async () => {
    bridge().handle('plugin:path|resolve_directory', () => {
      throw 'no home';
    });
    renderApp('/inbox');
    expect(await screen.findByRole('button', { name: 'Browse folder…' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Downloads' })).toBeNull();
  });
});
