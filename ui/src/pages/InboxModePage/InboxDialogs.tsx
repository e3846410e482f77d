import { useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import FolderOpenIcon from '@mui/icons-material/FolderOpen';
import NameText from '../../components/NameText';
import type { FileEntry } from '../../types/native';
import { destinationProblem, newNameProblem } from './inboxRules';

export interface MoveDialogProps {
  file: FileEntry | null;
  onBrowse: () => Promise<string | null>;
  onMove: (destination: string) => void;
  onCancel: () => void;
}

/** Asks for the folder to move `file` into; open while `file` is set. */
export function MoveDialog({ file, onBrowse, onMove, onCancel }: MoveDialogProps) {
  const [destination, setDestination] = useState('');
  const problem = destinationProblem(destination);
  const close = (then: () => void) => {
    setDestination('');
    then();
  };
  const browse = async () => {
    const chosen = await onBrowse();
    if (chosen) setDestination(chosen);
  };
  return (
    <Dialog open={file !== null} onClose={() => close(onCancel)} maxWidth="sm" fullWidth>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (problem === null) close(() => onMove(destination));
        }}
      >
        <DialogTitle>Move file</DialogTitle>
        <DialogContent>
          <Typography dir="auto" sx={{ fontWeight: 600, mb: 2, wordBreak: 'break-all' }}>
            <NameText text={file?.name ?? ''} />
          </Typography>
          <TextField
            label="Destination folder"
            placeholder="/home/me/Documents/Work"
            fullWidth
            size="small"
            autoFocus
            value={destination}
            onChange={(e) => setDestination(e.target.value)}
            error={Boolean(problem)}
            helperText={problem || 'Paste a folder path or browse below'}
          />
          <Box sx={{ mt: 1 }}>
            <Button size="small" startIcon={<FolderOpenIcon />} onClick={browse}>
              Browse…
            </Button>
          </Box>
        </DialogContent>
        <DialogActions>
          <Button onClick={() => close(onCancel)}>Cancel</Button>
          <Button type="submit" variant="contained" disabled={problem !== null}>
            Move
          </Button>
        </DialogActions>
      </form>
    </Dialog>
  );
}

export interface RenameDialogProps {
  file: FileEntry | null;
  onRename: (newName: string) => void;
  onCancel: () => void;
}

/** Asks for a new name for `file`, starting from its current one; open while `file` is set. */
export function RenameDialog({ file, onRename, onCancel }: RenameDialogProps) {
  return (
    <Dialog open={file !== null} onClose={onCancel} maxWidth="sm" fullWidth>
      {/* Keyed by the file, so each opening starts from that file's name. */}
      {file && <RenameForm key={file.path} file={file} onRename={onRename} onCancel={onCancel} />}
    </Dialog>
  );
}

function RenameForm({ file, onRename, onCancel }: { file: FileEntry } & Omit<RenameDialogProps, 'file'>) {
  const [name, setName] = useState(file.name);
  const problem = newNameProblem(name, file.name);
  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        if (problem === null) onRename(name);
      }}
    >
      <DialogTitle>Rename file</DialogTitle>
      <DialogContent>
        <TextField
          label="New name"
          fullWidth
          size="small"
          autoFocus
          value={name}
          onChange={(e) => setName(e.target.value)}
          error={Boolean(problem)}
          helperText={problem || ' '}
          sx={{ mt: 1 }}
        />
      </DialogContent>
      <DialogActions>
        <Button onClick={onCancel}>Cancel</Button>
        <Button type="submit" variant="contained" disabled={problem !== null}>
          Rename
        </Button>
      </DialogActions>
    </form>
  );
}
