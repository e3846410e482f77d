import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../bridge';
import type { FileEntry, ScanResult } from '../types/native';

export interface FilesByAge {
  files: FileEntry[];
  /** True while the answer for the current period is outstanding. */
  loading: boolean;
  /** Takes these paths out of the list (after they were deleted). */
  remove(paths: ReadonlySet<string>): void;
}

const NONE: FileEntry[] = [];

/**
 * The cached scan's recent or stale files for `days`, asked for when the
 * page opens and again when the period or the scan changes. A rejected call
 * keeps the last list; an answer overtaken by a newer request is dropped.
 */
export function useFilesByAge(
  command: 'get_recent_files' | 'get_stale_files',
  days: number,
  scan: ScanResult | null,
): FilesByAge {
  const [files, setFiles] = useState<FileEntry[]>(NONE);
  const [loading, setLoading] = useState(false);

  useEffect(() => {
    if (!scan) return;
    let current = true;
    setLoading(true);
    invoke(command, { days })
      .then((answer) => {
        if (current) setFiles(answer);
      })
      .catch(() => {})
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [command, days, scan]);

  const remove = useCallback((paths: ReadonlySet<string>) => {
    if (paths.size > 0) setFiles((list) => list.filter((f) => !paths.has(f.path)));
  }, []);

  return { files, loading, remove };
}
