// A route loads its page's code the first time it is shown. Under load that
// can take longer than a test waits for a heading, so page tests load the
// chunks in `beforeAll`, before any test is timed.

/** Loads every page's chunk, for tests that pass through many routes. */
export async function preloadAllPages(): Promise<void> {
  await Promise.all(Object.values(import.meta.glob('../pages/*Page.tsx')).map((load) => load()));
}
