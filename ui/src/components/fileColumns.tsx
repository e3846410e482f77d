// The columns the file tables share; each page picks its set and labels.
import type { ReactNode } from 'react';
import Chip from '@mui/material/Chip';
import Typography from '@mui/material/Typography';
import { alpha, useTheme } from '@mui/material/styles';
import { categoryColor, formatBytes, formatDate } from '../lib/format';
import type { FileEntry } from '../types/native';
import type { FileColumn } from './FileTable';

/** A small chip in `color` on the same colour at 20 %. */
export function TintChip({ label, color }: { label: ReactNode; color: string }) {
  return (
    <Chip
      size="small"
      label={label}
      sx={{ height: 20, fontSize: 11, color, bgcolor: alpha(color, 0.2), border: 0 }}
    />
  );
}

function JunkOrCategoryChip({ file }: { file: FileEntry }) {
  const error = useTheme().palette.error.main;
  return file.is_temp ? (
    <TintChip label="junk" color={error} />
  ) : (
    <TintChip label={file.category} color={categoryColor(file.category)} />
  );
}

export function PathText({ children }: { children: ReactNode }) {
  return (
    <Typography sx={{ fontSize: 11.5, color: 'text.secondary', wordBreak: 'break-all', lineHeight: 1.4 }}>
      {children}
    </Typography>
  );
}

export const indexColumn = (): FileColumn => ({
  id: 'index',
  label: '#',
  width: 56,
  cell: (_, i) => (
    <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>{i + 1}</Typography>
  ),
});

export const nameColumn = (label: string): FileColumn => ({
  id: 'name',
  label,
  sortKey: 'name',
  width: '30%',
  cell: (f) => (
    <Typography sx={{ fontSize: 13, fontWeight: 500, wordBreak: 'break-word' }}>{f.name}</Typography>
  ),
});

/** The category chip; with `junk`, temporary files read "junk" in the error colour. */
export const typeColumn = (label: string, { junk = false } = {}): FileColumn => ({
  id: 'category',
  label,
  sortKey: 'category',
  width: 104,
  cell: (f) =>
    junk ? <JunkOrCategoryChip file={f} /> : <TintChip label={f.category} color={categoryColor(f.category)} />,
});

export const sizeColumn = (label: string, { bold = false } = {}): FileColumn => ({
  id: 'size',
  label,
  sortKey: 'size',
  width: 96,
  align: 'right',
  cell: (f) => (
    <Typography sx={{ fontSize: 13, fontWeight: bold ? 700 : 400, whiteSpace: 'nowrap' }}>
      {formatBytes(f.size)}
    </Typography>
  ),
});

export const modifiedColumn = (
  label: string,
  cell: (f: FileEntry) => ReactNode = (f) => (
    <Typography sx={{ fontSize: 12.5, whiteSpace: 'nowrap' }}>{formatDate(f.modified)}</Typography>
  ),
): FileColumn => ({ id: 'modified', label, sortKey: 'modified', width: 120, cell });

export const pathColumn = (label = 'Path'): FileColumn => ({
  id: 'path',
  label,
  cell: (f) => <PathText>{f.path}</PathText>,
});
