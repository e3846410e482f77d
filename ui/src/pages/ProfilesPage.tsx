import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Divider from '@mui/material/Divider';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import { invoke } from '../bridge';
import { useAppStore } from '../store/useAppStore';
import type { Profile, ProfileStore } from '../types/native';
import { AddCard, PresetCard, ProfileCard } from './ProfilesPage/ProfileCards';
import ProfileDialog from './ProfilesPage/ProfileDialog';
import {
  createProfile,
  deleteProfile,
  editProfile,
  EMPTY_STORE,
  formOf,
  NEW_PROFILE_FORM,
  PROFILE_PRESETS,
  quickAdd,
  quickAddPresets,
  selectProfile,
  templatesFor,
  type ProfileForm,
  type ProfilePreset,
} from './ProfilesPage/profiles';
import { ROUTE } from '../routePaths';

interface DialogState {
  editing: Profile | null;
}

export default function ProfilesPage() {
  const navigate = useNavigate();
  const setActiveProfile = useAppStore((s) => s.setActiveProfile);
  const setTemplates = useAppStore((s) => s.setTemplates);
  const [store, setStore] = useState<ProfileStore>(EMPTY_STORE);
  const [dialog, setDialog] = useState<DialogState | null>(null);
  const latest = useRef(store);
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    invoke('load_profiles').then(
      (loaded) => {
        if (!mounted.current) return;
        latest.current = loaded;
        setStore(loaded);
      },
      () => {},
    );
    return () => {
      mounted.current = false;
    };
  }, []);

  /**
   * Saves the change applied to the newest saved copy and answers whether it
   * was saved. Changes run one after another, so a quick second change never
   * starts from a copy that misses the first.
   */
  const save = useCallback((change: (s: ProfileStore) => ProfileStore) => {
    const run = queue.current.then(async () => {
      const next = change(latest.current);
      try {
        await invoke('save_profiles', { store: next });
      } catch {
        return false; // the copy stays as it was; nothing is shown
      }
      latest.current = next;
      if (mounted.current) setStore(next);
      return true;
    });
    queue.current = run;
    return run;
  }, []);

  const submitDialog = async (form: ProfileForm) => {
    const editing = dialog?.editing;
    const saved = await save((s) => (editing ? editProfile(s, editing.id, form) : createProfile(s, form)));
    if (saved && mounted.current) setDialog(null);
  };

  const choose = async (profile: Profile) => {
    if (!(await save((s) => selectProfile(s, profile.id)))) return;
    setActiveProfile(profile);
    setTemplates(templatesFor(useAppStore.getState().templates, profile.template_id));
    navigate(ROUTE.home);
  };

  const add = (preset: ProfilePreset) => save((s) => quickAdd(s, preset));
  const openCreate = () => setDialog({ editing: null });
  const { profiles } = store;

  return (
    <Box sx={{ minHeight: '100vh', bgcolor: 'background.default', overflowY: 'auto' }}>
      <Box sx={{ display: 'flex', flexDirection: 'column', alignItems: 'center', p: 4 }}>
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, mb: 1 }}>
          <span className="lh-brand-mark" />
          <Typography variant="h4" component="h1" sx={{ fontWeight: 600, letterSpacing: '-0.022em' }}>
            Larkhold
          </Typography>
        </Box>
        <Typography sx={{ color: 'text.secondary', mb: 5 }}>Who&apos;s organizing today?</Typography>

        {profiles.length > 0 ? (
          <>
            <Box sx={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 2, mb: 4, maxWidth: 700 }}>
              {profiles.map((profile) => (
                <ProfileCard
                  key={profile.id}
                  profile={profile}
                  onSelect={() => choose(profile)}
                  onEdit={() => setDialog({ editing: profile })}
                  onDelete={() => save((s) => deleteProfile(s, profile.id))}
                />
              ))}
              <AddCard label="Add Profile" width={150} iconSize={40} minHeight={130} onClick={openCreate} />
            </Box>
            <Divider sx={{ width: 500, maxWidth: '100%', mb: 2 }}>
              <Typography variant="caption" sx={{ color: 'text.secondary' }}>
                Quick Add
              </Typography>
            </Divider>
            <Box sx={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 1 }}>
              {quickAddPresets(profiles).map((preset) => (
                <Button
                  key={preset.name}
                  size="small"
                  variant="outlined"
                  startIcon={<span style={{ whiteSpace: 'nowrap' }}>{preset.emoji}</span>}
                  onClick={() => add(preset)}
                  sx={{
                    borderColor: `${preset.color}88`,
                    color: preset.color,
                    '&:hover': { borderColor: preset.color },
                  }}
                >
                  {preset.name}
                </Button>
              ))}
              <Button size="small" variant="outlined" startIcon={<AddIcon />} onClick={openCreate}>
                Custom
              </Button>
            </Box>
          </>
        ) : (
          <>
            <Typography sx={{ fontWeight: 600, textAlign: 'center', mb: 2 }}>
              Choose a profile type to get started
            </Typography>
            <Box
              sx={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', alignItems: 'stretch', gap: 2, mb: 4 }}
            >
              {PROFILE_PRESETS.map((preset) => (
                <PresetCard key={preset.name} preset={preset} onClick={() => add(preset)} />
              ))}
              <AddCard label="Custom" width={140} iconSize={48} onClick={openCreate} />
            </Box>
          </>
        )}
      </Box>
      <ProfileDialog
        open={dialog !== null}
        editing={dialog?.editing != null}
        initial={dialog?.editing ? formOf(dialog.editing) : NEW_PROFILE_FORM}
        onSave={submitDialog}
        onClose={() => setDialog(null)}
      />
    </Box>
  );
}
