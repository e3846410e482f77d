import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderHook } from '@testing-library/react';
import { PAGE_LEFT_QUIET_MS, usePageLeftHint } from './usePageLeftHint';

describe('usePageLeftHint', () => {
  let left = 0;
  beforeEach(() => {
    vi.useFakeTimers();
    left = 0;
    window.__larkholdPageLeft = () => left++;
  });
  afterEach(() => {
    vi.useRealTimers();
    delete window.__larkholdPageLeft;
  });

  const mount = () => renderHook(({ path }) => usePageLeftHint(path), { initialProps: { path: '/a' } });

  it('says nothing for the first page, and once per quiet spell after pages were left', () => {
    const { rerender } = mount();
    vi.advanceTimersByTime(5 * PAGE_LEFT_QUIET_MS);
    expect(left).toBe(0);

    rerender({ path: '/b' });
    vi.advanceTimersByTime(PAGE_LEFT_QUIET_MS / 2);
    rerender({ path: '/c' }); // a second page left: still one call, a second after this one
    vi.advanceTimersByTime(PAGE_LEFT_QUIET_MS - 1);
    expect(left).toBe(0);
    vi.advanceTimersByTime(1);
    expect(left).toBe(1);

    rerender({ path: '/c' });
    vi.advanceTimersByTime(5 * PAGE_LEFT_QUIET_MS);
    expect(left).toBe(1);
  });

  it.each(['pointerdown', 'keydown', 'wheel', 'scroll'])('waits while the user is busy (%s)', (type) => {
    const { rerender } = mount();
    rerender({ path: '/b' });
    for (let i = 0; i < 5; i++) {
      vi.advanceTimersByTime(PAGE_LEFT_QUIET_MS - 100);
      // Scrolling a list inside the page is caught too.
      document.body.dispatchEvent(new Event(type));
    }
    expect(left).toBe(0);
    vi.advanceTimersByTime(PAGE_LEFT_QUIET_MS);
    expect(left).toBe(1);
    // Input after the call starts nothing new.
    window.dispatchEvent(new Event(type));
    vi.advanceTimersByTime(5 * PAGE_LEFT_QUIET_MS);
    expect(left).toBe(1);
  });

  it('drops a pending call when the frame goes away', () => {
    const { rerender, unmount } = mount();
    rerender({ path: '/b' });
    unmount();
    vi.advanceTimersByTime(5 * PAGE_LEFT_QUIET_MS);
    expect(left).toBe(0);
  });
});
