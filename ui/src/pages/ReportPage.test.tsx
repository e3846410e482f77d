import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeBridge } from '../test/fakeBridgeSetup';
import { renderApp, scanResult } from '../test/renderApp';
import { fileEntry } from '../test/files';
import type { FileEntry, TimelineEntry } from '../types/native';
import { reportCsv } from './ReportPage/reportCsv';

const bridge = installFakeBridge();
let timeline: TimelineEntry[];

function file(i: number): FileEntry {
  return fileEntry(`/data/f${i}.e${i % 20}`, { size: 1000 + i, extension: i % 20 === 19 ? '' : `e${i % 20}` });
}

const files = Array.from({ length: 100 }, (_, i) => file(i));
const result = scanResult({ files, total_files: 100, total_size: 150_000, temp_files: 3, temp_size: 2048 });

beforeAll(() => import('./ReportPage'));

beforeEach(() => {
  timeline = [{ month: '2024-01', file_count: 5, total_size: 10 }];
  bridge().handle('get_storage_timeline', () => timeline);
});
afterEach(() => {
  vi.restoreAllMocks();
});

// The frame's own listeners (the undo toast) subscribe through plugin calls.
const pageCommands = () =>
  bridge()
    .calls.map((c) => c.cmd)
    .filter((c) => !c.startsWith('plugin:'));

describe('Report page', () => {
  it('shows only a message without a scan', async () => {
    renderApp('/report');
    expect(await screen.findByText('No scan data. Run a scan first.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Export CSV' })).toBeNull();
    expect(pageCommands()).toHaveLength(0);
  });

  it('sums up the scan: totals, 20 file types and the 15 largest extensions', async () => {
    renderApp('/report', { scanResult: result, lastScanPath: '/data' });
    expect(await screen.findByText('Full Report')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Full Report' }).nextSibling?.textContent).toBe('/data');
    expect(screen.getByText('3 files · 2 KB')).toBeTruthy();
    expect(screen.getByText('File Types').previousSibling?.textContent).toBe('20');
    const rows = screen.getAllByRole('row').slice(1);
    expect(rows).toHaveLength(15);
    // Files without extension (every 20th) sum the largest size, then e18.
    expect(rows[0].textContent).toBe('.(none)55.2 KB1 KB');
    expect(rows[1].textContent).toMatch(/^\.e185/);
  });

  it('groups the digits of the total only, as its cards say', async () => {
    renderApp('/report', { scanResult: scanResult({ total_files: 12345, temp_files: 2500, temp_size: 1024 }) });
    expect(await screen.findByText('12,345')).toBeTruthy();
    expect(screen.getByText('2500 files · 1 KB')).toBeTruthy();
  });

  it('draws the timeline only from two months on', async () => {
    const first = renderApp('/report', { scanResult: result });
    await waitFor(() => expect(pageCommands()).toEqual(['get_storage_timeline']));
    expect(screen.queryByText('Storage Timeline — Files by Month')).toBeNull();
    first.unmount();

    timeline = [...timeline, { month: '2024-02', file_count: 1, total_size: 1 }];
    renderApp('/report', { scanResult: { ...result } });
    expect(await screen.findByText('Storage Timeline — Files by Month')).toBeTruthy();
  });

  it('exports the CSV as a download named larkhold_report.csv', async () => {
    const user = userEvent.setup();
    let blob: Blob | undefined;
    URL.createObjectURL = (b: Blob) => {
      blob = b;
      return 'blob:report';
    };
    URL.revokeObjectURL = () => {};
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {});
    renderApp('/report', { scanResult: result });
    await user.click(await screen.findByRole('button', { name: 'Export CSV' }));
    await waitFor(() => expect(click).toHaveBeenCalledOnce());
    const link = click.mock.contexts[0] as HTMLAnchorElement;
    expect(link.download).toBe('larkhold_report.csv');
    expect(link.href).toBe('blob:report');
    expect(blob!.type).toBe('text/csv');
    expect(await blob!.text()).toBe(reportCsv(files));
    expect(await screen.findByRole('button', { name: 'Export CSV' })).toBeTruthy();
  });
});
