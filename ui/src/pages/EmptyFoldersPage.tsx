import { memo, useCallback } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Checkbox from '@mui/material/Checkbox';
import CircularProgress from '@mui/material/CircularProgress';
import Typography from '@mui/material/Typography';
import DeleteSweepIcon from '@mui/icons-material/DeleteSweep';
import DeletionAlert from '../components/DeletionAlert';
import PageHeader from '../components/PageHeader';
import VirtualList from '../components/VirtualList';
import { useDeletion } from '../hooks/useDeletion';
import { useSelection } from '../hooks/useSelection';
import NameText from '../components/NameText';
import { lastNamedPiece } from '../lib/posixPath';
import { visibleName } from '../lib/visibleName';
import { useAppStore } from '../store/useAppStore';

const folderRowEstimate = () => 52;

const FolderRow = memo(function FolderRow({
  path,
  selected,
  onToggle,
}: {
  path: string;
  selected: boolean;
  onToggle: (path: string) => void;
}) {
  const name = lastNamedPiece(path);
  return (
    <Box
      sx={{
        display: 'flex',
        alignItems: 'center',
        gap: 1,
        px: 2,
        py: 0.5,
        borderBottom: 1,
        borderColor: 'divider',
      }}
    >
      <Box sx={{ flex: 1, minWidth: 0 }}>
        <Typography dir="auto" sx={{ fontSize: 13.5, fontWeight: 500 }}>
          <NameText text={name} />
        </Typography>
        <Typography dir="ltr" sx={{ fontSize: 11, color: 'text.secondary', wordBreak: 'break-all' }}>
          <NameText text={path} />
        </Typography>
      </Box>
      <Checkbox
        size="small"
        color="error"
        checked={selected}
        onChange={() => onToggle(path)}
        slotProps={{ input: { 'aria-label': `Select ${visibleName(name)}` } }}
      />
    </Box>
  );
});

export default function EmptyFoldersPage() {
  const emptyFolders = useAppStore((s) => s.emptyFolders);
  const setEmptyFolders = useAppStore((s) => s.setEmptyFolders);
  const selection = useSelection();
  const deletion = useDeletion({ command: 'delete_folders' });
  const rowKey = useCallback((i: number) => emptyFolders[i], [emptyFolders]);

  const deleteSelected = async () => {
    if (selection.size === 0 || deletion.deleting) return;
    const gone = await deletion.run(selection.paths());
    if (!gone) return;
    // Folders that could not be moved stay listed: they are still there.
    if (gone.size > 0) setEmptyFolders(useAppStore.getState().emptyFolders.filter((p) => !gone.has(p)));
    selection.clear();
  };

  return (
    <Box
      sx={{
        p: 3,
        height: '100%',
        maxWidth: 800,
        display: 'flex',
        flexDirection: 'column',
        minHeight: 0,
      }}
    >
      <PageHeader title="Empty Folder Cleaner" sx={{ mb: 2 }} />
      <DeletionAlert result={deletion.result} onClose={deletion.dismiss} noun="empty folders" countErrors={false} />
      {emptyFolders.length === 0 ? (
        <Alert severity="success">No empty folders found.</Alert>
      ) : (
        <>
          <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, mb: 2, flexWrap: 'wrap' }}>
            <Typography sx={{ color: 'text.secondary', mr: 'auto' }}>
              {`${emptyFolders.length} empty folders found`}
            </Typography>
            <Button variant="outlined" onClick={() => selection.selectPaths(emptyFolders)}>
              Select All
            </Button>
            <Button
              variant="contained"
              color="error"
              disabled={selection.size === 0 || deletion.deleting}
              startIcon={deletion.deleting ? <CircularProgress size={16} color="inherit" /> : <DeleteSweepIcon />}
              onClick={() => void deleteSelected()}
            >
              {`Delete ${selection.size} folders`}
            </Button>
          </Box>
          <VirtualList
            aria-label="Empty folders"
            count={emptyFolders.length}
            rowKey={rowKey}
            estimateSize={folderRowEstimate}
            renderRow={(i) => (
              <FolderRow path={emptyFolders[i]} selected={selection.has(emptyFolders[i])} onToggle={selection.toggle} />
            )}
            sx={{ border: 1, borderColor: 'divider', borderRadius: 2, bgcolor: 'background.paper' }}
          />
        </>
      )}
    </Box>
  );
}
