import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import { renderApp, scanResult } from '../../test/renderApp';
import { fileEntry } from '../../test/files';
import type { FileEntry } from '../../types/native';
import TreemapCell, { BoxFocusContext } from './TreemapCell';

function file(path: string, size: number): FileEntry {
  return fileEntry(path, { name: '', size, extension: '' });
}

beforeAll(() => import('../SpaceVisualizerPage'));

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

describe('treemap boxes', () => {
  it('take the focus only where the pointer can rest, named like the line over the chart', () => {
    const focused = vi.fn();
    render(
      <BoxFocusContext.Provider value={focused}>
        <svg>
          {/* A folder whose own folders cover it, one of them, one without any, and one too small to draw. */}
          <TreemapCell depth={1} x={0} y={0} width={100} height={100} name="2020" path="/p/2020" size={8} children={[{}]} />
          <TreemapCell depth={2} x={0} y={0} width={60} height={100} name="Trip" path="/p/2020/Trip" size={5} />
          <TreemapCell depth={1} x={100} y={0} width={50} height={100} name="Music" path="/p/Music" size={2048} />
          <TreemapCell depth={1} x={150} y={0} width={4} height={100} name="tiny" path="/p/tiny" size={1} />
        </svg>
      </BoxFocusContext.Provider>,
    );
    const boxes = screen.getAllByRole('img');
    expect(boxes.map((b) => b.getAttribute('aria-label'))).toEqual(['Trip, 5 B, /p/2020/Trip', 'Music, 2 KB, /p/Music']);
    expect(boxes.every((b) => b.getAttribute('tabindex') === '-1')).toBe(true);
    boxes[1].focus();
    expect(focused).toHaveBeenCalledWith({ name: 'Music', path: '/p/Music', size: 2048 });
  });
});
