import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { useSelection } from './useSelection';

const files = (n: number, prefix = '/f') => Array.from({ length: n }, (_, i) => ({ path: `${prefix}${i}`, size: i }));

describe('useSelection', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('keeps the count and summed size through toggles, drops and clears', () => {
    const { result } = renderHook(() => useSelection());
    act(() => result.current.selectFiles(files(4)));
    expect([result.current.size, result.current.bytes, result.current.building]).toEqual([4, 6, false]);
    act(() => result.current.toggle('/f3', 3));
    act(() => result.current.toggle('/new', 10));
    expect([result.current.size, result.current.bytes]).toEqual([4, 13]);
    act(() => result.current.drop(['/f1', '/missing']));
    expect(result.current.paths()).toEqual(['/f0', '/f2', '/new']);
    expect(result.current.bytes).toBe(12);
    act(() => result.current.clear());
    expect([result.current.size, result.current.bytes]).toEqual([0, 0]);
  });

  it('counts a path listed twice once', () => {
    const { result } = renderHook(() => useSelection());
    act(() =>
      result.current.selectFiles([
        { path: '/a', size: 5 },
        { path: '/a', size: 5 },
      ]),
    );
    expect([result.current.size, result.current.bytes]).toEqual([1, 5]);
  });

  it('judges "all selected" by the items themselves', () => {
    const { result } = renderHook(() => useSelection());
    const shown = files(2, '/shown');
    const hidden = files(2, '/hidden');
    expect(result.current.allSelected(shown)).toBe(false);
    act(() => result.current.selectFiles(hidden));
    // As many selected as shown, but none of them.
    expect(result.current.allSelected(shown)).toBe(false);
    expect(result.current.allSelected([])).toBe(false);
    act(() => result.current.selectFiles(shown));
    expect(result.current.allSelected(shown)).toBe(true);
    expect(result.current.allSelected([shown[1]])).toBe(true);
    act(() => result.current.toggle('/shown1'));
    act(() => result.current.toggle('/hidden0'));
    expect(result.current.size).toBe(2);
    expect(result.current.allSelected(shown)).toBe(false);
    act(() => result.current.toggle('/shown1'));
    expect(result.current.allSelected(shown)).toBe(true);
  });

  it('builds a big selection in slices, and a click meanwhile wins', () => {
    // Each look at the clock moves it on by 1 ms, so a slice handles the same
    // number of files on any machine; slices follow each other by timers that
    // the test runs itself.
    let now = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => now++);
    vi.stubGlobal('MessageChannel', undefined);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { result } = renderHook(() => useSelection());
    const big = files(300_000);
    act(() => result.current.selectFiles(big));
    expect(result.current.building).toBe(true);
    expect(result.current.size).toBe(0);
    act(() => vi.runAllTimers());
    expect(result.current.building).toBe(false);
    expect(result.current.size).toBe(300_000);

    act(() => result.current.selectPaths(big.map((f) => f.path + 'x')));
    expect(result.current.building).toBe(true);
    act(() => result.current.toggle('/only', 1));
    // Whatever the dropped build had left to run, runs now.
    act(() => vi.runAllTimers());
    // The unfinished build was dropped; the toggle applied to what was selected.
    expect(result.current.building).toBe(false);
    expect(result.current.size).toBe(300_001);
    expect(result.current.has('/only')).toBe(true);
    expect(result.current.has('/f0x')).toBe(false);
  });
});
