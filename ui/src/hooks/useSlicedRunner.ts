import { useCallback, useEffect, useRef } from 'react';
import { runInSlices, type SlicedJob } from '../lib/sliced';

/**
 * Runs one sliced job at a time for a click's long work (a selection over a
 * million files): a new run drops the one still going, and so does leaving
 * the page. Resolves with the job's value, or never when it was dropped.
 */
export function useSlicedRunner(): <T>(job: SlicedJob<T>) => Promise<T> {
  const cancel = useRef<(() => void) | null>(null);
  useEffect(() => () => cancel.current?.(), []);
  return useCallback(<T>(job: SlicedJob<T>) => {
    cancel.current?.();
    return new Promise<T>((resolve) => {
      cancel.current = runInSlices(job, (value) => {
        cancel.current = null;
        resolve(value);
      });
    });
  }, []);
}
