import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { useAppStore } from '../store/useAppStore';
import { renderApp } from '../test/renderApp';
import type { ProfileStore } from '../types/native';

const bridge = installFakeBridge();
let saved: ProfileStore | null;
let failSaves: boolean;

// The routes load their pages' code on first showing; load it before any test is timed.
beforeAll(() => Promise.all([import('./ProfilesPage'), import('./HomePage')]));

beforeEach(() => {
  saved = null;
  failSaves = false;
  bridge().handle('load_profiles', () => ({ profiles: [], active_id: null }));
  bridge().handle('save_profiles', (args) => {
    if (failSaves) throw 'Permission denied (os error 13)';
    saved = args.store as ProfileStore;
    return null;
  });
});

describe('Profiles page', () => {
  it('quick-adds a preset, then offers the other presets', async () => {
    const user = userEvent.setup();
    renderApp('/profiles');
    await user.click(await screen.findByRole('button', { name: /Work/ }));
    await screen.findByText('Quick Add');
    expect(saved!.profiles.map((p) => [p.name, p.template_id])).toEqual([['Work', 'work']]);
    const quick = screen.getAllByRole('button').map((b) => b.textContent);
    expect(quick).toEqual(expect.arrayContaining(['🏠Personal', '👨‍👩‍👧Family', '🎓Student', '🎨Creative', 'Custom']));
    expect(quick).not.toContain('💼Work');
  });

  it('creates a profile with a trimmed name; a failed save keeps the dialog open', async () => {
    const user = userEvent.setup();
    renderApp('/profiles');
    await user.click(await screen.findByRole('button', { name: /Custom/ }));
    const dialog = await screen.findByRole('dialog');
    const create = within(dialog).getByRole('button', { name: 'Create' }) as HTMLButtonElement;
    await user.type(within(dialog).getByLabelText('Profile Name'), '   ');
    expect(create.disabled).toBe(true);
    await user.type(within(dialog).getByLabelText('Profile Name'), 'Ana  ');
    await user.click(within(dialog).getByRole('button', { name: '🦊' }));
    await user.click(within(dialog).getByText('🎓 Student'));

    failSaves = true;
    await user.click(create);
    await waitFor(() => expect(callsOf(bridge(), 'save_profiles')).toHaveLength(1));
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(screen.queryByText('Quick Add')).toBeNull();

    failSaves = false;
    await user.click(create);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(saved!.profiles[0]).toMatchObject({ name: 'Ana', emoji: '🦊', template_id: 'student', scan_history: [] });
    expect(screen.getByText('Ana')).toBeTruthy();
  });

  it('selects a profile: saves active_id, puts its template first and goes Home', async () => {
    const user = userEvent.setup();
    bridge().handle('load_profiles', () => ({
      profiles: [
        {
          id: 'p1',
          name: 'Sam',
          emoji: '🎓',
          color: '#66bb6a',
          created_at: 1,
          template_id: 'student',
          scan_history: [],
        },
      ],
      active_id: null,
    }));
    renderApp('/profiles');
    await user.click(await screen.findByText('Sam'));
    await waitFor(() => expect(window.location.hash).toBe('#/'));
    expect(saved!.active_id).toBe('p1');
    const state = useAppStore.getState();
    expect(state.activeProfile?.id).toBe('p1');
    expect(state.templates.map((t) => t.id)).toEqual([
      'student',
      'documents',
      'personal',
      'work',
      'family',
      'creative',
    ]);
  });

  it('stays and changes nothing in the store when the selection cannot be saved', async () => {
    const user = userEvent.setup();
    failSaves = true;
    bridge().handle('load_profiles', () => ({
      profiles: [
        { id: 'p1', name: 'Sam', emoji: '🎓', color: '#66bb6a', created_at: 1, template_id: null, scan_history: [] },
      ],
      active_id: null,
    }));
    renderApp('/profiles');
    await user.click(await screen.findByText('Sam'));
    await waitFor(() => expect(callsOf(bridge(), 'save_profiles')).toHaveLength(1));
    expect(window.location.hash).toBe('#/profiles');
    expect(useAppStore.getState().activeProfile).toBeNull();
  });

  it('deletes without asking and clears active_id for the active profile', async () => {
    const user = userEvent.setup();
    bridge().handle('load_profiles', () => ({
      profiles: [
        { id: 'p1', name: 'Sam', emoji: '🎓', color: '#66bb6a', created_at: 1, template_id: null, scan_history: [] },
        { id: 'p2', name: 'Kim', emoji: '🎨', color: '#ab47bc', created_at: 2, template_id: null, scan_history: [] },
      ],
      active_id: 'p1',
    }));
    renderApp('/profiles');
    await user.click(await screen.findByRole('button', { name: 'Delete Sam' }));
    await waitFor(() => expect(saved).not.toBeNull());
    expect(saved).toEqual({ profiles: [expect.objectContaining({ id: 'p2' })], active_id: null });
    expect(screen.queryByText('Sam')).toBeNull();
  });

  it('saves quick changes one after another, each on top of the last', async () => {
    const user = userEvent.setup();
    bridge().handle('load_profiles', () => ({
      profiles: [
        { id: 'p1', name: 'Sam', emoji: '🎓', color: '#66bb6a', created_at: 1, template_id: null, scan_history: [] },
      ],
      active_id: null,
    }));
    renderApp('/profiles');
    await screen.findByText('Quick Add');
    const personal = screen.getByRole('button', { name: /Personal/ });
    const family = screen.getByRole('button', { name: /Family/ });
    user.click(personal);
    await user.click(family);
    await waitFor(() => expect(saved?.profiles).toHaveLength(3));
    expect(saved!.profiles.map((p) => p.name)).toEqual(['Sam', 'Personal', 'Family']);
  });
});
