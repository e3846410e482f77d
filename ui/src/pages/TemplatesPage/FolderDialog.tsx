import { useEffect, useState, type KeyboardEvent } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Typography from '@mui/material/Typography';
import EmojiPicker from '../../components/EmojiPicker';
import FluentIconPicker from '../../components/FluentIconPicker';
import IconSourceToggle from '../../components/IconSourceToggle';
import FolderIcon from '../../components/FolderIcon';
import UploadBox from '../../components/UploadBox';
import { findEmojiCollection } from '../../icons/emojiCollections';
import { useObjectUrl } from '../../lib/useObjectUrl';
import { DEFAULT_EMOJI_COLLECTION, type FluentIcon, type IconSource } from '../../icons/vocabularies';
import type { TemplateFolderNode } from '../../types/templates';
import { EXTENSION_PRESETS, FOLDER_COLORS, addExtension, addPreset } from './templateFolders';

export type FolderStyle = 'emoji' | 'color' | 'icon-only';

export interface FolderForm {
  name: string;
  emoji: string;
  color: string;
  style: FolderStyle;
  extensions: string[];
  image: { bytes: number[]; name: string } | null;
  fluentIcon: FluentIcon | null;
}

const NEW_FOLDER: FolderForm = {
  name: '',
  emoji: '📁',
  color: '#5c6bc0',
  style: 'icon-only',
  extensions: [],
  image: null,
  fluentIcon: null,
};

const STYLES: [FolderStyle, string][] = [
  ['emoji', '🎭 Folder + Emoji'],
  ['color', '🎨 Color Only'],
  ['icon-only', '⭐ Emoji Only'],
];

function formFromFolder(folder: TemplateFolderNode): FolderForm {
  const bytes = Array.isArray(folder.customImageBytes) ? (folder.customImageBytes as number[]) : [];
  const url = typeof folder.fluentIconUrl === 'string' ? folder.fluentIconUrl : '';
  const style = folder.style;
  return {
    name: folder.name,
    emoji: folder.emoji,
    color: folder.color,
    style: style === 'emoji' || style === 'color' || style === 'icon-only' ? style : 'icon-only',
    extensions: [...(folder.extensions ?? [])],
    image: bytes.length ? { bytes, name: 'Saved image' } : null,
    fluentIcon: url ? { name: 'Saved 3D icon', url } : null,
  };
}

/** The saved folder: the form's fields on top of the edited folder (or a new id). */
export function folderFromForm(
  form: FolderForm,
  source: IconSource,
  editing: TemplateFolderNode | null,
): TemplateFolderNode {
  const folder: TemplateFolderNode = {
    id: editing?.id ?? `f_${Date.now()}`,
    name: form.name.trim(),
    emoji: form.emoji,
    color: form.color,
    style: form.style,
    extensions: form.extensions,
    subfolders: editing?.subfolders ?? [],
  };
  if (source === 'custom' && form.image) folder.customImageBytes = form.image.bytes;
  if (source === '3d' && form.fluentIcon) folder.fluentIconUrl = form.fluentIcon.url;
  return folder;
}

export interface FolderDialogProps {
  open: boolean;
  /** The folder being edited; null for a new folder. */
  editing: TemplateFolderNode | null;
  onCancel: () => void;
  onSave: (folder: TemplateFolderNode) => void;
}

export default function FolderDialog({ open, editing, onCancel, onSave }: FolderDialogProps) {
  const [form, setForm] = useState<FolderForm>(NEW_FOLDER);
  const [collection, setCollection] = useState(DEFAULT_EMOJI_COLLECTION);
  const [source, setSource] = useState<IconSource>('emoji');
  const [extText, setExtText] = useState('');

  // Each opening starts from the edited folder or the defaults.
  useEffect(() => {
    if (!open) return;
    const next = editing ? formFromFolder(editing) : NEW_FOLDER;
    setForm(next);
    setSource(next.image ? 'custom' : next.fluentIcon ? '3d' : 'emoji');
    setCollection(editing ? findEmojiCollection(editing.emoji) : DEFAULT_EMOJI_COLLECTION);
    setExtText('');
  }, [open, editing]);

  const previewUrl = useObjectUrl(form.image?.bytes);
  const update = (patch: Partial<FolderForm>) => setForm((f) => ({ ...f, ...patch }));
  const addTypedExtension = () => {
    update({ extensions: addExtension(form.extensions, extText) });
    setExtText('');
  };
  const onExtKey = (e: KeyboardEvent) => {
    if (e.key === 'Enter' || e.key === ',') {
      e.preventDefault();
      addTypedExtension();
    }
  };

  const iconOnly = form.style === 'icon-only';
  const showEmojiPicker = form.style === 'emoji' || (iconOnly && source === 'emoji');
  const canSave = form.name.trim() !== '';
  const styleText =
    form.style === 'emoji'
      ? 'Folder + emoji'
      : form.style === 'color'
        ? 'Solid color folder'
        : source === 'custom' && form.image
          ? 'Custom image'
          : source === '3d' && form.fluentIcon
            ? `${form.fluentIcon.name} · 3D Premium`
            : 'Emoji icon (no folder)';

  return (
    <Dialog open={open} onClose={onCancel} maxWidth="sm" fullWidth>
      <DialogTitle sx={{ fontWeight: 700 }}>{editing ? 'Edit Folder' : 'New Folder'}</DialogTitle>
      <DialogContent sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
        <TextField
          label="Folder Name"
          value={form.name}
          onChange={(e) => update({ name: e.target.value })}
          autoFocus
          fullWidth
          size="small"
          sx={{ mt: 1 }}
        />

        <Box
          sx={{ display: 'flex', alignItems: 'center', gap: 2, p: 1.5, borderRadius: '12px', bgcolor: 'action.hover' }}
        >
          <Box sx={{ width: 72, height: 72, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
            {iconOnly ? (
              source === 'custom' && previewUrl ? (
                <img src={previewUrl} alt="" style={{ maxWidth: 64, maxHeight: 64, objectFit: 'contain' }} />
              ) : source === '3d' && form.fluentIcon ? (
                <img src={form.fluentIcon.url} alt="" style={{ width: 64, height: 64, objectFit: 'contain' }} />
              ) : (
                <Box sx={{ fontSize: 48, lineHeight: 1 }}>{form.emoji}</Box>
              )
            ) : (
              <FolderIcon color={form.color} emoji={form.style === 'emoji' ? form.emoji : undefined} size={64} />
            )}
          </Box>
          <Box sx={{ minWidth: 0 }}>
            <Typography sx={{ fontWeight: 600 }} noWrap>
              {form.name.trim() || 'Preview'}
            </Typography>
            <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>
              {form.extensions.length ? `${form.extensions.length} extensions` : 'No extensions'}
            </Typography>
            <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>Style: {styleText}</Typography>
          </Box>
        </Box>

        <ToggleButtonGroup
          exclusive
          size="small"
          value={form.style}
          onChange={(_, v: FolderStyle | null) => v && update({ style: v })}
        >
          {STYLES.map(([value, label]) => (
            <ToggleButton key={value} value={value}>
              {label}
            </ToggleButton>
          ))}
        </ToggleButtonGroup>

        {iconOnly && <IconSourceToggle value={source} onChange={setSource} />}

        {showEmojiPicker && (
          <EmojiPicker
            value={form.emoji}
            onChange={(emoji) => update({ emoji, image: null, fluentIcon: null })}
            collection={collection}
            onCollectionChange={setCollection}
            highlightColor={form.color}
          />
        )}
        {iconOnly && source === '3d' && (
          <FluentIconPicker selected={form.fluentIcon} onChange={(icon) => update({ fluentIcon: icon, image: null })} />
        )}
        {iconOnly && source === 'custom' && (
          <UploadBox
            image={form.image && previewUrl ? { name: form.image.name, url: previewUrl } : null}
            hint="PNG / JPG — perfect for AI-generated 3D icons"
            onPick={(bytes, name) => update({ image: { bytes, name }, fluentIcon: null })}
            onRemove={() => update({ image: null })}
          />
        )}

        {!iconOnly && (
          <Box>
            <Typography sx={{ fontSize: 12, fontWeight: 600, color: 'text.secondary', mb: 1 }}>Color</Typography>
            <Box sx={{ display: 'flex', gap: 1, flexWrap: 'wrap' }}>
              {FOLDER_COLORS.map((c) => (
                <Box
                  key={c}
                  component="button"
                  type="button"
                  aria-label={c}
                  onClick={() => update({ color: c })}
                  sx={{
                    width: 28,
                    height: 28,
                    borderRadius: '50%',
                    bgcolor: c,
                    cursor: 'pointer',
                    border: '2px solid',
                    borderColor: 'background.paper',
                    outline: form.color === c ? `2px solid ${c}` : 'none',
                    p: 0,
                  }}
                />
              ))}
            </Box>
          </Box>
        )}

        <Box>
          <Typography sx={{ fontSize: 12, fontWeight: 600, color: 'text.secondary', mb: 1 }}>
            Auto-route extensions
          </Typography>
          <Box sx={{ display: 'flex', gap: 0.75, flexWrap: 'wrap', mb: 1 }}>
            {form.extensions.length ? (
              form.extensions.map((ext) => (
                <Chip
                  key={ext}
                  size="small"
                  label={`.${ext}`}
                  onDelete={() => update({ extensions: form.extensions.filter((e) => e !== ext) })}
                />
              ))
            ) : (
              <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>
                No extensions — create only, no routing
              </Typography>
            )}
          </Box>
          <Box sx={{ display: 'flex', gap: 1, mb: 1 }}>
            <TextField
              size="small"
              placeholder="add ext (e.g. pdf)"
              value={extText}
              onChange={(e) => setExtText(e.target.value)}
              onKeyDown={onExtKey}
              slotProps={{ htmlInput: { 'aria-label': 'Extension' } }}
            />
            <Button variant="outlined" size="small" onClick={addTypedExtension}>
              Add
            </Button>
          </Box>
          <Box sx={{ display: 'flex', gap: 0.5, flexWrap: 'wrap' }}>
            {EXTENSION_PRESETS.map((p) => (
              <Chip
                key={p.label}
                size="small"
                variant="outlined"
                label={`+ ${p.label}`}
                onClick={() => update({ extensions: addPreset(form.extensions, p.extensions) })}
              />
            ))}
          </Box>
        </Box>
      </DialogContent>
      <DialogActions>
        <Button onClick={onCancel}>Cancel</Button>
        <Button variant="contained" disabled={!canSave} onClick={() => onSave(folderFromForm(form, source, editing))}>
          {editing ? 'Save Changes' : 'Add Folder'}
        </Button>
      </DialogActions>
    </Dialog>
  );
}
