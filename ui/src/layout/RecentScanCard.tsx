import { useNavigate } from 'react-router-dom';
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import SdStorageIcon from '@mui/icons-material/SdStorage';
import { formatBytes, formatCount } from '../lib/format';
import { visibleName } from '../lib/visibleName';
import { ROUTE } from '../routePaths';

export interface RecentScanCardProps {
  /** What the card calls the scanned place: see `scannedPlaceName`. */
  name: string;
  fileCount: number;
  size: number;
}

const oneLine = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' } as const;

export default function RecentScanCard({ name, fileCount, size }: RecentScanCardProps) {
  const navigate = useNavigate();
  return (
    <Box
      role="button"
      tabIndex={0}
      onClick={() => navigate(ROUTE.dashboard)}
      onKeyDown={(e) => {
        if (e.key === 'Enter' || e.key === ' ') navigate(ROUTE.dashboard);
      }}
      sx={{
        display: 'flex',
        alignItems: 'center',
        gap: 1.25,
        mx: '8px',
        px: 1,
        py: 0.75,
        borderRadius: '8px',
        cursor: 'pointer',
        '&:hover': { bgcolor: 'action.hover' },
      }}
    >
      <Box
        sx={{
          width: 36,
          height: 36,
          flexShrink: 0,
          borderRadius: '8px',
          bgcolor: 'action.selected',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        <SdStorageIcon sx={{ fontSize: 18, color: 'primary.main' }} />
      </Box>
      <Box sx={{ minWidth: 0 }}>
        <Typography sx={{ fontSize: 12.5, fontWeight: 600, ...oneLine }}>{visibleName(name)}</Typography>
        <Typography sx={{ fontSize: 11, color: 'text.secondary', ...oneLine }}>
          {formatCount(fileCount)} files · {formatBytes(size)}
        </Typography>
      </Box>
    </Box>
  );
}
