import { memo } from 'react';
import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Checkbox from '@mui/material/Checkbox';
import Chip from '@mui/material/Chip';
import Typography from '@mui/material/Typography';
import { alpha, type Theme } from '@mui/material/styles';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import NameText from '../../components/NameText';
import { formatBytes, formatDate } from '../../lib/format';
import { visibleName } from '../../lib/visibleName';
import { tableHeadColor } from '../../theme/palette';
import type { DuplicateGroup, FileEntry } from '../../types/native';

// The lines of one group read as one bordered panel: the header rounds the
// top, the last copy the bottom, the lines between carry the side borders.
const RADIUS = '12px';
const GAP = 1;
const COLUMNS = '52px minmax(120px, 1fr) minmax(160px, 2fr) 112px';

const sides = (t: Theme) => ({
  borderLeft: `1px solid ${t.palette.divider}`,
  borderRight: `1px solid ${t.palette.divider}`,
});

export const GroupHeader = memo(function GroupHeader({
  group,
  expanded,
  onToggle,
}: {
  group: DuplicateGroup;
  expanded: boolean;
  onToggle: (hash: string) => void;
}) {
  return (
    <Box sx={{ pb: expanded ? 0 : GAP }}>
      <ButtonBase
        aria-expanded={expanded}
        onClick={() => onToggle(group.hash)}
        sx={(t) => ({
          width: '100%',
          display: 'flex',
          justifyContent: 'flex-start',
          alignItems: 'center',
          gap: 1,
          px: 2,
          py: 1.25,
          textAlign: 'left',
          bgcolor: 'background.paper',
          border: `1px solid ${t.palette.divider}`,
          borderRadius: expanded ? `${RADIUS} ${RADIUS} 0 0` : RADIUS,
          '&:hover': { bgcolor: 'action.hover' },
        })}
      >
        <Typography sx={{ fontWeight: 700, fontSize: 13.5 }}>{`${group.count} copies`}</Typography>
        <Chip size="small" label={formatBytes(group.size)} />
        <Chip size="small" color="error" label={`${formatBytes(group.wasted_bytes)} wasted`} />
        <Typography
          sx={{ ml: 'auto', fontFamily: 'monospace', fontSize: 11.5, color: 'text.secondary', whiteSpace: 'nowrap' }}
        >
          {`${group.hash.slice(0, 12)}…`}
        </Typography>
        <ExpandMoreIcon
          sx={{
            fontSize: 20,
            color: 'text.secondary',
            transform: expanded ? 'rotate(180deg)' : 'none',
            transition: 'transform 0.15s',
          }}
        />
      </ButtonBase>
    </Box>
  );
});

export function CopyColumnsHead() {
  return (
    <Box
      sx={(t) => ({
        ...sides(t),
        display: 'grid',
        gridTemplateColumns: COLUMNS,
        alignItems: 'center',
        columnGap: 1.5,
        px: 1,
        py: 0.75,
        bgcolor: tableHeadColor(t.palette.mode),
        borderBottom: `1px solid ${t.palette.divider}`,
        color: 'text.secondary',
        fontSize: 11,
        fontWeight: 600,
        letterSpacing: '0.05em',
      })}
    >
      <span>Keep</span>
      <span>File Name</span>
      <span>Path</span>
      <span>Modified</span>
    </Box>
  );
}

export const CopyRow = memo(function CopyRow({
  file,
  hash,
  keeper,
  selected,
  last,
  onChooseKeeper,
  onToggle,
}: {
  file: FileEntry;
  hash: string;
  keeper: boolean;
  selected: boolean;
  last: boolean;
  onChooseKeeper: (hash: string, path: string) => void;
  onToggle: (path: string) => void;
}) {
  return (
    <Box sx={{ pb: last ? GAP : 0 }}>
      <Box
        onClick={() => onChooseKeeper(hash, file.path)}
        aria-selected={selected}
        sx={(t) => ({
          ...sides(t),
          display: 'grid',
          gridTemplateColumns: COLUMNS,
          alignItems: 'center',
          columnGap: 1.5,
          px: 1,
          py: 0.5,
          cursor: 'pointer',
          bgcolor: selected
            ? alpha(t.palette.error.main, 0.08)
            : keeper
              ? alpha(t.palette.success.main, 0.06)
              : 'background.paper',
          borderBottom: `1px solid ${t.palette.divider}`,
          ...(last && { borderRadius: `0 0 ${RADIUS} ${RADIUS}` }),
        })}
      >
        <Checkbox
          size="small"
          color="error"
          checked={selected}
          disabled={keeper}
          onClick={(e) => e.stopPropagation()}
          onChange={() => onToggle(file.path)}
          slotProps={{ input: { 'aria-label': `Select ${visibleName(file.path)}` } }}
        />
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, minWidth: 0 }}>
          <Typography dir="auto" sx={{ fontSize: 13, fontWeight: 500, wordBreak: 'break-word' }}>
            <NameText text={file.name} />
          </Typography>
          {keeper && <Chip size="small" color="success" label="keep" sx={{ height: 18 }} />}
        </Box>
        <Typography dir="ltr" sx={{ fontSize: 11.5, lineHeight: 1.4, color: 'text.secondary', wordBreak: 'break-all' }}>
          <NameText text={file.path} />
        </Typography>
        <Typography sx={{ fontSize: 12.5, whiteSpace: 'nowrap' }}>{formatDate(file.modified)}</Typography>
      </Box>
    </Box>
  );
});
