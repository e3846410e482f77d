// Long list work (sorting or filtering a million files) is written as a
// generator that yields every few thousand items; a runner advances it in
// short slices so the page keeps answering keys and scrolling in between.

/** A job that yields now and then and returns its value when done. */
export type SlicedJob<T> = Generator<void, T, void>;

/** How long one slice may run before the page gets the event loop back. */
export const SLICE_BUDGET_MS = 12;

/** Items a job handles between two yields; a power of two less one, for a cheap mask test. */
export const YIELD_MASK = 4095;

/** Advances `job` until it finishes or `budgetMs` has passed. */
export function runFor<T>(job: SlicedJob<T>, budgetMs = SLICE_BUDGET_MS): IteratorResult<void, T> {
  const end = performance.now() + budgetMs;
  let step = job.next();
  while (!step.done && performance.now() < end) step = job.next();
  return step;
}

/** Runs a job to its end at once (for small inputs and tests). */
export function runToEnd<T>(job: SlicedJob<T>): T {
  let step = job.next();
  while (!step.done) step = job.next();
  return step.value;
}

/**
 * Calls `fn` after the browser has had a turn. A message-channel post is not
 * clamped the way nested zero-delay timers are.
 */
export function nextTurn(fn: () => void): () => void {
  let cancelled = false;
  const run = () => {
    if (!cancelled) fn();
  };
  if (typeof MessageChannel === 'function') {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      run();
    };
    channel.port2.postMessage(null);
  } else {
    setTimeout(run, 0);
  }
  return () => {
    cancelled = true;
  };
}

/**
 * Runs a job in slices, the first one at once; `then` gets its value unless
 * the returned cancel function was called first.
 */
export function runInSlices<T>(job: SlicedJob<T>, then: (value: T) => void): () => void {
  let cancelled = false;
  let cancelTurn = () => {};
  const slice = () => {
    const step = runFor(job);
    if (cancelled) return;
    if (step.done) then(step.value);
    else cancelTurn = nextTurn(slice);
  };
  slice();
  return () => {
    cancelled = true;
    cancelTurn();
  };
}
