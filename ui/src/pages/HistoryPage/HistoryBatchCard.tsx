import { memo, useMemo, useRef, useState } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Collapse from '@mui/material/Collapse';
import IconButton from '@mui/material/IconButton';
import LinearProgress from '@mui/material/LinearProgress';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import ExpandLessIcon from '@mui/icons-material/ExpandLess';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import UndoIcon from '@mui/icons-material/Undo';
import { useSlicedMemo } from '../../hooks/useSlicedMemo';
import { categoryColor } from '../../lib/format';
import { textOnTint } from '../../theme/contrast';
import type { UndoBatch, UndoEntry } from '../../types/native';
import NameText from '../../components/NameText';
import { visibleName } from '../../lib/visibleName';
import {
  DetailRows,
  fileNameOf,
  groupEntriesJob,
  kindColor,
  kindLabel,
  type DetailRow,
  type EntryGroup,
} from './historyRules';

const MONO = 'ui-monospace, "DejaVu Sans Mono", monospace';
/** An open batch shows at most this much; a longer one scrolls inside its card. */
const DETAILS_MAX_HEIGHT = '60vh';

function estimateRow(row: DetailRow): number {
  return row.kind === 'folder' ? 26 : 29;
}

const DetailRowView = memo(function DetailRowView({
  row,
  index,
  measure,
}: {
  row: DetailRow;
  index: number;
  measure: (el: HTMLTableRowElement | null) => void;
}) {
  switch (row.kind) {
    case 'folder':
      return (
        <tr ref={measure} data-index={index}>
          <td colSpan={3} className="lh-folder">
            <Typography
              variant="caption"
              component="div"
              sx={{ color: 'text.secondary', fontWeight: 700, fontFamily: MONO, wordBreak: 'break-all' }}
            >
              📂 {visibleName(row.group.folder)} ({row.group.count})
            </Typography>
          </td>
        </tr>
      );
    case 'head':
      return (
        <TableRow ref={measure} data-index={index}>
          <TableCell component="th" scope="col" sx={{ fontSize: 11 }}>
            File
          </TableCell>
          <TableCell component="th" scope="col" sx={{ fontSize: 11 }}>
            Type
          </TableCell>
          <TableCell component="th" scope="col" sx={{ fontSize: 11 }}>
            Moved to
          </TableCell>
        </TableRow>
      );
    case 'entry': {
      const { entry } = row;
      return (
        <TableRow ref={measure} data-index={index} hover>
          <TableCell>
            <Typography variant="caption" dir="auto" sx={{ fontFamily: MONO, wordBreak: 'break-all' }}>
              <NameText text={fileNameOf(entry.src)} />
            </Typography>
          </TableCell>
          <TableCell>
            {entry.category && (
              <Chip
                size="small"
                label={entry.category}
                sx={(t) => ({
                  height: 18,
                  fontSize: 10,
                  color: textOnTint(categoryColor(entry.category ?? ''), t.palette.mode, 0.2),
                  bgcolor: `${categoryColor(entry.category ?? '')}33`,
                  border: 'none',
                })}
              />
            )}
          </TableCell>
          <TableCell>
            <Typography
              variant="caption"
              dir="ltr"
              sx={{ fontFamily: MONO, color: 'text.secondary', wordBreak: 'break-all' }}
            >
              <NameText text={entry.dst} />
            </Typography>
          </TableCell>
        </TableRow>
      );
    }
    case 'more':
      return (
        <tr ref={measure} data-index={index}>
          <td colSpan={3} className="lh-more">
            <Typography variant="caption" component="div" sx={{ color: 'text.secondary', pl: 1 }}>
              … and {row.group.more} more from this folder
            </Typography>
          </td>
        </tr>
      );
  }
});

// The groups' rows in one table of which only those in view (and a few
// around them) are in the document: a batch of a million files opens and
// scrolls as quickly as one of ten.
function GroupTable({ groups }: { groups: EntryGroup[] }) {
  const rows = useMemo(() => new DetailRows(groups), [groups]);
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.count,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => estimateRow(rows.at(index)),
    overscan: 8,
  });
  const items = virtualizer.getVirtualItems();
  const padTop = items.length ? items[0].start : 0;
  const padBottom = items.length ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;
  return (
    // As high as its rows, up to the limit: the virtualiser needs a viewport of some height to show any.
    <Box
      ref={scroller}
      sx={{ mt: 1.5, height: `min(${virtualizer.getTotalSize()}px, ${DETAILS_MAX_HEIGHT})`, overflow: 'auto' }}
    >
      <Table
        size="small"
        sx={{
          tableLayout: 'fixed',
          '& td, & th': { py: 0.5 },
          '& td.lh-folder': { pt: 1.5, pb: 0.5, px: 0, border: 'none' },
          '& td.lh-more': { pt: 0.5, pb: 0, px: 0, border: 'none' },
        }}
      >
        <colgroup>
          <col style={{ width: '30%' }} />
          <col style={{ width: 90 }} />
          <col />
        </colgroup>
        <TableBody>
          {padTop > 0 && <tr aria-hidden style={{ height: padTop }} />}
          {items.map((item) => (
            <DetailRowView
              key={item.key}
              index={item.index}
              row={rows.at(item.index)}
              measure={virtualizer.measureElement}
            />
          ))}
          {padBottom > 0 && <tr aria-hidden style={{ height: padBottom }} />}
        </TableBody>
      </Table>
    </Box>
  );
}

// Grouped when the batch is opened, in slices for a long batch, and
// forgotten when it is closed.
function Details({ entries }: { entries: UndoEntry[] }) {
  const { value: groups } = useSlicedMemo(() => groupEntriesJob(entries), [entries], entries);
  if (!groups) return <LinearProgress aria-label="Grouping the files" sx={{ mt: 1.5 }} />;
  return <GroupTable groups={groups} />;
}

export interface HistoryBatchCardProps {
  batch: UndoBatch;
  /** Null until the page has loaded them. */
  entries: UndoEntry[] | null;
  busy: boolean;
  onUndo: (batch: UndoBatch) => void;
}

function HistoryBatchCard({ batch, entries, busy, onUndo }: HistoryBatchCardProps) {
  const [open, setOpen] = useState(false);
  const hasRoots = batch.source_root != null || batch.dest_root != null;
  return (
    <Card sx={{ p: 2 }} data-batch-id={batch.id}>
      <Box sx={{ display: 'flex', alignItems: 'flex-start', justifyContent: 'space-between', gap: 1 }}>
        <Box sx={{ flex: 1, minWidth: 0 }}>
          <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 1 }}>
            <Chip size="small" color={kindColor(batch.kind)} label={kindLabel(batch.kind)} />
            <Typography sx={{ fontSize: 14, fontWeight: 600 }}>{batch.label}</Typography>
            <Typography variant="caption" sx={{ color: 'text.secondary' }}>
              · {new Date(batch.timestamp * 1000).toLocaleString()}
            </Typography>
          </Box>
          {hasRoots && (
            <Typography
              variant="caption"
              component="div"
              sx={{ color: 'text.secondary', fontFamily: MONO, wordBreak: 'break-all', mt: 0.5 }}
            >
              {visibleName(batch.source_root ?? '?')} → {visibleName(batch.dest_root ?? '?')}
            </Typography>
          )}
        </Box>
        <Box sx={{ display: 'flex', flexShrink: 0 }}>
          <Tooltip title={busy ? 'Working…' : 'Undo this batch'}>
            {/* The span lets the tooltip show on a disabled button. */}
            <span>
              <IconButton
                size="small"
                color="warning"
                disabled={busy}
                aria-label="Undo this batch"
                onClick={() => onUndo(batch)}
              >
                {busy ? <CircularProgress size={16} /> : <UndoIcon fontSize="small" />}
              </IconButton>
            </span>
          </Tooltip>
          <IconButton
            size="small"
            aria-label={open ? 'Hide files' : 'Show files'}
            aria-expanded={open}
            onClick={() => setOpen((o) => !o)}
          >
            {open ? <ExpandLessIcon fontSize="small" /> : <ExpandMoreIcon fontSize="small" />}
          </IconButton>
        </Box>
      </Box>
      <Collapse in={open} unmountOnExit>
        {entries ? <Details entries={entries} /> : <LinearProgress aria-label="Loading the files" sx={{ mt: 1.5 }} />}
      </Collapse>
    </Card>
  );
}

export default memo(HistoryBatchCard);
