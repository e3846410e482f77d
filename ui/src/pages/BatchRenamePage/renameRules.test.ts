import { describe, expect, it } from 'vitest';
import type { FileEntry, RenamePreviewItem } from '../../types/native';
import { fileEntry } from '../../test/files';
import {
  carriedOut,
  DEFAULT_RENAME_RULE,
  filesByCategory,
  filesByCategoryJob,
  PREVIEW_FILES,
  RENAME_CATEGORIES,
  recordRenames,
  renamesToApply,
  resultText,
  setSwitch,
  summaryLine,
  withRenames,
  type RuleSwitch,
} from './renameRules';
import { expectSlicedToEqual, SCANNED_FILES } from '../../test/sliced';
import { unrecordedError } from '../../test/unrecorded';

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
    const files = [...Array.from({ length: 700 }, (_, i) => file(i, 'image')), file(0, 'audio'), file(0, 'mystery')];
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
    expect(renamesToApply(previews, (p) => selection.has(p)).map((p) => p.path)).toEqual(['/p/a b.jpg', '/p/d e.jpg']);
    expect(renamesToApply(previews, (p) => p === '/p/c.jpg')).toEqual([]);
  });

  it.each<[string, string[], string[]]>([
    ['all went', [], ['/p/a b.jpg', '/p/d e.jpg']],
    ['one failed', ['d e.jpg: File exists (os error 17)'], ['/p/a b.jpg']],
    // The reason holds ": " too: the error still belongs to the name in front.
    ['a reason with a colon', ['a b.jpg: Error: No such file: gone (os error 2)'], ['/p/d e.jpg']],
    // An error that names no applied file: nothing is known for sure.
    ['an error of unknown origin', ['something: broke'], []],
    // The renames were made, only not written to the undo log.
    ['none was logged', [unrecordedError('renames')], ['/p/a b.jpg', '/p/d e.jpg']],
    ['none was logged and one failed', [unrecordedError('renames'), 'a b.jpg: File exists'], ['/p/d e.jpg']],
  ])('tells what was carried out when %s', (_, errors, paths) => {
    const applied = [previews[0], previews[2]];
    const done = carriedOut(applied, { done: paths.length, errors });
    expect(done.map((p) => p.path)).toEqual(paths);
  });

  it('counts a name shared by a failed file as failed for every file of that name', () => {
    const twins = [preview('/p/x/a b.jpg', 'a b.jpg', 'a_b.jpg'), preview('/p/y/a b.jpg', 'a b.jpg', 'a_b.jpg')];
    expect(carriedOut(twins, { done: 1, errors: ['a b.jpg: File exists (os error 17)'] })).toEqual([]);
  });

  it('keeps each renamed file under its scanned path, through renames again and again', () => {
    const scanned = [fileEntry('/p/a b.jpg', { size: 7 }), fileEntry('/p/c.jpg')];
    let renamed = recordRenames(new Map(), scanned, [previews[0]]);
    let files = withRenames(scanned, renamed);
    expect(files.map((f) => [f.path, f.name, f.size])).toEqual([
      ['/p/a_b.jpg', 'a_b.jpg', 7],
      ['/p/c.jpg', 'c.jpg', 0],
    ]);
    renamed = recordRenames(renamed, files, [preview('/p/a_b.jpg', 'a_b.jpg', 'file_0001.jpg')]);
    files = withRenames(scanned, renamed);
    expect(files.map((f) => f.path)).toEqual(['/p/file_0001.jpg', '/p/c.jpg']);
    expect([...renamed.keys()]).toEqual(['/p/a b.jpg']);
  });

  it('sums up the previews and the result', () => {
    expect(summaryLine(previews)).toBe('3 files · 2 will change');
    expect(summaryLine([])).toBe('0 files · 0 will change');
    expect(resultText({ done: 2, errors: [] })).toBe('Renamed 2 files.');
    expect(resultText({ done: 0, errors: ['a', 'b'] })).toBe('Renamed 0 files. 2 errors.');
    // Why the batch cannot be undone is said in words, and is not counted as a file's error.
    const unlogged = unrecordedError('renames');
    expect(resultText({ done: 2, errors: [unlogged] })).toBe(`Renamed 2 files. ${unlogged}`);
    expect(resultText({ done: 1, errors: [unlogged, 'a'] })).toBe(`Renamed 1 files. 1 errors. ${unlogged}`);
  });
});

describe('files by category worked out in slices', () => {
  it('count each category and keep its first files in scan order', () => {
    const plain = Object.fromEntries(
      RENAME_CATEGORIES.map((category) => {
        const files = SCANNED_FILES.filter((f) => f.category === category);
        return [category, { count: files.length, first: files.slice(0, PREVIEW_FILES) }];
      }),
    );
    expectSlicedToEqual(filesByCategoryJob(SCANNED_FILES), plain);
  });
});
