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
  /** Every selected path, in the order they were selected. */
  paths(): string[];
  toggle(path: string, bytes?: number): void;
  /** Replaces the selection with exactly these files. */
  selectFiles(files: readonly { path: string; size: number }[]): void;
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
  const [version, setVersion] = useState(0);
  useEffect(() => () => building.current?.(), []);

  // The methods never change, so they can be handed to memoised rows and
  // effects; only the snapshot below changes with each version.
  const methods = useMemo(() => {
    const changed = () => setVersion((v) => v + 1);
    const stopBuilding = () => {
      building.current?.();
      building.current = null;
    };
    const replace = <T,>(items: readonly T[], pathOf: (t: T) => string, sizeOf: (t: T) => number) => {
      stopBuilding();
      let finished = false;
      const cancel = runInSlices(chooseJob(items, pathOf, sizeOf), ([next, total]) => {
        finished = true;
        building.current = null;
        chosen.current = next;
        bytes.current = total;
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
        changed();
      },
      selectFiles: (files: readonly { path: string; size: number }[]) => {
        replace(files, (f) => f.path, (f) => f.size);
      },
      selectPaths: (paths: readonly string[]) => {
        replace(paths, (p) => p, () => 0);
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
        if (any) changed();
      },
      clear: () => {
        stopBuilding();
        if (chosen.current.size === 0) return;
        chosen.current = new Map();
        bytes.current = 0;
        changed();
      },
    };
  }, []);

  return useMemo<Selection>(
    () => ({ ...methods, size: chosen.current.size, bytes: bytes.current, building: building.current !== null }),
    // The version is what makes a new snapshot after each change.
    [methods, version],
  );
}
