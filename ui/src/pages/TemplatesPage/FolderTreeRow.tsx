import { useState } from 'react';
import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Collapse from '@mui/material/Collapse';
import IconButton from '@mui/material/IconButton';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import CreateNewFolderOutlined from '@mui/icons-material/CreateNewFolderOutlined';
import DeleteOutlined from '@mui/icons-material/DeleteOutlined';
import EditOutlined from '@mui/icons-material/EditOutlined';
import { invoke } from '../../bridge';
import FolderBadge from '../../components/FolderBadge';
import { formatBytes } from '../../lib/format';
import { isAbsolute, joinPath } from '../../lib/posixPath';
import { textOnTint } from '../../theme/contrast';
import type { FolderStats } from '../../types/native';
import type { TemplateFolderNode } from '../../types/templates';

export interface FolderRowActions {
  onEdit: (folder: TemplateFolderNode) => void;
  onAddSubfolder: (parent: TemplateFolderNode) => void;
  onDelete: (folder: TemplateFolderNode) => void;
}

export default function FolderTreeRow({
  folder,
  depth,
  basePath,
  actions,
}: {
  folder: TemplateFolderNode;
  depth: number;
  basePath: string;
  actions: FolderRowActions;
}) {
  const [open, setOpen] = useState(depth === 0);
  // Statistics belong to the path they were read for.
  const [stats, setStats] = useState<{ path: string; value: FolderStats } | null>(null);
  const [loading, setLoading] = useState(false);
  const path = joinPath(basePath, folder.name);
  const subfolders = folder.subfolders ?? [];
  const shown = stats?.path === path ? stats.value : null;

  const onClick = () => {
    setOpen((o) => !o);
    // A relative path names a folder under the program's working folder, not the user's: ask nothing.
    if (!isAbsolute(path) || shown || loading) return;
    setLoading(true);
    invoke('get_folder_stats', { path })
      .then((value) => setStats({ path, value }))
      .catch(() => {})
      .finally(() => setLoading(false));
  };
  return (
    <Box>
      <Box
        data-folder-row={folder.name}
        sx={{
          display: 'flex',
          alignItems: 'center',
          gap: 1.25,
          borderRadius: '10px',
          '&:hover': { bgcolor: 'action.hover' },
          '&:hover .row-actions, &:focus-within .row-actions': { opacity: 1 },
        }}
      >
        {/* The row's own action (open, and read the folder's statistics) is one
            button; Edit, Add and Delete stand beside it, not inside it. */}
        <ButtonBase
          onClick={onClick}
          aria-expanded={subfolders.length > 0 ? open : undefined}
          sx={{
            flex: 1,
            minWidth: 0,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'flex-start',
            gap: 1.25,
            py: 0.75,
            pl: 1,
            borderRadius: '10px',
            textAlign: 'left',
            font: 'inherit',
          }}
        >
          <FolderBadge color={folder.color} emoji={folder.emoji} size={36} />
          <Typography sx={{ fontWeight: 600, fontSize: 13.5, flexShrink: 0, maxWidth: '45%' }} noWrap>
            {folder.name}
          </Typography>
          <Box sx={{ display: 'flex', gap: 0.5, flexWrap: 'nowrap', overflow: 'hidden', flexShrink: 1, minWidth: 0 }}>
            {folder.extensions.slice(0, 5).map((ext) => (
              <Chip
                key={ext}
                size="small"
                label={`.${ext}`}
                sx={(t) => ({
                  bgcolor: `${folder.color}22`,
                  color: textOnTint(folder.color, t.palette.mode, 0.13),
                  height: 20,
                  fontSize: 10.5,
                })}
              />
            ))}
            {folder.extensions.length > 5 && (
              <Chip size="small" label={`+${folder.extensions.length - 5}`} sx={{ height: 20, fontSize: 10.5 }} />
            )}
          </Box>
          {loading && <CircularProgress size={14} />}
          {shown && (
            <Chip
              size="small"
              variant="outlined"
              label={`${shown[0]} files · ${formatBytes(shown[1])}`}
              sx={{ height: 20, fontSize: 10.5, flexShrink: 0 }}
            />
          )}
          <Box sx={{ flex: 1 }} />
          {subfolders.length > 0 && (
            <Typography sx={{ fontSize: 12, color: 'text.secondary', flexShrink: 0 }}>
              {open ? '▾' : '▸'} {subfolders.length}
            </Typography>
          )}
        </ButtonBase>
        <Box
          className="row-actions"
          sx={{ display: 'flex', opacity: 0, transition: 'opacity 0.15s', flexShrink: 0, pr: 1 }}
        >
          <Tooltip title="Edit">
            <IconButton size="small" aria-label="Edit" onClick={() => actions.onEdit(folder)}>
              <EditOutlined fontSize="small" />
            </IconButton>
          </Tooltip>
          <Tooltip title="Add subfolder">
            <IconButton size="small" aria-label="Add subfolder" onClick={() => actions.onAddSubfolder(folder)}>
              <CreateNewFolderOutlined fontSize="small" />
            </IconButton>
          </Tooltip>
          <Tooltip title="Delete">
            <IconButton size="small" aria-label="Delete" onClick={() => actions.onDelete(folder)}>
              <DeleteOutlined fontSize="small" />
            </IconButton>
          </Tooltip>
        </Box>
      </Box>
      {subfolders.length > 0 && (
        <Collapse in={open} unmountOnExit>
          <Box sx={{ ml: 2.5, borderLeft: `2px solid ${folder.color}33` }}>
            {subfolders.map((child) => (
              <FolderTreeRow key={child.id} folder={child} depth={depth + 1} basePath={path} actions={actions} />
            ))}
          </Box>
        </Collapse>
      )}
    </Box>
  );
}
