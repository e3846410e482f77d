import { memo } from 'react';
import Checkbox from '@mui/material/Checkbox';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import type { Theme } from '@mui/material/styles';
import NameText from '../../components/NameText';
import { useGrowingCount } from '../../hooks/useGrowingCount';
import { visibleName } from '../../lib/visibleName';
import type { RenamePreviewItem } from '../../types/native';
import { changes, TABLE_ROWS } from './renameRules';

export interface PreviewTableProps {
  previews: RenamePreviewItem[];
  selected: (path: string) => boolean;
  /** Every preview is selected. */
  allChecked: boolean;
  /** At least one preview is selected. */
  someChecked: boolean;
  onToggleAll: () => void;
  onToggle: (path: string) => void;
}

/** Rows put in the document per turn of the event loop. */
const ROWS_PER_TURN = 20;

// Rows are plain table elements styled once by the table: a new rule
// redraws every row, and a widget per cell made that a freeze.
function bodyStyles(t: Theme) {
  return {
    tableLayout: 'fixed',
    '& tbody tr.lh-row:hover': { bgcolor: 'action.hover' },
    '& tbody tr.lh-row > td': {
      ...t.typography.body2,
      padding: '6px 16px',
      borderBottom: `1px solid ${t.palette.divider}`,
      fontSize: 12.5,
      wordBreak: 'break-all',
      verticalAlign: 'middle',
      color: 'text.primary',
    },
    '& tbody tr.lh-row > td.lh-check': { width: 48, padding: '0 0 0 4px' },
    // A name that stays is greyed by its colour, still readable.
    '& tbody tr.lh-same > td': { color: 'text.secondary' },
    '& .lh-new': { color: 'primary.text', fontWeight: 600 },
    '& .lh-chip': {
      display: 'inline-flex',
      alignItems: 'center',
      verticalAlign: 'middle',
      height: 18,
      px: '8px',
      borderRadius: '6px',
      bgcolor: 'action.selected',
      color: 'text.primary',
      fontSize: 10,
      fontWeight: 500,
      whiteSpace: 'nowrap',
      wordBreak: 'normal',
    },
  } as const;
}

const PreviewRow = memo(function PreviewRow({
  preview,
  checked,
  onToggle,
}: {
  preview: RenamePreviewItem;
  checked: boolean;
  onToggle: (path: string) => void;
}) {
  const changed = changes(preview);
  return (
    <tr className={changed ? 'lh-row' : 'lh-row lh-same'}>
      <td className="lh-check">
        <Checkbox
          size="small"
          disableRipple
          checked={checked}
          onChange={() => onToggle(preview.path)}
          slotProps={{ input: { 'aria-label': visibleName(preview.old_name) } }}
        />
      </td>
      <td dir="auto">
        <NameText text={preview.old_name} />
      </td>
      <td>
        {changed ? (
          <span className="lh-name lh-new" dir="auto">
            <NameText text={preview.new_name} />
          </span>
        ) : (
          <>
            <span className="lh-name" dir="auto">
              <NameText text={preview.new_name} />
            </span>{' '}
            <span className="lh-chip">no change</span>
          </>
        )}
      </td>
    </tr>
  );
});

export default function PreviewTable({
  previews,
  selected,
  allChecked,
  someChecked,
  onToggleAll,
  onToggle,
}: PreviewTableProps) {
  // A hundred rows come in a few turns, so opening the page never holds it long.
  const rows = useGrowingCount(Math.min(previews.length, TABLE_ROWS), ROWS_PER_TURN);
  return (
    <Table size="small" sx={bodyStyles}>
      <TableHead>
        <TableRow>
          <TableCell padding="checkbox">
            <Checkbox
              size="small"
              checked={allChecked}
              indeterminate={!allChecked && someChecked}
              onChange={onToggleAll}
              slotProps={{ input: { 'aria-label': 'Select all' } }}
            />
          </TableCell>
          <TableCell>Original Name</TableCell>
          <TableCell>New Name</TableCell>
        </TableRow>
      </TableHead>
      <TableBody>
        {previews.slice(0, rows).map((p) => (
          <PreviewRow key={p.path} preview={p} checked={selected(p.path)} onToggle={onToggle} />
        ))}
      </TableBody>
    </Table>
  );
}
