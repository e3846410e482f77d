// The columns the file tables share; each page picks its set and labels.
// Cells are plain elements with the classes FileTable styles once.
import type { ReactNode } from 'react';
import Chip from '@mui/material/Chip';
import { alpha, useTheme } from '@mui/material/styles';
import { categoryColor, formatBytes, formatDate } from '../lib/format';
import { textOnTint } from '../theme/contrast';
import type { FileColumn } from './FileTable';
import NameText from './NameText';
import type { FileEntry } from '../types/native';

/** A small chip in `color` on the same colour at 20 %. */
export function TintChip({ label, color }: { label: ReactNode; color: string }) {
  return (
    <Chip
      size="small"
      label={label}
      sx={(t) => ({
        height: 20,
        fontSize: 11,
        color: textOnTint(color, t.palette.mode, 0.2),
        bgcolor: alpha(color, 0.2),
        border: 0,
      })}
    />
  );
}

/** TintChip's look inside a table row. */
function CellChip({ label, color }: { label: string; color: string }) {
  const mode = useTheme().palette.mode;
  return (
    <span className="lh-chip" style={{ color: textOnTint(color, mode, 0.2), backgroundColor: alpha(color, 0.2) }}>
      {label}
    </span>
  );
}

export const indexColumn = (): FileColumn => ({
  id: 'index',
  label: '#',
  width: 48,
  cell: (_, i) => <span className="lh-muted">{i + 1}</span>,
});

export const nameColumn = (label: string): FileColumn => ({
  id: 'name',
  label,
  sortKey: 'name',
  cell: (f) => (
    <span className="lh-name" dir="auto">
      <NameText text={f.name} />
    </span>
  ),
});

/** The category chip; with `junk`, temporary files read "junk" in the error colour. */
export const typeColumn = (label: string, { junk = false } = {}): FileColumn => ({
  id: 'category',
  label,
  sortKey: 'category',
  width: 92,
  cell: (f) =>
    junk && f.is_temp ? (
      <span className="lh-chip lh-junk">junk</span>
    ) : (
      <CellChip label={f.category} color={categoryColor(f.category)} />
    ),
});

export const sizeColumn = (label: string, { bold = false } = {}): FileColumn => ({
  id: 'size',
  label,
  sortKey: 'size',
  width: 92,
  align: 'right',
  cell: (f) => <span className={bold ? 'lh-nowrap lh-bold' : 'lh-nowrap'}>{formatBytes(f.size)}</span>,
});

export const modifiedColumn = (
  label: string,
  cell: (f: FileEntry) => ReactNode = (f) => <span className="lh-nowrap">{formatDate(f.modified)}</span>,
): FileColumn => ({ id: 'modified', label, sortKey: 'modified', width: 128, cell });

export const pathColumn = (label = 'Path'): FileColumn => ({
  id: 'path',
  label,
  cell: (f) => (
    <span className="lh-path" dir="ltr">
      <NameText text={f.path} />
    </span>
  ),
});
