import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { deferred } from '../test/deferred';
import { renderThemed } from '../test/withTheme';
import type { UndoBatch, UndoResult } from '../types/native';
import KeyboardShortcuts from './KeyboardShortcuts';
import UndoToast from './UndoToast';

const op = (label: string, n = 1): UndoBatch => ({
  id: `id-${label}`,
  kind: 'rename',
  label,
  timestamp: 1_700_000_000,
  entry_count: n,
});

const bridge = installFakeBridge();
afterEach(() => {
  vi.useRealTimers();
});

async function mount() {
  const view = renderThemed(<UndoToast />);
  await waitFor(() => expect(bridge().listenerCount('undo_changed')).toBe(1));
  return view;
}

function clientBatch(summary: unknown) {
  act(() => {
    window.dispatchEvent(new CustomEvent('larkhold:undo-toast', { detail: { summary } }));
  });
}

async function nativeChange(history: UndoBatch[]) {
  bridge().handle('list_undo_batches', () => history);
  await act(async () => bridge().emit('undo_changed', null));
}

describe('undo toast for a logged operation', () => {
  it.each<[string, UndoResult | string, 'success' | 'error', string]>([
    ['three files moved back', { reverted: 3, errors: [] }, 'success', 'Reverted 3 files'],
    ['one file moved back', { reverted: 1, errors: [] }, 'success', 'Reverted 1 file'],
    ['nothing moved back', { reverted: 0, errors: [] }, 'success', 'Reverted 0 files'],
    [
      'the batch reverted meanwhile',
      { reverted: 0, errors: ['Operation id-Renamed 3 files not found.'] },
      'error',
      'Operation id-Renamed 3 files not found.',
    ],
    [
      'a target taken',
      { reverted: 1, errors: ['/a/1: File exists (os error 17)', '/a/2: x'] },
      'error',
      '/a/1: File exists (os error 17)',
    ],
    [
      'the undo log unreadable',
      {
        reverted: 0,
        errors: [
          '/home/me/.local/share/larkhold/undo.jsonl: the undo history cannot be read, so nothing was moved back: Permission denied (os error 13)',
        ],
      },
      'error',
      '/home/me/.local/share/larkhold/undo.jsonl: the undo history cannot be read, so nothing was moved back: Permission denied (os error 13)',
    ],
    ['a rejected call', 'Command undo_by_id not found', 'error', 'Command undo_by_id not found'],
  ])('%s', async (_, answer, kind, message) => {
    const user = userEvent.setup();
    await mount();
    await nativeChange([op('Renamed 3 files'), op('Older')]);
    expect(await screen.findByText('Renamed 3 files')).toBeTruthy();

    bridge().handle('undo_by_id', () => {
      if (typeof answer === 'string') throw answer;
      return answer;
    });
    await user.click(screen.getByRole('button', { name: 'Undo' }));
    const alert = await screen.findByText(message);
    expect(alert.closest('.MuiAlert-root')!.className).toContain(kind === 'success' ? 'Success' : 'Error');
    expect(callsOf(bridge(), 'undo_by_id')).toEqual([{ id: 'id-Renamed 3 files' }]);
    expect(callsOf(bridge(), 'open_recycle_bin')).toHaveLength(0);
    await waitFor(() => expect(screen.queryByText('Renamed 3 files')).toBeNull());
  });

  it('shows nothing for an empty or failed history answer, and keeps the toast on a failed one', async () => {
    await mount();
    await nativeChange([]);
    bridge().handle('list_undo_batches', () => {
      throw 'disk full';
    });
    await act(async () => bridge().emit('undo_changed', null));
    expect(screen.queryByRole('alert')).toBeNull();

    await nativeChange([op('Moved 2 files')]);
    expect(await screen.findByText('Moved 2 files')).toBeTruthy();
    bridge().handle('list_undo_batches', () => {
      throw 'disk full';
    });
    await act(async () => bridge().emit('undo_changed', null));
    expect(screen.getByText('Moved 2 files')).toBeTruthy();
  });

  it('drops a logged batch that is no longer in the log, but not a trash batch', async () => {
    await mount();
    await nativeChange([op('Moved 2 files')]);
    expect(await screen.findByText('Moved 2 files')).toBeTruthy();
    // History reverted it (or cleared the log): "Undo" would have nothing to revert.
    await nativeChange([]);
    await waitFor(() => expect(screen.queryByText('Moved 2 files')).toBeNull());

    clientBatch('Moved 1 file to Trash');
    expect(await screen.findByText('Moved 1 file to Trash')).toBeTruthy();
    await nativeChange([]);
    expect(screen.getByText('Moved 1 file to Trash')).toBeTruthy();
  });

  it('cannot start a second undo while one is running', async () => {
    const user = userEvent.setup();
    const answer = deferred<UndoResult>();
    bridge().handle('undo_by_id', () => answer.promise);
    await mount();
    await nativeChange([op('Renamed 2 files')]);
    await user.click(await screen.findByRole('button', { name: 'Undo' }));
    expect(screen.getByRole('button', { name: 'Undo' })).toHaveProperty('disabled', true);
    await act(async () => answer.resolve({ reverted: 2, errors: [] }));
    expect(await screen.findByText('Reverted 2 files')).toBeTruthy();
    expect(callsOf(bridge(), 'undo_by_id')).toHaveLength(1);
  });

  it('reverts the batch it names, not one logged after it was shown', async () => {
    // A log the fake answers from: a batch of another window (or a journal
    // folded in) lands on top without this page hearing `undo_changed`.
    const log = [op('Renamed 2 files', 2)];
    const revert = (batch: UndoBatch | undefined): UndoResult => {
      if (!batch) return { reverted: 0, errors: ['Nothing to undo.'] };
      log.splice(log.indexOf(batch), 1);
      return { reverted: batch.entry_count, errors: [] };
    };
    bridge().handle('list_undo_batches', () => [...log]);
    bridge().handle('undo_last', () => revert(log[0]));
    bridge().handle('undo_by_id', ({ id }) => revert(log.find((b) => b.id === id)));
    const user = userEvent.setup();
    renderThemed(
      <>
        <UndoToast />
        <KeyboardShortcuts />
      </>,
    );
    await waitFor(() => expect(bridge().listenerCount('undo_changed')).toBe(1));
    await act(async () => bridge().emit('undo_changed', null));
    expect(await screen.findByText('Renamed 2 files')).toBeTruthy();
    log.unshift(op('Moved 5 files', 5));

    // Ctrl+Z only takes back trash batches of the page: it reverts nothing logged.
    await user.keyboard('{Control>}z{/Control}');
    expect(log.map((b) => b.label)).toEqual(['Moved 5 files', 'Renamed 2 files']);

    await user.click(screen.getByRole('button', { name: 'Undo' }));
    expect(await screen.findByText('Reverted 2 files')).toBeTruthy();
    expect(log.map((b) => b.label)).toEqual(['Moved 5 files']);
  });
});

describe('undo toast for a batch sent to the trash', () => {
  it('opens the trash and tells the user to restore from there', async () => {
    const user = userEvent.setup();
    bridge().handle('open_recycle_bin', () => null);
    await mount();
    clientBatch('Moved 2 duplicates to Trash');
    expect(await screen.findByText('Moved 2 duplicates to Trash')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Undo' }));
    const message = await screen.findByText('Open Trash to restore deleted files.');
    expect(message.closest('.MuiAlert-root')!.className).toContain('Success');
    expect(callsOf(bridge(), 'open_recycle_bin')).toHaveLength(1);
    expect(callsOf(bridge(), 'undo_by_id')).toHaveLength(0);
  });

  it('says so when the trash cannot be opened', async () => {
    const user = userEvent.setup();
    bridge().handle('open_recycle_bin', () => {
      throw 'Cannot open the Trash: Operation not supported';
    });
    await mount();
    clientBatch('Moved 1 file to Trash');
    await user.click(await screen.findByRole('button', { name: 'Undo' }));
    const message = await screen.findByText(/^Cannot open the Trash/);
    expect(message.textContent).toBe(
      'Cannot open the Trash: Operation not supported. Deleted files are in the Trash; restore them from the file manager.',
    );
    expect(message.closest('.MuiAlert-root')!.className).toContain('Error');
  });

  it.each([[''], [undefined], [42]])('shows nothing for the summary %j', async (summary) => {
    await mount();
    clientBatch(summary);
    expect(screen.queryByRole('button', { name: 'Undo' })).toBeNull();
  });

  it('replaces the toast shown with the newest one', async () => {
    await mount();
    await nativeChange([op('Renamed 4 files')]);
    expect(await screen.findByText('Renamed 4 files')).toBeTruthy();
    clientBatch('Moved 3 stale files to Trash');
    expect(await screen.findByText('Moved 3 stale files to Trash')).toBeTruthy();
    expect(screen.queryByText('Renamed 4 files')).toBeNull();
  });
});

describe('closing', () => {
  it('closes with its button or Escape, not with a click elsewhere', async () => {
    const user = userEvent.setup();
    await mount();
    clientBatch('Moved 2 files to Trash');
    expect(await screen.findByText('Moved 2 files to Trash')).toBeTruthy();
    await user.click(document.body);
    expect(screen.getByText('Moved 2 files to Trash')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByText('Moved 2 files to Trash')).toBeNull());

    clientBatch('Moved 5 files to Trash');
    expect(await screen.findByText('Moved 5 files to Trash')).toBeTruthy();
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByText('Moved 5 files to Trash')).toBeNull());
  });

  it('hides the toast after 8 seconds and the result after 3.5', async () => {
    vi.useFakeTimers();
    bridge().handle('open_recycle_bin', () => null);
    renderThemed(<UndoToast />);
    clientBatch('Moved 2 files to Trash');
    act(() => vi.advanceTimersByTime(7900));
    expect(screen.getByText('Moved 2 files to Trash')).toBeTruthy();
    act(() => vi.advanceTimersByTime(200));
    // Then the exit transition runs out.
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByText('Moved 2 files to Trash')).toBeNull();

    clientBatch('Moved 1 file to Trash');
    await act(async () => screen.getByRole('button', { name: 'Undo' }).click());
    expect(screen.getByText('Open Trash to restore deleted files.')).toBeTruthy();
    act(() => vi.advanceTimersByTime(3400));
    expect(screen.getByText('Open Trash to restore deleted files.')).toBeTruthy();
    act(() => vi.advanceTimersByTime(200));
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByText('Open Trash to restore deleted files.')).toBeNull();
  });

  it('stops listening when it goes away and drops a late history answer', async () => {
    const history = deferred<UndoBatch[]>();
    bridge().handle('list_undo_batches', () => history.promise);
    const view = await mount();
    await act(async () => bridge().emit('undo_changed', null));
    view.unmount();
    await act(async () => history.resolve([op('Late')]));
    await waitFor(() => expect(bridge().listenerCount('undo_changed')).toBe(0));
    clientBatch('After unmount');
    expect(screen.queryByText('Late')).toBeNull();
    expect(screen.queryByText('After unmount')).toBeNull();
  });
});
