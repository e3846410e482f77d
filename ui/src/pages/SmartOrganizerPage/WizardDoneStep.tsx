import { useMemo } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Chip from '@mui/material/Chip';
import Typography from '@mui/material/Typography';
import AutoFixHigh from '@mui/icons-material/AutoFixHigh';
import { templateApplyErrors } from '../../lib/unrecorded';
import type { TemplateApplyResult } from '../../types/native';
import { countBy } from './routingPlan';

export default function WizardDoneStep({ result, onRestart }: { result: TemplateApplyResult; onRestart: () => void }) {
  const errors = templateApplyErrors(result);
  const byExtension = useMemo(() => countBy(result.routed, (r) => r.extension).slice(0, 10), [result]);
  return (
    <Box sx={{ textAlign: 'center', py: 2 }}>
      <Box sx={{ fontSize: 56, lineHeight: 1.2 }}>{errors.length ? '⚠️' : '🎉'}</Box>
      <Typography variant="h5" component="h2" sx={{ fontWeight: 800, mb: 1 }}>
        {errors.length ? 'Done with some errors' : 'All done!'}
      </Typography>
      <Typography sx={{ color: 'text.secondary', mb: 2 }}>
        {result.folders_created.length} folders created · {result.routed.length} files organized
        {result.skipped > 0 && ` · ${result.skipped} skipped`}
      </Typography>
      {byExtension.length > 0 && (
        <Card sx={{ mb: 2, textAlign: 'left' }}>
          <CardContent>
            <Typography sx={{ fontWeight: 600, mb: 1 }}>Files organized by type</Typography>
            <Box sx={{ display: 'flex', gap: 0.75, flexWrap: 'wrap' }}>
              {byExtension.map(([ext, count]) => (
                <Chip key={ext} variant="outlined" size="small" label={`${count} .${ext}`} />
              ))}
            </Box>
          </CardContent>
        </Card>
      )}
      {errors.length > 0 && (
        <Alert severity="warning" sx={{ mb: 2, textAlign: 'left' }}>
          {errors.slice(0, 5).map((e, i) => (
            <Typography key={i} sx={{ fontSize: 12.5, overflowWrap: 'anywhere' }}>
              {e}
            </Typography>
          ))}
        </Alert>
      )}
      <Button variant="contained" startIcon={<AutoFixHigh />} onClick={onRestart}>
        Organize another folder
      </Button>
    </Box>
  );
}
