import { useCallback, useMemo, useState } from 'react';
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
import FileTable, { type FileTableSelection } from '../components/FileTable';
import FilterBar from '../components/FilterBar';
import PageHeader from '../components/PageHeader';
import {
  indexColumn,
  modifiedColumn,
  nameColumn,
  pathColumn,
  sizeColumn,
  typeColumn,
} from '../components/fileColumns';
import { useDeletion } from '../hooks/useDeletion';
import { useFileView } from '../hooks/useFileView';
import { useSelection } from '../hooks/useSelection';
import { useShortcutEvents } from '../hooks/useShortcutEvents';
import { clickedSort, type FileSort, type SortKey } from '../lib/fileList';
import { LARGE_FILES_COUNT } from '../lib/findings';
import { formatBytes } from '../lib/format';
import { useAppStore } from '../store/useAppStore';
import { tempFiles } from './LargeTempPage/tempFiles';


const COLUMNS = [
  indexColumn(),
  nameColumn('File Name'),
  typeColumn('Type', { junk: true }),
  sizeColumn('Size', { bold: true }),
  modifiedColumn('Modified'),
  pathColumn(),
];

export default function LargeTempPage() {
  const largeFiles = useAppStore((s) => s.largeFiles);
  const scanResult = useAppStore((s) => s.scanResult);
  const setLargeFiles = useAppStore((s) => s.setLargeFiles);

  const [tab, setTab] = useState<0 | 1>(0);
  const [sort, setSort] = useState<FileSort>({ key: 'size', dir: 'desc' });
  const [filter, setFilter] = useState('');
  const [finding, setFinding] = useState(false);
  const selection = useSelection();
  const deletion = useDeletion({ command: 'delete_files', undoNoun: 'file' });

  const temp = useMemo(() => tempFiles(scanResult), [scanResult]);
  const tabList = tab === 0 ? largeFiles : temp.files;
  const { shown, busy } = useFileView(tabList, sort, filter);

  const selectShown = useCallback(() => {
    if (shown) selection.selectFiles(shown);
  }, [shown, selection]);

  const deleteSelected = async () => {
    if (selection.size === 0 || deletion.deleting) return;
    const fromLargeTab = tab === 0;
    const gone = await deletion.run(selection.paths());
    if (!gone) return;
    // The temp list comes from the scan result, which a deletion does not change.
    if (fromLargeTab && gone.size > 0) {
      setLargeFiles(useAppStore.getState().largeFiles.filter((f) => !gone.has(f.path)));
    }
    selection.clear();
  };

  useShortcutEvents({
    onDelete: () => void deleteSelected(),
    onSelectAll: selectShown,
    onEscape: selection.clear,
  });

  const findLargeFiles = async () => {
    setFinding(true);
    try {
      setLargeFiles(await invoke('find_large_files', { n: LARGE_FILES_COUNT }));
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

  const tableSelection = useMemo<FileTableSelection>(
    () => ({ has: selection.has, toggle: (f) => selection.toggle(f.path, f.size), tint: 'error' }),
    [selection],
  );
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
              {`Temp / Junk Files (${temp.files.length})`}
              {temp.files.length > 0 && (
                <Chip size="small" color="error" label={formatBytes(temp.size)} sx={{ height: 20 }} />
              )}
            </Box>
          }
        />
      </Tabs>

      {tab === 1 && temp.files.length > 0 && (
        <Alert severity="warning" sx={{ mb: 2 }}>
          Temp/junk files (.tmp, .log, .bak, thumbs.db etc.) taking up <b>{formatBytes(temp.size)}</b>.
          Safe to delete in most cases.
        </Alert>
      )}
      <DeletionAlert result={deletion.result} onClose={deletion.dismiss} />

      {tabList.length === 0 ? (
        emptyTab()
      ) : (
        <>
          <FilterBar
            value={filter}
            onChange={setFilter}
            placeholder="Filter by name or path…"
            resultCount={shown?.length ?? 0}
            totalCount={tabList.length}
          />
          <Box sx={{ display: 'flex', gap: 1.5, mb: 2, flexWrap: 'wrap' }}>
            <Button variant="outlined" startIcon={<CleaningServicesIcon />} onClick={selectShown}>
              {filter !== '' ? 'Select all (filtered)' : 'Select all'}
            </Button>
            <Button
              variant="contained"
              color="error"
              disabled={selection.size === 0 || deletion.deleting}
              startIcon={deletion.deleting ? <CircularProgress size={16} color="inherit" /> : <DeleteIcon />}
              onClick={() => void deleteSelected()}
            >
              {`Delete selected (${selection.size}) · ${formatBytes(selection.bytes)}`}
            </Button>
          </Box>
          {shown && shown.length === 0 && !busy ? (
            <EmptyState emoji="🔍" title="No matching files" description={`No files match "${filter}".`} />
          ) : (
            <FileTable
              aria-label={tab === 0 ? 'Large files' : 'Temp and junk files'}
              files={shown ?? []}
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
