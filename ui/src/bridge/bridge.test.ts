import { describe, expect, it } from 'vitest';
import { invoke, listen } from './index';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { fileEntry } from '../test/files';

const bridge = installFakeBridge();
const progress = (scanned: number) => ({ scanned, skipped_dirs: 0, current_path: '/a', skipped_files: 0 });

describe('invoke', () => {
  it('sends the arguments and resolves with the answer', async () => {
    bridge().handle('find_large_files', (args) => [fileEntry('/big', { size: args.n })]);
    bridge().handle('list_drives', () => []);
    await expect(invoke('find_large_files', { n: 5 })).resolves.toEqual([fileEntry('/big', { size: 5 })]);
    await expect(invoke('list_drives')).resolves.toEqual([]);
    expect(bridge().calls.map((c) => c.args)).toEqual([{ n: 5 }, {}]);
  });

  it('checks command names and argument keys against the command table', () => {
    // Never run: these lines only have to fail the type check.
    const typeChecks = () => {
      // @ts-expect-error misspelt key
      void invoke('get_thumbnail', { path: '/a.png', max_px: 64 });
      // @ts-expect-error missing argument
      void invoke('find_large_files');
      // @ts-expect-error unknown command
      void invoke('get_drives');
      // The fake bridge of the tests is held to the same table.
      // @ts-expect-error unknown command
      bridge().handle('get_drives', () => []);
      // @ts-expect-error an answer of the wrong shape
      bridge().handle('list_drives', () => 'sda');
      // @ts-expect-error misspelt key
      bridge().handle('get_thumbnail', (args) => args.max_px);
      // @ts-expect-error unknown command
      callsOf(bridge(), 'get_drives');
      // @ts-expect-error unknown event
      bridge().emit('scan_progres', null);
    };
    expect(typeChecks).toBeTypeOf('function');
  });

  it('rejects with the error text itself', async () => {
    // @ts-expect-error not in the command table
    await expect(invoke('no_such_command')).rejects.toBe('Command no_such_command not found');
  });

  it('rejects instead of throwing when no bridge is present', async () => {
    delete window.__LARKHOLD__;
    await expect(invoke('list_drives')).rejects.toBeTypeOf('string');
  });
});

describe('listen', () => {
  it('delivers payloads until unsubscribed, then drops the subscription', async () => {
    const seen: unknown[] = [];
    const unlisten = await listen('scan_progress', (m) => seen.push(m.payload));
    bridge().emit('scan_progress', progress(1));
    bridge().emit('undo_changed', null);
    expect(seen).toEqual([progress(1)]);
    expect(bridge().listenerCount('scan_progress')).toBe(1);

    await unlisten();
    bridge().emit('scan_progress', progress(2));
    expect(seen).toEqual([progress(1)]);
    expect(bridge().listenerCount('scan_progress')).toBe(0);
    expect(bridge().calls.at(-1)).toEqual({
      cmd: 'plugin:event|unlisten',
      args: { event: 'scan_progress', eventId: 1 },
    });
  });

  it('passes the refusal on when the shell rejects the subscription', async () => {
    bridge().handle('plugin:event|listen', () => {
      throw 'Command plugin:event|listen not allowed by ACL';
    });
    await expect(listen('undo_changed', () => {})).rejects.toBe('Command plugin:event|listen not allowed by ACL');
  });
});
