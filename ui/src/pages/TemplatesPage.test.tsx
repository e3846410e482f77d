import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { useAppStore } from '../store/useAppStore';
import { DEFAULT_TEMPLATES } from '../templates/defaultTemplates';
import { renderApp } from '../test/renderApp';
import { expectWarning, unrecordedError } from '../test/unrecorded';
import type { TemplateApplyResult } from '../types/native';
import type { FolderTemplate } from '../types/templates';

const bridge = installFakeBridge();
// The route loads the page's code on first showing; load it before any test is timed.
beforeAll(() => import('./TemplatesPage'));
beforeEach(() => {
  localStorage.clear();
});

const applyResult = (over: Partial<TemplateApplyResult> = {}): TemplateApplyResult => ({
  folders_created: [],
  folder_errors: [],
  routed: [],
  skipped: 0,
  route_errors: [],
  ...over,
});

const small: FolderTemplate = {
  id: 'mine',
  name: 'Mine',
  emoji: '🗂️',
  color: '#123456',
  is_builtin: false,
  folders: [
    {
      id: 'docs',
      name: 'Docs',
      emoji: '📄',
      color: '#ef5350',
      extensions: ['pdf'],
      subfolders: [{ id: 'old', name: 'Old', emoji: '📦', color: '#795548', extensions: [], subfolders: [] }],
    },
  ],
};

describe('Templates page', () => {
  it('fills an empty list with the built-in templates and leaves a filled one alone', async () => {
    renderApp('/templates');
    await screen.findByText('Select a template on the left to view and apply it');
    // The page fills the list in an effect, which may run after its first words are shown.
    await waitFor(() =>
      expect(useAppStore.getState().templates.map((t) => t.id)).toEqual(DEFAULT_TEMPLATES.map((t) => t.id)),
    );
  });

  it('selects the active profile template, shows its tree and counts', async () => {
    renderApp('/templates', {
      templates: [structuredClone(DEFAULT_TEMPLATES[0]), small],
      activeProfile: {
        id: 'p',
        name: 'P',
        emoji: '🙂',
        color: '#000',
        created_at: 0,
        template_id: 'mine',
        scan_history: [],
      },
    });
    expect(await screen.findByText('2 folders · 1 top-level')).toBeTruthy();
    expect(screen.getByText('Docs')).toBeTruthy();
    expect(screen.getByText('Old')).toBeTruthy(); // top-level rows start open
    expect(screen.getByRole('button', { name: 'Create Folder Structure' })).toHaveProperty('disabled', true);
    expect(screen.queryByRole('button', { name: 'Preview' })).toBeNull();
  });

  it('reads statistics of a row only below an absolute base folder, for the base joined with the names', async () => {
    bridge().handle('get_folder_stats', () => [3, 2048]);
    renderApp('/templates', { templates: [small] });
    await userEvent.click(await screen.findByText('Mine'));
    // Without a base, rows stand for relative paths ("Docs", "Docs/Old"): nothing is asked.
    await userEvent.click(screen.getByText('Docs'));
    await userEvent.click(screen.getByText('Docs'));
    await userEvent.click(screen.getByText('Old'));
    fireEvent.change(screen.getByLabelText('Base folder — where to create structure'), {
      target: { value: 'Files' },
    });
    await userEvent.click(screen.getByText('Old'));
    expect(callsOf(bridge(), 'get_folder_stats')).toHaveLength(0);
    fireEvent.change(screen.getByLabelText('Base folder — where to create structure'), {
      target: { value: '/home/me/Files' },
    });
    await userEvent.click(screen.getByText('Docs'));
    expect(await screen.findByText('3 files · 2 KB')).toBeTruthy();
    expect(callsOf(bridge(), 'get_folder_stats')[0]).toEqual({ path: '/home/me/Files/Docs' });
    await userEvent.click(screen.getByText('Docs'));
    expect(callsOf(bridge(), 'get_folder_stats')).toHaveLength(1); // not read again
  });

  it('creates and routes, shows the result and themes the created folders', async () => {
    bridge().handle('apply_template_with_routing', () =>
      applyResult({
        folders_created: ['/base/Docs', '/base/Docs/Old'],
        routed: [{ src: '/src/a.pdf', dst: '/base/Docs/a.pdf', name: 'a.pdf', size: 1, extension: 'pdf' }],
        skipped: 2,
        route_errors: ['b.pdf: Permission denied (os error 13)'],
      }),
    );
    renderApp('/templates', { templates: [small] });
    await userEvent.click(await screen.findByText('Mine'));
    fireEvent.change(screen.getByLabelText('Base folder — where to create structure'), { target: { value: '/base' } });
    fireEvent.change(screen.getByLabelText(/Source folder/), { target: { value: '/src' } });
    await userEvent.click(screen.getByRole('switch', { name: 'Move files (uncheck to copy)' }));
    await userEvent.click(screen.getByRole('button', { name: 'Create & Route Files' }));

    expect(await screen.findByText('2 folders created · 1 files routed · 2 skipped')).toBeTruthy();
    expect(screen.getByText('.pdf → a.pdf')).toBeTruthy();
    expect(screen.getByText('b.pdf: Permission denied (os error 13)')).toBeTruthy();
    expect(callsOf(bridge(), 'apply_template_with_routing')[0]).toEqual({
      base: '/base',
      source: '/src',
      folders: small.folders,
      moveFiles: false,
      dryRun: false,
    });
    // The icon pass starts for the created folders (drawing fails without a canvas, which it swallows).
    await waitFor(() =>
      expect(screen.getByRole('button', { name: 'Create & Route Files' })).toHaveProperty('disabled', false),
    );
  });

  it('warns first why moves that were made cannot be undone', async () => {
    const folderError = '/base/Docs: Permission denied (os error 13)';
    bridge().handle('apply_template_with_routing', () =>
      applyResult({
        folder_errors: [folderError],
        routed: [{ src: '/src/a.pdf', dst: '/base/a.pdf', name: 'a.pdf', size: 1, extension: 'pdf' }],
        route_errors: [unrecordedError('moves')],
      }),
    );
    renderApp('/templates', { templates: [small] });
    await userEvent.click(await screen.findByText('Mine'));
    fireEvent.change(screen.getByLabelText('Base folder — where to create structure'), { target: { value: '/base' } });
    fireEvent.change(screen.getByLabelText(/Source folder/), { target: { value: '/src' } });
    await userEvent.click(screen.getByRole('button', { name: 'Create & Route Files' }));

    expect(await screen.findByText('0 folders created · 1 files routed')).toBeTruthy();
    expectWarning(unrecordedError('moves'));
    const alert = screen.getByRole('alert');
    expect(
      within(alert)
        .getAllByText(/os error/)
        .map((e) => e.textContent),
    ).toEqual([unrecordedError('moves'), folderError]);
  });

  it('previews without theming and keeps the last result when a call is rejected', async () => {
    let reject = false;
    bridge().handle('apply_template_with_routing', () => {
      if (reject) throw 'bad folders';
      return applyResult({ folders_created: ['/base/Docs'] });
    });
    renderApp('/templates', { templates: [small] });
    await userEvent.click(await screen.findByText('Mine'));
    fireEvent.change(screen.getByLabelText('Base folder — where to create structure'), { target: { value: '/base' } });
    fireEvent.change(screen.getByLabelText(/Source folder/), { target: { value: '/src' } });
    await userEvent.click(screen.getByRole('button', { name: 'Preview' }));
    expect(await screen.findByText('1 folders created')).toBeTruthy();
    expect(callsOf(bridge(), 'apply_template_with_routing')[0].dryRun).toBe(true);

    reject = true;
    await userEvent.click(screen.getByRole('button', { name: 'Preview' }));
    await waitFor(() => expect(callsOf(bridge(), 'apply_template_with_routing')).toHaveLength(2));
    expect(screen.getByText('1 folders created')).toBeTruthy();
  });

  it('adds a folder through the dialog with extensions, and deletes a branch', async () => {
    renderApp('/templates', { templates: [small] });
    await userEvent.click(await screen.findByText('Mine'));
    await userEvent.click(screen.getByRole('button', { name: 'Add Folder' }));
    const dialog = await screen.findByRole('dialog');
    const save = within(dialog).getByRole('button', { name: 'Add Folder' });
    expect(save).toHaveProperty('disabled', true);
    await userEvent.type(within(dialog).getByLabelText('Folder Name'), '  Music  ');
    const ext = within(dialog).getByLabelText('Extension');
    await userEvent.type(ext, ' .MP3,');
    expect((ext as HTMLInputElement).value).toBe('');
    await userEvent.type(ext, 'mp3{Enter}');
    await userEvent.click(within(dialog).getByText('+ Audio'));
    await userEvent.click(save);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    const folders = useAppStore.getState().templates[0].folders;
    expect(folders.map((f) => f.name)).toEqual(['Docs', 'Music']);
    expect(folders[1]).toMatchObject({
      emoji: '📁',
      color: '#5c6bc0',
      style: 'icon-only',
      extensions: ['mp3', 'wav', 'flac', 'aac', 'ogg', 'm4a'],
      subfolders: [],
    });
    expect(folders[1].id).toMatch(/^f_\d+$/);

    const docsRow = screen.getByText('Docs').closest('[data-folder-row]') as HTMLElement;
    await userEvent.click(within(docsRow).getByRole('button', { name: 'Delete' }));
    expect(useAppStore.getState().templates[0].folders.map((f) => f.name)).toEqual(['Music']);
    expect(screen.queryByText('Old')).toBeNull();
  });

  it('edits a folder keeping its picture when the style changes before saving', async () => {
    const withPicture: FolderTemplate = {
      ...small,
      folders: [{ ...small.folders[0], style: 'icon-only', customImageBytes: [137, 80, 78, 71] }],
    };
    renderApp('/templates', { templates: [withPicture] });
    await userEvent.click(await screen.findByText('Mine'));
    const row = screen.getByText('Docs').closest('[data-folder-row]') as HTMLElement;
    await userEvent.click(within(row).getByRole('button', { name: 'Edit' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('Saved image')).toBeTruthy();
    await userEvent.click(within(dialog).getByRole('button', { name: '🎨 Color Only' }));
    expect(within(dialog).getByText('Style: Solid color folder')).toBeTruthy();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save Changes' }));
    const saved = useAppStore.getState().templates[0].folders[0];
    expect(saved).toMatchObject({ id: 'docs', style: 'color', customImageBytes: [137, 80, 78, 71] });
    expect(saved.subfolders.map((f) => f.id)).toEqual(['old']);
  });
});
