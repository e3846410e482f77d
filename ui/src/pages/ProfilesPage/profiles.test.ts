import { describe, expect, it } from 'vitest';
import { DEFAULT_TEMPLATES } from '../../templates/defaultTemplates';
import type { ProfileStore } from '../../types/native';
import {
  capitalized,
  createProfile,
  deleteProfile,
  editProfile,
  EMPTY_STORE,
  NEW_PROFILE_FORM,
  PROFILE_PRESETS,
  quickAdd,
  quickAddPresets,
  selectProfile,
  templatesFor,
} from './profiles';

const NOW = 1_700_000_123_456;
const work = PROFILE_PRESETS[1];

describe('profile operations', () => {
  it('quick-adds a preset with its template, an id from the time and an empty history', () => {
    const store = quickAdd(EMPTY_STORE, work, NOW);
    expect(store).toEqual({
      profiles: [
        {
          id: 'profile_1700000123456',
          name: 'Work',
          emoji: '💼',
          color: '#ef5350',
          created_at: 1700000123,
          template_id: 'work',
          scan_history: [],
        },
      ],
      active_id: null,
    });
  });

  it('creates with the name trimmed and no template, edits with the name as typed', () => {
    const created = createProfile(EMPTY_STORE, { ...NEW_PROFILE_FORM, name: '  Ana  ' }, NOW);
    const [ana] = created.profiles;
    expect(ana).toMatchObject({ name: 'Ana', emoji: '👤', color: '#42a5f5', template_id: null });

    const edited = editProfile(created, ana.id, {
      name: '  Ana B ',
      emoji: '🦊',
      color: '#ec407a',
      templateId: 'student',
    });
    expect(edited.profiles[0]).toEqual({
      ...ana,
      name: '  Ana B ',
      emoji: '🦊',
      color: '#ec407a',
      template_id: 'student',
    });
  });

  it('appends in creation order and leaves the active profile alone', () => {
    const one = selectProfile(quickAdd(EMPTY_STORE, work, NOW), 'profile_1700000123456');
    const two = quickAdd(one, PROFILE_PRESETS[0], NOW + 1);
    expect(two.profiles.map((p) => p.name)).toEqual(['Work', 'Personal']);
    expect(two.active_id).toBe('profile_1700000123456');
  });

  it.each([
    ['the active profile', 'a', null],
    ['another profile', 'b', 'a'],
  ])('deleting %s leaves active_id %j', (_, id, active) => {
    const store: ProfileStore = {
      profiles: [
        { id: 'a', name: 'A', emoji: '👤', color: '#42a5f5', created_at: 0, template_id: null, scan_history: [] },
        { id: 'b', name: 'B', emoji: '👤', color: '#42a5f5', created_at: 0, template_id: null, scan_history: [] },
      ],
      active_id: 'a',
    };
    const after = deleteProfile(store, id);
    expect(after.active_id).toBe(active);
    expect(after.profiles.map((p) => p.id)).toEqual(['a', 'b'].filter((x) => x !== id));
  });
});

describe('template order on selection', () => {
  const ids = (list: { id: string }[]) => list.map((t) => t.id);

  it('starts from the built-ins when the list is empty and puts the template first', () => {
    const list = templatesFor([], 'student');
    expect(ids(list)).toEqual(['student', 'documents', 'personal', 'work', 'family', 'creative']);
    // A copy: the built-in constant stays as it is.
    expect(list.find((t) => t.id === 'documents')).not.toBe(DEFAULT_TEMPLATES[0]);
    expect(ids([...DEFAULT_TEMPLATES])[0]).toBe('documents');
  });

  it.each([
    [null, ['work', 'mine', 'family']],
    ['nope', ['work', 'mine', 'family']],
    ['work', ['work', 'mine', 'family']],
    ['family', ['family', 'work', 'mine']],
  ])('with template %j keeps %j', (templateId, expected) => {
    const stored = ['work', 'mine', 'family'].map((id) => ({ ...DEFAULT_TEMPLATES[0], id }));
    expect(ids(templatesFor(stored, templateId))).toEqual(expected);
  });
});

describe('quick add row and chips', () => {
  it('hides presets whose name a profile has in any letter case', () => {
    const store = quickAdd(EMPTY_STORE, work, NOW);
    expect(quickAddPresets(store.profiles).map((p) => p.name)).toEqual(['Personal', 'Family', 'Student', 'Creative']);
    const lower = editProfile(store, store.profiles[0].id, { ...NEW_PROFILE_FORM, name: 'wORK' });
    expect(quickAddPresets(lower.profiles).map((p) => p.name)).not.toContain('Work');
  });

  it('capitalises the template id', () => {
    expect(capitalized('student')).toBe('Student');
    expect(capitalized('')).toBe('');
  });
});
