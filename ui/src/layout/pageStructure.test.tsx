import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeBridge } from '../test/fakeBridgeSetup';
import { fileEntry } from '../test/files';
import { renderApp, scanResult } from '../test/renderApp';
import { ROUTES } from '../routes';
import { preloadAllPages } from '../test/pages';
import type { AppState } from '../store/useAppStore';

const bridge = installFakeBridge();

beforeAll(preloadAllPages);

beforeEach(() => {
  localStorage.clear();
  const empty = () => [];
  for (const cmd of [
    'list_drives',
    'list_undo_history',
    'get_recent_files',
    'get_stale_files',
    'get_storage_timeline',
  ] as const) {
    bridge().handle(cmd, empty);
  }
  bridge().handle('load_profiles', () => ({ profiles: [], active_id: null }));
});

const SCANNED: Partial<AppState> = {
  customPath: '/home/me',
  scanResult: scanResult({
    total_files: 2,
    total_size: 30,
    files: [fileEntry('/home/me/a.jpg', { size: 10 }), fileEntry('/home/me/docs/b.pdf', { size: 20 })],
  }),
};

const headingLevels = () => [...document.querySelectorAll('h1, h2, h3, h4, h5, h6')].map((h) => Number(h.tagName[1]));

describe.each([
  ['before a scan', {}],
  ['after a scan', SCANNED],
] as const)('every page %s', (_, state) => {
  it.each(ROUTES.map(([route]) => route))(
    '%s: one level-one heading, in the main landmark, headings in order',
    async (route) => {
      renderApp(route, state);
      await screen.findByRole('heading', { level: 1 });
      // Pages that load something first show their title again once it is in.
      await waitFor(() => {
        const titles = screen.getAllByRole('heading', { level: 1 });
        expect(titles).toHaveLength(1);
        expect(screen.getByRole('main').contains(titles[0])).toBe(true);
      });
      const levels = headingLevels();
      expect(levels[0]).toBe(1);
      levels.forEach((level, i) => {
        if (i > 0) expect(level, `heading ${i + 1} of ${levels.join(', ')}`).toBeLessThanOrEqual(levels[i - 1] + 1);
      });
    },
  );
});

describe('Skip to content', () => {
  it.each(['/', '/profiles'])(
    'is the first stop of the Tab key on %s and moves the focus onto the page',
    async (route) => {
      const user = userEvent.setup();
      renderApp(route, SCANNED);
      await screen.findByRole('heading', { level: 1 });
      await user.tab();
      const link = screen.getByRole('link', { name: 'Skip to content' });
      expect(document.activeElement).toBe(link);
      await user.keyboard('{Enter}');
      await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('main')));
      expect(window.location.hash).toBe(`#${route}`);
    },
  );
});
