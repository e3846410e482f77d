import { describe, expect, it } from 'vitest';
import type { SlicedJob } from '../lib/sliced';
import { expectSlicedToEqual } from './sliced';

// Sums the values, pausing after every fourth; the broken one loses the
// value it holds at each pause, as a job that keeps state wrongly across
// slices would.
function* sumJob(values: readonly number[], broken = false): SlicedJob<number> {
  let sum = 0;
  for (let i = 0; i < values.length; i++) {
    sum += values[i];
    if (i % 4 === 3) {
      yield;
      if (broken) sum -= values[i];
    }
  }
  return sum;
}

const VALUES = Array.from({ length: 20 }, (_, i) => i + 1);
const PLAIN_SUM = 210;

describe('expectSlicedToEqual', () => {
  it('passes a job that pauses and ends with the plain value', () => {
    expectSlicedToEqual(sumJob(VALUES), PLAIN_SUM);
  });

  it.each([
    ['a wrong value', sumJob(VALUES, true)],
    ['a job that never pauses', sumJob([PLAIN_SUM])],
  ])('fails %s', (_, job) => {
    expect(() => expectSlicedToEqual(job, PLAIN_SUM)).toThrow();
  });
});
