import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import LinearProgress from '@mui/material/LinearProgress';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import ConfirmDialog from '../components/ConfirmDialog';
import DeletionAlert from '../components/DeletionAlert';
import EmptyState from '../components/EmptyState';
import FilterBar from '../components/FilterBar';
import PageHeader from '../components/PageHeader';
import VirtualList from '../components/VirtualList';
import { useDeletion } from '../hooks/useDeletion';
import { useSelection } from '../hooks/useSelection';
import { useSlicedMemo } from '../hooks/useSlicedMemo';
import { useSlicedRunner } from '../hooks/useSlicedRunner';
import { filterJob } from '../lib/fileList';
import { searchDuplicates } from '../lib/findings';
import { formatBytes } from '../lib/format';
import { useAppStore } from '../store/useAppStore';
import type { DuplicateGroup } from '../types/native';
import { CopyColumnsHead, CopyRow, GroupHeader } from './DuplicatesPage/GroupRowView';
import { groupRowKey, groupRows, type GroupRow } from './DuplicatesPage/groupRows';
import {
  copiesToDeleteJob,
  deletableSelectionJob,
  duplicateTotals,
  groupHaystack,
  keeperIndex,
  keeperPaths,
  withoutDeleted,
} from './DuplicatesPage/keeper';

const ROW_ESTIMATE: Record<GroupRow['kind'], number> = { group: 54, head: 30, copy: 44 };
const NO_GROUPS: DuplicateGroup[] = [];

export default function DuplicatesPage() {
  const duplicates = useAppStore((s) => s.duplicates);
  const findingDuplicates = useAppStore((s) => s.findingDuplicates);
  const searchError = useAppStore((s) => s.duplicatesError);
  const setSearchError = useAppStore((s) => s.setDuplicatesError);
  const scanResult = useAppStore((s) => s.scanResult);
  const setDuplicates = useAppStore((s) => s.setDuplicates);

  const selection = useSelection();
  // The user's keeper per group hash, by path.
  const [choices, setChoices] = useState<ReadonlyMap<string, string>>(new Map());
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [filter, setFilter] = useState('');
  const [confirming, setConfirming] = useState<string[] | null>(null);
  const deletion = useDeletion({ command: 'delete_files', undoNoun: 'duplicate' });
  // Working out keepers and copies over a few hundred thousand groups runs in slices.
  const runSliced = useSlicedRunner();

  const totals = useMemo(() => duplicateTotals(duplicates), [duplicates]);
  const shown = useSlicedMemo(() => filterJob(duplicates, groupHaystack, filter), [duplicates, filter], duplicates);
  const shownGroups = shown.value ?? NO_GROUPS;
  const rows = useMemo(() => groupRows(shownGroups, expanded), [shownGroups, expanded]);
  const rowKey = useCallback((i: number) => groupRowKey(rows[i]), [rows]);
  const rowEstimate = useCallback((i: number) => ROW_ESTIMATE[rows[i].kind], [rows]);

  // Keepers are never selected: a file made the keeper leaves the selection,
  // and so does a new keeper when other groups come in while the page is open.
  const { drop } = selection;
  const latest = useRef({ choices, selected: selection.size });
  latest.current = { choices, selected: selection.size };
  useEffect(() => {
    if (latest.current.selected > 0) drop(keeperPaths(duplicates, latest.current.choices));
  }, [duplicates, drop]);

  const chooseKeeper = useCallback(
    (hash: string, path: string) => {
      setChoices((c) => new Map(c).set(hash, path));
      drop([path]);
    },
    [drop],
  );
  const toggleGroup = useCallback((hash: string) => {
    setExpanded((open) => {
      const next = new Set(open);
      if (!next.delete(hash)) next.add(hash);
      return next;
    });
  }, []);

  const deletePaths = async (paths: string[]) => {
    const gone = await deletion.run(paths);
    if (!gone) return;
    setDuplicates(withoutDeleted(useAppStore.getState().duplicates, gone));
    selection.clear();
  };

  const deleteSelected = async () => {
    if (selection.size === 0 || deletion.deleting) return;
    const paths = await runSliced(deletableSelectionJob(selection.paths(), duplicates, choices));
    if (paths.length > 0) await deletePaths(paths);
  };

  const keepBest = async () => {
    const paths = await runSliced(copiesToDeleteJob(duplicates, choices));
    if (paths.length > 0) setConfirming(paths);
  };

  const autoSelect = async () => {
    selection.selectPaths(await runSliced(copiesToDeleteJob(duplicates, choices)));
  };
  const confirmKeepBest = () => {
    const paths = confirming ?? [];
    setConfirming(null);
    selection.selectPaths(paths);
    void deletePaths(paths);
  };

  const renderRow = (i: number) => {
    const row = rows[i];
    if (row.kind === 'group') return <GroupHeader group={row.group} expanded={row.expanded} onToggle={toggleGroup} />;
    if (row.kind === 'head') return <CopyColumnsHead />;
    const file = row.group.files[row.index];
    const keeper = keeperIndex(row.group, choices) === row.index;
    return (
      <CopyRow
        file={file}
        hash={row.group.hash}
        keeper={keeper}
        selected={!keeper && selection.has(file.path)}
        last={row.last}
        onChooseKeeper={chooseKeeper}
        onToggle={selection.toggle}
      />
    );
  };

  const body = () => {
    if (findingDuplicates) {
      return (
        <Box sx={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 2, py: 8 }}>
          <CircularProgress aria-label="Finding duplicates" />
          <Typography sx={{ color: 'text.secondary' }}>Finding duplicates (hashing files)…</Typography>
        </Box>
      );
    }
    if (duplicates.length === 0) {
      return scanResult ? (
        <>
          <DeletionAlert result={deletion.result} onClose={deletion.dismiss} />
          <EmptyState
            emoji="✨"
            title="No duplicate analysis yet"
            description="Find exact file copies across your scanned drive. Hashing can take a few minutes for very large drives."
            actionLabel="Find duplicates"
            // A failure shows from the store, whichever page started the search.
            onAction={() => void searchDuplicates().catch(() => {})}
          />
        </>
      ) : (
        <Alert severity="info">Run a drive scan first.</Alert>
      );
    }
    return (
      <>
        <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 1.5, mb: 2 }}>
          <Chip color="warning" label={`${duplicates.length} groups`} />
          <Chip color="error" label={`${formatBytes(totals.wasted)} wasted`} />
          <Tooltip describeChild title="Pre-select every duplicate except the auto-picked keeper">
            <Button variant="outlined" onClick={() => void autoSelect()}>
              Auto-select rest
            </Button>
          </Tooltip>
          <Tooltip
            describeChild
            title="Keep the best copy in each group, delete the rest in one click. Files go to Trash."
          >
            <span>
              <Button
                variant="contained"
                color="error"
                disabled={deletion.deleting}
                startIcon={deletion.deleting ? <CircularProgress size={16} color="inherit" /> : undefined}
                onClick={() => void keepBest()}
                sx={{ fontWeight: 700 }}
              >
                {`Keep best, delete rest (${formatBytes(totals.keepBest)})`}
              </Button>
            </span>
          </Tooltip>
          <Button
            variant="outlined"
            color="error"
            sx={(t) => ({ color: 'error.text', borderColor: alpha(t.palette.error.main, 0.5) })}
            disabled={selection.size === 0 || deletion.deleting}
            startIcon={deletion.deleting ? <CircularProgress size={16} color="inherit" /> : undefined}
            onClick={() => void deleteSelected()}
          >
            {`Delete selected (${selection.size})`}
          </Button>
        </Box>
        <FilterBar
          value={filter}
          onChange={setFilter}
          placeholder="Filter groups by file name or path…"
          resultCount={shownGroups.length}
          totalCount={duplicates.length}
        />
        <DeletionAlert result={deletion.result} onClose={deletion.dismiss} />
        {shown.pending && <LinearProgress sx={{ mb: 1, height: 2 }} />}
        {!shown.pending && filter !== '' && shownGroups.length === 0 ? (
          <EmptyState
            emoji="🔍"
            title="No matching duplicate groups"
            description={`No groups contain a file matching "${filter}".`}
          />
        ) : (
          <VirtualList
            aria-label="Duplicate groups"
            count={rows.length}
            rowKey={rowKey}
            estimateSize={rowEstimate}
            renderRow={renderRow}
          />
        )}
      </>
    );
  };

  return (
    <Box sx={{ p: 3, height: '100%', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <PageHeader title="Duplicate Files" sx={{ mb: 2 }} />
      {searchError && !findingDuplicates && (
        <Alert severity="error" onClose={() => setSearchError(null)} sx={{ mb: 2, overflowWrap: 'anywhere' }}>
          {`The duplicate search failed: ${searchError}`}
        </Alert>
      )}
      {body()}
      <ConfirmDialog
        open={confirming !== null}
        message={`Delete ${confirming?.length ?? 0} duplicate files? They'll be moved to Trash (recoverable).`}
        onAnswer={(ok) => (ok ? confirmKeepBest() : setConfirming(null))}
      />
    </Box>
  );
}
