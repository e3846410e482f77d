import { memo, useMemo, useState } from 'react';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Collapse from '@mui/material/Collapse';
import IconButton from '@mui/material/IconButton';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import ExpandLessIcon from '@mui/icons-material/ExpandLess';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import UndoIcon from '@mui/icons-material/Undo';
import { categoryColor } from '../../lib/format';
import { textOnTint } from '../../theme/contrast';
import type { UndoEntry, UndoOp } from '../../types/native';
import NameText from '../../components/NameText';
import { visibleName } from '../../lib/visibleName';
import { fileNameOf, groupEntries, kindColor, kindLabel, type EntryGroup } from './historyRules';

const MONO = 'ui-monospace, "DejaVu Sans Mono", monospace';

function EntryRow({ entry }: { entry: UndoEntry }) {
  const color = categoryColor(entry.category ?? '');
  return (
    <TableRow hover>
      <TableCell>
        <Typography variant="caption" dir="auto" sx={{ fontFamily: MONO }}>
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
              color: textOnTint(color, t.palette.mode, 0.2),
              bgcolor: `${color}33`,
              border: 'none',
            })}
          />
        )}
      </TableCell>
      <TableCell>
        <Typography variant="caption" dir="ltr" sx={{ fontFamily: MONO, color: 'text.secondary', wordBreak: 'break-all' }}>
          <NameText text={entry.dst} />
        </Typography>
      </TableCell>
    </TableRow>
  );
}

function GroupBlock({ group }: { group: EntryGroup }) {
  return (
    <Box sx={{ mb: 1.5 }}>
      <Typography
        variant="caption"
        component="div"
        sx={{ color: 'text.secondary', fontWeight: 700, fontFamily: MONO, wordBreak: 'break-all', mb: 0.5 }}
      >
        📂 {visibleName(group.folder)} ({group.count})
      </Typography>
      <Table size="small" sx={{ '& td, & th': { py: 0.5 } }}>
        <TableHead>
          <TableRow>
            <TableCell sx={{ fontSize: 11, width: '30%' }}>File</TableCell>
            <TableCell sx={{ fontSize: 11, width: 90 }}>Type</TableCell>
            <TableCell sx={{ fontSize: 11 }}>Moved to</TableCell>
          </TableRow>
        </TableHead>
        <TableBody>
          {group.shown.map((entry, i) => (
            <EntryRow key={i} entry={entry} />
          ))}
        </TableBody>
      </Table>
      {group.more > 0 && (
        <Typography variant="caption" component="div" sx={{ color: 'text.secondary', pl: 1, mt: 0.5 }}>
          … and {group.more} more from this folder
        </Typography>
      )}
    </Box>
  );
}

function Details({ entries }: { entries: UndoEntry[] }) {
  const groups = useMemo(() => groupEntries(entries), [entries]);
  return (
    <Box sx={{ mt: 1.5 }}>
      {groups.map((group) => (
        <GroupBlock key={group.folder} group={group} />
      ))}
    </Box>
  );
}

export interface HistoryBatchCardProps {
  batch: UndoOp;
  busy: boolean;
  onUndo: (batch: UndoOp) => void;
}

function HistoryBatchCard({ batch, busy, onUndo }: HistoryBatchCardProps) {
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
        <Details entries={batch.entries} />
      </Collapse>
    </Card>
  );
}

export default memo(HistoryBatchCard);
