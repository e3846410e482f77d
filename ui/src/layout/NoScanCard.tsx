import { useNavigate } from 'react-router-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import { ROUTE } from '../routePaths';

export default function NoScanCard() {
  const navigate = useNavigate();
  return (
    <Box
      sx={(t) => ({
        m: '12px',
        p: '16px',
        borderRadius: '24px',
        bgcolor: alpha(t.palette.primary.main, t.palette.mode === 'dark' ? 0.08 : 0.05),
        border: `1px dashed ${alpha(t.palette.primary.main, 0.35)}`,
      })}
    >
      <Typography sx={{ fontSize: 13, fontWeight: 600 }}>No drive scanned yet</Typography>
      <Typography sx={{ fontSize: 11.5, color: 'text.secondary', lineHeight: 1.5, mb: 1.5 }}>
        Analysis tools unlock after scanning a drive or folder.
      </Typography>
      <Button size="small" variant="contained" fullWidth sx={{ fontSize: 12 }} onClick={() => navigate(ROUTE.home)}>
        Go to Home
      </Button>
    </Box>
  );
}
