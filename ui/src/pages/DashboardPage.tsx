import { useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { useNavigate } from 'react-router-dom';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Divider from '@mui/material/Divider';
import LinearProgress from '@mui/material/LinearProgress';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import AddIcon from '@mui/icons-material/Add';
import AutoAwesomeIcon from '@mui/icons-material/AutoAwesome';
import CleaningServicesIcon from '@mui/icons-material/CleaningServices';
import ContentCopyIcon from '@mui/icons-material/ContentCopy';
import FolderOffIcon from '@mui/icons-material/FolderOff';
import StorageIcon from '@mui/icons-material/Storage';
import EmptyState from '../components/EmptyState';
import PageHeader from '../components/PageHeader';
import { errorText } from '../lib/errors';
import { formatBytes, formatCount } from '../lib/format';
import { visibleName } from '../lib/visibleName';
import { useScannedPlace } from '../store/scannedPlace';
import { useAppStore } from '../store/useAppStore';
import { tones } from '../theme/palette';
import CategoryRows from './DashboardPage/CategoryRows';
import QuickActionCard from './DashboardPage/QuickActionCard';
import StatTile from './DashboardPage/StatTile';
import StorageChart from './DashboardPage/StorageChart';
import {
  analyzeAll,
  cleanUpEmptyFolders,
  findDuplicates,
  organizeImages,
  reviewLargeFiles,
} from './DashboardPage/analysis';
import {
  TEMP_ALARM_BYTES,
  duplicatesCard,
  emptyFoldersCard,
  largeFilesCard,
  storageSlices,
  type AnalysisSummary,
  type RowAction,
} from './DashboardPage/dashboardModel';
import { ROUTE } from '../routePaths';

const sectionTitle = { fontSize: 15, fontWeight: 600 } as const;

/** Whole seconds since `start`, every 500 ms while `running`; 0 otherwise. */
function useElapsedSeconds(running: boolean, start: RefObject<number>): number {
  const [elapsed, setElapsed] = useState(0);
  useEffect(() => {
    if (!running) {
      setElapsed(0);
      return;
    }
    const since = start.current || Date.now();
    const timer = window.setInterval(() => setElapsed(Math.floor((Date.now() - since) / 1000)), 500);
    return () => window.clearInterval(timer);
  }, [running, start]);
  return elapsed;
}

export default function DashboardPage() {
  const navigate = useNavigate();
  const scanResult = useAppStore((s) => s.scanResult);
  const place = useScannedPlace();
  const analyzing = useAppStore((s) => s.analyzing);
  const findingDuplicates = useAppStore((s) => s.findingDuplicates);
  const [summary, setSummary] = useState<AnalysisSummary | null>(null);
  const [error, setError] = useState<string>();
  const startedAt = useRef(0);
  const elapsed = useElapsedSeconds(analyzing, startedAt);

  // Everything shown comes from the result's own totals: the file list is never walked.
  const slices = useMemo(() => (scanResult ? storageSlices(scanResult) : []), [scanResult]);

  if (!scanResult) {
    return (
      <>
        <PageHeader hidden title="Analysis Report" />
        <EmptyState
          icon={<StorageIcon />}
          title="No scan results yet"
          description="Scan a drive from Home to unlock the dashboard."
          actionLabel="Go to Home"
          onAction={() => navigate(ROUTE.home)}
        />
      </>
    );
  }

  const runAnalyzeAll = async () => {
    startedAt.current = Date.now();
    setSummary(null);
    setError(undefined);
    const outcome = await analyzeAll();
    if (!outcome) return;
    if ('summary' in outcome) setSummary(outcome.summary);
    else setError(outcome.error);
  };

  // Card and tile actions that stay on this page when their call fails.
  const attempt = (action: () => Promise<void>) => () => {
    setError(undefined);
    action().catch((err) => setError(errorText(err)));
  };
  const openLargeFiles = attempt(() => reviewLargeFiles(navigate));
  const openEmptyFolders = attempt(() => cleanUpEmptyFolders(navigate));
  const openImages = () => organizeImages(navigate);
  const onRowAction = (kind: RowAction) => (kind === 'organize' ? openImages() : openLargeFiles());

  const busy = analyzing || findingDuplicates;
  const dupCard = duplicatesCard(summary, findingDuplicates, scanResult.total_files);
  const largeCard = largeFilesCard(summary, scanResult.temp_size);
  const emptyCard = emptyFoldersCard(summary);

  return (
    <Box sx={{ px: '32px', pt: '28px', pb: '40px', display: 'flex', flexDirection: 'column', gap: '24px' }}>
      <PageHeader
        size="large"
        title="Analysis Report"
        adornment={scanResult.cancelled && <Chip size="small" color="warning" label="Partial scan" />}
        subtitle={place ? visibleName(place.label) : 'Unknown'}
        actions={
          <>
            <Button
              variant="contained"
              disabled={busy}
              startIcon={busy ? <CircularProgress size={16} color="inherit" /> : <AutoAwesomeIcon />}
              onClick={() => void runAnalyzeAll()}
              // Busy, not unavailable: it keeps its colour so its progress text stays legible.
              sx={(t) => ({
                '&.Mui-disabled': {
                  backgroundColor: t.palette.primary.main,
                  color: tones(t.palette.mode).onPrimary,
                  opacity: 0.75,
                },
              })}
            >
              {analyzing ? 'Analyzing…' : findingDuplicates ? 'Finding duplicates…' : 'Analyze All'}
            </Button>
            <Button
              variant="outlined"
              startIcon={<AddIcon />}
              disabled={analyzing}
              onClick={() => navigate(ROUTE.home)}
            >
              New Scan
            </Button>
          </>
        }
      />

      {analyzing && (
        <Box
          role="status"
          sx={(t) => ({
            p: '14px 16px',
            borderRadius: '14px',
            bgcolor: alpha(t.palette.primary.main, t.palette.mode === 'dark' ? 0.12 : 0.06),
            border: `1px solid ${alpha(t.palette.primary.main, 0.2)}`,
          })}
        >
          <Box sx={{ display: 'flex', alignItems: 'center', gap: '12px', mb: '10px' }}>
            <CircularProgress size={18} aria-label="Analyzing" />
            <Box>
              <Typography sx={{ fontSize: 13.5, fontWeight: 600 }}>Fast analysis in progress…</Typography>
              <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>
                Finding large files & empty folders · {elapsed}s
              </Typography>
            </Box>
          </Box>
          <LinearProgress sx={{ height: 4 }} />
        </Box>
      )}

      {error && (
        <Alert severity="error" onClose={() => setError(undefined)}>
          {error}
        </Alert>
      )}

      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '12px' }}>
        <StatTile
          label="Total Files"
          value={formatCount(scanResult.total_files)}
          hint="View space breakdown"
          onClick={() => navigate(ROUTE.spaceVisualizer)}
        />
        <StatTile
          label="Total Size"
          value={formatBytes(scanResult.total_size)}
          hint="View space breakdown"
          onClick={() => navigate(ROUTE.spaceVisualizer)}
        />
        <StatTile
          label="Images"
          value={formatCount(scanResult.images)}
          hint="Organize images"
          color="info.main"
          onClick={openImages}
        />
        <StatTile
          label="Temp Junk"
          value={formatBytes(scanResult.temp_size)}
          hint="Review & clean"
          color={scanResult.temp_size > TEMP_ALARM_BYTES ? 'error.main' : undefined}
          onClick={openLargeFiles}
        />
      </Box>

      <Box component="section" aria-label="Quick Actions">
        <Box sx={{ display: 'flex', alignItems: 'center', gap: '10px', mb: '12px' }}>
          <Typography component="h2" sx={sectionTitle}>
            Quick Actions
          </Typography>
          {summary && <Chip size="small" color="success" label="Analysis complete" />}
        </Box>
        <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '12px' }}>
          <QuickActionCard
            title="Duplicate Files"
            accent="error"
            icon={
              findingDuplicates ? (
                <CircularProgress size={20} color="inherit" aria-label="Finding duplicates" />
              ) : (
                <ContentCopyIcon />
              )
            }
            description={dupCard.description}
            badge={dupCard.badge}
            cta="Find Duplicates"
            onClick={() => findDuplicates(navigate)}
          />
          <QuickActionCard
            title="Large & Temp Files"
            accent="warning"
            icon={<CleaningServicesIcon />}
            description={largeCard.description}
            badge={largeCard.badge}
            cta="Review Files"
            onClick={openLargeFiles}
          />
          <QuickActionCard
            title="Empty Folders"
            accent="info"
            icon={<FolderOffIcon />}
            description={emptyCard.description}
            badge={emptyCard.badge}
            cta="Clean Up"
            onClick={openEmptyFolders}
          />
        </Box>
      </Box>

      <Divider />

      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '32px', alignItems: 'flex-start' }}>
        <StorageChart slices={slices} />
        <Box component="section" aria-label="Files by category" sx={{ flex: '1 1 320px', minWidth: 0 }}>
          <CategoryRows result={scanResult} onAction={onRowAction} />
        </Box>
      </Box>
    </Box>
  );
}
