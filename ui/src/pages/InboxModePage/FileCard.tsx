import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import CheckIcon from '@mui/icons-material/Check';
import DeleteIcon from '@mui/icons-material/Delete';
import DriveFileMoveIcon from '@mui/icons-material/DriveFileMove';
import DriveFileRenameOutlineIcon from '@mui/icons-material/DriveFileRenameOutline';
import NameText from '../../components/NameText';
import { categoryColor, formatBytes, formatDate } from '../../lib/format';
import { visibleName } from '../../lib/visibleName';
import { textOnTint } from '../../theme/contrast';
import type { FileEntry } from '../../types/native';
import { categoryEmoji } from './inboxRules';

function Preview({ file, thumbnail }: { file: FileEntry; thumbnail: string | null }) {
  if (thumbnail) {
    return (
      <Box
        component="img"
        src={thumbnail}
        alt=""
        sx={{ display: 'block', maxWidth: '100%', maxHeight: 220, objectFit: 'contain', borderRadius: 2, mx: 'auto' }}
      />
    );
  }
  return (
    <Box sx={{ height: 100, display: 'flex', alignItems: 'center', justifyContent: 'center', fontSize: 56 }}>
      {categoryEmoji(file.category)}
    </Box>
  );
}

export interface FileCardProps {
  file: FileEntry;
  thumbnail: string | null;
  after: number;
  busy: boolean;
  onKeep: () => void;
  onMove: () => void;
  onRename: () => void;
  onDelete: () => void;
}

export default function FileCard({ file, thumbnail, after, busy, onKeep, onMove, onRename, onDelete }: FileCardProps) {
  const color = categoryColor(file.category);
  const action = { variant: 'outlined', size: 'large', fullWidth: true, disabled: busy } as const;
  return (
    <Box sx={{ display: 'flex', gap: 3, flexWrap: 'wrap', alignItems: 'flex-start' }}>
      <Card sx={{ p: 2.5, minWidth: 300, maxWidth: 420, flex: '1 1 300px' }}>
        <Preview file={file} thumbnail={thumbnail} />
        <Tooltip title={visibleName(file.name)}>
          <Typography dir="auto" sx={{ fontWeight: 700, fontSize: 15, mt: 2 }} noWrap>
            <NameText text={file.name} />
          </Typography>
        </Tooltip>
        <Box sx={{ display: 'flex', gap: 1, mt: 1 }}>
          <Chip
            size="small"
            label={file.category}
            sx={(t) => ({ color: textOnTint(color, t.palette.mode, 0.2), bgcolor: `${color}33`, border: 'none' })}
          />
          <Chip size="small" variant="outlined" label={formatBytes(file.size)} />
        </Box>
        <Typography sx={{ fontSize: 12, color: 'text.secondary', mt: 1 }}>
          Modified: {formatDate(file.modified)}
        </Typography>
        <Typography dir="ltr" sx={{ fontSize: 11, color: 'text.secondary', mt: 0.5, wordBreak: 'break-all' }}>
          <NameText text={file.path} />
        </Typography>
      </Card>
      <Box sx={{ display: 'flex', flexDirection: 'column', gap: 1.5, minWidth: 200 }}>
        <Button {...action} color="success" startIcon={<CheckIcon />} onClick={onKeep}>
          Keep
        </Button>
        <Button {...action} startIcon={<DriveFileMoveIcon />} onClick={onMove}>
          Move to…
        </Button>
        <Button {...action} startIcon={<DriveFileRenameOutlineIcon />} onClick={onRename}>
          Rename
        </Button>
        <Button {...action} color="error" startIcon={<DeleteIcon />} onClick={onDelete}>
          Delete
        </Button>
        <Typography variant="caption" sx={{ color: 'text.secondary', textAlign: 'center' }}>
          {after} more after this
        </Typography>
      </Box>
    </Box>
  );
}
