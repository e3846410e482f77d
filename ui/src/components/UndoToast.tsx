import { useEffect, useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Button from '@mui/material/Button';
import CircularProgress from '@mui/material/CircularProgress';
import IconButton from '@mui/material/IconButton';
import Snackbar, { type SnackbarCloseReason } from '@mui/material/Snackbar';
import CloseIcon from '@mui/icons-material/Close';
import UndoIcon from '@mui/icons-material/Undo';
import { invoke, listen } from '../bridge';
import { errorText } from '../lib/errors';
import { UNDO_TOAST_EVENT } from '../lib/windowEvents';
import type { UndoBatch, UndoResult } from '../types/native';

interface Toast {
  label: string;
  /** The logged batch "Undo" reverts, by its id; absent for a batch sent to the trash. */
  nativeOp?: UndoBatch;
}

export interface UndoOutcome {
  kind: 'success' | 'error';
  message: string;
}

export const TRASH_HINT = 'Open Trash to restore deleted files.';

export function undoOutcome(result: UndoResult): UndoOutcome {
  if (result.errors.length > 0) return { kind: 'error', message: result.errors[0] };
  const n = result.reverted;
  return { kind: 'success', message: `Reverted ${n} file${n === 1 ? '' : 's'}` };
}

export function trashFailure(error: unknown): UndoOutcome {
  return {
    kind: 'error',
    message: `${errorText(error)}. Deleted files are in the Trash; restore them from the file manager.`,
  };
}

/** Offers to undo the newest logged batch it heard of, or the newest batch sent to the trash. */
export default function UndoToast() {
  const [toast, setToast] = useState<Toast | null>(null);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<UndoOutcome | null>(null);
  // What each snackbar last showed, kept while it slides out.
  const lastToast = useRef<Toast | null>(null);
  const lastResult = useRef<UndoOutcome | null>(null);
  if (toast) lastToast.current = toast;
  if (result) lastResult.current = result;

  useEffect(() => {
    let mounted = true;
    const showNewest = () => {
      // Without the entries: after a batch of a million files they are some 200 MB.
      invoke('list_undo_batches').then(
        (ops) => {
          if (!mounted) return;
          if (ops.length > 0) setToast({ label: ops[0].label, nativeOp: ops[0] });
          // The log is empty (reverted or cleared elsewhere): a logged batch offered has nothing left to undo.
          else setToast((shown) => (shown?.nativeOp ? null : shown));
        },
        () => {},
      );
    };
    const subscription = listen('undo_changed', showNewest).catch(() => null);
    const onClientUndo = (e: Event) => {
      const summary = (e as CustomEvent<{ summary?: unknown }>).detail?.summary;
      if (typeof summary === 'string' && summary !== '') setToast({ label: summary });
    };
    window.addEventListener(UNDO_TOAST_EVENT, onClientUndo);
    return () => {
      mounted = false;
      window.removeEventListener(UNDO_TOAST_EVENT, onClientUndo);
      void subscription.then((unlisten) => unlisten?.().catch(() => {}));
    };
  }, []);

  const undo = async () => {
    if (!toast) return;
    setBusy(true);
    let outcome: UndoOutcome;
    if (toast.nativeOp) {
      try {
        // By id: the newest batch by now may be another window's, or one folded in since.
        outcome = undoOutcome(await invoke('undo_by_id', { id: toast.nativeOp.id }));
      } catch (err) {
        outcome = { kind: 'error', message: errorText(err) };
      }
    } else {
      // The page restores nothing itself; the user does, from the trash.
      try {
        await invoke('open_recycle_bin');
        outcome = { kind: 'success', message: TRASH_HINT };
      } catch (err) {
        outcome = trashFailure(err);
      }
    }
    setResult(outcome);
    setBusy(false);
    setToast(null);
  };

  const closeToast = (_: unknown, reason?: SnackbarCloseReason) => {
    if (reason === 'clickaway') return;
    setToast(null);
  };

  return (
    <>
      <Snackbar
        open={toast !== null}
        autoHideDuration={8000}
        onClose={closeToast}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
      >
        <Alert
          variant="filled"
          severity="info"
          // An alert is not named by its words unless told: screen readers announce it by this name.
          aria-label={lastToast.current?.label}
          sx={{ minWidth: 320, alignItems: 'center' }}
          action={
            <>
              <Button
                color="inherit"
                size="small"
                disabled={busy}
                onClick={() => void undo()}
                startIcon={busy ? <CircularProgress size={14} color="inherit" /> : <UndoIcon />}
                // The theme greys text buttons; on the filled alert it takes the alert's text colour.
                sx={{
                  fontWeight: 700,
                  color: 'inherit',
                  '&:hover': { color: 'inherit', backgroundColor: 'rgba(255, 255, 255, 0.16)' },
                  '&.Mui-disabled': { color: 'inherit', opacity: 0.7 },
                }}
              >
                Undo
              </Button>
              <IconButton aria-label="Close" color="inherit" size="small" onClick={() => setToast(null)}>
                <CloseIcon fontSize="small" />
              </IconButton>
            </>
          }
        >
          {lastToast.current?.label}
        </Alert>
      </Snackbar>
      <Snackbar
        open={result !== null}
        autoHideDuration={3500}
        onClose={() => setResult(null)}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
      >
        <Alert
          variant="filled"
          severity={lastResult.current?.kind ?? 'success'}
          aria-label={lastResult.current?.message}
          onClose={() => setResult(null)}
        >
          {lastResult.current?.message}
        </Alert>
      </Snackbar>
    </>
  );
}
