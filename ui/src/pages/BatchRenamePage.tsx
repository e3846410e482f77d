import { useEffect, useMemo, useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CircularProgress from '@mui/material/CircularProgress';
import Typography from '@mui/material/Typography';
import DriveFileRenameOutlineIcon from '@mui/icons-material/DriveFileRenameOutline';
import { invoke } from '../bridge';
import PageHeader from '../components/PageHeader';
import { useAppStore } from '../store/useAppStore';
import { useSelection } from '../hooks/useSelection';
import { useSlicedMemo } from '../hooks/useSlicedMemo';
import { scanSummary } from '../lib/scanSummaries';
import type { FileEntry, RenamePreviewItem, RenameResult, RenameRule, ScanResult } from '../types/native';
import PreviewTable from './BatchRenamePage/PreviewTable';
import RenameOptions from './BatchRenamePage/RenameOptions';
import {
  carriedOut,
  DEFAULT_RENAME_RULE,
  filesByCategoryJob,
  recordRenames,
  renamesToApply,
  resultText,
  summaryLine,
  withRenames,
  type RenameCategory,
} from './BatchRenamePage/renameRules';

const NONE_RENAMED = { of: null, files: new Map<string, FileEntry>() };

export default function BatchRenamePage() {
  const scanResult = useAppStore((s) => s.scanResult);
  const [category, setCategory] = useState<RenameCategory>('image');
  const [rule, setRule] = useState<RenameRule>(DEFAULT_RENAME_RULE);
  const [previews, setPreviews] = useState<RenamePreviewItem[]>([]);
  const selection = useSelection();
  // Files this page renamed, by their scanned path: the scan result still has the old names.
  const [renames, setRenames] = useState<{ of: ScanResult | null; files: ReadonlyMap<string, FileEntry> }>(
    NONE_RENAMED,
  );
  const [applying, setApplying] = useState(false);
  const [result, setResult] = useState<RenameResult | null>(null);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  // One pass over the scan, in slices: the page draws meanwhile.
  const { value: byCategory } = useSlicedMemo(
    function* () {
      if (!scanResult) return undefined;
      return yield* scanSummary(scanResult, 'rename-categories', () => filesByCategoryJob(scanResult.files));
    },
    [scanResult],
    scanResult,
  );
  // A new scan knows every name afresh.
  const renamed = renames.of === scanResult ? renames.files : NONE_RENAMED.files;
  const scanned = byCategory?.[category].first;
  const files = useMemo(() => (scanned ? withRenames(scanned, renamed) : undefined), [scanned, renamed]);

  // Only the answer to the newest request is shown, so a slow answer for an
  // older rule can never replace the preview of the current one.
  const request = useRef(0);
  useEffect(() => {
    if (!files) return; // the scan is still being sorted into categories
    const id = ++request.current;
    if (files.length === 0) {
      setPreviews([]);
      return;
    }
    invoke('preview_batch_rename', { files, rule }).then(
      (items) => mounted.current && id === request.current && setPreviews(items),
      () => {}, // the previews stay as they were
    );
  }, [files, rule]);

  const apply = async () => {
    const chosen = renamesToApply(previews, selection.has);
    if (chosen.length === 0) return;
    setApplying(true);
    try {
      const answer = await invoke('apply_batch_rename', { previews: chosen });
      if (!mounted.current) return;
      setResult(answer);
      selection.clear();
      // The files now carry their new names: the previews are planned again from those.
      setRenames({ of: scanResult, files: recordRenames(renamed, files ?? [], carriedOut(chosen, answer)) });
    } catch {
      // a refused request shows nothing
    } finally {
      if (mounted.current) setApplying(false);
    }
  };

  if (!scanResult) {
    return (
      <Box sx={{ p: 3 }}>
        <PageHeader hidden title="Batch Rename" />
        <Typography color="text.secondary">Run a scan first to use Batch Rename.</Typography>
      </Box>
    );
  }

  // Judged by the previews shown, whatever else is still selected from another category.
  const full = selection.allSelected(previews);
  const toggleAll = () => (full ? selection.clear() : selection.selectFiles(previews));
  const selectedCount = previews.reduce((n, p) => (selection.has(p.path) ? n + 1 : n), 0);

  return (
    <Box sx={{ p: 3 }}>
      <PageHeader
        title="Batch Rename"
        subtitle="Rename multiple files at once with custom rules. Preview before applying."
        sx={{ mb: 3 }}
      />
      <Box sx={{ display: 'flex', gap: 3, alignItems: 'flex-start' }}>
        <RenameOptions category={category} onCategory={setCategory} counts={byCategory} rule={rule} onRule={setRule} />
        <Box sx={{ flex: 1, minWidth: 400 }}>
          {result && (
            <Alert
              severity={result.errors.length > 0 ? 'warning' : 'success'}
              onClose={() => setResult(null)}
              sx={{ mb: 2, wordBreak: 'break-word' }}
            >
              {resultText(result)}
            </Alert>
          )}
          <Box sx={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap: 1, mb: 2 }}>
            <Typography sx={{ fontSize: 13, color: 'text.secondary', flex: 1, minWidth: 160 }}>
              {summaryLine(previews)}
            </Typography>
            <Button variant="outlined" size="small" onClick={toggleAll}>
              {full ? 'Deselect All' : 'Select All'}
            </Button>
            <Button
              variant="contained"
              size="small"
              disabled={selectedCount === 0 || applying}
              onClick={apply}
              startIcon={applying ? <CircularProgress size={14} color="inherit" /> : <DriveFileRenameOutlineIcon />}
            >
              Rename {selectedCount}
            </Button>
          </Box>
          <Card sx={{ overflow: 'hidden' }}>
            <PreviewTable
              previews={previews}
              selected={selection.has}
              allChecked={full}
              someChecked={selectedCount > 0}
              onToggleAll={toggleAll}
              onToggle={selection.toggle}
            />
          </Card>
        </Box>
      </Box>
    </Box>
  );
}
