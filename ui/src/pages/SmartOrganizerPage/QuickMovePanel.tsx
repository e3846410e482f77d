import { useMemo, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Divider from '@mui/material/Divider';
import FormControl from '@mui/material/FormControl';
import InputLabel from '@mui/material/InputLabel';
import MenuItem from '@mui/material/MenuItem';
import Select from '@mui/material/Select';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Typography from '@mui/material/Typography';
import FolderOpen from '@mui/icons-material/FolderOpen';
import SwapHoriz from '@mui/icons-material/SwapHoriz';
import { invoke } from '../../bridge';
import NameText from '../../components/NameText';
import { chooseFolder } from '../../lib/chooseFolder';
import { categoryColor, formatBytes } from '../../lib/format';
import { useScannedPlace } from '../../store/scannedPlace';
import { textOnTint } from '../../theme/contrast';
import { useAppStore } from '../../store/useAppStore';
import { DEFAULT_TEMPLATES } from '../../templates/defaultTemplates';
import type { SmartMoveResult } from '../../types/native';
import type { FolderTemplate } from '../../types/templates';
import {
  QUICK_MOVE_CATEGORIES,
  buildMoveRules,
  countCategories,
  flattenTemplateFolders,
  type QuickMoveCategory,
  type Structure,
} from './quickMove';

const PREVIEW_ROWS = 50;
const NO_MAPPING = Object.fromEntries(QUICK_MOVE_CATEGORIES.map((c) => [c, ''])) as Record<QuickMoveCategory, string>;

function structureCaption(structure: Structure, root: string | null): string {
  if (structure === 'none') return 'All files land directly under the destination. Fastest but loses provenance.';
  if (structure === 'leaf')
    return "Each file's immediate parent folder is preserved (e.g. Trips/Goa/IMG.jpg → Goa/IMG.jpg).";
  return root
    ? `Full sub-tree mirrored under destination, anchored at ${root}.`
    : 'Pick a scanned drive or folder to enable full mirroring.';
}

/** Moves the last scan's files by category into folders of a template. */
export default function QuickMovePanel() {
  const scanResult = useAppStore((s) => s.scanResult);
  const storeTemplates = useAppStore((s) => s.templates);
  const place = useScannedPlace();

  const templates: readonly FolderTemplate[] = storeTemplates.length ? storeTemplates : DEFAULT_TEMPLATES;
  const [templateId, setTemplateId] = useState(templates[0]?.id ?? '');
  const [destination, setDestination] = useState('');
  const [mapping, setMapping] = useState(NO_MAPPING);
  const [structure, setStructure] = useState<Structure>('leaf');
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<SmartMoveResult | null>(null);

  const template = templates.find((t) => t.id === templateId) ?? templates[0];
  const options = useMemo(() => (template ? flattenTemplateFolders(template.folders) : []), [template]);
  const counts = useMemo(() => countCategories(scanResult?.files ?? []), [scanResult]);
  const root = place?.path ?? null;

  if (!scanResult) return <Alert severity="info">Run a drive scan first to use Quick Move.</Alert>;

  const pickDestination = () => {
    void chooseFolder().then((path) => path !== null && setDestination(path));
  };

  const run = async (dryRun: boolean) => {
    if (!destination) return;
    setBusy(true);
    setResult(null);
    try {
      setResult(await invoke('smart_move', { rules: buildMoveRules(mapping, destination, structure, root), dryRun }));
    } catch {
      // A rejected run shows nothing.
    } finally {
      setBusy(false);
    }
  };

  const severity = result?.dry_run ? 'info' : result?.errors.length ? 'warning' : 'success';
  return (
    <Box>
      <Typography sx={{ color: 'text.secondary', mb: 2 }}>
        Map file categories from your scan directly to folders — no wizard steps needed.
      </Typography>
      <Card sx={{ mb: 2 }}>
        <CardContent>
          <Typography sx={{ fontWeight: 700, mb: 2 }}>Configuration</Typography>
          <Box sx={{ display: 'flex', gap: 2, alignItems: 'center', flexWrap: 'wrap' }}>
            <FormControl size="small" sx={{ minWidth: 200 }}>
              <InputLabel id="qm-template">Template</InputLabel>
              <Select
                labelId="qm-template"
                label="Template"
                value={template?.id ?? ''}
                onChange={(e) => setTemplateId(e.target.value)}
              >
                {templates.map((t) => (
                  <MenuItem key={t.id} value={t.id}>
                    {t.emoji} {t.name}
                  </MenuItem>
                ))}
              </Select>
            </FormControl>
            <Button
              variant="outlined"
              size="small"
              startIcon={<FolderOpen />}
              onClick={pickDestination}
              sx={{ maxWidth: '100%', minWidth: 0, '& .label': { overflow: 'hidden', textOverflow: 'ellipsis' } }}
            >
              <span className="label">{destination || 'Pick Destination'}</span>
            </Button>
          </Box>

          <Divider sx={{ my: 2 }} />
          <Typography sx={{ fontWeight: 600, fontSize: 13.5 }}>Source folder structure</Typography>
          <Typography sx={{ fontSize: 12.5, color: 'text.secondary', mb: 1 }}>
            Choose how your existing folder layout maps under the destination.
          </Typography>
          <ToggleButtonGroup
            exclusive
            size="small"
            value={structure}
            onChange={(_, v: Structure | null) => v && setStructure(v)}
          >
            <ToggleButton value="none">Flatten</ToggleButton>
            <ToggleButton value="leaf">Keep parent folder</ToggleButton>
            <ToggleButton value="full" disabled={!root}>
              Mirror full tree
            </ToggleButton>
          </ToggleButtonGroup>
          <Typography sx={{ fontSize: 12, color: 'text.secondary', mt: 1, wordBreak: 'break-all' }}>
            {structureCaption(structure, root)}
          </Typography>

          <Divider sx={{ my: 2 }} />
          <Typography sx={{ fontWeight: 600, fontSize: 13.5, mb: 1.5 }}>Map File Types → Folders</Typography>
          <Box sx={{ display: 'flex', flexDirection: 'column', gap: 1.25 }}>
            {QUICK_MOVE_CATEGORIES.map((category) => {
              const color = categoryColor(category);
              return (
                <Box key={category} sx={{ display: 'flex', alignItems: 'center', gap: 1.5 }}>
                  <Chip
                    size="small"
                    label={`${category} (${counts[category] ?? 0})`}
                    sx={(t) => ({
                      minWidth: 110,
                      color: textOnTint(color, t.palette.mode, 0.2),
                      bgcolor: `${color}33`,
                      fontWeight: 600,
                    })}
                  />
                  <SwapHoriz sx={{ color: 'text.secondary' }} />
                  <Select
                    size="small"
                    fullWidth
                    displayEmpty
                    value={mapping[category]}
                    inputProps={{ 'aria-label': `Folder for ${category}` }}
                    onChange={(e) => setMapping((m) => ({ ...m, [category]: e.target.value }))}
                    renderValue={(v) => (v === '' ? <em>Skip</em> : (options.find((o) => o.path === v)?.label ?? v))}
                  >
                    <MenuItem value="">
                      <em>Skip</em>
                    </MenuItem>
                    {options.map((o) => (
                      <MenuItem key={o.path} value={o.path}>
                        {o.label}
                      </MenuItem>
                    ))}
                  </Select>
                </Box>
              );
            })}
          </Box>
        </CardContent>
      </Card>

      <Box sx={{ display: 'flex', gap: 1.5, mb: 2 }}>
        <Button variant="outlined" disabled={busy || !destination} onClick={() => void run(true)}>
          {busy ? <CircularProgress size={18} aria-label="Previewing" /> : 'Preview (Dry Run)'}
        </Button>
        <Button variant="contained" color="warning" disabled={busy || !destination} onClick={() => void run(false)}>
          Move Files
        </Button>
      </Box>

      {result && (
        <Alert severity={severity} sx={{ mb: 2 }}>
          <Typography sx={{ fontWeight: 700, fontSize: 13 }}>
            {result.dry_run
              ? `Preview: ${result.preview.length} files · ${result.skipped} skipped`
              : `Done: ${result.moved} files · ${result.skipped} skipped`}
          </Typography>
          {result.errors.slice(0, 3).map((e, i) => (
            <Typography key={i} sx={{ fontSize: 12, overflowWrap: 'anywhere' }}>
              {e}
            </Typography>
          ))}
        </Alert>
      )}

      {result && result.preview.length > 0 && (
        <Card>
          <Table size="small" sx={{ tableLayout: 'fixed' }}>
            <TableHead>
              <TableRow>
                <TableCell sx={{ width: '35%' }}>File</TableCell>
                <TableCell sx={{ width: 90 }}>Size</TableCell>
                <TableCell>Destination</TableCell>
              </TableRow>
            </TableHead>
            <TableBody>
              {result.preview.slice(0, PREVIEW_ROWS).map((item) => (
                <TableRow key={item.src}>
                  <TableCell dir="auto" sx={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
                    <NameText text={item.name} />
                  </TableCell>
                  <TableCell>{formatBytes(item.size)}</TableCell>
                  <TableCell dir="ltr" sx={{ fontSize: 11.5, color: 'text.secondary', wordBreak: 'break-all' }}>
                    <NameText text={item.dst} />
                  </TableCell>
                </TableRow>
              ))}
              {result.preview.length > PREVIEW_ROWS && (
                <TableRow>
                  <TableCell colSpan={3} sx={{ color: 'text.secondary' }}>
                    … and {result.preview.length - PREVIEW_ROWS} more
                  </TableCell>
                </TableRow>
              )}
            </TableBody>
          </Table>
        </Card>
      )}
    </Box>
  );
}
