import { useCallback, useEffect, useMemo, useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import LinearProgress from '@mui/material/LinearProgress';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import DeleteIcon from '@mui/icons-material/Delete';
import DeletionAlert from '../components/DeletionAlert';
import EmptyState from '../components/EmptyState';
import PageHeader from '../components/PageHeader';
import FileSummaryChips from '../components/FileSummaryChips';
import FileTable, { type FileTableSelection } from '../components/FileTable';
import FilterBar from '../components/FilterBar';
import PeriodButtons, { type Period } from '../components/PeriodButtons';
import { modifiedColumn, nameColumn, pathColumn, sizeColumn, typeColumn } from '../components/fileColumns';
import { useDeletion } from '../hooks/useDeletion';
import { useFileView } from '../hooks/useFileView';
import { useFilesByAge } from '../hooks/useFilesByAge';
import { useSelection } from '../hooks/useSelection';
import { useShortcutEvents } from '../hooks/useShortcutEvents';
import { useSlicedRunner } from '../hooks/useSlicedRunner';
import { clickedSort, pickedPathsJob, summarizeFiles, type FileSort, type SortKey } from '../lib/fileList';
import { formatBytes, formatDate } from '../lib/format';
import { useAppStore } from '../store/useAppStore';
import type { FileEntry } from '../types/native';

export const STALE_PERIODS: Period[] = [
  { label: '3 mo', days: 90 },
  { label: '6 mo', days: 180 },
  { label: '1 yr', days: 365 },
  { label: '2 yr', days: 730 },
];

/** Rows the table shows at most; selection and deletion still cover every file. */
export const STALE_ROW_LIMIT = 500;

/** Whole days from `modified` to now. */
export function daysSince(modified: number, nowSeconds = Date.now() / 1000): number {
  return Math.floor((Math.floor(nowSeconds) - modified) / 86400);
}

function StaleDate({ file }: { file: FileEntry }) {
  return (
    <Tooltip title={`${daysSince(file.modified)} days ago`}>
      <span className="lh-warning">{formatDate(file.modified)}</span>
    </Tooltip>
  );
}

const COLUMNS = [
  nameColumn('Name'),
  typeColumn('Type'),
  sizeColumn('Size'),
  modifiedColumn('Last Modified', (f) => <StaleDate file={f} />),
  pathColumn(),
];

export default function StaleFilesPage() {
  const scanResult = useAppStore((s) => s.scanResult);
  const [days, setDays] = useState(180);
  const [sort, setSort] = useState<FileSort>({ key: 'modified', dir: 'asc' });
  const [filter, setFilter] = useState('');
  const { files, loading, remove } = useFilesByAge('get_stale_files', days, scanResult);
  const { shown, busy } = useFileView(files, sort, filter);
  const selection = useSelection();
  const deletion = useDeletion({ command: 'delete_files', undoNoun: 'stale file' });
  const runSliced = useSlicedRunner();

  // A new list (a fetch, or files gone after a deletion) starts unselected.
  const { clear } = selection;
  useEffect(() => clear(), [files, clear]);

  const summary = useMemo(() => summarizeFiles(files), [files]);
  const rows = useMemo(() => (shown ?? []).slice(0, STALE_ROW_LIMIT), [shown]);
  const shownCount = shown?.length ?? 0;
  const allShownSelected = shownCount > 0 && selection.size === shownCount;

  const selectShown = useCallback(() => {
    if (shown) selection.selectFiles(shown);
  }, [shown, selection]);
  const toggleAll = () => (selection.size === shownCount ? selection.clear() : selectShown());

  const deleteSelected = async () => {
    if (selection.size === 0) return;
    // In list order, files hidden by the filter included.
    const paths = await runSliced(pickedPathsJob(files, selection.has));
    const gone = await deletion.run(paths);
    // Only what went leaves the list; a smaller list clears the selection.
    if (gone) remove(gone);
  };

  useShortcutEvents({
    onDelete: () => void deleteSelected(),
    onSelectAll: selectShown,
    onEscape: selection.clear,
  });

  const tableSelection = useMemo<FileTableSelection>(
    () => ({
      has: selection.has,
      toggle: (f) => selection.toggle(f.path, f.size),
      tint: 'selected',
      header: {
        checked: allShownSelected,
        indeterminate: selection.size > 0 && selection.size !== shownCount,
        onChange: () => (selection.size === shownCount ? selection.clear() : selectShown()),
      },
    }),
    [selection, allShownSelected, shownCount, selectShown],
  );
  const tableSort = useMemo(
    () => ({ ...sort, onSort: (key: SortKey) => setSort((s) => clickedSort(s, key, 'asc')) }),
    [sort],
  );

  if (!scanResult) {
    return (
      <Box sx={{ p: 3 }}>
        <PageHeader hidden title="Stale Files" />
        <Typography sx={{ color: 'text.secondary' }}>Run a scan first to detect stale files.</Typography>
      </Box>
    );
  }

  return (
    <Box sx={{ p: 3, height: '100%', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <PageHeader
        title="Stale Files"
        subtitle="Files not modified for a long time — good candidates for archiving or deletion."
        sx={{ mb: 2 }}
      />
      <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 2, mb: 2 }}>
        <PeriodButtons periods={STALE_PERIODS} days={days} onChange={setDays} aria-label="Not modified for" />
        <FileSummaryChips count={files.length} summary={summary} sizeColor="warning" />
      </Box>
      {loading && <LinearProgress sx={{ mb: 2 }} aria-label="Loading stale files" />}
      <DeletionAlert result={deletion.result} onClose={deletion.dismiss} />

      {files.length === 0 ? (
        !loading && (
          <EmptyState
            emoji="🌱"
            title={`No files older than ${days} days`}
            description="Everything on this drive has been touched recently — nothing stale to clean up."
          />
        )
      ) : (
        <>
          <FilterBar
            value={filter}
            onChange={setFilter}
            placeholder="Filter stale files…"
            resultCount={shownCount}
            totalCount={files.length}
          />
          <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, mb: 2, flexWrap: 'wrap' }}>
            <Button variant="outlined" onClick={toggleAll}>
              {allShownSelected ? 'Deselect All' : 'Select All'}
            </Button>
            {selection.size > 0 && (
              <Button
                variant="contained"
                color="error"
                startIcon={<DeleteIcon />}
                onClick={() => void deleteSelected()}
              >
                {`Delete ${selection.size} · ${formatBytes(selection.bytes)}`}
              </Button>
            )}
            <Typography sx={{ ml: 'auto', fontSize: 12, color: 'text.secondary' }}>
              {`${selection.size} selected · ${shownCount} shown`}
            </Typography>
          </Box>
          {shown && shownCount === 0 && !busy ? (
            <EmptyState
              emoji="🔍"
              title="No matching files"
              description={`No stale files match "${filter}".`}
            />
          ) : (
            <FileTable
              aria-label="Stale files"
              files={rows}
              columns={COLUMNS}
              sort={tableSort}
              selection={tableSelection}
              busy={busy}
            />
          )}
        </>
      )}
    </Box>
  );
}
