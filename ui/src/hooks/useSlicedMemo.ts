import { useEffect, useMemo, useRef, useState, type DependencyList } from 'react';
import { nextTurn, runFor, type SlicedJob } from '../lib/sliced';

interface Run<T> {
  job: SlicedJob<T>;
  step: IteratorResult<void, T>;
  base: unknown;
}

export interface SlicedValue<T> {
  /** The job's value; while it runs, the last value computed over the same base, if any. */
  value: T | undefined;
  /** True while the job has not finished. */
  pending: boolean;
}

/**
 * Like useMemo for list work that may be long: the job starts during render
 * and, when one slice does not finish it (small lists always finish), goes
 * on in later turns of the event loop. A change of the inputs drops the
 * running job. While it runs the previous value stays shown when it was
 * computed over the same `base` (the same list, another filter or order);
 * over another base the value is undefined.
 */
export function useSlicedMemo<T>(makeJob: () => SlicedJob<T>, deps: DependencyList, base: unknown): SlicedValue<T> {
  const run = useMemo<Run<T>>(() => {
    const job = makeJob();
    return { job, step: runFor(job), base };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the caller's deps stand for makeJob and base, as with useMemo (callers are checked: additionalHooks)
  }, deps);
  const [, finished] = useState(0);
  const settled = useRef<{ base: unknown; value: T } | null>(null);

  useEffect(() => {
    if (run.step.done) return;
    let cancel = () => {};
    const slice = () => {
      run.step = runFor(run.job);
      if (run.step.done) finished((n) => n + 1);
      else cancel = nextTurn(slice);
    };
    cancel = nextTurn(slice);
    return () => cancel();
  }, [run]);

  if (run.step.done) {
    settled.current = { base: run.base, value: run.step.value };
    return { value: run.step.value, pending: false };
  }
  const previous = settled.current;
  return {
    value: previous && Object.is(previous.base, run.base) ? previous.value : undefined,
    pending: true,
  };
}
