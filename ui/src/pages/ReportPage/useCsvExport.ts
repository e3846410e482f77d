import { useCallback, useEffect, useRef, useState } from 'react';
import { downloadBlob } from '../../lib/download';
import type { FileEntry } from '../../types/native';
import { buildReportCsvBlob, REPORT_FILE_NAME } from './reportCsv';

/** Builds the report in slices and offers it as a download; `progress` (0 to 1) is null when idle. */
export function useCsvExport(files: readonly FileEntry[] | undefined) {
  const [progress, setProgress] = useState<number | null>(null);
  const abort = useRef<AbortController | null>(null);
  // Leaving the page stops a build that is still running.
  useEffect(() => () => abort.current?.abort(), []);

  const exportCsv = useCallback(async () => {
    if (!files || abort.current) return;
    const controller = new AbortController();
    abort.current = controller;
    setProgress(0);
    try {
      const blob = await buildReportCsvBlob(files, {
        signal: controller.signal,
        onProgress: (done) => setProgress(done / Math.max(files.length, 1)),
      });
      if (blob) downloadBlob(blob, REPORT_FILE_NAME);
    } finally {
      abort.current = null;
      if (!controller.signal.aborted) setProgress(null);
    }
  }, [files]);

  return { exportCsv, progress };
}
