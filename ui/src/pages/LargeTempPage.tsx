import { useMemo, useReducer, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import CleaningServicesIcon from '@mui/icons-material/CleaningServices';
import DeleteIcon from '@mui/icons-material/Delete';
import { invoke } from '../bridge';
import DeletionAlert from '../components/DeletionAlert';
import EmptyState from '../components/EmptyState';
import FileListPanel from '../components/FileListPanel';
import PageHeader from '../components/PageHeader';
import { indexColumn, modifiedColumn, nameColumn, pathColumn, sizeColumn, typeColumn } from '../components/fileColumns';
import { useFileList } from '../hooks/useFileList';
import { clickedSort, type FileSort, type SortKey } from '../lib/fileList';
import { LARGE_FILES_COUNT } from '../lib/findings';
import { formatBytes } from '../lib/format';
import { markScan, useAppStore } from '../store/useAppStore';
import { useSlicedMemo } from '../hooks/useSlicedMemo';
import type { FileEntry } from '../types/native';
import { trashedFrom, withoutTrashed } from '../lib/trashed';
import { tempFilesJob } from './LargeTempPage/tempFiles';

const NO_FILES: FileEntry[] = [];

const COLUMNS = [
  indexColumn(),
  nameColumn('File Name'),
  typeColumn('Type', { junk: true }),
  sizeColumn('Size', { bold: true }),
  modifiedColumn('Modified'),
  pathColumn(),
];

export default function LargeTempPage() {
  const foundLarge = useAppStore((s) => s.largeFiles);
  const scanResult = useAppStore((s) => s.scanResult);
  const setLargeFiles = useAppStore((s) => s.setLargeFiles);

  const [tab, setTab] = useState<0 | 1>(0);
  const [sort, setSort] = useState<FileSort>({ key: 'size', dir: 'desc' });
  const [filter, setFilter] = useState('');
  const [finding, setFinding] = useState(false);
  const [, redraw] = useReducer((n: number) => n + 1, 0);

  const trashed = trashedFrom(scanResult);
  // They may have been found before files went to the trash from another list of this scan.
  const largeFiles = useMemo(() => withoutTrashed(foundLarge, trashed), [foundLarge, trashed]);
  // A walk over the whole scan, in slices: the page draws meanwhile.
  const { value: temp } = useSlicedMemo(() => tempFilesJob(scanResult, trashed), [scanResult, trashed], scanResult);
  // Until the walk ends, the scan's own totals (exact while nothing went to the trash).
  const tempCount = temp ? temp.files.length : trashed.size === 0 ? (scanResult?.temp_files ?? 0) : undefined;
  const tempSize = temp ? temp.size : trashed.size === 0 ? (scanResult?.temp_size ?? 0) : undefined;
  const tabList = tab === 0 ? largeFiles : (temp?.files ?? NO_FILES);
  const list = useFileList({
    files: tabList,
    sort,
    filter,
    undoNoun: 'file',
    // A file can be on both tabs (a big log): it leaves both.
    onDeleted: (gone) => {
      redraw();
      setLargeFiles(useAppStore.getState().largeFiles.filter((f) => !gone.has(f.path)));
    },
  });
  const { selection, deletion } = list;

  const findLargeFiles = async () => {
    const scan = markScan();
    setFinding(true);
    try {
      const files = await invoke('find_large_files', { n: LARGE_FILES_COUNT });
      if (scan.stillCurrent()) setLargeFiles(files);
    } catch {
      // The list stays as it was.
    } finally {
      setFinding(false);
    }
  };

  const changeTab = (next: 0 | 1) => {
    setTab(next);
    selection.clear();
  };

  const tableSort = useMemo(
    () => ({ ...sort, onSort: (key: SortKey) => setSort((s) => clickedSort(s, key, 'desc')) }),
    [sort],
  );

  const emptyTab = () => {
    if (!scanResult) {
      return <Typography sx={{ color: 'text.secondary', mt: 2 }}>Run a drive scan first.</Typography>;
    }
    if (tab === 0) {
      return (
        <>
          <EmptyState
            emoji="🪶"
            title="No large files identified yet"
            description="Find the biggest files on your drive — usually a handful are responsible for most of your space."
            actionLabel={finding ? undefined : 'Find large files'}
            onAction={findLargeFiles}
          />
          {finding && (
            <Box sx={{ display: 'flex', justifyContent: 'center', mt: -6 }}>
              <CircularProgress size={24} aria-label="Finding large files" />
            </Box>
          )}
        </>
      );
    }
    return (
      <EmptyState
        emoji="✨"
        title="No junk files found"
        description="Your drive is already clean of obvious temp / cache / log files."
      />
    );
  };

  return (
    <Box sx={{ p: 3, height: '100%', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <PageHeader title="File Cleaner" sx={{ mb: 2 }} />
      <Tabs value={tab} onChange={(_, v: 0 | 1) => changeTab(v)} sx={{ mb: 2, flexShrink: 0 }}>
        <Tab label={`Large Files (${largeFiles.length})`} />
        <Tab
          label={
            <Box sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
              {`Temp / Junk Files (${tempCount ?? '…'})`}
              {!!tempCount && tempSize !== undefined && (
                <Chip size="small" color="error" label={formatBytes(tempSize)} sx={{ height: 20 }} />
              )}
            </Box>
          }
        />
      </Tabs>

      {tab === 1 && !!tempCount && tempSize !== undefined && (
        <Alert severity="warning" sx={{ mb: 2 }}>
          Temp/junk files (.tmp, .log, .bak, thumbs.db etc.) taking up <b>{formatBytes(tempSize)}</b>. Safe to delete in
          most cases.
        </Alert>
      )}
      <DeletionAlert result={deletion.result} onClose={deletion.dismiss} />

      {tab === 1 && !temp ? (
        <Box sx={{ display: 'flex', justifyContent: 'center', mt: 4 }}>
          <CircularProgress size={24} aria-label="Finding temporary files" />
        </Box>
      ) : tabList.length === 0 ? (
        emptyTab()
      ) : (
        <FileListPanel
          files={tabList}
          shown={list.shown}
          busy={list.busy}
          filter={filter}
          onFilterChange={setFilter}
          placeholder="Filter by name or path…"
          noMatch={`No files match "${filter}".`}
          actions={
            <>
              <Button variant="outlined" startIcon={<CleaningServicesIcon />} onClick={list.selectShown}>
                {filter !== '' ? 'Select all (filtered)' : 'Select all'}
              </Button>
              <Button
                variant="contained"
                color="error"
                disabled={selection.size === 0 || deletion.deleting}
                startIcon={deletion.deleting ? <CircularProgress size={16} color="inherit" /> : <DeleteIcon />}
                onClick={() => void list.deleteSelected()}
              >
                {`Delete selected (${selection.size}) · ${formatBytes(selection.bytes)}`}
              </Button>
            </>
          }
          table={{
            'aria-label': tab === 0 ? 'Large files' : 'Temp and junk files',
            columns: COLUMNS,
            sort: tableSort,
            selection: list.tableSelection('error', false),
          }}
        />
      )}
    </Box>
  );
}
