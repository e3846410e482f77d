import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeBridge } from '../test/fakeBridgeSetup';
import '../test/virtualViewport';
import { renderApp } from '../test/renderApp';
import { deferred } from '../test/deferred';
import type { UndoOp } from '../types/native';
import { withEntries } from './HistoryPage/historyRules';

const bridge = installFakeBridge();
let log: UndoOp[];

const LOG = '/home/me/.local/share/larkhold/undo.jsonl';
const UNREADABLE = `${LOG}: the undo history cannot be read: Permission denied (os error 13)`;
const NOT_MOVED_BACK = `${LOG}: the undo history cannot be read, so nothing was moved back: Permission denied (os error 13)`;

function readableLog() {
  bridge().handle('list_undo_history', () => log);
  bridge().handle('list_undo_batches', () => log.map((b) => withEntries(b).batch));
}

/** As the native side answers once the log is there but cannot be read. */
function unreadableLog() {
  const refuse = () => {
    throw UNREADABLE;
  };
  bridge().handle('list_undo_batches', refuse);
  bridge().handle('list_undo_history', refuse);
  bridge().handle('undo_by_id', () => ({ reverted: 0, errors: [NOT_MOVED_BACK] }));
}

/** The error alert on the page (not in a toast) that shows `text`. */
async function pageAlert(text: string): Promise<HTMLElement> {
  const alert = (await screen.findByText(text)).closest<HTMLElement>('main .MuiAlert-root:not(.MuiSnackbar-root *)');
  expect(alert?.className).toContain('Error');
  return alert!;
}

function op(id: string, label: string, entries = 2): UndoOp {
  return {
    id,
    kind: 'rename',
    label,
    timestamp: 1_700_000_000,
    entries: Array.from({ length: entries }, (_, i) => ({ src: `/home/me/${id}/f${i}`, dst: `/home/me/${id}/g${i}` })),
  };
}

// The route loads the page's code on first showing; load it before any test is timed.
beforeAll(() => import('./HistoryPage'));

beforeEach(() => {
  log = [op('b', 'Batch rename — 2 files'), op('a', 'Rename — 1 files', 1)];
  readableLog();
});

const commands = () =>
  bridge()
    .calls.map((c) => c.cmd)
    .filter((c) => !c.startsWith('plugin:'));

describe('History page', () => {
  it('lists batches newest first and refreshes on undo_changed', async () => {
    renderApp('/history');
    expect(await screen.findByText(/^2 batches — newest first\./)).toBeTruthy();
    const labels = screen.getAllByText(/files$/).map((el) => el.textContent);
    expect(labels).toEqual(['Batch rename — 2 files', 'Rename — 1 files']);

    log = [];
    // The page and the frame's undo toast both listen.
    await waitFor(() => expect(bridge().listenerCount('undo_changed')).toBe(2));
    bridge().emit('undo_changed', null);
    expect(await screen.findByText('No history yet')).toBeTruthy();
    expect(screen.queryByPlaceholderText(/Filter by file path/)).toBeNull();
    expect(screen.queryByRole('button', { name: 'Clear' })).toBeNull();
  });

  it('asks before a revert; Cancel calls nothing, OK reverts and reports', async () => {
    const user = userEvent.setup();
    bridge().handle('undo_by_id', (args) => {
      log = log.filter((b) => b.id !== args.id);
      return { reverted: 1, errors: ['missing: /home/me/b/g0'] };
    });
    renderApp('/history');
    const undo = await screen.findAllByRole('button', { name: 'Undo this batch' });

    await user.click(undo[0]);
    const dialog = await screen.findByRole('dialog');
    expect(dialog.textContent).toContain('Undo "Batch rename — 2 files"? This will move 2 files back.');
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(commands()).toEqual(['list_undo_batches', 'list_undo_history']);

    await user.click(undo[0]);
    await user.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'OK' }));
    expect(await screen.findByText('Reverted 1 · 1 errors')).toBeTruthy();
    expect(bridge().calls.find((c) => c.cmd === 'undo_by_id')?.args).toEqual({ id: 'b' });
    expect(await screen.findByText(/^1 batch — newest first\./)).toBeTruthy();
  });

  it('shows a refused revert and keeps the list', async () => {
    const user = userEvent.setup();
    bridge().handle('undo_by_id', () => {
      throw 'the log is locked';
    });
    renderApp('/history');
    await user.click((await screen.findAllByRole('button', { name: 'Undo this batch' }))[1]);
    await user.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'OK' }));
    expect(await screen.findByText('the log is locked')).toBeTruthy();
    expect(commands().filter((c) => c === 'list_undo_history')).toHaveLength(1);
  });

  it('clears after confirmation and shows the empty view', async () => {
    const user = userEvent.setup();
    bridge().handle('clear_undo_history', () => {
      log = [];
      return null;
    });
    renderApp('/history');
    await user.click(await screen.findByRole('button', { name: 'Clear' }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog.textContent).toContain('Clear the entire history? Past batches will no longer be reversible.');
    await user.click(within(dialog).getByRole('button', { name: 'OK' }));
    expect(await screen.findByText('No history yet')).toBeTruthy();
  });

  it('says why the history stayed when it cannot be cleared', async () => {
    const user = userEvent.setup();
    const why =
      '/home/me/.local/share/larkhold/undo.jsonl: the undo history could not be cleared: Read-only file system (os error 30)';
    bridge().handle('clear_undo_history', () => {
      throw why;
    });
    renderApp('/history');
    await user.click(await screen.findByRole('button', { name: 'Clear' }));
    await user.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'OK' }));
    expect(await screen.findByText(why)).toBeTruthy();
    expect(screen.getByText(/^2 batches — newest first\./)).toBeTruthy();
  });

  it('says why nothing was moved back when the undo log cannot be changed', async () => {
    const user = userEvent.setup();
    const why =
      '/home/me/.local/share/larkhold/undo.jsonl: the undo log cannot be changed, so nothing was moved back: Read-only file system (os error 30)';
    bridge().handle('undo_by_id', () => ({ reverted: 0, errors: [why] }));
    renderApp('/history');
    await user.click((await screen.findAllByRole('button', { name: 'Undo this batch' }))[0]);
    await user.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'OK' }));
    // On the page until it is closed, not in a toast that hides itself.
    expect((await screen.findByText(why)).closest('main .MuiAlert-root:not(.MuiSnackbar-root *)')).toBeTruthy();
    expect(screen.getByText(/^2 batches — newest first\./)).toBeTruthy();
  });

  it('says why when the undo log cannot be read, never that the history is empty', async () => {
    const user = userEvent.setup();
    unreadableLog();
    renderApp('/history');
    const alert = await pageAlert(UNREADABLE);
    expect(screen.getByRole('heading', { level: 1, name: 'History' })).toBeTruthy();
    expect(screen.queryByRole('progressbar', { name: 'Loading history' })).toBeNull();
    expect(screen.queryByText('No history yet')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Clear' })).toBeNull();

    // Closed, the page still does not pass for an empty history.
    await user.click(within(alert).getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByText(UNREADABLE)).toBeNull());
    expect(screen.getByText('The history could not be read')).toBeTruthy();
    expect(screen.queryByText('No history yet')).toBeNull();
    expect(screen.queryByRole('progressbar', { name: 'Loading history' })).toBeNull();
  });

  it('drops a shown list when a reload is refused, and shows it again once the log can be read', async () => {
    const user = userEvent.setup();
    renderApp('/history');
    expect(await screen.findByText(/^2 batches — newest first\./)).toBeTruthy();
    await waitFor(() => expect(bridge().listenerCount('undo_changed')).toBe(2));

    unreadableLog();
    await act(async () => bridge().emit('undo_changed', null));
    const alert = await pageAlert(UNREADABLE);
    expect(screen.queryByText(/batches? — newest first\./)).toBeNull();
    expect(screen.queryAllByRole('button', { name: 'Undo this batch' })).toHaveLength(0);
    expect(screen.queryByText('No history yet')).toBeNull();

    // A refusal after the alert was closed says so again.
    await user.click(within(alert).getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByText(UNREADABLE)).toBeNull());
    await act(async () => bridge().emit('undo_changed', null));
    await pageAlert(UNREADABLE);

    readableLog();
    await act(async () => bridge().emit('undo_changed', null));
    expect(await screen.findByText(/^2 batches — newest first\./)).toBeTruthy();
    expect(screen.getAllByRole('button', { name: 'Undo this batch' })).toHaveLength(2);
    expect(screen.queryByText(UNREADABLE)).toBeNull();
    expect(screen.queryByText('The history could not be read')).toBeNull();
  });

  it('says why nothing was moved back when the undo log has become unreadable', async () => {
    const user = userEvent.setup();
    renderApp('/history');
    await screen.findByText(/^2 batches — newest first\./);
    unreadableLog();
    await user.click(screen.getAllByRole('button', { name: 'Undo this batch' })[0]);
    await user.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'OK' }));
    // What the undo did, then what the page can show now.
    const why = await pageAlert(NOT_MOVED_BACK);
    const unread = await pageAlert(UNREADABLE);
    expect(why.compareDocumentPosition(unread) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(screen.queryByText(/^Reverted/)).toBeNull();
  });

  it('filters and says when nothing matches', async () => {
    const user = userEvent.setup();
    renderApp('/history');
    const field = await screen.findByPlaceholderText('Filter by file path, batch label, or kind…');
    await user.type(field, '/a/f0');
    expect(screen.getByText('1 of 2')).toBeTruthy();
    expect(screen.getByText('Rename — 1 files')).toBeTruthy();
    await user.type(field, 'zz');
    expect(screen.getByText('No batches match "/a/f0zz".')).toBeTruthy();
  });

  it('shows the cards before the files arrive; an open batch and the filter wait for them', async () => {
    const user = userEvent.setup();
    const full = deferred<UndoOp[]>();
    bridge().handle('list_undo_history', () => full.promise);
    renderApp('/history');
    expect(await screen.findByText(/^2 batches — newest first\./)).toBeTruthy();
    await user.click(screen.getAllByRole('button', { name: 'Show files' })[0]);
    expect(screen.getByRole('progressbar', { name: 'Loading the files' })).toBeTruthy();
    await user.type(screen.getByPlaceholderText('Filter by file path, batch label, or kind…'), '/b/f1');
    expect(screen.getByRole('progressbar', { name: 'Searching the batches' })).toBeTruthy();
    expect(screen.queryByText(/No batches match/)).toBeNull();

    await act(async () => full.resolve(log));
    expect(await screen.findByText('1 of 2')).toBeTruthy();
    expect(screen.queryByRole('progressbar', { name: 'Searching the batches' })).toBeNull();
    // The open card stayed open and shows its files.
    expect(await screen.findByText('📂 /home/me/b (2)')).toBeTruthy();
  });

  it('opens a batch grouped by folder with 30 rows and the rest counted', async () => {
    const user = userEvent.setup();
    log = [op('big', 'Batch rename — 40 files', 40)];
    renderApp('/history');
    await user.click(await screen.findByRole('button', { name: 'Show files' }));
    expect(await screen.findByText('📂 /home/me/big (40)')).toBeTruthy();
    // The folder line, the column heads, 30 files and the line for the rest.
    expect(screen.getAllByRole('row')).toHaveLength(33);
    expect(screen.getAllByRole('columnheader').map((c) => c.textContent)).toEqual(['File', 'Type', 'Moved to']);
    expect(screen.getByText('… and 10 more from this folder')).toBeTruthy();
  });
});
