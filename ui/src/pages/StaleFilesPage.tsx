import { useEffect, useMemo, useState } from 'react';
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
import FileListPanel from '../components/FileListPanel';
import PeriodButtons, { type Period } from '../components/PeriodButtons';
import { modifiedColumn, nameColumn, pathColumn, sizeColumn, typeColumn } from '../components/fileColumns';
import { useFileList } from '../hooks/useFileList';
import { useSlicedMemo } from '../hooks/useSlicedMemo';
import { useFilesByAge } from '../hooks/useFilesByAge';
import { clickedSort, summarizeFilesJob, type FileSort, type SortKey } from '../lib/fileList';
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
  // The list comes oldest first (stably), which is the opening order: no sort to work out for it.
  const listOrder = sort.key === 'modified' && sort.dir === 'asc';
  const list = useFileList({ files, sort: listOrder ? null : sort, filter, undoNoun: 'stale file', onDeleted: remove });
  const { selection, deletion } = list;

  // A new list (a fetch, or files gone after a deletion) starts unselected.
  const { clear } = selection;
  useEffect(() => clear(), [files, clear]);

  const summary = useSlicedMemo(() => summarizeFilesJob(files), [files], files).value;
  const shownCount = list.shown?.length ?? 0;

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
        <FileListPanel
          files={files}
          shown={list.shown}
          busy={list.busy}
          filter={filter}
          onFilterChange={setFilter}
          placeholder="Filter stale files…"
          noMatch={`No stale files match "${filter}".`}
          rowLimit={STALE_ROW_LIMIT}
          actions={
            <>
              <Button variant="outlined" onClick={list.toggleShown}>
                {list.allShownSelected ? 'Deselect All' : 'Select All'}
              </Button>
              {selection.size > 0 && (
                <Button
                  variant="contained"
                  color="error"
                  disabled={deletion.deleting}
                  startIcon={<DeleteIcon />}
                  onClick={() => void list.deleteSelected()}
                >
                  {`Delete ${selection.size} · ${formatBytes(selection.bytes)}`}
                </Button>
              )}
              <Typography sx={{ ml: 'auto', fontSize: 12, color: 'text.secondary' }}>
                {`${selection.size} selected · ${shownCount} shown`}
              </Typography>
            </>
          }
          table={{
            'aria-label': 'Stale files',
            columns: COLUMNS,
            sort: tableSort,
            selection: list.tableSelection('selected', true),
          }}
        />
      )}
    </Box>
  );
}
