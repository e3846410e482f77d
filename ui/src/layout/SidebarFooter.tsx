import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import { alpha, useTheme } from '@mui/material/styles';
import SdStorageIcon from '@mui/icons-material/SdStorage';
import type { ScanResult } from '../types/native';
import { formatBytes, formatCount } from '../lib/format';
import { visibleName } from '../lib/visibleName';
import { surfaceColors } from '../theme/palette';
import { footerFillPercent } from './navigation';

export interface SidebarFooterProps {
  scanResult: ScanResult | null;
  location: string | null;
}

export default function SidebarFooter({ scanResult, location }: SidebarFooterProps) {
  const theme = useTheme();
  return (
    <Box
      component="footer"
      sx={{
        borderTop: 1,
        borderColor: 'divider',
        px: '16px',
        py: '10px',
        bgcolor: surfaceColors(theme.palette.mode).footer,
      }}
    >
      {scanResult ? (
        <>
          <Box sx={{ display: 'flex', alignItems: 'center', gap: 0.75 }}>
            <SdStorageIcon sx={{ fontSize: 13, color: 'text.secondary' }} />
            <Typography
              sx={{
                fontSize: 11,
                fontWeight: 500,
                flex: 1,
                minWidth: 0,
                whiteSpace: 'nowrap',
                overflow: 'hidden',
                textOverflow: 'ellipsis',
              }}
            >
              {location === null ? 'Drive' : visibleName(location)}
            </Typography>
            <Typography sx={{ fontSize: 11, fontWeight: 600, color: 'primary.text' }}>
              {formatBytes(scanResult.total_size)}
            </Typography>
          </Box>
          <Box
            sx={{
              mt: 0.75,
              height: 3,
              borderRadius: 3,
              overflow: 'hidden',
              bgcolor: alpha(theme.palette.text.primary, 0.08),
            }}
          >
            <Box
              data-testid="footer-bar"
              // Inline, so each new width does not mint another style class.
              style={{ width: `${footerFillPercent(scanResult.total_size)}%` }}
              sx={{ height: '100%', bgcolor: 'primary.main', transition: 'width 0.8s' }}
            />
          </Box>
          <Typography sx={{ mt: 0.5, fontSize: 10.5, color: 'text.secondary' }}>
            {formatCount(scanResult.total_files)} files scanned
            {scanResult.cancelled ? ' · partial' : ''}
          </Typography>
        </>
      ) : (
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 0.75, color: 'text.secondary' }}>
          <SdStorageIcon sx={{ fontSize: 14 }} />
          <Typography sx={{ fontSize: 11 }}>No drive selected</Typography>
        </Box>
      )}
    </Box>
  );
}
