import { useCallback, useEffect, useRef, useState } from 'react';
import { downloadBlob } from '../../lib/download';
import type { FileEntry } from '../../types/native';
import { buildReportCsvBlob, REPORT_FILE_NAME } from './reportCsv';

/** Builds the report in slices and offers it as a download; `progress` (whole percent) is null when idle. */
export function useCsvExport(files: readonly FileEntry[]) {
  const [progress, setProgress] = useState<number | null>(null);
  const abort = useRef<AbortController | null>(null);
  // Leaving the page stops a build that is still running.
  useEffect(() => () => abort.current?.abort(), []);

  const exportCsv = useCallback(async () => {
    if (abort.current) return;
    const controller = new AbortController();
    abort.current = controller;
    setProgress(0);
    try {
      const blob = await buildReportCsvBlob(files, {
        signal: controller.signal,
        // Whole percents: the state changes at most a hundred times.
        onProgress: (done) => setProgress(Math.floor((done / Math.max(files.length, 1)) * 100)),
      });
      if (blob) downloadBlob(blob, REPORT_FILE_NAME);
    } finally {
      abort.current = null;
      if (!controller.signal.aborted) setProgress(null);
    }
  }, [files]);

  return { exportCsv, progress };
}
