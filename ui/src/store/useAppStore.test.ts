import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NewClientUndoEntry } from './useAppStore';

const KEY = 'larkhold-store';

// The store reads local storage once, when its module loads: each test
// imports a fresh copy after arranging what a previous launch left behind.
async function launch(stored?: string) {
  vi.resetModules();
  if (stored !== undefined) localStorage.setItem(KEY, stored);
  return (await import('./useAppStore')).useAppStore;
}

function stored(): { state: Record<string, unknown>; version: number } {
  return JSON.parse(localStorage.getItem(KEY)!);
}

const record = (state: object, version: number) => JSON.stringify({ state, version });

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('persistence', () => {
  it('writes the kept fields, in order, under version 2 after every action', async () => {
    const store = await launch();
    store.getState().setScanning(true);
    expect(Object.keys(JSON.parse(localStorage.getItem(KEY)!))).toEqual(['state', 'version']);
    expect(stored().version).toBe(2);
    expect(Object.keys(stored().state)).toEqual([
      'scanOptions',
      'activeProfile',
      'templates',
      'customPath',
      'themeMode',
      'lastScanPath',
    ]);
    // Even an action that changes nothing rewrites the record.
    localStorage.removeItem(KEY);
    store.getState().setScanning(true);
    expect(localStorage.getItem(KEY)).not.toBeNull();
  });

  it('ignores a record of another version and replaces it on the next action', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const old = record({ themeMode: 'dark', scanOptions: { skip_system: false }, customPath: '/old' }, 1);
    const store = await launch(old);
    const s = store.getState();
    expect(s.themeMode).toBe('light');
    expect(s.scanOptions).toEqual({
      skip_system: true,
      skip_hidden: true,
      skip_temp: true,
      extra_exclude: [],
    });
    expect(s.customPath).toBeNull();
    expect(localStorage.getItem(KEY)).toBe(old);

    s.setLastScanPath('/new');
    expect(stored().version).toBe(2);
    expect(stored().state).toMatchObject({ themeMode: 'light', lastScanPath: '/new' });
  });

  it('merges a stored partial record over the defaults field by field', async () => {
    const store = await launch(
      record({ scanOptions: { skip_system: false, skip_hidden: 'no' }, customPath: '/home/me/Photos' }, 2),
    );
    const s = store.getState();
    // Every option a scan needs is there: a partial record no longer makes every scan fail.
    expect(s.scanOptions).toEqual({ skip_system: false, skip_hidden: true, skip_temp: true, extra_exclude: [] });
    expect(s.customPath).toBe('/home/me/Photos');
    // A field the record lacks keeps its initial value.
    expect(s.themeMode).toBe('light');
  });

  it('brings back only the kept fields of a stored record', async () => {
    const store = await launch(
      record(
        {
          themeMode: 'dark',
          scanResult: { total_files: 1, files: [] },
          analyzing: true,
          scanning: true,
          undoStack: [{ kind: 'delete' }],
          pushUndo: 'not a function',
        },
        2,
      ),
    );
    const s = store.getState();
    expect(s.themeMode).toBe('dark');
    expect(s.scanResult).toBeNull();
    expect(s.analyzing).toBe(false);
    expect(s.scanning).toBe(false);
    expect(s.undoStack).toEqual([]);
    expect(typeof s.pushUndo).toBe('function');
  });

  it('starts dark when the record says so', async () => {
    const store = await launch(record({ themeMode: 'dark' }, 2));
    expect(store.getState().themeMode).toBe('dark');
  });

  it('keeps only the kept fields across a restart', async () => {
    let store = await launch();
    const s = store.getState();
    s.setCustomPath('/home/me/Photos');
    s.setLastScanPath('/home/me/Photos');
    s.setScanResult({ total_files: 1 } as never);
    s.pushUndo({ kind: 'delete', summary: 'Moved 1 file to Trash', items: [] });

    store = await launch();
    const after = store.getState();
    expect(after.customPath).toBe('/home/me/Photos');
    expect(after.lastScanPath).toBe('/home/me/Photos');
    expect(after.scanResult).toBeNull();
    expect(after.undoStack).toEqual([]);
  });

  it.each([
    ['is not JSON', '{not json'],
    ['is empty', ''],
  ])('starts from the initial values when the record %s', async (_, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = await launch(text);
    expect(store.getState().themeMode).toBe('light');
    expect(store.getState().templates).toEqual([]);
  });

  it('keeps the in-memory change when local storage refuses the write', async () => {
    const store = await launch();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    expect(() => store.getState().toggleThemeMode()).not.toThrow();
    expect(store.getState().themeMode).toBe('dark');
  });
});

describe('client undo stack', () => {
  const entry = (n: number): NewClientUndoEntry => ({
    kind: 'delete',
    summary: `Moved ${n} files to Trash`,
    items: [{ from: `/f${n}`, to: 'trash' }],
  });

  it('keeps the newest 20 entries and pops newest first', async () => {
    const store = await launch();
    for (let n = 1; n <= 21; n++) store.getState().pushUndo(entry(n));
    const stack = store.getState().undoStack;
    expect(stack).toHaveLength(20);
    expect(stack[0].summary).toBe('Moved 21 files to Trash');
    expect(stack[19].summary).toBe('Moved 2 files to Trash');

    const popped = store.getState().popUndo();
    expect(popped?.items).toEqual([{ from: '/f21', to: 'trash' }]);
    expect(store.getState().undoStack).toHaveLength(19);
  });

  it('stamps each entry with a v4 UUID and the time', async () => {
    const store = await launch();
    vi.spyOn(Date, 'now').mockReturnValue(1_700_000_000_123);
    store.getState().pushUndo(entry(1));
    store.getState().pushUndo(entry(2));
    const [a, b] = store.getState().undoStack;
    expect(a.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(a.id).not.toBe(b.id);
    expect(a.timestamp).toBe(1_700_000_000_123);
    expect(a.kind).toBe('delete');
  });

  it('announces every push and nothing on an empty pop', async () => {
    const store = await launch();
    const seen: unknown[] = [];
    const onToast = (e: Event) => seen.push((e as CustomEvent).detail);
    window.addEventListener('larkhold:undo-toast', onToast);
    try {
      expect(store.getState().popUndo()).toBeUndefined();
      expect(seen).toEqual([]);
      store.getState().pushUndo(entry(2));
      store.getState().pushUndo(entry(2));
      expect(seen).toEqual([{ summary: 'Moved 2 files to Trash' }, { summary: 'Moved 2 files to Trash' }]);
    } finally {
      window.removeEventListener('larkhold:undo-toast', onToast);
    }
  });
});
