import { useState } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { PROFILE_COLORS, PROFILE_EMOJIS, PROFILE_PRESETS, type ProfileForm } from './profiles';

export interface ProfileDialogProps {
  open: boolean;
  editing: boolean;
  initial: ProfileForm;
  onSave: (form: ProfileForm) => void;
  onClose: () => void;
}

const TEMPLATE_CHOICES = [
  { emoji: '—', name: 'None', templateId: null as string | null },
  ...PROFILE_PRESETS.map((p) => ({ emoji: p.emoji, name: p.name, templateId: p.templateId as string | null })),
];

function Caption({ children }: { children: string }) {
  return (
    <Typography variant="caption" component="div" sx={{ color: 'text.secondary', fontWeight: 600, mt: 2, mb: 1 }}>
      {children}
    </Typography>
  );
}

export default function ProfileDialog({ open, editing, initial, onSave, onClose }: ProfileDialogProps) {
  return (
    <Dialog open={open} onClose={onClose} maxWidth="xs" fullWidth>
      {/* A fresh form for each opening. */}
      {open && <ProfileFormView editing={editing} initial={initial} onSave={onSave} onClose={onClose} />}
    </Dialog>
  );
}

function ProfileFormView({ editing, initial, onSave, onClose }: Omit<ProfileDialogProps, 'open'>) {
  const [form, setForm] = useState(initial);
  const set = (change: Partial<ProfileForm>) => setForm((f) => ({ ...f, ...change }));
  const blank = form.name.trim() === '';
  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        if (!blank) onSave(form);
      }}
    >
      <DialogTitle>{editing ? 'Edit Profile' : 'New Profile'}</DialogTitle>
      <DialogContent>
        <TextField
          label="Profile Name"
          placeholder="e.g. Ana, Ben, Chloe, Dev"
          size="small"
          fullWidth
          autoFocus
          value={form.name}
          onChange={(e) => set({ name: e.target.value })}
          sx={{ mt: 1 }}
        />
        <Caption>Choose Emoji</Caption>
        <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 0.5 }}>
          {PROFILE_EMOJIS.map((emoji) => (
            <Box
              key={emoji}
              component="button"
              type="button"
              aria-label={emoji}
              aria-pressed={form.emoji === emoji}
              onClick={() => set({ emoji })}
              sx={{
                fontSize: 24,
                lineHeight: 1.2,
                p: 0.5,
                cursor: 'pointer',
                bgcolor: 'transparent',
                borderRadius: 2,
                border: 2,
                borderStyle: 'solid',
                borderColor: form.emoji === emoji ? 'primary.main' : 'transparent',
                '&:hover': { bgcolor: 'action.hover' },
              }}
            >
              {emoji}
            </Box>
          ))}
        </Box>
        <Caption>Choose Color</Caption>
        <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 1 }}>
          {PROFILE_COLORS.map((color) => (
            <Box
              key={color}
              component="button"
              type="button"
              aria-label={color}
              aria-pressed={form.color === color}
              onClick={() => set({ color })}
              sx={{
                width: 28,
                height: 28,
                borderRadius: '50%',
                cursor: 'pointer',
                p: 0,
                bgcolor: color,
                border: form.color === color ? 3 : 0,
                borderStyle: 'solid',
                borderColor: 'background.paper',
                boxShadow: form.color === color ? `0 0 0 2px ${color}` : 'none',
              }}
            />
          ))}
        </Box>
        <Caption>Template (optional)</Caption>
        <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 0.75 }}>
          {TEMPLATE_CHOICES.map((choice) => {
            const chosen = form.templateId === choice.templateId;
            return (
              <Chip
                key={choice.name}
                size="small"
                label={`${choice.emoji} ${choice.name}`}
                color={chosen ? 'primary' : 'default'}
                variant={chosen ? 'filled' : 'outlined'}
                onClick={() => set({ templateId: choice.templateId })}
              />
            );
          })}
        </Box>
        <Box
          sx={{
            mt: 2.5,
            p: 2,
            bgcolor: 'background.default',
            border: 1,
            borderColor: 'divider',
            borderRadius: 2,
            textAlign: 'center',
          }}
        >
          <Typography sx={{ fontSize: 40, lineHeight: 1.2, whiteSpace: 'nowrap' }}>{form.emoji}</Typography>
          <Typography sx={{ fontWeight: 700, color: form.color }}>{form.name || 'Preview'}</Typography>
          <Typography variant="caption" sx={{ color: 'text.secondary' }}>
            {form.templateId ?? 'No template'}
          </Typography>
        </Box>
      </DialogContent>
      <DialogActions>
        <Button onClick={onClose}>Cancel</Button>
        <Button type="submit" variant="contained" disabled={blank}>
          {editing ? 'Save' : 'Create'}
        </Button>
      </DialogActions>
    </form>
  );
}
