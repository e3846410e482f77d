import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import { categoryColor, formatBytes } from '../lib/format';
import type { FileSummary } from '../lib/fileList';
import { TintChip } from './fileColumns';

export interface FileSummaryChipsProps {
  count: number;
  /** Undefined while it is being worked out: only the count shows then. */
  summary: FileSummary | undefined;
  /** Colours the total size chip ("warning" on Stale Files). */
  sizeColor?: 'default' | 'warning';
}

/** "{n} files", the total size, then "{count} {category}" per category present. */
export default function FileSummaryChips({ count, summary, sizeColor = 'default' }: FileSummaryChipsProps) {
  return (
    <Box sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 1 }}>
      <Chip size="small" label={`${count} files`} />
      {summary && <Chip size="small" color={sizeColor} label={formatBytes(summary.totalSize)} />}
      {summary?.categories.map(([category, n]) => (
        <TintChip key={category} label={`${n} ${category}`} color={categoryColor(category)} />
      ))}
    </Box>
  );
}
