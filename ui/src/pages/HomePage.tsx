import { useCallback, useEffect, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import IconButton from '@mui/material/IconButton';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import FolderOpenIcon from '@mui/icons-material/FolderOpen';
import RefreshIcon from '@mui/icons-material/Refresh';
import StorageIcon from '@mui/icons-material/Storage';
import { invoke } from '../bridge';
import PageHeader from '../components/PageHeader';
import { errorText } from '../lib/errors';
import { formatBytes } from '../lib/format';
import { useAppStore } from '../store/useAppStore';
import DriveCard from './HomePage/DriveCard';
import ScanOptionsBar from './HomePage/ScanOptionsBar';
import ScanSteps from './HomePage/ScanSteps';
import { homeStep, sameDrive } from './HomePage/homeRules';
import { startScan, type HomeLocationState } from './HomePage/scanFlow';

export default function HomePage() {
  const navigate = useNavigate();
  const location = useLocation();
  const drives = useAppStore((s) => s.drives);
  const setDrives = useAppStore((s) => s.setDrives);
  const selectedDrive = useAppStore((s) => s.selectedDrive);
  const setSelectedDrive = useAppStore((s) => s.setSelectedDrive);
  const setCustomPath = useAppStore((s) => s.setCustomPath);
  const scanning = useAppStore((s) => s.scanning);
  const scanResult = useAppStore((s) => s.scanResult);
  const [loading, setLoading] = useState(false);
  // A failed scan comes back here with its reason in the navigation state.
  const [dismissedError, setDismissedError] = useState<string>();
  const stateError = (location.state as HomeLocationState | null)?.scanError;
  const scanError = stateError !== undefined && dismissedError !== location.key ? stateError : undefined;
  const [pickError, setPickError] = useState<string>();

  const loadDrives = useCallback(async () => {
    setLoading(true);
    try {
      setDrives(await invoke('list_drives'));
    } catch {
      // The previous list stays; the refresh button tries again.
    } finally {
      setLoading(false);
    }
  }, [setDrives]);

  useEffect(() => {
    void loadDrives();
  }, [loadDrives]);

  const scanSelectedDrive = () => {
    if (!selectedDrive) return;
    setCustomPath(null);
    void startScan(selectedDrive.path, navigate);
  };

  const pickFolder = async () => {
    setPickError(undefined);
    let path: string | null;
    try {
      path = await invoke('pick_folder');
    } catch (err) {
      setPickError(errorText(err));
      return;
    }
    if (path === null) return;
    setCustomPath(path);
    setSelectedDrive(null);
    void startScan(path, navigate);
  };

  const step = homeStep({ scanning, selectedDrive, scanResult });

  return (
    <Box sx={{ minHeight: '100%', display: 'flex', flexDirection: 'column' }}>
      <Box sx={{ flex: 1, px: '32px', pt: '28px', pb: '24px', display: 'flex', flexDirection: 'column', gap: '24px' }}>
        <PageHeader
          size="large"
          title="Choose a drive"
          subtitle="Select a drive or folder to scan and organize your files."
        />

        {scanError && (
          <Alert severity="error" onClose={() => setDismissedError(location.key)}>
            The scan could not run: {scanError}
          </Alert>
        )}
        {pickError && (
          <Alert severity="error" onClose={() => setPickError(undefined)}>
            The folder picker could not open: {pickError}
          </Alert>
        )}

        <ScanSteps step={step} />

        <Box component="section" aria-label="Drives">
          {loading ? (
            <Box sx={{ display: 'flex', alignItems: 'center', gap: '12px', py: '28px', color: 'text.secondary' }}>
              <CircularProgress size={20} aria-label="Detecting drives" />
              <Typography sx={{ fontSize: 13 }}>Detecting drives…</Typography>
            </Box>
          ) : drives.length === 0 ? (
            <Box
              sx={{
                display: 'flex',
                flexDirection: 'column',
                alignItems: 'center',
                gap: '8px',
                py: '28px',
                color: 'text.secondary',
              }}
            >
              <StorageIcon sx={{ fontSize: 36 }} />
              <Typography sx={{ fontSize: 13 }}>No drives detected.</Typography>
              <Button variant="outlined" size="small" startIcon={<RefreshIcon />} onClick={() => void loadDrives()}>
                Refresh
              </Button>
            </Box>
          ) : (
            <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '14px' }}>
              {drives.map((drive) => {
                const selected = sameDrive(drive, selectedDrive);
                return (
                  <DriveCard
                    key={drive.path}
                    drive={drive}
                    selected={selected}
                    onClick={() => setSelectedDrive(selected ? null : drive)}
                  />
                );
              })}
            </Box>
          )}
        </Box>

        <ScanOptionsBar />
      </Box>

      <Box
        sx={{
          position: 'sticky',
          bottom: 0,
          zIndex: 1,
          display: 'flex',
          alignItems: 'center',
          flexWrap: 'wrap',
          gap: '10px',
          px: '32px',
          py: '14px',
          borderTop: 1,
          borderColor: 'divider',
          bgcolor: 'background.default',
        }}
      >
        <Button variant="contained" disabled={!selectedDrive || scanning} onClick={scanSelectedDrive}>
          {scanning ? 'Scanning…' : selectedDrive ? `Scan ${selectedDrive.label}` : 'Select a drive'}
        </Button>
        <Button variant="outlined" startIcon={<FolderOpenIcon />} disabled={scanning} onClick={() => void pickFolder()}>
          Pick Folder
        </Button>
        <Tooltip title="Refresh drive list">
          {/* A disabled button fires no events; the span keeps the tooltip working. */}
          <span>
            <IconButton aria-label="Refresh drive list" disabled={loading} onClick={() => void loadDrives()}>
              <RefreshIcon />
            </IconButton>
          </span>
        </Tooltip>
        {selectedDrive && (
          <Typography sx={{ ml: 'auto', fontSize: 12.5, color: 'text.secondary' }}>
            {formatBytes(selectedDrive.used_bytes)} used · {formatBytes(selectedDrive.total_bytes)} total
          </Typography>
        )}
      </Box>
    </Box>
  );
}
