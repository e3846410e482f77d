import { describe, expect, it } from 'vitest';
import type { FileEntry, RenamePreviewItem } from '../../types/native';
import { fileEntry } from '../../test/files';
import {
  allSelected,
  DEFAULT_RENAME_RULE,
  filesByCategory,
  PREVIEW_FILES,
  renamesToApply,
  resultText,
  setSwitch,
  summaryLine,
  toggleAll,
  type RuleSwitch,
} from './renameRules';

describe('rule switches', () => {
  const on = { ...DEFAULT_RENAME_RULE, sequential: true, add_date_prefix: true, lowercase: true };
  it.each<[RuleSwitch, boolean, Partial<typeof on>]>([
    ['sequential', true, { sequential: true, add_date_prefix: false }],
    ['sequential', false, { sequential: false, add_date_prefix: false }],
    ['add_date_prefix', true, { add_date_prefix: true, sequential: false }],
    ['add_date_prefix', false, { add_date_prefix: false, sequential: false }],
    ['lowercase', true, { lowercase: true, sequential: false, add_date_prefix: true }],
    ['lowercase', false, { lowercase: false, sequential: false, add_date_prefix: true }],
    ['replace_spaces', false, { replace_spaces: false, sequential: true, add_date_prefix: true }],
    ['strip_special', true, { strip_special: true, sequential: true, add_date_prefix: true }],
  ])('%s set to %s gives %j', (field, value, expected) => {
    expect(setSwitch(on, field, value)).toMatchObject(expected);
  });
});

function file(i: number, category: string): FileEntry {
  return fileEntry(`/p/${category}${i}`, { size: 1, category });
}

describe('files by category', () => {
  it('counts every file and keeps the first 500 of each category in scan order', () => {
    const files = [
      ...Array.from({ length: 700 }, (_, i) => file(i, 'image')),
      file(0, 'audio'),
      file(0, 'mystery'),
    ];
    const index = filesByCategory(files);
    expect(index.image.count).toBe(700);
    expect(index.image.first).toHaveLength(PREVIEW_FILES);
    expect(index.image.first[499].path).toBe('/p/image499');
    expect(index.audio).toEqual({ count: 1, first: [files[700]] });
    expect(index.video).toEqual({ count: 0, first: [] });
  });
});

function preview(path: string, oldName: string, newName: string): RenamePreviewItem {
  return { path, old_name: oldName, new_name: newName, new_path: `/p/${newName}` };
}

describe('selection and apply', () => {
  const previews = [
    preview('/p/a b.jpg', 'a b.jpg', 'a_b.jpg'),
    preview('/p/c.jpg', 'c.jpg', 'c.jpg'),
    preview('/p/d e.jpg', 'd e.jpg', 'd_e.jpg'),
  ];

  it('applies only selected previews that change, in preview order', () => {
    const selection = new Set(['/p/d e.jpg', '/p/c.jpg', '/p/a b.jpg', '/elsewhere/x.jpg']);
    expect(renamesToApply(previews, selection).map((p) => p.path)).toEqual(['/p/a b.jpg', '/p/d e.jpg']);
    expect(renamesToApply(previews, new Set(['/p/c.jpg']))).toEqual([]);
  });

  it('selects all previews, then none', () => {
    const all = toggleAll(previews, new Set(['/p/c.jpg']));
    expect([...all]).toEqual(previews.map((p) => p.path));
    expect(allSelected(previews, all)).toBe(true);
    expect(toggleAll(previews, all).size).toBe(0);
  });

  it('compares counts only: a selection kept from another category can read as full', () => {
    const kept = new Set(['/x/1', '/x/2', '/x/3']);
    expect(allSelected(previews, kept)).toBe(true);
    expect(toggleAll(previews, kept).size).toBe(0);
  });

  it('sums up the previews and the result', () => {
    expect(summaryLine(previews)).toBe('3 files · 2 will change');
    expect(summaryLine([])).toBe('0 files · 0 will change');
    expect(resultText({ done: 2, errors: [] })).toBe('Renamed 2 files.');
    expect(resultText({ done: 0, errors: ['a', 'b'] })).toBe('Renamed 0 files. 2 errors.');
  });
});
