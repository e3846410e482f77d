import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { renderApp } from '../test/renderApp';

// The canvas drawing runs in the real web view (end-to-end tests); here the
// renderers answer fixed bytes, so the page's own logic is what is tested.
vi.mock('../icons/renderers', () => ({
  renderFolderPng: vi.fn(async (_c: string, emoji: string) => [1, emoji ? 2 : 0]),
  renderEmojiPng: vi.fn(async () => [3]),
  fitImagePng: vi.fn(async () => [4]),
  fetchIconPng: vi.fn(async () => {
    throw new Error('Failed to fetch icon (404)');
  }),
}));

const bridge = installFakeBridge();
// The route loads the page's code on first showing; load it before any test is timed.
beforeAll(() => import('./FolderThemePage'));
beforeEach(() => {
  localStorage.clear();
  bridge().handle('pick_folder', () => '/home/me/Projects');
});

const themeCalls = () => callsOf(bridge(), 'apply_folder_theme');

async function openWithFolder() {
  renderApp('/folder-theme');
  const target = await screen.findByRole('button', { name: 'Browse for folder…' });
  expect(screen.getByRole('button', { name: 'Apply Icon' })).toHaveProperty('disabled', true);
  expect(screen.getByText('My Folder')).toBeTruthy();
  await userEvent.click(target);
  await screen.findByText('Projects');
}

describe('Folder Theme page', () => {
  it('applies a colour folder without an emoji', async () => {
    bridge().handle('apply_folder_theme', () => null);
    await openWithFolder();
    await userEvent.click(screen.getByRole('button', { name: 'Color' }));
    await userEvent.click(screen.getByRole('button', { name: 'Teal' }));
    expect(screen.getAllByText('Teal').length).toBeGreaterThan(0);
    await userEvent.click(screen.getByRole('button', { name: 'Apply Color' }));
    expect(await screen.findByText('Theme applied!')).toBeTruthy();
    expect(themeCalls()[0]).toEqual({ path: '/home/me/Projects', emoji: '', color: '#0d9488', pngBytes: [1, 0] });
  });

  it('applies a folder icon with the chosen emoji', async () => {
    bridge().handle('apply_folder_theme', () => null);
    await openWithFolder();
    await userEvent.click(screen.getByRole('button', { name: 'Folder Icon' }));
    await userEvent.click(screen.getByRole('button', { name: '📂' }));
    await userEvent.click(screen.getByRole('button', { name: 'Apply Folder Icon' }));
    await waitFor(() => expect(themeCalls()).toHaveLength(1));
    expect(themeCalls()[0]).toEqual({ path: '/home/me/Projects', emoji: '📂', color: '#1a73e8', pngBytes: [1, 2] });
  });

  it('shows the native error instead of success when nothing could be written', async () => {
    bridge().handle('apply_folder_theme', () => {
      throw '/home/me/Projects/.folder_icon.ico: Permission denied (os error 13)';
    });
    await openWithFolder();
    await userEvent.click(screen.getByRole('button', { name: 'Apply Icon' }));
    expect(await screen.findByText('/home/me/Projects/.folder_icon.ico: Permission denied (os error 13)')).toBeTruthy();
    expect(screen.queryByText('Theme applied!')).toBeNull();
    expect(themeCalls()[0]).toMatchObject({ emoji: '📁', pngBytes: [3] });
  });

  it('shows a failed 3D icon fetch as an error and sends nothing', async () => {
    bridge().handle('apply_folder_theme', () => null);
    await openWithFolder();
    await userEvent.click(screen.getByRole('button', { name: /3D Premium/ }));
    expect(screen.getByText('Pick a 3D icon')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Apply Icon' })).toHaveProperty('disabled', true);
    await userEvent.click(screen.getByRole('button', { name: 'File folder' }));
    expect(screen.getByText('File folder · 3D Premium')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Apply Icon' }));
    expect(await screen.findByText('Failed to fetch icon (404)')).toBeTruthy();
    expect(themeCalls()).toHaveLength(0);
  });

  it('resets colour and emoji but keeps the folder and style', async () => {
    await openWithFolder();
    await userEvent.click(screen.getByRole('button', { name: 'Folder Icon' }));
    await userEvent.click(screen.getByRole('button', { name: 'Rose' }));
    await userEvent.click(screen.getByRole('button', { name: '📌' }));
    expect(screen.getByText('📌 · Rose')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(screen.getByText('📁 · Blue')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Apply Folder Icon' })).toBeTruthy();
    expect(screen.getByText('Projects')).toBeTruthy();
  });
});
