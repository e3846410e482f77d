import { expect } from 'vitest';
import type { SlicedJob } from '../lib/sliced';
import type { FileEntry } from '../types/native';
import { fileEntry } from './files';

/** Runs a job one step per slice, as the page does when every slice runs out of time; counts the pauses. */
export function stepped<T>(job: SlicedJob<T>): { value: T; pauses: number } {
  let pauses = 0;
  for (;;) {
    const step = job.next();
    if (step.done) return { value: step.value, pauses };
    pauses++;
  }
}

/**
 * A job run a step per slice pauses, and ends with `expected`, which the
 * caller works out the plain way: never by running the same job (as its
 * one-go wrapper does), which would agree with itself whatever it computes.
 */
export function expectSlicedToEqual<T>(job: SlicedJob<T>, expected: T): void {
  const { value, pauses } = stepped(job);
  expect(pauses).toBeGreaterThan(0);
  expect(value).toEqual(expected);
}

// Ten thousand files in runs of one folder, as a scan lists them, with some
// folders seen again later and files beside and outside the root "/r".
const CATEGORIES = ['image', 'video', 'audio', 'document', 'archive', 'other', 'unknown'];
const EXTENSIONS = ['jpg', 'mp4', '', 'log', 'tmp', 'pdf'];
export const SCANNED_FILES: FileEntry[] = Array.from({ length: 10_000 }, (_, i) => {
  const folder =
    i % 997 === 0 ? '/elsewhere' : i % 13 === 0 ? '/r' : `/r/top${(i >> 6) % 7}/mid${(i >> 8) % 3}/leaf${i >> 5}`;
  const ext = EXTENSIONS[i % EXTENSIONS.length];
  return fileEntry(`${folder}/f${i}${ext ? `.${ext}` : ''}`, {
    size: (i * 7919) % 100_003,
    category: CATEGORIES[i % CATEGORIES.length],
    is_temp: ext === 'log' || ext === 'tmp',
  });
});
