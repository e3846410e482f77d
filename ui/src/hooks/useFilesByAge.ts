import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../bridge';
import { filesByAgeJob, nowSeconds, type AgeCommand } from '../lib/filesByAge';
import { runInSlices } from '../lib/sliced';
import { trashedFrom, withoutTrashed } from '../lib/trashed';
import type { FileEntry, ScanResult } from '../types/native';

export interface FilesByAge {
  files: FileEntry[];
  /** True while the list for the current period is being worked out. */
  loading: boolean;
  /** Takes these paths out of the list (after they were deleted). */
  remove(paths: ReadonlySet<string>): void;
}

const NONE: FileEntry[] = [];

/**
 * The scan's recent or stale files for `days`, worked out when the page
 * opens and again when the period or the scan changes. They are picked from
 * the scan's own records in the page, in slices, exactly as the command
 * would answer them (see lib/filesByAge); only a list the page cannot judge
 * exactly is asked of the command. Either way the files sent to the trash
 * from a list of this scan are left out. A rejected call keeps the last
 * list; a result overtaken by a newer request is dropped. Leaving the page
 * lets go of the list: it lives in this page's state only.
 */
export function useFilesByAge(command: AgeCommand, days: number, scan: ScanResult | null): FilesByAge {
  const [files, setFiles] = useState<FileEntry[]>(NONE);
  const [loading, setLoading] = useState(false);

  useEffect(() => {
    if (!scan) return;
    let current = true;
    setLoading(true);
    const done = (list: FileEntry[] | null) => {
      if (!current) return;
      if (list) setFiles(list);
      setLoading(false);
    };
    const trashed = trashedFrom(scan);
    const cancel = runInSlices(filesByAgeJob(scan.files, command, days, nowSeconds(), trashed), (list) => {
      if (list) done(list);
      else
        invoke(command, { days })
          .then((answer) => done(withoutTrashed(answer, trashed)))
          .catch(() => done(null));
    });
    return () => {
      current = false;
      cancel();
    };
  }, [command, days, scan]);

  const remove = useCallback((paths: ReadonlySet<string>) => {
    if (paths.size > 0) setFiles((list) => list.filter((f) => !paths.has(f.path)));
  }, []);

  return { files, loading, remove };
}
