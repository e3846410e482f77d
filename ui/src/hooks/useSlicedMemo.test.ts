import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderHook, waitFor } from '@testing-library/react';
import type { SlicedJob } from '../lib/sliced';
import { useSlicedMemo } from './useSlicedMemo';

// The clock the slices are measured by moves only when a job works, so how
// many slices a job takes does not depend on the machine.
let now = 0;
beforeEach(() => {
  now = 0;
  vi.spyOn(performance, 'now').mockImplementation(() => now);
});
afterEach(() => {
  vi.restoreAllMocks();
});

// Yields `steps` times, each after 2 ms of work, before answering `value`.
function* job<T>(value: T, steps: number): SlicedJob<T> {
  for (let i = 0; i < steps; i++) {
    now += 2;
    yield;
  }
  return value;
}

describe('useSlicedMemo', () => {
  it('answers a short job in the same render', () => {
    const { result } = renderHook(() => useSlicedMemo(() => job('done', 0), [], 'list'));
    expect(result.current).toEqual({ value: 'done', pending: false });
  });

  it('finishes a long job in later turns, keeping the last value over the same base', async () => {
    const { result, rerender } = renderHook(
      ({ value, base }) => useSlicedMemo(() => job(value, value === 'first' ? 0 : 20), [value], base),
      { initialProps: { value: 'first', base: 'list' } },
    );
    expect(result.current.value).toBe('first');

    rerender({ value: 'second', base: 'list' });
    expect(result.current).toEqual({ value: 'first', pending: true });
    await waitFor(() => expect(result.current).toEqual({ value: 'second', pending: false }));

    // Another base: nothing to show until the job is done.
    rerender({ value: 'third', base: 'other list' });
    expect(result.current).toEqual({ value: undefined, pending: true });
    await waitFor(() => expect(result.current.value).toBe('third'));
  });

  it('drops a job whose inputs changed before it finished', async () => {
    const seen: string[] = [];
    function* tracked(value: string): SlicedJob<string> {
      yield* job(null, 20);
      seen.push(value);
      return value;
    }
    const { result, rerender } = renderHook(({ v }) => useSlicedMemo(() => tracked(v), [v], 'list'), {
      initialProps: { v: 'a' },
    });
    rerender({ v: 'b' });
    await waitFor(() => expect(result.current.value).toBe('b'));
    expect(seen).toEqual(['b']);
  });
});
