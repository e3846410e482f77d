import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import LinearProgress from '@mui/material/LinearProgress';
import Snackbar from '@mui/material/Snackbar';
import Stack from '@mui/material/Stack';
import Tooltip from '@mui/material/Tooltip';
import DeleteOutlineIcon from '@mui/icons-material/DeleteOutlined';
import { invoke, listen } from '../bridge';
import { useConfirm } from '../components/ConfirmDialog';
import EmptyState from '../components/EmptyState';
import PageHeader from '../components/PageHeader';
import FilterBar from '../components/FilterBar';
import { useSlicedMemo } from '../hooks/useSlicedMemo';
import { errorText } from '../lib/errors';
import type { UndoOp } from '../types/native';
import HistoryBatchCard from './HistoryPage/HistoryBatchCard';
import {
  batchCountLine,
  CLEAR_QUESTION,
  revertMessage,
  revertQuestion,
  SearchTexts,
  shownBatchesJob,
} from './HistoryPage/historyRules';

const NO_BATCHES: UndoOp[] = [];

interface Message {
  severity: 'success' | 'error';
  text: string;
}

export default function HistoryPage() {
  const [batches, setBatches] = useState<UndoOp[] | null>(null);
  const [filter, setFilter] = useState('');
  const [busyId, setBusyId] = useState<string | null>(null);
  const [message, setMessage] = useState<Message | null>(null);
  const { confirm, dialog } = useConfirm();
  const mounted = useRef(true);

  const reload = useCallback(() => {
    invoke('list_undo_history').then(
      (list) => mounted.current && setBatches(list),
      () => {}, // the list stays as it was
    );
  }, []);

  useEffect(() => {
    mounted.current = true;
    reload();
    // Without the subscription the list still shows; it only misses live refreshes.
    const unlisten = listen('undo_changed', reload).catch(() => null);
    return () => {
      mounted.current = false;
      void unlisten.then((stop) => stop?.().catch(() => {}));
    };
  }, [reload]);

  const list = batches ?? NO_BATCHES;
  // Made only once a filter is typed: a batch of a million files has a
  // long search text, built a slice at a time.
  const search = useMemo(() => new SearchTexts(list), [list]);
  const { value: filtered, pending: filtering } = useSlicedMemo(
    () => shownBatchesJob(list, search, filter),
    [list, search, filter],
    list,
  );
  const shown = filtered ?? list;
  // Two batches recorded in the same second share an id; the key tells them apart.
  const keys = useMemo(() => {
    const seen = new Map<string, number>();
    return new Map(
      (batches ?? []).map((b) => {
        const n = seen.get(b.id) ?? 0;
        seen.set(b.id, n + 1);
        return [b, `${b.id}#${n}`];
      }),
    );
  }, [batches]);

  const undoBatch = useCallback(
    async (batch: UndoOp) => {
      if (!(await confirm(revertQuestion(batch)))) return;
      setBusyId(batch.id);
      try {
        const result = await invoke('undo_by_id', { id: batch.id });
        if (!mounted.current) return;
        setMessage(revertMessage(result.reverted, result.errors.length));
        reload();
      } catch (err) {
        if (mounted.current) setMessage({ severity: 'error', text: errorText(err) });
      } finally {
        if (mounted.current) setBusyId(null);
      }
    },
    [confirm, reload],
  );

  const clearAll = async () => {
    if (!(await confirm(CLEAR_QUESTION))) return;
    try {
      await invoke('clear_undo_history');
    } catch {
      // the reload below shows what is left
    }
    reload();
  };

  let body;
  if (batches === null) {
    body = (
      <Box sx={{ display: 'flex', justifyContent: 'center', p: 4 }}>
        <PageHeader hidden title="History" />
        <CircularProgress aria-label="Loading history" />
      </Box>
    );
  } else if (batches.length === 0) {
    body = (
      <Box sx={{ p: 3 }}>
        <PageHeader title="History" sx={{ mb: '0.35em' }} />
        <EmptyState
          emoji="📜"
          title="No history yet"
          description="Once you run Smart Move, Batch Rename, Image Organizer, or Smart Organizer, every batch shows up here with the option to undo."
        />
      </Box>
    );
  } else {
    body = (
      <Box sx={{ p: 3 }}>
        <PageHeader
          title="History"
          subtitle={batchCountLine(batches.length)}
          sx={{ mb: 2 }}
          actions={
            <Tooltip title="Clear all history (cannot be undone)" describeChild>
              <Button
                size="small"
                variant="outlined"
                color="error"
                startIcon={<DeleteOutlineIcon />}
                onClick={clearAll}
                sx={{ flexShrink: 0 }}
              >
                Clear
              </Button>
            </Tooltip>
          }
        />
        <FilterBar
          value={filter}
          onChange={setFilter}
          placeholder="Filter by file path, batch label, or kind…"
          resultCount={shown.length}
          totalCount={batches.length}
        />
        {filtering && <LinearProgress aria-label="Searching the batches" sx={{ mb: 1 }} />}
        {shown.length === 0 && !filtering ? (
          <EmptyState emoji="🔍" title="Nothing matches" description={`No batches match "${filter}".`} />
        ) : (
          <Stack spacing={1.5}>
            {shown.map((batch) => (
              <HistoryBatchCard key={keys.get(batch)} batch={batch} busy={busyId === batch.id} onUndo={undoBatch} />
            ))}
          </Stack>
        )}
      </Box>
    );
  }

  return (
    <>
      {body}
      {dialog}
      <Snackbar
        open={message !== null}
        autoHideDuration={4000}
        onClose={() => setMessage(null)}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }}
      >
        {message ? (
          <Alert variant="filled" severity={message.severity} onClose={() => setMessage(null)}>
            {message.text}
          </Alert>
        ) : undefined}
      </Snackbar>
    </>
  );
}
