import { useState } from 'react';
import Box from '@mui/material/Box';
import LinearProgress from '@mui/material/LinearProgress';
import Typography from '@mui/material/Typography';
import EmptyState from '../components/EmptyState';
import PageHeader from '../components/PageHeader';
import FileSummaryChips from '../components/FileSummaryChips';
import FileListPanel from '../components/FileListPanel';
import PeriodButtons, { type Period } from '../components/PeriodButtons';
import { modifiedColumn, nameColumn, pathColumn, sizeColumn, typeColumn } from '../components/fileColumns';
import { useFileView } from '../hooks/useFileView';
import { useSlicedMemo } from '../hooks/useSlicedMemo';
import { useFilesByAge } from '../hooks/useFilesByAge';
import { summarizeFilesJob } from '../lib/fileList';
import { useAppStore } from '../store/useAppStore';

export const RECENT_PERIODS: Period[] = [
  { label: '7d', days: 7 },
  { label: '14d', days: 14 },
  { label: '30d', days: 30 },
  { label: '90d', days: 90 },
];

/** Rows the table shows at most, newest first; the chips count them all. */
export const RECENT_ROW_LIMIT = 200;

// No sort is passed to the table, so the headers stay plain labels.
const COLUMNS = [nameColumn('Name'), typeColumn('Type'), sizeColumn('Size'), modifiedColumn('Modified'), pathColumn()];

export default function RecentFilesPage() {
  const scanResult = useAppStore((s) => s.scanResult);
  const [days, setDays] = useState(30);
  const [filter, setFilter] = useState('');
  const { files, loading } = useFilesByAge('get_recent_files', days, scanResult);
  const { shown, busy } = useFileView(files, null, filter);

  const summary = useSlicedMemo(() => summarizeFilesJob(shown ?? []), [shown], shown).value;

  if (!scanResult) {
    return (
      <Box sx={{ p: 3 }}>
        <PageHeader hidden title="Recent Files" />
        <Typography sx={{ color: 'text.secondary' }}>Run a scan first to see recent files.</Typography>
      </Box>
    );
  }

  return (
    <Box sx={{ p: 3, height: '100%', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <PageHeader
        title="Recent Files"
        subtitle="Files modified recently — shows what's actively being used."
        sx={{ mb: 2 }}
      />
      <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 2, mb: 2 }}>
        <PeriodButtons periods={RECENT_PERIODS} days={days} onChange={setDays} aria-label="Modified within" />
        <FileSummaryChips count={shown?.length ?? 0} summary={summary} />
      </Box>
      {loading && <LinearProgress sx={{ mb: 2 }} aria-label="Loading recent files" />}

      {files.length === 0 ? (
        !loading && (
          <EmptyState
            emoji="📅"
            title={`No files modified in the last ${days} days`}
            description="Try widening the time range, or scan a different drive."
          />
        )
      ) : (
        <FileListPanel
          files={files}
          shown={shown}
          busy={busy}
          filter={filter}
          onFilterChange={setFilter}
          placeholder="Filter recent files…"
          noMatch={`No recent files match "${filter}".`}
          rowLimit={RECENT_ROW_LIMIT}
          table={{ 'aria-label': 'Recent files', columns: COLUMNS }}
        />
      )}
    </Box>
  );
}
