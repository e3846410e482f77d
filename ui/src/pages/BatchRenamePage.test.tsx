import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { callsOf, installFakeBridge } from '../test/fakeBridgeSetup';
import { renderApp, scanResult } from '../test/renderApp';
import { fileEntry } from '../test/files';
import { expectWarning, unrecordedError } from '../test/unrecorded';
import type { FileEntry, RenameRule } from '../types/native';

const bridge = installFakeBridge();

// Rows coming a step per turn is useGrowingCount's own test; here they come at
// once, so the rows shown are the page's cap and never a moment of the growth.
vi.mock('../hooks/useGrowingCount', () => ({ useGrowingCount: (target: number) => target }));

function file(i: number, category: string): FileEntry {
  return fileEntry(`/home/me/${category}/My File ${i}.x`, { size: 1, category });
}

// Renames like the native side does for the rules these tests use.
function preview(files: FileEntry[], rule: RenameRule) {
  return files.map((f, i) => {
    const stem = f.name.slice(0, f.name.lastIndexOf('.'));
    const base = rule.sequential
      ? `${rule.seq_prefix}${String(i + 1).padStart(4, '0')}`
      : rule.replace_spaces
        ? stem.replaceAll(' ', '_')
        : stem;
    const newName = `${base}${rule.custom_suffix}.x`;
    return { path: f.path, old_name: f.name, new_name: newName, new_path: f.path.replace(f.name, newName) };
  });
}

// The route loads the page's code on first showing; load it before any test is timed.
beforeAll(() => import('./BatchRenamePage'));

beforeEach(() => {
  bridge().handle('preview_batch_rename', (args) => preview(args.files as FileEntry[], args.rule as RenameRule));
});

const files = [...Array.from({ length: 700 }, (_, i) => file(i, 'image')), file(0, 'audio')];

const previewCalls = () => callsOf(bridge(), 'preview_batch_rename');

describe('Batch Rename page', () => {
  it('asks for the first 500 images, lists 100 and selects all 500', async () => {
    const user = userEvent.setup();
    renderApp('/rename', { scanResult: scanResult({ files }) });
    expect(await screen.findByText('500 files · 500 will change')).toBeTruthy();
    expect((previewCalls()[0].files as FileEntry[]).map((f) => f.path)).toEqual(files.slice(0, 500).map((f) => f.path));
    // Never more than 100 rows (and the header).
    await waitFor(() => expect(screen.getAllByRole('row')).toHaveLength(101));
    await user.click(screen.getByRole('button', { name: 'Select All' }));
    expect(screen.getByRole('button', { name: 'Rename 500' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Deselect All' })).toBeTruthy();
    expect((screen.getByRole('checkbox', { name: 'Select all' }) as HTMLInputElement).checked).toBe(true);
  });

  it('turns date prefix off with Sequential, and Sequential off with Lowercase', async () => {
    const user = userEvent.setup();
    renderApp('/rename', { scanResult: scanResult({ files }) });
    const sw = (name: string) => screen.getByRole('switch', { name }) as HTMLInputElement;
    await user.click(sw('Add date prefix (YYYY-MM-DD_)'));
    await user.click(sw('Sequential (001, 002…)'));
    expect(sw('Add date prefix (YYYY-MM-DD_)').checked).toBe(false);
    expect(screen.getAllByLabelText('Prefix')).toHaveLength(2);
    await user.click(sw('Lowercase'));
    expect(sw('Sequential (001, 002…)').checked).toBe(false);
    expect(screen.getAllByLabelText('Prefix')).toHaveLength(1);
    await waitFor(() =>
      expect(previewCalls().at(-1)!.rule).toMatchObject({ lowercase: true, sequential: false, add_date_prefix: false }),
    );
  });

  it('renames only selected rows that change, then plans again from the new names', async () => {
    const user = userEvent.setup();
    // The second file's target is taken.
    bridge().handle('apply_batch_rename', (args) => ({
      done: (args.previews as unknown[]).length - 1,
      errors: ['My File 2.x: File exists (os error 17)'],
    }));
    renderApp('/rename', { scanResult: scanResult({ files: files.slice(0, 3) }) });
    await screen.findByText('3 files · 3 will change');
    // With "Replace spaces" off no name changes, so a selected row sends nothing.
    await user.click(screen.getByRole('switch', { name: 'Replace spaces with _' }));
    await screen.findByText('3 files · 0 will change');
    await user.click(screen.getByRole('checkbox', { name: 'My File 1.x' }));
    await user.click(screen.getByRole('button', { name: 'Rename 1' }));
    expect(bridge().calls.some((c) => c.cmd === 'apply_batch_rename')).toBe(false);

    await user.click(screen.getByRole('switch', { name: 'Replace spaces with _' }));
    await screen.findByText('3 files · 3 will change');
    await user.click(screen.getByRole('checkbox', { name: 'My File 2.x' }));
    await user.click(screen.getByRole('button', { name: 'Rename 2' }));
    expect(await screen.findByText('Renamed 1 files. 1 errors.')).toBeTruthy();
    const sent = bridge().calls.find((c) => c.cmd === 'apply_batch_rename')!.args.previews as { path: string }[];
    expect(sent.map((p) => p.path)).toEqual([files[1].path, files[2].path]);
    expect(screen.getByRole('button', { name: 'Rename 0' })).toBeTruthy();

    // The renamed file is previewed under its new name and no longer changes; the failed one still would.
    expect(await screen.findByText('3 files · 2 will change')).toBeTruthy();
    const asked = (previewCalls().at(-1)!.files as FileEntry[]).map((f) => f.path);
    expect(asked).toEqual([files[0].path, '/home/me/image/My_File_1.x', files[2].path]);
    expect(
      within(screen.getByRole('checkbox', { name: 'My_File_1.x' }).closest('tr')!).getByText('no change'),
    ).toBeTruthy();
  });

  it('says why renames that were made cannot be undone, and plans from the new names', async () => {
    const user = userEvent.setup();
    bridge().handle('apply_batch_rename', (args) => ({
      done: (args.previews as unknown[]).length,
      errors: [unrecordedError('renames')],
    }));
    renderApp('/rename', { scanResult: scanResult({ files: files.slice(0, 3) }) });
    await screen.findByText('3 files · 3 will change');
    await user.click(screen.getByRole('checkbox', { name: 'My File 1.x' }));
    await user.click(screen.getByRole('checkbox', { name: 'My File 2.x' }));
    await user.click(screen.getByRole('button', { name: 'Rename 2' }));

    const said = `Renamed 2 files. ${unrecordedError('renames')}`;
    expect(await screen.findByText(said)).toBeTruthy();
    expectWarning(said);
    expect(await screen.findByText('3 files · 1 will change')).toBeTruthy();
  });

  it('judges Select All and the count by the rows of the category shown', async () => {
    const user = userEvent.setup();
    const two = [file(0, 'image'), file(1, 'image'), file(0, 'audio'), file(1, 'audio')];
    renderApp('/rename', { scanResult: scanResult({ files: two }) });
    await screen.findByText('2 files · 2 will change');
    await user.click(screen.getByRole('button', { name: 'Select All' }));
    expect(screen.getByRole('button', { name: 'Rename 2' })).toBeTruthy();

    await user.click(screen.getByRole('combobox'));
    await user.click(within(await screen.findByRole('listbox')).getByText('audio'));
    await waitFor(() => expect(screen.getByRole('checkbox', { name: 'My File 0.x' })).toBeTruthy());
    const header = screen.getByRole('checkbox', { name: 'Select all' }) as HTMLInputElement;
    expect(header.checked).toBe(false);
    expect(screen.getByRole('button', { name: 'Select All' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Rename 0' })).toHaveProperty('disabled', true);

    await user.click(screen.getByRole('combobox'));
    await user.click(within(await screen.findByRole('listbox')).getByText('image'));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Rename 2' })).toBeTruthy());
    expect((screen.getByRole('checkbox', { name: 'Select all' }) as HTMLInputElement).checked).toBe(true);
  });

  it('sends nothing for a category without files', async () => {
    const user = userEvent.setup();
    renderApp('/rename', { scanResult: scanResult({ files: [file(0, 'audio')] }) });
    expect(await screen.findByText('0 files · 0 will change')).toBeTruthy();
    expect(previewCalls()).toHaveLength(0);
    await user.click(screen.getByRole('combobox'));
    const listbox = await screen.findByRole('listbox');
    expect(within(listbox).getByText('1 files')).toBeTruthy();
    await user.click(within(listbox).getByText('audio'));
    expect(await screen.findByText('1 files · 1 will change')).toBeTruthy();
  });

  it('asks for a scan first', () => {
    renderApp('/rename');
    expect(screen.getByText('Run a scan first to use Batch Rename.')).toBeTruthy();
  });
});
