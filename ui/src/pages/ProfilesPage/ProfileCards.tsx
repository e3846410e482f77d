import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import CardActionArea from '@mui/material/CardActionArea';
import Chip from '@mui/material/Chip';
import IconButton from '@mui/material/IconButton';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import DeleteIcon from '@mui/icons-material/Delete';
import EditIcon from '@mui/icons-material/Edit';
import type { Profile } from '../../types/native';
import { capitalized, type ProfilePreset } from './profiles';

const CORNER_BUTTON = { bgcolor: 'background.paper', '&:hover': { bgcolor: 'background.paper' } } as const;

export interface ProfileCardProps {
  profile: Profile;
  onSelect: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

export function ProfileCard({ profile, onSelect, onEdit, onDelete }: ProfileCardProps) {
  return (
    <Card
      sx={{
        width: 150,
        position: 'relative',
        border: `2px solid ${profile.color}22`,
        '&:hover .profile-actions, &:focus-within .profile-actions': { opacity: 1 },
      }}
    >
      <CardActionArea onClick={onSelect} sx={{ p: 2, textAlign: 'center', height: '100%' }}>
        <Typography sx={{ fontSize: 52, lineHeight: 1.2, whiteSpace: 'nowrap' }}>{profile.emoji}</Typography>
        <Typography sx={{ fontWeight: 700, mt: 1 }} noWrap>
          {profile.name}
        </Typography>
        {profile.template_id && (
          <Chip
            size="small"
            label={capitalized(profile.template_id)}
            sx={{ mt: 0.5, bgcolor: `${profile.color}22`, color: profile.color, border: 'none' }}
          />
        )}
      </CardActionArea>
      <Box
        className="profile-actions"
        sx={{
          position: 'absolute',
          top: 4,
          right: 4,
          display: 'flex',
          gap: 0.5,
          opacity: 0,
          transition: 'opacity 0.2s',
        }}
      >
        <Tooltip title="Edit">
          <IconButton size="small" aria-label={`Edit ${profile.name}`} onClick={onEdit} sx={CORNER_BUTTON}>
            <EditIcon sx={{ fontSize: 16 }} />
          </IconButton>
        </Tooltip>
        <Tooltip title="Delete">
          <IconButton
            size="small"
            color="error"
            aria-label={`Delete ${profile.name}`}
            onClick={onDelete}
            sx={CORNER_BUTTON}
          >
            <DeleteIcon sx={{ fontSize: 16 }} />
          </IconButton>
        </Tooltip>
      </Box>
    </Card>
  );
}

/** The dashed card that opens the dialog in create mode. */
export function AddCard({
  label,
  width,
  iconSize,
  minHeight,
  onClick,
}: {
  label: string;
  width: number;
  iconSize: number;
  minHeight?: number;
  onClick: () => void;
}) {
  return (
    <Card sx={{ width, minHeight, border: 2, borderStyle: 'dashed', borderColor: 'divider' }}>
      <CardActionArea
        onClick={onClick}
        sx={{ p: 2, height: '100%', display: 'flex', flexDirection: 'column', justifyContent: 'center' }}
      >
        <AddIcon sx={{ fontSize: iconSize, color: 'text.secondary' }} />
        <Typography variant="body2" sx={{ color: 'text.secondary', mt: 0.5 }}>
          {label}
        </Typography>
      </CardActionArea>
    </Card>
  );
}

export function PresetCard({ preset, onClick }: { preset: ProfilePreset; onClick: () => void }) {
  return (
    <Card sx={{ width: 140, border: `2px solid ${preset.color}44` }}>
      <CardActionArea onClick={onClick} sx={{ p: 2, textAlign: 'center' }}>
        <Typography sx={{ fontSize: 48, lineHeight: 1.2, whiteSpace: 'nowrap' }}>{preset.emoji}</Typography>
        <Typography sx={{ fontWeight: 700, mt: 1 }}>{preset.name}</Typography>
      </CardActionArea>
    </Card>
  );
}
