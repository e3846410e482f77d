import { describe, expect, it } from 'vitest';
import { renderHook, waitFor } from '@testing-library/react';
import { useGrowingCount } from './useGrowingCount';

describe('useGrowingCount', () => {
  it('grows by a step per turn up to the target, and follows a smaller target at once', async () => {
    const seen: number[] = [];
    const { result, rerender } = renderHook(
      ({ target }) => {
        const n = useGrowingCount(target, 20);
        seen.push(n);
        return n;
      },
      { initialProps: { target: 45 } },
    );
    expect(seen[0]).toBe(20);
    await waitFor(() => expect(result.current).toBe(45));
    expect([...new Set(seen)]).toEqual([20, 40, 45]);
    rerender({ target: 10 });
    expect(result.current).toBe(10);
    // Grown once, a larger target again is shown up to what was reached.
    rerender({ target: 30 });
    expect(result.current).toBe(30);
  });

  it('is the target when it is below one step', () => {
    const { result } = renderHook(() => useGrowingCount(3, 20));
    expect(result.current).toBe(3);
  });
});
