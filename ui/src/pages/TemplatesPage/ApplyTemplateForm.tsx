import { useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import FormControlLabel from '@mui/material/FormControlLabel';
import Switch from '@mui/material/Switch';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import FolderOpen from '@mui/icons-material/FolderOpen';
import PlayArrow from '@mui/icons-material/PlayArrow';
import Visibility from '@mui/icons-material/Visibility';
import { invoke } from '../../bridge';
import { chooseFolder } from '../../lib/chooseFolder';
import { themeCreatedFolders } from '../../icons/folderThemes';
import { templateApplyErrors } from '../../lib/unrecorded';
import { visibleName } from '../../lib/visibleName';
import type { TemplateApplyResult } from '../../types/native';
import type { FolderTemplate } from '../../types/templates';

const ROUTED_LINES = 50;

export function resultSummary(result: TemplateApplyResult): string {
  let text = `${result.folders_created.length} folders created`;
  if (result.routed.length) text += ` · ${result.routed.length} files routed`;
  if (result.skipped > 0) text += ` · ${result.skipped} skipped`;
  return text;
}

/** The "Apply Template" form: base and source folders, move or copy, and the result. */
export default function ApplyTemplateForm({
  template,
  base,
  onBaseChange,
}: {
  template: FolderTemplate;
  base: string;
  onBaseChange: (base: string) => void;
}) {
  const [source, setSource] = useState('');
  const [moveFiles, setMoveFiles] = useState(true);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<TemplateApplyResult | null>(null);

  const browse = (set: (path: string) => void) => {
    void chooseFolder().then((path) => path !== null && set(path));
  };

  const apply = async (dryRun: boolean) => {
    if (!base) return;
    setBusy(true);
    try {
      const answer = await invoke('apply_template_with_routing', {
        base,
        source,
        folders: template.folders,
        moveFiles,
        dryRun,
      });
      setResult(answer);
      if (!dryRun && answer.folders_created.length) {
        await themeCreatedFolders(base, answer.folders_created, template.folders);
      }
    } catch {
      // A rejected call leaves the previous result in place.
    } finally {
      setBusy(false);
    }
  };

  const routing = source !== '';
  const disabled = !base || busy;
  const errors = result ? templateApplyErrors(result) : [];

  return (
    <Box>
      <Typography variant="h6" component="h3" sx={{ fontSize: 16, fontWeight: 700, mb: 1.5 }}>
        Apply Template
      </Typography>
      <Box sx={{ display: 'flex', flexDirection: 'column', gap: 1.5 }}>
        <Box sx={{ display: 'flex', gap: 1 }}>
          <TextField
            size="small"
            fullWidth
            label="Base folder — where to create structure"
            placeholder="e.g. /home/me/Files"
            value={base}
            onChange={(e) => onBaseChange(e.target.value)}
          />
          <Button
            variant="outlined"
            startIcon={<FolderOpen />}
            onClick={() => browse(onBaseChange)}
            sx={{ flexShrink: 0 }}
          >
            Browse
          </Button>
        </Box>
        <Box sx={{ display: 'flex', gap: 1 }}>
          <TextField
            size="small"
            fullWidth
            label="Source folder — auto-route files by extension (optional)"
            placeholder="Leave empty to only create folders"
            value={source}
            onChange={(e) => setSource(e.target.value)}
          />
          <Button
            variant="outlined"
            startIcon={<FolderOpen />}
            onClick={() => browse(setSource)}
            sx={{ flexShrink: 0 }}
          >
            Browse
          </Button>
        </Box>
        <FormControlLabel
          control={<Switch checked={moveFiles} onChange={(e) => setMoveFiles(e.target.checked)} />}
          label="Move files (uncheck to copy)"
        />
        <Box sx={{ display: 'flex', gap: 1, flexWrap: 'wrap' }}>
          <Button
            variant="contained"
            disabled={disabled}
            onClick={() => void apply(false)}
            startIcon={busy ? <CircularProgress size={16} color="inherit" /> : <PlayArrow />}
          >
            {routing ? 'Create & Route Files' : 'Create Folder Structure'}
          </Button>
          {routing && (
            <Button variant="outlined" disabled={disabled} onClick={() => void apply(true)} startIcon={<Visibility />}>
              Preview
            </Button>
          )}
        </Box>
        {result && (
          <Alert severity={errors.length ? 'warning' : 'success'} onClose={() => setResult(null)}>
            <Typography sx={{ fontWeight: 600, fontSize: 13 }}>{resultSummary(result)}</Typography>
            {result.routed.slice(0, ROUTED_LINES).map((r, i) => (
              <Typography key={`${r.src}-${i}`} sx={{ fontFamily: 'monospace', fontSize: 12, wordBreak: 'break-all' }}>
                .{visibleName(r.extension)} → {visibleName(r.name)}
              </Typography>
            ))}
            {result.routed.length > ROUTED_LINES && (
              <Typography sx={{ fontSize: 12 }}>… and {result.routed.length - ROUTED_LINES} more</Typography>
            )}
            {errors.map((e, i) => (
              <Typography key={i} sx={{ fontSize: 12, color: 'error.text', overflowWrap: 'anywhere' }}>
                {e}
              </Typography>
            ))}
          </Alert>
        )}
      </Box>
    </Box>
  );
}
