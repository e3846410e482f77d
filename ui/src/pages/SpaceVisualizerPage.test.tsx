import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { screen } from '@testing-library/react';
import { renderApp, scanResult } from '../test/renderApp';
import { fileEntry } from '../test/files';
import type { FileEntry } from '../types/native';

function file(path: string, size: number): FileEntry {
  return fileEntry(path, { name: '', size, extension: '' });
}

beforeAll(() => import('./SpaceVisualizerPage'));

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('Space Visualizer page', () => {
  it('asks for a scan first', async () => {
    renderApp('/space');
    expect(await screen.findByText('Run a scan first to use Space Visualizer.')).toBeTruthy();
  });

  it('counts the top-level items and lists them with their share', async () => {
    // The chart measures its box; jsdom has no layout, so it draws nothing.
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    const files = [file('/p/2020/a.jpg', 3), file('/p/2020/Trip/b.jpg', 5), file('/p/c.jpg', 2)];
    renderApp('/space', {
      scanResult: scanResult({ files, total_files: 3, total_size: 10 }),
      lastScanPath: '/p',
    });
    expect(await screen.findByText('2 top-level folders')).toBeTruthy();
    expect(screen.getByText('3 files')).toBeTruthy();
    expect(screen.getByText('Hover a folder to see details')).toBeTruthy();
    expect(screen.getByText('2020')).toBeTruthy();
    expect(screen.getByText('80.0%')).toBeTruthy();
    expect(screen.getByText('(files in root)')).toBeTruthy();
    expect(screen.getByText('20.0%')).toBeTruthy();
  });
});
