import Alert from '@mui/material/Alert';
import type { DeleteResult } from '../types/native';

export interface DeletionAlertProps {
  result: DeleteResult | null;
  onClose: () => void;
  /** What was deleted, as the sentence names it. */
  noun?: string;
  /** Whether the sentence also gives the number of errors. */
  countErrors?: boolean;
}

/** "Deleted 3 files. 1 errors." after a deletion; warning coloured when some failed. */
export default function DeletionAlert({ result, onClose, noun = 'files', countErrors = true }: DeletionAlertProps) {
  if (!result) return null;
  const failed = result.errors.length;
  return (
    <Alert severity={failed > 0 ? 'warning' : 'success'} onClose={onClose} sx={{ mb: 2 }}>
      {`Deleted ${result.deleted} ${noun}.${countErrors && failed > 0 ? ` ${failed} errors.` : ''}`}
    </Alert>
  );
}
