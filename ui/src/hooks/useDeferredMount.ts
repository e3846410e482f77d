import { useEffect, useState } from 'react';
import { nextTurn } from '../lib/sliced';

/**
 * False on the first render, true once the browser has drawn a frame since:
 * a heavy part of a page (a chart) is put in the document after the rest,
 * in a task of its own, instead of lengthening the task that opens the page.
 * `after` chains them: a second heavy part waits until the first is shown, so
 * each gets a task of its own.
 */
export function useDeferredMount(after = true): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    if (ready || !after) return;
    if (typeof requestAnimationFrame !== 'function') return nextTurn(() => setReady(true));
    let cancelTurn = () => {};
    const frame = requestAnimationFrame(() => {
      cancelTurn = nextTurn(() => setReady(true));
    });
    return () => {
      cancelAnimationFrame(frame);
      cancelTurn();
    };
  }, [ready, after]);
  return ready;
}
