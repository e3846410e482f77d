import { useEffect, useState } from 'react';
import { nextTurn } from '../lib/sliced';

/**
 * How many of `target` items to put in the document now: `step` at first,
 * `step` more each turn of the event loop until all are in, so a long list
 * of heavy rows is drawn in several short tasks instead of one long one.
 * Once grown, a new target takes effect at once up to the count reached.
 */
export function useGrowingCount(target: number, step: number): number {
  const [count, setCount] = useState(step);
  useEffect(() => {
    if (count >= target) return;
    return nextTurn(() => setCount((n) => n + step));
  }, [count, target, step]);
  return Math.min(count, target);
}
