import { describe, expect, it } from 'vitest';
import { unrecordedError } from '../test/unrecorded';
import { fileErrors, templateApplyErrors, unrecordedBatch } from './unrecorded';

const renames = unrecordedError('renames');
const moves = unrecordedError('moves');
const waiting =
  '/home/u/.local/share/larkhold/undo.jsonl: the moves were made but cannot be undone until the log can be written: Is a directory (os error 21)';
const fileError = 'a.pdf: File exists (os error 17)';

describe('the undo log entry of a batch', () => {
  it.each<[string, string[], string | null, string[]]>([
    ['none at all', [], null, []],
    ['only file errors', [fileError], null, [fileError]],
    ['renames, alone', [renames], renames, []],
    ['moves, before file errors', [moves, fileError], moves, [fileError]],
    ['moves that wait beside the log', [waiting, fileError], waiting, [fileError]],
    // The native side puts it first; further down it is a file's own error.
    ['the same words behind a file error', [fileError, moves], null, [fileError, moves]],
    // A file of that name failing for its own reason is no such entry.
    [
      'a file named undo.jsonl',
      ['/x/undo.jsonl: Permission denied (os error 13)'],
      null,
      ['/x/undo.jsonl: Permission denied (os error 13)'],
    ],
  ])('is told apart from file errors: %s', (_, errors, entry, rest) => {
    expect(unrecordedBatch(errors)).toBe(entry);
    expect(fileErrors(errors)).toEqual(rest);
  });

  it('comes before the folder errors of a template apply', () => {
    const result = {
      folders_created: [],
      folder_errors: ['/base/Docs: Permission denied (os error 13)'],
      routed: [],
      skipped: 0,
      route_errors: [moves, fileError],
    };
    expect(templateApplyErrors(result)).toEqual([moves, '/base/Docs: Permission denied (os error 13)', fileError]);
    expect(templateApplyErrors({ ...result, route_errors: [fileError] })).toEqual([
      '/base/Docs: Permission denied (os error 13)',
      fileError,
    ]);
  });
});
