import { describe, expect, it } from 'vitest';
import { errorText } from './errors';

describe('errorText', () => {
  it.each<[string, unknown, string]>([
    [
      'an error shows its message, without its kind',
      new TypeError('Failed to fetch icon (404)'),
      'Failed to fetch icon (404)',
    ],
    [
      'a native refusal is already its text',
      '/x: Permission denied (os error 13)',
      '/x: Permission denied (os error 13)',
    ],
    ['an error without a message falls back to its kind', new Error(''), 'Error'],
    ['a message that is not text is not taken', { message: 42 }, '[object Object]'],
    ['nothing at all', undefined, 'undefined'],
  ])('%s', (_, err, text) => {
    expect(errorText(err)).toBe(text);
  });
});
