import { useMemo, useRef, useState } from 'react';

export interface Selection {
  /** Number of selected paths. */
  readonly size: number;
  /** Summed size of the selected files (0 for selections of folders). */
  readonly bytes: number;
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

/**
 * A set of selected paths with their summed size. It is changed in place
 * and re-renders by a version number: with a million files selected, a
 * copy per click would cost more than the click's own work.
 */
export function useSelection(): Selection {
  const chosen = useRef(new Map<string, number>());
  const bytes = useRef(0);
  const [version, setVersion] = useState(0);

  // The methods never change, so they can be handed to memoised rows and
  // effects; only the snapshot below changes with each version.
  const methods = useMemo(() => {
    const changed = () => setVersion((v) => v + 1);
    const replace = (entries: Map<string, number>, total: number) => {
      chosen.current = entries;
      bytes.current = total;
      changed();
    };
    return {
      has: (path: string) => chosen.current.has(path),
      paths: () => [...chosen.current.keys()],
      toggle: (path: string, size = 0) => {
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
        const next = new Map<string, number>();
        let total = 0;
        for (const f of files) {
          if (!next.has(f.path)) total += f.size;
          next.set(f.path, f.size);
        }
        replace(next, total);
      },
      selectPaths: (paths: readonly string[]) => replace(new Map(paths.map((p) => [p, 0])), 0),
      drop: (paths: Iterable<string>) => {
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
        if (chosen.current.size > 0) replace(new Map(), 0);
      },
    };
  }, []);

  return useMemo<Selection>(
    () => ({ ...methods, size: chosen.current.size, bytes: bytes.current }),
    // The version is what makes a new snapshot after each change.
    [methods, version],
  );
}
