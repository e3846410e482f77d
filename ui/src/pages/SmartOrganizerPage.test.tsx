import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { renderApp, scanResult } from '../test/renderApp';
import { fileEntry } from '../test/files';
import { expectWarning, otherErrors, unrecordedError } from '../test/unrecorded';
import type { FileEntry, SmartMoveResult } from '../types/native';
import type { FolderTemplate } from '../types/templates';

const bridge = installFakeBridge();
// The routes load their pages' code on first showing; load it before any test is timed.
beforeAll(() => import('./SmartOrganizerPage'));
beforeEach(() => {
  localStorage.clear();
});

const entry = (name: string, category = 'document', size = 100): FileEntry =>
  fileEntry(`/home/me/Inbox/${name}`, { category, size });
const folder = (id: string, name: string, extensions: string[]) => ({
  id,
  name,
  emoji: '📁',
  color: '#112233',
  extensions,
  subfolders: [],
});
const docs: FolderTemplate = {
  id: 'docs',
  name: 'Docs only',
  emoji: '📄',
  color: '#ef5350',
  is_builtin: false,
  folders: [folder('pdf', 'PDFs', ['pdf'])],
};
const mixed: FolderTemplate = {
  id: 'mixed',
  name: 'Docs and music',
  emoji: '🎵',
  color: '#66bb6a',
  is_builtin: false,
  folders: [folder('pdf', 'PDFs', ['pdf']), folder('mp3', 'Music', ['mp3'])],
};
describe('Smart Organizer wizard', () => {
  it('reads the source, picks the best template and applies it', async () => {
    const files = [entry('a.pdf'), entry('b.pdf'), entry('c.pdf'), entry('d.mp3', 'audio'), entry('e.zip', 'archive')];
    bridge().handle('pick_folder', () => '/home/me/Inbox');
    bridge().handle('list_folder_files', () => files);
    bridge().handle('apply_template_with_routing', () => ({
      folders_created: ['/home/me/Inbox/PDFs', '/home/me/Inbox/Music'],
      folder_errors: [],
      routed: [
        { src: 'a', dst: 'x', name: 'a.pdf', size: 1, extension: 'pdf' },
        { src: 'd', dst: 'y', name: 'd.mp3', size: 1, extension: 'mp3' },
        { src: 'b', dst: 'z', name: 'b.pdf', size: 1, extension: 'pdf' },
      ],
      skipped: 1,
      route_errors: [],
    }));
    renderApp('/smart-organizer', { templates: [docs, mixed] });

    const next = await screen.findByRole('button', { name: 'Next: Pick Template' });
    expect(next).toHaveProperty('disabled', true);
    await userEvent.click(screen.getByRole('button', { name: 'Browse' }));
    expect(await screen.findByText('files · 500 B')).toBeTruthy();
    expect(screen.getByText('3 document')).toBeTruthy();
    expect(callsOf(bridge(), 'list_folder_files')[0]).toEqual({ folder: '/home/me/Inbox' });

    await userEvent.click(screen.getByRole('button', { name: 'Next: Pick Template' }));
    const cards = screen.getAllByRole('button', { pressed: true });
    expect(cards).toHaveLength(1);
    expect(within(cards[0]).getByText('Docs and music')).toBeTruthy();
    expect(screen.getByText('80%')).toBeTruthy();
    expect(screen.getByText('60%')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: 'Next: Preview Routing' }));
    expect(screen.getByText('Files will be organized inside /home/me/Inbox')).toBeTruthy();
    expect(screen.getByText('4 files will move')).toBeTruthy();
    expect(screen.getByText('1 unmatched — will stay')).toBeTruthy();
    expect(screen.getByText('2 destination folders')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Copy' }));
    expect(screen.getByText('4 files will copy')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Copy 4 files' }));

    expect(await screen.findByText('All done!')).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.getByText('2 folders created · 3 files organized · 1 skipped')).toBeTruthy();
    expect(screen.getByText('2 .pdf')).toBeTruthy();
    expect(callsOf(bridge(), 'apply_template_with_routing')[0]).toEqual({
      base: '/home/me/Inbox',
      source: '/home/me/Inbox',
      folders: mixed.folders,
      moveFiles: false,
      dryRun: false,
    });

    await userEvent.click(screen.getByRole('button', { name: 'Organize another folder' }));
    expect(screen.getByText('No folder selected')).toBeTruthy();
  });

  it('says the same words in the preview whether it moves or copies', async () => {
    const picked = ['/home/me/Inbox', '/home/me/Sorted'];
    bridge().handle('pick_folder', () => picked.shift() ?? null);
    bridge().handle('list_folder_files', () => [entry('a.pdf')]);
    renderApp('/smart-organizer', { templates: [docs] });
    await userEvent.click(await screen.findByRole('button', { name: 'Browse' }));
    await screen.findByText('files · 100 B');
    await userEvent.click(screen.getByRole('switch', { name: 'Create folder structure in a different location' }));
    await userEvent.click(screen.getAllByRole('button', { name: 'Browse' })[1]);
    expect(await screen.findByText('/home/me/Sorted')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Next: Pick Template' }));
    await userEvent.click(screen.getByRole('button', { name: 'Next: Preview Routing' }));
    const line = 'Files will be moved from /home/me/Inbox into /home/me/Sorted';
    expect(screen.getByText(line)).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Copy' }));
    expect(screen.getByText(line)).toBeTruthy();
    expect(screen.getByText('Files will be copied (original kept)')).toBeTruthy();
  });

  it('stays on the preview without a message when the apply is rejected, and shows errors as such', async () => {
    bridge().handle('pick_folder', () => '/home/me/Inbox');
    bridge().handle('list_folder_files', () => [entry('a.pdf')]);
    let reject = true;
    bridge().handle('apply_template_with_routing', () => {
      if (reject) throw 'invalid args';
      return { folders_created: [], folder_errors: ['Task panicked'], routed: [], skipped: 0, route_errors: [] };
    });
    renderApp('/smart-move', { templates: [docs] });
    await userEvent.click(await screen.findByRole('button', { name: 'Browse' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Next: Pick Template' }));
    await userEvent.click(screen.getByRole('button', { name: 'Next: Preview Routing' }));
    await userEvent.click(screen.getByRole('button', { name: 'Move 1 files' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Move 1 files' })).toHaveProperty('disabled', false));
    expect(screen.getByText('Routing preview')).toBeTruthy();
    reject = false;
    await userEvent.click(screen.getByRole('button', { name: 'Move 1 files' }));
    expect(await screen.findByText('Done with some errors')).toBeTruthy();
    expect(screen.getByText('Task panicked')).toBeTruthy();
  });

  it('shows first why moves that were made cannot be undone, ahead of folder errors', async () => {
    bridge().handle('pick_folder', () => '/home/me/Inbox');
    bridge().handle('list_folder_files', () => [entry('a.pdf')]);
    // More folder errors than the page lists: the undo log's entry still shows.
    bridge().handle('apply_template_with_routing', () => ({
      folders_created: [],
      folder_errors: otherErrors(5),
      routed: [{ src: '/home/me/Inbox/a.pdf', dst: 'x', name: 'a.pdf', size: 1, extension: 'pdf' }],
      skipped: 0,
      route_errors: [unrecordedError('moves')],
    }));
    renderApp('/smart-organizer', { templates: [docs] });
    await userEvent.click(await screen.findByRole('button', { name: 'Browse' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Next: Pick Template' }));
    await userEvent.click(screen.getByRole('button', { name: 'Next: Preview Routing' }));
    await userEvent.click(screen.getByRole('button', { name: 'Move 1 files' }));
    expect(await screen.findByText('Done with some errors')).toBeTruthy();
    expectWarning(unrecordedError('moves'));
  });
});

describe('Quick Move', () => {
  const result = (over: Partial<SmartMoveResult>): SmartMoveResult => ({
    moved: 0,
    skipped: 0,
    dry_run: true,
    preview: [],
    errors: [],
    ...over,
  });

  it('asks for a scan first', async () => {
    renderApp('/smart-organizer');
    await userEvent.click(await screen.findByRole('tab', { name: 'Quick Move' }));
    expect(screen.getByText('Run a drive scan first to use Quick Move.')).toBeTruthy();
  });

  it('builds rules from the mapping and runs a dry run, then a real move', async () => {
    const files = [entry('a.pdf'), entry('p.jpg', 'image'), entry('q.jpg', 'image')];
    bridge().handle('pick_folder', () => '/home/me/Sorted');
    const preview = Array.from({ length: 52 }, (_, i) => ({
      src: `/s/${i}`,
      dst: `/home/me/Sorted/PDFs/${i}.pdf`,
      name: `${i}.pdf`,
      size: 10,
    }));
    bridge().handle('smart_move', (args) =>
      args.dryRun
        ? result({ skipped: 2, preview })
        : result({
            dry_run: false,
            moved: 51,
            skipped: 3,
            preview,
            errors: ['9.pdf: Permission denied (os error 13)'],
          }),
    );
    renderApp('/smart-organizer', { templates: [mixed], scanResult: scanResult({ files }), lastScanPath: '/home/me' });
    await userEvent.click(await screen.findByRole('tab', { name: 'Quick Move' }));
    expect(screen.getByText('image (2)')).toBeTruthy();
    expect(screen.getByText('video (0)')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Preview (Dry Run)' })).toHaveProperty('disabled', true);

    await userEvent.click(screen.getByRole('button', { name: 'Pick Destination' }));
    await userEvent.click(screen.getByRole('button', { name: 'Mirror full tree' }));
    expect(screen.getByText('Full sub-tree mirrored under destination, anchored at /home/me.')).toBeTruthy();
    await userEvent.click(screen.getByRole('combobox', { name: 'Folder for document' }));
    await userEvent.click(await screen.findByRole('option', { name: '📁 PDFs' }));
    await userEvent.click(screen.getByRole('button', { name: 'Preview (Dry Run)' }));

    expect(await screen.findByText('Preview: 52 files · 2 skipped')).toBeTruthy();
    expect(screen.getByText('… and 2 more')).toBeTruthy();
    expect(callsOf(bridge(), 'smart_move')[0]).toEqual({
      rules: [
        {
          category: 'document',
          extensions: [],
          destination: '/home/me/Sorted/PDFs',
          preserve_structure: 'full',
          source_root: '/home/me',
        },
      ],
      dryRun: true,
    });

    await userEvent.click(screen.getByRole('button', { name: 'Move Files' }));
    expect(await screen.findByText('Done: 51 files · 3 skipped')).toBeTruthy();
    expect(screen.getByText('9.pdf: Permission denied (os error 13)')).toBeTruthy();
    expect(callsOf(bridge(), 'smart_move')[1].dryRun).toBe(false);
  });

  it('shows first, as a warning, why moves that were made cannot be undone', async () => {
    bridge().handle('pick_folder', () => '/home/me/Sorted');
    bridge().handle('smart_move', () =>
      result({ dry_run: false, moved: 4, errors: [unrecordedError('moves'), ...otherErrors(3)] }),
    );
    renderApp('/smart-organizer', { templates: [mixed], scanResult: scanResult({ files: [entry('a.pdf')] }) });
    await userEvent.click(await screen.findByRole('tab', { name: 'Quick Move' }));
    await userEvent.click(screen.getByRole('button', { name: 'Pick Destination' }));
    await userEvent.click(screen.getByRole('button', { name: 'Move Files' }));
    expect(await screen.findByText('Done: 4 files · 0 skipped')).toBeTruthy();
    expectWarning(unrecordedError('moves'));
  });

  it('disables full mirroring without a scanned location', async () => {
    renderApp('/smart-organizer', { scanResult: scanResult() });
    await userEvent.click(await screen.findByRole('tab', { name: 'Quick Move' }));
    expect(screen.getByRole('button', { name: 'Mirror full tree' })).toHaveProperty('disabled', true);
  });
});
