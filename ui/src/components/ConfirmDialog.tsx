import { useCallback, useRef, useState, type ReactNode } from 'react';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogContentText from '@mui/material/DialogContentText';

export interface ConfirmDialogProps {
  open: boolean;
  message: ReactNode;
  onAnswer: (confirmed: boolean) => void;
}

/** A modal question with OK and Cancel; a click outside or Escape counts as Cancel. */
export default function ConfirmDialog({ open, message, onAnswer }: ConfirmDialogProps) {
  return (
    <Dialog open={open} onClose={() => onAnswer(false)} maxWidth="xs" fullWidth>
      <DialogContent>
        <DialogContentText sx={{ color: 'text.primary', fontSize: 14 }}>{message}</DialogContentText>
      </DialogContent>
      <DialogActions>
        <Button onClick={() => onAnswer(false)}>Cancel</Button>
        <Button variant="contained" onClick={() => onAnswer(true)} autoFocus>
          OK
        </Button>
      </DialogActions>
    </Dialog>
  );
}

/**
 * `confirm(message)` opens the question and resolves with the user's answer;
 * render `dialog` once in the page.
 */
export function useConfirm() {
  const [message, setMessage] = useState<ReactNode>(null);
  const resolver = useRef<((confirmed: boolean) => void) | null>(null);

  const confirm = useCallback((text: ReactNode) => {
    resolver.current?.(false);
    setMessage(text);
    return new Promise<boolean>((resolve) => {
      resolver.current = resolve;
    });
  }, []);

  const answer = useCallback((confirmed: boolean) => {
    resolver.current?.(confirmed);
    resolver.current = null;
    setMessage(null);
  }, []);

  const dialog = <ConfirmDialog open={message !== null} message={message} onAnswer={answer} />;
  return { confirm, dialog };
}
