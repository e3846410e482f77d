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
import type { RenamePreviewItem, RenameResult, RenameRule } from '../types/native';
import PreviewTable from './BatchRenamePage/PreviewTable';
import RenameOptions from './BatchRenamePage/RenameOptions';
import {
  allSelected,
  DEFAULT_RENAME_RULE,
  filesByCategory,
  renamesToApply,
  resultText,
  summaryLine,
  toggleAll,
  type RenameCategory,
} from './BatchRenamePage/renameRules';

export default function BatchRenamePage() {
  const scanResult = useAppStore((s) => s.scanResult);
  const [category, setCategory] = useState<RenameCategory>('image');
  const [rule, setRule] = useState<RenameRule>(DEFAULT_RENAME_RULE);
  const [previews, setPreviews] = useState<RenamePreviewItem[]>([]);
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set());
  const [applying, setApplying] = useState(false);
  const [result, setResult] = useState<RenameResult | null>(null);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const byCategory = useMemo(() => filesByCategory(scanResult?.files ?? []), [scanResult]);
  const files = byCategory[category].first;

  // Only the answer to the newest request is shown, so a slow answer for an
  // older rule can never replace the preview of the current one.
  const request = useRef(0);
  useEffect(() => {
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
    const chosen = renamesToApply(previews, selection);
    if (chosen.length === 0) return;
    setApplying(true);
    try {
      const answer = await invoke('apply_batch_rename', { previews: chosen });
      if (!mounted.current) return;
      setResult(answer);
      setSelection(new Set());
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

  const full = allSelected(previews, selection);
  const toggle = (path: string) =>
    setSelection((s) => {
      const next = new Set(s);
      if (!next.delete(path)) next.add(path);
      return next;
    });

  return (
    <Box sx={{ p: 3 }}>
      <PageHeader
        title="Batch Rename"
        subtitle="Rename multiple files at once with custom rules. Preview before applying."
        sx={{ mb: 3 }}
      />
      <Box sx={{ display: 'flex', gap: 3, alignItems: 'flex-start' }}>
        <RenameOptions
          category={category}
          onCategory={setCategory}
          counts={byCategory}
          rule={rule}
          onRule={setRule}
        />
        <Box sx={{ flex: 1, minWidth: 400 }}>
          {result && (
            <Alert
              severity={result.errors.length > 0 ? 'warning' : 'success'}
              onClose={() => setResult(null)}
              sx={{ mb: 2 }}
            >
              {resultText(result)}
            </Alert>
          )}
          <Box sx={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap: 1, mb: 2 }}>
            <Typography sx={{ fontSize: 13, color: 'text.secondary', flex: 1, minWidth: 160 }}>
              {summaryLine(previews)}
            </Typography>
            <Button variant="outlined" size="small" onClick={() => setSelection(toggleAll(previews, selection))}>
              {full ? 'Deselect All' : 'Select All'}
            </Button>
            <Button
              variant="contained"
              size="small"
              disabled={selection.size === 0 || applying}
              onClick={apply}
              startIcon={applying ? <CircularProgress size={14} color="inherit" /> : <DriveFileRenameOutlineIcon />}
            >
              Rename {selection.size}
            </Button>
          </Box>
          <Card sx={{ overflow: 'hidden' }}>
            <PreviewTable
              previews={previews}
              selection={selection}
              allChecked={full && previews.length > 0}
              onToggleAll={() => setSelection(toggleAll(previews, selection))}
              onToggle={toggle}
            />
          </Card>
        </Box>
      </Box>
    </Box>
  );
}
