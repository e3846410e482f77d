import { useMemo, useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Chip from '@mui/material/Chip';
import FormControlLabel from '@mui/material/FormControlLabel';
import LinearProgress from '@mui/material/LinearProgress';
import Switch from '@mui/material/Switch';
import Typography from '@mui/material/Typography';
import FolderOpen from '@mui/icons-material/FolderOpen';
import { categoryColor, formatBytes, formatCount } from '../../lib/format';
import { textOnTint } from '../../theme/contrast';
import type { FileEntry } from '../../types/native';
import { countBy } from './routingPlan';
import { PathBox, StepHeading } from './wizardParts';

export default function WizardSourceStep({
  source,
  base,
  files,
  loading,
  onPickSource,
  onPickBase,
  onResetBase,
  onNext,
}: {
  source: string;
  base: string;
  files: FileEntry[];
  loading: boolean;
  onPickSource: () => void;
  onPickBase: () => void;
  onResetBase: () => void;
  onNext: () => void;
}) {
  // Off again whenever the step is shown anew.
  const [elsewhere, setElsewhere] = useState(false);
  const totalSize = useMemo(() => files.reduce((n, f) => n + f.size, 0), [files]);
  const categories = useMemo(() => countBy(files, (f) => f.category), [files]);
  return (
    <Box>
      <StepHeading title="Source folder" line="Pick the folder full of unorganized files you want to sort." />
      <Box sx={{ display: 'flex', gap: 1, alignItems: 'center', mb: 2 }}>
        <PathBox path={source} empty="No folder selected" />
        <Button variant="outlined" startIcon={<FolderOpen />} onClick={onPickSource} sx={{ flexShrink: 0 }}>
          Browse
        </Button>
      </Box>
      {loading && <LinearProgress sx={{ mb: 2 }} />}
      {files.length > 0 && (
        <Card sx={{ mb: 2 }}>
          <CardContent>
            <Typography component="div" sx={{ display: 'flex', alignItems: 'baseline', gap: 0.75 }}>
              <Box component="span" sx={{ fontSize: 22, fontWeight: 600 }}>
                {formatCount(files.length)}
              </Box>
              <Box component="span" sx={{ color: 'text.secondary' }}>
                files · {formatBytes(totalSize)}
              </Box>
            </Typography>
            <Box sx={{ display: 'flex', gap: 0.75, flexWrap: 'wrap', mt: 1 }}>
              {categories.map(([category, count]) => {
                const color = categoryColor(category);
                return (
                  <Chip
                    key={category}
                    size="small"
                    label={`${count} ${category}`}
                    sx={(t) => ({
                      color: textOnTint(color, t.palette.mode, 0.16),
                      bgcolor: `${color}28`,
                      fontWeight: 600,
                    })}
                  />
                );
              })}
            </Box>
          </CardContent>
        </Card>
      )}
      <FormControlLabel
        control={
          <Switch
            checked={elsewhere}
            onChange={(e) => {
              setElsewhere(e.target.checked);
              if (!e.target.checked) onResetBase();
            }}
          />
        }
        label="Create folder structure in a different location"
      />
      {elsewhere && (
        <Box sx={{ display: 'flex', gap: 1, alignItems: 'center', mt: 1 }}>
          <PathBox path={base} empty="No destination selected" />
          <Button variant="outlined" startIcon={<FolderOpen />} onClick={onPickBase} sx={{ flexShrink: 0 }}>
            Browse
          </Button>
        </Box>
      )}
      <Box sx={{ mt: 3 }}>
        <Button variant="contained" size="large" disabled={!source || files.length === 0 || loading} onClick={onNext}>
          Next: Pick Template
        </Button>
      </Box>
    </Box>
  );
}
