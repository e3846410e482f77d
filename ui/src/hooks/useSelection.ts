import { useEffect, useMemo, useRef, useState } from 'react';
import { runInSlices, YIELD_MASK, type SlicedJob } from '../lib/sliced';

export interface Selection {
  /** Number of selected paths. */
  readonly size: number;
  /** Summed size of the selected files (0 for selections of folders). */
  readonly bytes: number;
  /** True while a big "select these" is still being built (the last selection shows meanwhile). */
  readonly building: boolean;
  has(path: string): boolean;
  /**
   * True when every one of `items` is selected (and there is at least one):
   * judged by the items themselves, never by comparing counts, since
   * selected files may be hidden by a filter or belong to another list.
   * Paths are taken to be unique within `items`, as in every listing.
   */
  allSelected(items: readonly { path: string }[]): boolean;
  /** Every selected path, in the order they were selected. */
  paths(): string[];
  toggle(path: string, bytes?: number): void;
  /** Replaces the selection with exactly these files (a missing size counts 0). */
  selectFiles(files: readonly { path: string; size?: number }[]): void;
  /** Replaces the selection with exactly these paths. */
  selectPaths(paths: readonly string[]): void;
  /** Drops these paths, where selected. */
  drop(paths: Iterable<string>): void;
  clear(): void;
}

type Chosen = [Map<string, number>, number];

function* chooseJob<T>(items: readonly T[], pathOf: (t: T) => string, sizeOf: (t: T) => number): SlicedJob<Chosen> {
  const chosen = new Map<string, number>();
  let total = 0;
  for (let i = 0; i < items.length; i++) {
    const path = pathOf(items[i]);
    if (!chosen.has(path)) {
      const size = sizeOf(items[i]);
      chosen.set(path, size);
      total += size;
    }
    if ((i & YIELD_MASK) === YIELD_MASK) yield;
  }
  return [chosen, total];
}

function coversAll(
  chosen: ReadonlyMap<string, number>,
  items: readonly { path: string }[],
  madeFromItems: boolean,
): boolean {
  if (items.length === 0) return false;
  if (madeFromItems) return true;
  if (chosen.size < items.length) return false;
  for (const item of items) if (!chosen.has(item.path)) return false;
  return true;
}

/**
 * A set of selected paths with their summed size. It is changed in place
 * and re-renders by a version number: with a million files selected, a
 * copy per click would cost more than the click's own work. Selecting a
 * whole big list is built in slices, so the page keeps answering meanwhile;
 * any other change of the selection drops such a build.
 */
export function useSelection(): Selection {
  const chosen = useRef(new Map<string, number>());
  const bytes = useRef(0);
  const building = useRef<(() => void) | null>(null);
  // The list the selection was last made from, while nothing has changed it since.
  const madeFrom = useRef<readonly unknown[] | null>(null);
  const [version, setVersion] = useState(0);
  useEffect(() => () => building.current?.(), []);

  // The methods never change, so they can be handed to memoised rows and
  // effects; only the snapshot below changes with each version.
  const methods = useMemo(() => {
    const changed = () => setVersion((v) => v + 1);
    const edited = () => {
      madeFrom.current = null;
      changed();
    };
    const stopBuilding = () => {
      building.current?.();
      building.current = null;
    };
    const replace = <T>(items: readonly T[], pathOf: (t: T) => string, sizeOf: (t: T) => number) => {
      stopBuilding();
      let finished = false;
      const cancel = runInSlices(chooseJob(items, pathOf, sizeOf), ([next, total]) => {
        finished = true;
        building.current = null;
        chosen.current = next;
        bytes.current = total;
        madeFrom.current = items;
        changed();
      });
      // A list that fits one slice is chosen at once; a longer one keeps building.
      if (!finished) {
        building.current = cancel;
        changed();
      }
    };
    return {
      has: (path: string) => chosen.current.has(path),
      paths: () => [...chosen.current.keys()],
      toggle: (path: string, size = 0) => {
        stopBuilding();
        const current = chosen.current;
        const had = current.get(path);
        if (had === undefined) {
          current.set(path, size);
          bytes.current += size;
        } else {
          current.delete(path);
          bytes.current -= had;
        }
        edited();
      },
      selectFiles: (files: readonly { path: string; size?: number }[]) => {
        replace(
          files,
          (f) => f.path,
          (f) => f.size ?? 0,
        );
      },
      selectPaths: (paths: readonly string[]) => {
        replace(
          paths,
          (p) => p,
          () => 0,
        );
      },
      drop: (paths: Iterable<string>) => {
        stopBuilding();
        const current = chosen.current;
        let any = false;
        for (const p of paths) {
          const had = current.get(p);
          if (had === undefined) continue;
          current.delete(p);
          bytes.current -= had;
          any = true;
        }
        if (any) edited();
      },
      clear: () => {
        stopBuilding();
        if (chosen.current.size === 0) return;
        chosen.current = new Map();
        bytes.current = 0;
        edited();
      },
    };
  }, []);

  return useMemo<Selection>(() => {
    // Worked out once per list and selection: a page asks on every render.
    const judged = new WeakMap<readonly object[], boolean>();
    const allSelected = (items: readonly { path: string }[]) => {
      let all = judged.get(items);
      if (all === undefined) {
        all = coversAll(chosen.current, items, madeFrom.current === items);
        judged.set(items, all);
      }
      return all;
    };
    return {
      ...methods,
      allSelected,
      size: chosen.current.size,
      bytes: bytes.current,
      building: building.current !== null,
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the version is what makes a new snapshot after each change
  }, [methods, version]);
}
