import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Typography from '@mui/material/Typography';
import BlockIcon from '@mui/icons-material/Block';
import CancelIcon from '@mui/icons-material/Cancel';
import FolderOffIcon from '@mui/icons-material/FolderOff';
import { invoke, listen } from '../bridge';
import PageHeader from '../components/PageHeader';
import { formatCount } from '../lib/format';
import { useAppStore } from '../store/useAppStore';
import { ROUTE } from '../routePaths';

// The scanner's last event carries one of these in place of a path.
const LAST_EVENT_TEXTS = ['Done', 'Cancelled'];

export default function ScanningPage() {
  const navigate = useNavigate();
  const progress = useAppStore((s) => s.scanProgress);
  const scanResult = useAppStore((s) => s.scanResult);
  const [cancelling, setCancelling] = useState(false);

  useEffect(() => {
    let active = true;
    // Without the subscription the page still lands on the Dashboard when
    // the scan answers; only the live count is missing.
    const subscription = listen('scan_progress', (message) => {
      if (active) useAppStore.getState().setScanProgress(message.payload);
    }).catch(() => null);
    return () => {
      active = false;
      void subscription.then((unlisten) => unlisten?.().catch(() => {}));
    };
  }, []);

  // The Dashboard's code (charts included) loads while the scan runs, not
  // in the moment its big answer has just arrived.
  useEffect(() => {
    void import('./DashboardPage');
  }, []);

  useEffect(() => {
    if (scanResult) navigate(ROUTE.dashboard, { replace: true });
  }, [scanResult, navigate]);

  const finished = progress !== null && LAST_EVENT_TEXTS.includes(progress.current_path);
  const stopping = cancelling || progress?.current_path === 'Cancelled';

  const cancel = () => {
    setCancelling(true);
    invoke('cancel_scan').catch(() => {});
  };

  return (
    <Box
      sx={{
        height: '100%',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        textAlign: 'center',
        gap: '16px',
        px: '32px',
      }}
    >
      <CircularProgress size={64} color={stopping ? 'warning' : 'primary'} aria-label="Scan in progress" />
      <PageHeader title={cancelling ? 'Cancelling…' : 'Scanning…'} weight={600} sx={{ mt: '8px' }} />
      {progress && (
        <Box sx={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: '6px' }}>
          <Typography
            data-testid="scanned-count"
            sx={{
              fontSize: 48,
              fontWeight: 700,
              lineHeight: 1.1,
              color: 'primary.main',
              fontVariantNumeric: 'tabular-nums',
            }}
          >
            {formatCount(progress.scanned)}
          </Typography>
          <Typography sx={{ fontSize: 14, color: 'text.secondary' }}>files found</Typography>
          {progress.skipped_dirs > 0 && (
            <Chip
              size="small"
              icon={<FolderOffIcon />}
              label={`${progress.skipped_dirs} folders skipped`}
              sx={{ mt: '4px' }}
            />
          )}
          {progress.skipped_files > 0 && (
            <Chip
              size="small"
              icon={<BlockIcon />}
              label={`${formatCount(progress.skipped_files)} files skipped: names not valid UTF-8`}
              sx={{ mt: '4px' }}
            />
          )}
          <Typography
            variant="caption"
            sx={{ mt: '8px', maxWidth: 520, color: 'text.secondary', wordBreak: 'break-all' }}
          >
            {progress.current_path}
          </Typography>
        </Box>
      )}
      {cancelling && (
        <Typography sx={{ fontSize: 13, color: 'text.secondary' }}>Finishing current file, then stopping…</Typography>
      )}
      {!cancelling && !finished && (
        <Button variant="outlined" color="error" startIcon={<CancelIcon />} onClick={cancel} sx={{ mt: '8px' }}>
          Cancel Scan
        </Button>
      )}
    </Box>
  );
}
