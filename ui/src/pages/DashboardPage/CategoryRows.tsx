import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import type SvgIcon from '@mui/material/SvgIcon';
import ArchiveIcon from '@mui/icons-material/Archive';
import AudiotrackIcon from '@mui/icons-material/Audiotrack';
import DeleteSweepIcon from '@mui/icons-material/DeleteSweep';
import DescriptionIcon from '@mui/icons-material/Description';
import ImageIcon from '@mui/icons-material/Image';
import MovieIcon from '@mui/icons-material/Movie';
import type { ScanResult } from '../../types/native';
import { categoryColor, formatBytes, formatCount } from '../../lib/format';
import { CATEGORY_ROWS, type RowAction } from './dashboardModel';

const ROW_ICONS: Record<string, typeof SvgIcon> = {
  Images: ImageIcon,
  Videos: MovieIcon,
  Audio: AudiotrackIcon,
  Documents: DescriptionIcon,
  Archives: ArchiveIcon,
  'Temp Files': DeleteSweepIcon,
};

export interface CategoryRowsProps {
  result: ScanResult;
  onAction: (kind: RowAction) => void;
}

export default function CategoryRows({ result, onAction }: CategoryRowsProps) {
  return (
    <Box component="ul" aria-label="Categories" sx={{ listStyle: 'none', m: 0, p: 0, display: 'grid', gap: '8px' }}>
      {CATEGORY_ROWS.map((row) => {
        const Icon = ROW_ICONS[row.name];
        const color = categoryColor(row.category);
        return (
          <Box
            component="li"
            key={row.name}
            sx={{
              display: 'flex',
              alignItems: 'center',
              gap: '12px',
              p: '10px 14px',
              minHeight: 56,
              border: 1,
              borderColor: 'divider',
              borderRadius: '14px',
              bgcolor: 'background.paper',
            }}
          >
            <Box
              sx={{
                width: 34,
                height: 34,
                flexShrink: 0,
                borderRadius: '10px',
                display: 'flex',
                alignItems: 'center',
                justifyContent: 'center',
                bgcolor: `${color}22`,
              }}
            >
              <Icon sx={{ fontSize: 19, color }} />
            </Box>
            <Box sx={{ flex: 1, minWidth: 0 }}>
              <Typography sx={{ fontSize: 13.5, fontWeight: 600 }}>{row.name}</Typography>
              <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>
                {formatCount(result[row.count])} files · {formatBytes(result[row.size])}
              </Typography>
            </Box>
            {row.action && (
              <Button size="small" variant="outlined" onClick={() => onAction(row.action!.kind)}>
                {row.action.label}
              </Button>
            )}
          </Box>
        );
      })}
    </Box>
  );
}
