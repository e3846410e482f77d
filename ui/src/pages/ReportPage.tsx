import { useEffect, useMemo, useState } from 'react';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import CircularProgress from '@mui/material/CircularProgress';
import Typography from '@mui/material/Typography';
import { invoke } from '../bridge';
import PageHeader from '../components/PageHeader';
import { formatBytes, formatCount } from '../lib/format';
import { visibleName } from '../lib/visibleName';
import { useScannedPlace } from '../store/scannedPlace';
import { useAppStore } from '../store/useAppStore';
import type { TimelineEntry } from '../types/native';
import CategoryChart, { CATEGORY_CHART_SIZE, categoryRows } from './ReportPage/CategoryChart';
import { useDeferredMount } from '../hooks/useDeferredMount';
import StatCards from './ReportPage/StatCards';
import TimelineChart, { recentMonths } from './ReportPage/TimelineChart';
import TopExtensionsTable from './ReportPage/TopExtensionsTable';
import { extensionStatsJob, topExtensions } from './ReportPage/extensionStats';
import { useSlicedMemo } from '../hooks/useSlicedMemo';
import { scanSummary } from '../lib/scanSummaries';
import ExportCsvButton from './ReportPage/ExportCsvButton';

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <Card sx={{ p: 2.5, mt: 3, overflowX: 'auto' }}>
      <Typography sx={{ fontSize: 15, fontWeight: 600, mb: 2 }}>{title}</Typography>
      {children}
    </Card>
  );
}

export default function ReportPage() {
  const scanResult = useAppStore((s) => s.scanResult);
  const place = useScannedPlace();
  const [timeline, setTimeline] = useState<TimelineEntry[]>([]);
  // The charts come a frame after the rest of the page, each in a task of its own.
  const chartsShown = useDeferredMount();
  const timelineShown = useDeferredMount(chartsShown);

  useEffect(() => {
    if (!scanResult) return;
    let live = true;
    invoke('get_storage_timeline').then(
      (entries) => live && setTimeline(entries),
      () => {}, // keep the timeline we have
    );
    return () => {
      live = false;
    };
  }, [scanResult]);

  // One pass over the files per stored result, in slices: the page draws meanwhile.
  const { value: stats } = useSlicedMemo(
    function* () {
      if (!scanResult) return null;
      return yield* scanSummary(scanResult, 'extensions', () => extensionStatsJob(scanResult.files));
    },
    [scanResult],
    scanResult,
  );
  const top = useMemo(() => (stats ? topExtensions(stats) : []), [stats]);

  if (!scanResult) {
    return (
      <Box sx={{ p: 3 }}>
        <PageHeader hidden title="Full Report" />
        <Typography color="text.secondary">No scan data. Run a scan first.</Typography>
      </Box>
    );
  }

  const location = place?.label ?? 'Unknown';
  const months = recentMonths(timeline);

  return (
    <Box sx={{ p: 3, maxWidth: 1100 }}>
      <PageHeader
        title="Full Report"
        subtitle={visibleName(location)}
        actions={<ExportCsvButton files={scanResult.files} />}
        sx={{ mb: 3 }}
      />

      <StatCards
        stats={[
          { label: 'Total Files', value: formatCount(scanResult.total_files) },
          { label: 'Total Size', value: formatBytes(scanResult.total_size) },
          { label: 'File Types', value: stats ? String(stats.size) : '…' },
          {
            label: 'Temp / Junk',
            value: `${scanResult.temp_files} files · ${formatBytes(scanResult.temp_size)}`,
          },
        ]}
      />

      <Section title="Files by Category">
        {chartsShown ? (
          <CategoryChart rows={categoryRows(scanResult)} />
        ) : (
          <Box sx={{ width: CATEGORY_CHART_SIZE.width, height: CATEGORY_CHART_SIZE.height }} />
        )}
      </Section>

      {timelineShown && months.length > 0 && (
        <Section title="Storage Timeline — Files by Month">
          <TimelineChart months={months} />
        </Section>
      )}

      <Section title="Top Extensions by Size">
        {stats ? (
          <TopExtensionsTable rows={top} />
        ) : (
          <Box sx={{ display: 'flex', justifyContent: 'center', py: 2 }}>
            <CircularProgress size={24} aria-label="Counting files per extension" />
          </Box>
        )}
      </Section>
    </Box>
  );
}
