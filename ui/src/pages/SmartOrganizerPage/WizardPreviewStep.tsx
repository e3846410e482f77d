import { useMemo, useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Collapse from '@mui/material/Collapse';
import Divider from '@mui/material/Divider';
import Paper from '@mui/material/Paper';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableRow from '@mui/material/TableRow';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Typography from '@mui/material/Typography';
import CheckCircle from '@mui/icons-material/CheckCircle';
import PlayArrow from '@mui/icons-material/PlayArrow';
import SwapHoriz from '@mui/icons-material/SwapHoriz';
import FolderIcon from '../../components/FolderIcon';
import { formatBytes } from '../../lib/format';
import { textOnTint } from '../../theme/contrast';
import type { FileEntry } from '../../types/native';
import type { FolderTemplate } from '../../types/templates';
import NameText from '../../components/NameText';
import { planRoutingPreview, type RoutingGroup } from './routingPlan';
import { StepHeading } from './wizardParts';

const FILES_SHOWN = 100;

export default function WizardPreviewStep({
  source,
  base,
  files,
  template,
  moveFiles,
  applying,
  onMoveFilesChange,
  onBack,
  onApply,
}: {
  source: string;
  base: string;
  files: FileEntry[];
  template: FolderTemplate;
  moveFiles: boolean;
  applying: boolean;
  onMoveFilesChange: (move: boolean) => void;
  onBack: () => void;
  onApply: () => void;
}) {
  const { groups, unmatched } = useMemo(() => planRoutingPreview(files, template), [files, template]);
  const [openPath, setOpenPath] = useState<string | null>(null);
  const routed = groups.reduce((n, g) => n + g.files.length, 0);
  const routedSize = groups.reduce((n, g) => n + g.totalSize, 0);
  return (
    <Box>
      <StepHeading
        title="Routing preview"
        line={
          // The same words in both modes; the toggle below says which one runs.
          base !== source
            ? `Files will be moved from ${source} into ${base}`
            : `Files will be organized inside ${source}`
        }
      />
      <Box sx={{ display: 'flex', gap: 1, flexWrap: 'wrap', mb: 2 }}>
        <Chip color="success" icon={<CheckCircle />} label={`${routed} files will ${moveFiles ? 'move' : 'copy'}`} />
        <Chip label={formatBytes(routedSize)} />
        {unmatched.length > 0 && <Chip color="warning" label={`${unmatched.length} unmatched — will stay`} />}
        <Chip variant="outlined" label={`${groups.length} destination folders`} />
      </Box>

      <Box sx={{ display: 'flex', flexDirection: 'column', gap: 1 }}>
        {groups.map((group) => (
          <GroupPanel
            key={group.folderRelPath}
            group={group}
            open={openPath === group.folderRelPath}
            onToggle={() => setOpenPath((p) => (p === group.folderRelPath ? null : group.folderRelPath))}
          />
        ))}
      </Box>

      {unmatched.length > 0 && (
        <Box
          sx={(t) => ({
            display: 'flex',
            alignItems: 'center',
            gap: 1.5,
            mt: 1.5,
            p: 1.5,
            borderRadius: '12px',
            border: `1px solid ${t.palette.warning.main}66`,
          })}
        >
          <Box sx={{ fontSize: 28, lineHeight: 1 }}>📂</Box>
          <Box sx={{ flex: 1, minWidth: 0 }}>
            <Typography sx={{ color: 'warning.text', fontWeight: 600 }}>Unmatched files</Typography>
            <Typography sx={{ fontSize: 12.5, color: 'text.secondary' }}>
              {unmatched.length} files won't be routed — no matching extension rule in this template
            </Typography>
          </Box>
          <Typography sx={{ fontSize: 15, fontWeight: 700, color: 'warning.text' }}>{unmatched.length}</Typography>
        </Box>
      )}

      <Divider sx={{ my: 2 }} />
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 2, flexWrap: 'wrap' }}>
        <ToggleButtonGroup
          exclusive
          size="small"
          value={moveFiles ? 'move' : 'copy'}
          onChange={(_, v: string | null) => v && onMoveFilesChange(v === 'move')}
        >
          <ToggleButton value="move">
            <SwapHoriz sx={{ fontSize: 18, mr: 0.5 }} />
            Move
          </ToggleButton>
          <ToggleButton value="copy">Copy</ToggleButton>
        </ToggleButtonGroup>
        <Typography sx={{ fontSize: 12.5, color: 'text.secondary' }}>
          {moveFiles ? 'Files will be moved (original deleted after)' : 'Files will be copied (original kept)'}
        </Typography>
      </Box>
      <Box sx={{ display: 'flex', gap: 1.5, mt: 3 }}>
        <Button variant="outlined" onClick={onBack} disabled={applying}>
          Back
        </Button>
        <Button
          variant="contained"
          size="large"
          disabled={routed === 0 || applying}
          onClick={onApply}
          startIcon={applying ? <CircularProgress size={16} color="inherit" /> : <PlayArrow />}
        >
          {applying ? 'Organizing…' : `${moveFiles ? 'Move' : 'Copy'} ${routed} files`}
        </Button>
      </Box>
    </Box>
  );
}

function GroupPanel({ group, open, onToggle }: { group: RoutingGroup; open: boolean; onToggle: () => void }) {
  const { color } = group;
  return (
    <Paper variant="outlined" sx={{ borderRadius: '12px', overflow: 'hidden' }}>
      <Box
        role="button"
        tabIndex={0}
        aria-expanded={open}
        onClick={onToggle}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            onToggle();
          }
        }}
        sx={{
          display: 'flex',
          alignItems: 'center',
          gap: 1.5,
          p: 1.25,
          cursor: 'pointer',
          '&:hover': { bgcolor: 'action.hover' },
        }}
      >
        <FolderIcon color={color} emoji={group.emoji} size={32} animate={false} />
        <Box sx={{ flex: 1, minWidth: 0 }}>
          <Typography sx={{ fontWeight: 600, fontSize: 13.5 }} noWrap>
            {group.folderRelPath}
          </Typography>
          <Box sx={{ display: 'flex', gap: 0.5, mt: 0.25, overflow: 'hidden' }}>
            {group.extensions.slice(0, 6).map((ext) => (
              <Chip
                key={ext}
                size="small"
                label={`.${ext}`}
                sx={(t) => ({
                  height: 16,
                  fontSize: 9,
                  color: textOnTint(color, t.palette.mode, 0.13),
                  bgcolor: `${color}22`,
                  '& .MuiChip-label': { px: 0.75 },
                })}
              />
            ))}
          </Box>
        </Box>
        <Box sx={{ textAlign: 'right', flexShrink: 0 }}>
          <Typography sx={{ fontSize: 15, fontWeight: 700, color }}>{group.files.length}</Typography>
          <Typography sx={{ fontSize: 11, color: 'text.secondary' }}>{formatBytes(group.totalSize)}</Typography>
        </Box>
        <Typography sx={{ color: 'text.secondary', width: 14 }}>{open ? '▾' : '▸'}</Typography>
      </Box>
      <Collapse in={open} unmountOnExit>
        <Box sx={{ maxHeight: 220, overflowY: 'auto', borderTop: '1px solid', borderColor: 'divider' }}>
          <Table size="small">
            <TableBody>
              {group.files.slice(0, FILES_SHOWN).map((f) => (
                <TableRow key={f.path}>
                  <TableCell dir="auto" sx={{ fontFamily: 'monospace', fontSize: 12, wordBreak: 'break-all' }}>
                    <NameText text={f.name} />
                  </TableCell>
                  <TableCell align="right" sx={{ fontSize: 12, whiteSpace: 'nowrap' }}>
                    {formatBytes(f.size)}
                  </TableCell>
                </TableRow>
              ))}
            </TableBody>
          </Table>
          {group.files.length > FILES_SHOWN && (
            <Typography sx={{ fontSize: 12, color: 'text.secondary', p: 1 }}>
              … and {group.files.length - FILES_SHOWN} more
            </Typography>
          )}
        </Box>
      </Collapse>
    </Paper>
  );
}
