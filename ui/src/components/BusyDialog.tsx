import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import LinearProgress from '@mui/material/LinearProgress';
import Typography from '@mui/material/Typography';
import { formatCount } from '../lib/format';

export interface BusyDialogProps {
  open: boolean;
  title: string;
  current: number;
  total: number;
  message?: string;
  onCancel?: () => void;
  cancelDisabled?: boolean;
}

export function busyPercent(current: number, total: number): number {
  return total > 0 ? Math.round((current / total) * 100) : 0;
}

/** A progress dialog the user cannot dismiss; only the optional Cancel ends it early. */
export default function BusyDialog({
  open,
  title,
  current,
  total,
  message,
  onCancel,
  cancelDisabled = false,
}: BusyDialogProps) {
  const percent = busyPercent(current, total);
  return (
    // No onClose: neither a click outside nor Escape closes it.
    <Dialog open={open} maxWidth="xs" fullWidth>
      <DialogContent>
        <Typography sx={{ fontSize: 16, fontWeight: 700, mb: 1.5 }}>{title}</Typography>
        <Box sx={{ display: 'flex', justifyContent: 'space-between', mb: 1 }}>
          <Typography sx={{ fontSize: 13, color: 'text.secondary' }}>
            {formatCount(current)} / {formatCount(total)}
          </Typography>
          <Typography sx={{ fontSize: 13, fontWeight: 700, color: 'primary.light' }}>{percent}%</Typography>
        </Box>
        <LinearProgress
          variant={total > 0 ? 'determinate' : 'indeterminate'}
          value={total > 0 ? percent : undefined}
          sx={{ height: 6, borderRadius: 3 }}
        />
        {message && (
          <Typography
            sx={{
              mt: 1,
              fontSize: 11,
              color: 'text.secondary',
              fontFamily: 'monospace',
              // Wraps: a cut message would hide its end ("The dialog will close when done.").
              overflowWrap: 'anywhere',
            }}
          >
            {message}
          </Typography>
        )}
      </DialogContent>
      {onCancel && (
        <DialogActions>
          <Button size="small" color="inherit" onClick={onCancel} disabled={cancelDisabled}>
            Cancel
          </Button>
        </DialogActions>
      )}
    </Dialog>
  );
}
