import { useEffect, useMemo, useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Divider from '@mui/material/Divider';
import Typography from '@mui/material/Typography';
import CreateNewFolderOutlined from '@mui/icons-material/CreateNewFolderOutlined';
import FolderIcon from '../components/FolderIcon';
import PageHeader from '../components/PageHeader';
import { useAppStore } from '../store/useAppStore';
import { DEFAULT_TEMPLATES } from '../templates/defaultTemplates';
import type { TemplateFolderNode } from '../types/templates';
import ApplyTemplateForm from './TemplatesPage/ApplyTemplateForm';
import FolderDialog from './TemplatesPage/FolderDialog';
import FolderTreeRow, { type FolderRowActions } from './TemplatesPage/FolderTreeRow';
import TemplateCard from './TemplatesPage/TemplateCard';
import { addSubfolder, countFolders, removeFolder, replaceFolder } from './TemplatesPage/templateFolders';

interface DialogState {
  editing: TemplateFolderNode | null;
  parentId: string | null;
}

export default function TemplatesPage() {
  const templates = useAppStore((s) => s.templates);
  const setTemplates = useAppStore((s) => s.setTemplates);
  const activeProfile = useAppStore((s) => s.activeProfile);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [base, setBase] = useState('');
  const [dialog, setDialog] = useState<DialogState | null>(null);

  useEffect(() => {
    if (useAppStore.getState().templates.length === 0) setTemplates(structuredClone([...DEFAULT_TEMPLATES]));
  }, [setTemplates]);

  // The active profile's template is selected again after every change of the list.
  useEffect(() => {
    const id = activeProfile?.template_id;
    if (id && templates.some((t) => t.id === id)) setSelectedId(id);
  }, [activeProfile, templates]);

  const selected = templates.find((t) => t.id === selectedId) ?? null;
  const total = useMemo(() => (selected ? countFolders(selected.folders) : 0), [selected]);

  const updateFolders = (change: (folders: TemplateFolderNode[]) => TemplateFolderNode[]) => {
    if (!selected) return;
    const updated = { ...selected, folders: change(selected.folders) };
    setTemplates(templates.map((t) => (t.id === updated.id ? updated : t)));
    setSelectedId(updated.id);
  };

  const actions: FolderRowActions = {
    onEdit: (folder) => setDialog({ editing: folder, parentId: null }),
    onAddSubfolder: (parent) => setDialog({ editing: null, parentId: parent.id }),
    onDelete: (folder) => updateFolders((folders) => removeFolder(folders, folder.id)),
  };

  const save = (folder: TemplateFolderNode) => {
    if (!selected || !folder.name || !dialog) return;
    updateFolders((folders) =>
      dialog.editing
        ? replaceFolder(folders, folder)
        : dialog.parentId
          ? addSubfolder(folders, dialog.parentId, folder)
          : [...folders, folder],
    );
    setDialog(null);
  };

  return (
    <Box sx={{ display: 'flex', height: '100%', minHeight: 0 }}>
      <Box
        sx={{
          width: 260,
          flexShrink: 0,
          overflowY: 'auto',
          p: 2,
          borderRight: '1px solid',
          borderColor: 'divider',
        }}
      >
        <PageHeader size="caption" title="Templates" />
        {templates.map((t) => (
          <TemplateCard key={t.id} template={t} selected={t.id === selectedId} onSelect={() => setSelectedId(t.id)} />
        ))}
      </Box>

      <Box sx={{ flex: 1, minWidth: 0, overflowY: 'auto', p: 3 }}>
        {!selected ? (
          <Box sx={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 2, mt: 10 }}>
            <FolderIcon color="#5c6bc0" emoji="📁" size={80} />
            <Typography sx={{ color: 'text.secondary' }}>Select a template on the left to view and apply it</Typography>
          </Box>
        ) : (
          <Box sx={{ maxWidth: 860 }}>
            <Box sx={{ display: 'flex', alignItems: 'center', gap: 2, mb: 2 }}>
              <FolderIcon color={selected.color} emoji={selected.emoji} size={52} />
              <Box sx={{ flex: 1, minWidth: 0 }}>
                <Typography variant="h5" component="h2" sx={{ fontWeight: 700 }} noWrap>
                  {selected.name}
                </Typography>
                <Typography sx={{ fontSize: 12.5, color: 'text.secondary' }}>
                  {total} folders · {selected.folders.length} top-level
                </Typography>
              </Box>
              <Button
                variant="contained"
                startIcon={<CreateNewFolderOutlined />}
                onClick={() => setDialog({ editing: null, parentId: null })}
                sx={{ flexShrink: 0 }}
              >
                Add Folder
              </Button>
            </Box>

            {selected.folders.length === 0 ? (
              <Typography sx={{ color: 'text.secondary', fontSize: 13, py: 3 }}>
                No folders yet — click "Add Folder" to start building.
              </Typography>
            ) : (
              <Box>
                {selected.folders.map((f) => (
                  <FolderTreeRow key={f.id} folder={f} depth={0} basePath={base} actions={actions} />
                ))}
              </Box>
            )}

            <Divider sx={{ my: 3 }} />
            <ApplyTemplateForm template={selected} base={base} onBaseChange={setBase} />
          </Box>
        )}
      </Box>

      <FolderDialog
        open={dialog !== null}
        editing={dialog?.editing ?? null}
        onCancel={() => setDialog(null)}
        onSave={save}
      />
    </Box>
  );
}
