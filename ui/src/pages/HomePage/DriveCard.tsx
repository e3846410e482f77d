import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Chip from '@mui/material/Chip';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import CheckCircleIcon from '@mui/icons-material/CheckCircle';
import StorageIcon from '@mui/icons-material/Storage';
import UsbIcon from '@mui/icons-material/Usb';
import type { DriveInfo } from '../../types/native';
import { formatBytes } from '../../lib/format';
import UsageRing from './UsageRing';
import { usedPercent } from './homeRules';
import { tones } from '../../theme/palette';

const capitalise = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

export interface DriveCardProps {
  drive: DriveInfo;
  selected: boolean;
  onClick: () => void;
}

export default function DriveCard({ drive, selected, onClick }: DriveCardProps) {
  const DriveIcon = drive.drive_type === 'removable' ? UsbIcon : StorageIcon;
  return (
    <ButtonBase
      onClick={onClick}
      aria-pressed={selected}
      focusRipple
      sx={(t) => ({
        position: 'relative',
        width: 180,
        p: '14px',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'stretch',
        textAlign: 'left',
        gap: '10px',
        borderRadius: '16px',
        border: '1px solid',
        borderColor: selected ? 'primary.main' : 'divider',
        bgcolor: selected ? alpha(t.palette.primary.main, t.palette.mode === 'dark' ? 0.12 : 0.05) : 'background.paper',
        transition: 'border-color 0.18s, background-color 0.18s',
        '&:hover': {
          borderColor: selected ? 'primary.main' : tones(t.palette.mode).hoverBorder,
        },
      })}
    >
      {selected && (
        <CheckCircleIcon
          data-testid="drive-selected"
          sx={{ position: 'absolute', top: 10, right: 10, fontSize: 18, color: 'primary.main' }}
        />
      )}
      {/* The card is named by its words, the drive's label first: the label
          block comes first in the document and is drawn below the ring. */}
      <Box sx={{ minWidth: 0, order: 2 }}>
        <Typography
          title={drive.label}
          sx={{
            fontSize: 13,
            fontWeight: 600,
            whiteSpace: 'nowrap',
            overflow: 'hidden',
            textOverflow: 'ellipsis',
          }}
        >
          {drive.label}
        </Typography>
        <Chip size="small" label={capitalise(drive.drive_type)} sx={{ height: 20, mt: '6px' }} />
        <Typography sx={{ fontSize: 11.5, color: 'text.secondary', whiteSpace: 'nowrap', mt: '6px' }}>
          {formatBytes(drive.used_bytes)} / {formatBytes(drive.total_bytes)}
        </Typography>
      </Box>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: '12px', order: 1 }}>
        <UsageRing percent={usedPercent(drive)} />
        <DriveIcon sx={{ fontSize: 22, color: 'text.secondary' }} />
      </Box>
    </ButtonBase>
  );
}
