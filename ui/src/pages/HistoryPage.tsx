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
import type { UndoBatch, UndoOp } from '../types/native';
import HistoryBatchCard from './HistoryPage/HistoryBatchCard';
import {
  batchCountLine,
  CLEAR_QUESTION,
  revertMessage,
  revertQuestion,
  SearchTexts,
  shownBatchesJob,
  withEntries,
  type HistoryItem,
} from './HistoryPage/historyRules';

const NO_OPS: UndoOp[] = [];

interface Message {
  severity: 'success' | 'error';
  text: string;
}

interface LoadError {
  text: string;
  /** Closed by the user; the page still says the history could not be read. */
  open: boolean;
}

export default function HistoryPage() {
  // The cards come from the batches without their entries, which a log
  // with a batch of a million files answers at once; the entries follow,
  // for opening a batch and for the filter.
  const [summaries, setSummaries] = useState<UndoBatch[] | null>(null);
  const [ops, setOps] = useState<UndoOp[] | null>(null);
  const [filter, setFilter] = useState('');
  const [busyId, setBusyId] = useState<string | null>(null);
  const [message, setMessage] = useState<Message | null>(null);
  // Set while the last load of the list was refused (the undo log is there but cannot be read).
  const [loadError, setLoadError] = useState<LoadError | null>(null);
  const { confirm, dialog } = useConfirm();
  const mounted = useRef(true);
  const loads = useRef(0);

  const reload = useCallback(() => {
    const load = ++loads.current;
    const current = () => mounted.current && load === loads.current;
    invoke('list_undo_batches').then(
      (list) => {
        if (!current()) return;
        setLoadError(null);
        setSummaries(list);
        setOps(null);
        invoke('list_undo_history').then(
          (full) => current() && setOps(full),
          () => {}, // the cards stay; their files do not show
        );
      },
      (err) => {
        if (!current()) return;
        // A list shown before is no longer what the log holds, and an empty
        // one would say there is nothing to undo: neither is shown.
        setSummaries(null);
        setOps(null);
        setLoadError({ text: errorText(err), open: true });
      },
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

  // Once the entries are there they are the list (the log may have changed in between).
  const items: HistoryItem[] | null = useMemo(
    () => (ops ? ops.map(withEntries) : (summaries?.map((batch) => ({ batch, entries: null })) ?? null)),
    [ops, summaries],
  );
  const list = ops ?? NO_OPS;
  // Made only once a filter is typed: a batch of a million files has a
  // long search text, built a slice at a time.
  const search = useMemo(() => new SearchTexts(list), [list]);
  const { value: filtered, pending: searching } = useSlicedMemo(
    () => shownBatchesJob(list, search, filter),
    [list, search, filter],
    list,
  );
  const filtering = searching || (ops === null && filter.trim() !== '');
  const shown = useMemo(() => {
    if (!items || !ops || !filtered || filtered === ops) return items ?? [];
    const kept = new Set<UndoOp>(filtered);
    return items.filter((_, i) => kept.has(ops[i]));
  }, [items, ops, filtered]);
  // Ids are unique in the log as it is recorded now; the count keeps the keys
  // apart should a log written by hand or by an older build repeat one.
  const keys = useMemo(() => {
    const seen = new Map<string, number>();
    return (items ?? []).map((item) => {
      const n = seen.get(item.batch.id) ?? 0;
      seen.set(item.batch.id, n + 1);
      return `${item.batch.id}#${n}`;
    });
  }, [items]);
  const keyOf = useMemo(() => new Map((items ?? []).map((item, i) => [item, keys[i]])), [items, keys]);

  const undoBatch = useCallback(
    async (batch: UndoBatch) => {
      if (!(await confirm(revertQuestion(batch)))) return;
      setBusyId(batch.id);
      try {
        const result = await invoke('undo_by_id', { id: batch.id });
        if (!mounted.current) return;
        setMessage(revertMessage(result.reverted, result.errors));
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
    } catch (err) {
      // The log stayed (a read-only data folder): the reload shows it whole.
      if (mounted.current) setMessage({ severity: 'error', text: errorText(err) });
    }
    reload();
  };

  // A failure stays on the page until it is read and closed: its text may
  // be long (why the undo log could not be changed). A success passes by.
  const errorAlert = (text: string, onClose: () => void) => (
    <Alert severity="error" onClose={onClose} sx={{ mb: 2, overflowWrap: 'anywhere' }}>
      {text}
    </Alert>
  );
  const failure = message?.severity === 'error' ? errorAlert(message.text, () => setMessage(null)) : null;

  let body;
  if (loadError) {
    body = (
      <Box sx={{ p: 3 }}>
        <PageHeader title="History" sx={{ mb: '0.35em' }} />
        {failure}
        {loadError.open && errorAlert(loadError.text, () => setLoadError({ ...loadError, open: false }))}
        <EmptyState
          emoji="📜"
          title="The history could not be read"
          description="Past batches show here once the undo log can be read."
        />
      </Box>
    );
  } else if (items === null) {
    body = (
      <Box sx={{ display: 'flex', justifyContent: 'center', p: 4 }}>
        <PageHeader hidden title="History" />
        <CircularProgress aria-label="Loading history" />
      </Box>
    );
  } else if (items.length === 0) {
    body = (
      <Box sx={{ p: 3 }}>
        <PageHeader title="History" sx={{ mb: '0.35em' }} />
        {failure}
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
          subtitle={batchCountLine(items.length)}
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
        {failure}
        <FilterBar
          value={filter}
          onChange={setFilter}
          placeholder="Filter by file path, batch label, or kind…"
          resultCount={shown.length}
          totalCount={items.length}
        />
        {filtering && <LinearProgress aria-label="Searching the batches" sx={{ mb: 1 }} />}
        {shown.length === 0 && !filtering ? (
          <EmptyState emoji="🔍" title="Nothing matches" description={`No batches match "${filter}".`} />
        ) : (
          <Stack spacing={1.5}>
            {shown.map((item) => (
              <HistoryBatchCard
                key={keyOf.get(item)}
                batch={item.batch}
                entries={item.entries}
                busy={busyId === item.batch.id}
                onUndo={undoBatch}
              />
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
        open={message?.severity === 'success'}
        autoHideDuration={4000}
        onClose={() => setMessage(null)}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }}
      >
        {message?.severity === 'success' ? (
          <Alert variant="filled" severity="success" onClose={() => setMessage(null)}>
            {message.text}
          </Alert>
        ) : undefined}
      </Snackbar>
    </>
  );
}
