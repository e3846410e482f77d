import Checkbox from '@mui/material/Checkbox';
import Chip from '@mui/material/Chip';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';
import NameText from '../../components/NameText';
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

const NAME_CELL = { wordBreak: 'break-all', fontSize: 12.5 } as const;

export default function PreviewTable({
  previews,
  selected,
  allChecked,
  someChecked,
  onToggleAll,
  onToggle,
}: PreviewTableProps) {
  return (
    <Table size="small" sx={{ tableLayout: 'fixed' }}>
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
        {previews.slice(0, TABLE_ROWS).map((p) => {
          const changed = changes(p);
          return (
            // A name that stays is greyed by its colour, still readable.
            <TableRow key={p.path} hover sx={changed ? undefined : { '& td': { color: 'text.secondary' } }}>
              <TableCell padding="checkbox">
                <Checkbox
                  size="small"
                  checked={selected(p.path)}
                  onChange={() => onToggle(p.path)}
                  slotProps={{ input: { 'aria-label': visibleName(p.old_name) } }}
                />
              </TableCell>
              <TableCell sx={NAME_CELL} dir="auto">
                <NameText text={p.old_name} />
              </TableCell>
              <TableCell sx={NAME_CELL}>
                {changed ? (
                  <Typography component="span" dir="auto" sx={{ ...NAME_CELL, color: 'primary.text', fontWeight: 600 }}>
                    <NameText text={p.new_name} />
                  </Typography>
                ) : (
                  <>
                    <Typography component="span" dir="auto" sx={{ ...NAME_CELL, color: 'text.secondary' }}>
                      <NameText text={p.new_name} />
                    </Typography>{' '}
                    <Chip size="small" label="no change" sx={{ height: 18, fontSize: 10 }} />
                  </>
                )}
              </TableCell>
            </TableRow>
          );
        })}
      </TableBody>
    </Table>
  );
}
