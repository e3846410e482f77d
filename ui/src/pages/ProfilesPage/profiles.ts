import { DEFAULT_TEMPLATES } from '../../templates/defaultTemplates';
import type { Profile, ProfileStore } from '../../types/native';
import type { FolderTemplate } from '../../types/templates';

export interface ProfilePreset {
  name: string;
  emoji: string;
  color: string;
  templateId: string;
}

export const PROFILE_PRESETS: ProfilePreset[] = [
  { name: 'Personal', emoji: '🏠', color: '#42a5f5', templateId: 'personal' },
  { name: 'Work', emoji: '💼', color: '#ef5350', templateId: 'work' },
  { name: 'Family', emoji: '👨‍👩‍👧', color: '#ffa726', templateId: 'family' },
  { name: 'Student', emoji: '🎓', color: '#66bb6a', templateId: 'student' },
  { name: 'Creative', emoji: '🎨', color: '#ab47bc', templateId: 'creative' },
];

export const PROFILE_EMOJIS = [
  '👤',
  '🏠',
  '💼',
  '👨‍👩‍👧',
  '🎓',
  '🎨',
  '⭐',
  '🚀',
  '💡',
  '🎯',
  '🌟',
  '🦁',
  '🐯',
  '🦊',
  '🐼',
  '🌈',
  '🍀',
  '🎮',
  '📱',
  '💻',
];

export const PROFILE_COLORS = [
  '#42a5f5',
  '#ef5350',
  '#ffa726',
  '#66bb6a',
  '#ab47bc',
  '#26c6da',
  '#78909c',
  '#ffca28',
  '#ff7043',
  '#ec407a',
];

export const EMPTY_STORE: ProfileStore = { profiles: [], active_id: null };

/** What the dialog edits. */
export interface ProfileForm {
  name: string;
  emoji: string;
  color: string;
  templateId: string | null;
}

export const NEW_PROFILE_FORM: ProfileForm = { name: '', emoji: '👤', color: '#42a5f5', templateId: null };

export function formOf(profile: Profile): ProfileForm {
  return { name: profile.name, emoji: profile.emoji, color: profile.color, templateId: profile.template_id ?? null };
}

export function newProfile(form: ProfileForm, nowMs = Date.now()): Profile {
  return {
    id: `profile_${nowMs}`,
    name: form.name,
    emoji: form.emoji,
    color: form.color,
    created_at: Math.floor(nowMs / 1000),
    template_id: form.templateId,
    scan_history: [],
  };
}

/** Create from the dialog: the name without surrounding blanks, appended at the end. */
export function createProfile(store: ProfileStore, form: ProfileForm, nowMs = Date.now()): ProfileStore {
  return { ...store, profiles: [...store.profiles, newProfile({ ...form, name: form.name.trim() }, nowMs)] };
}

/** Edit from the dialog: the name as typed; id, creation time and history stay. */
export function editProfile(store: ProfileStore, id: string, form: ProfileForm): ProfileStore {
  return {
    ...store,
    profiles: store.profiles.map((p) =>
      p.id === id ? { ...p, name: form.name, emoji: form.emoji, color: form.color, template_id: form.templateId } : p,
    ),
  };
}

export function quickAdd(store: ProfileStore, preset: ProfilePreset, nowMs = Date.now()): ProfileStore {
  return createProfile(
    store,
    { name: preset.name, emoji: preset.emoji, color: preset.color, templateId: preset.templateId },
    nowMs,
  );
}

export function deleteProfile(store: ProfileStore, id: string): ProfileStore {
  return {
    profiles: store.profiles.filter((p) => p.id !== id),
    active_id: store.active_id === id ? null : store.active_id,
  };
}

export function selectProfile(store: ProfileStore, id: string): ProfileStore {
  return { ...store, active_id: id };
}

/** The templates with the profile's template first (the built-ins when the list is empty). */
export function templatesFor(
  templates: readonly FolderTemplate[],
  templateId: string | null | undefined,
): FolderTemplate[] {
  const list = templates.length > 0 ? [...templates] : structuredClone([...DEFAULT_TEMPLATES]);
  const i = templateId == null ? -1 : list.findIndex((t) => t.id === templateId);
  if (i > 0) list.unshift(...list.splice(i, 1));
  return list;
}

/** The presets whose name no profile has, letter case aside. */
export function quickAddPresets(profiles: Profile[]): ProfilePreset[] {
  const names = new Set(profiles.map((p) => p.name.toLowerCase()));
  return PROFILE_PRESETS.filter((preset) => !names.has(preset.name.toLowerCase()));
}

/** "student" → "Student", for the template chip. */
export function capitalized(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}
