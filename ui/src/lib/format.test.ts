import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { categoryColor, formatBytes, formatDate } from './format';

describe('formatBytes', () => {
  it.each([
    [0, undefined, '0 B'],
    [1, undefined, '1 B'],
    [1000, undefined, '1000 B'],
    [1024, undefined, '1 KB'],
    [1536, undefined, '1.5 KB'],
    [1536, 0, '2 KB'],
    // The unit is chosen before rounding, so this stays in KB.
    [1048575, undefined, '1024 KB'],
    [1048576, undefined, '1 MB'],
    [5 * 1024 ** 3 + 300 * 1024 ** 2, 2, '5.29 GB'],
    [3 * 1024 ** 4, undefined, '3 TB'],
    [2048 * 1024 ** 4, undefined, '2048 TB'],
  ])('formatBytes(%s, %s) is %s', (bytes, decimals, text) => {
    expect(formatBytes(bytes, decimals)).toBe(text);
  });
});

describe('formatDate', () => {
  beforeAll(() => {
    vi.stubEnv('TZ', 'America/New_York');
  });
  afterAll(() => {
    vi.unstubAllEnvs();
  });

  it.each([
    [0, '—'],
    [null, '—'],
    [undefined, '—'],
    // 2024-03-05 12:00 UTC
    [1709640000, '05 Mar 2024'],
    // 2024-03-05 00:30 UTC is still the 4th in New York.
    [1709598600, '04 Mar 2024'],
  ])('formatDate(%s) is %s', (seconds, text) => {
    expect(formatDate(seconds)).toBe(text);
  });
});

describe('categoryColor', () => {
  it.each([
    ['image', '#42a5f5'],
    ['video', '#ab47bc'],
    ['audio', '#26c6da'],
    ['document', '#ef5350'],
    ['archive', '#ffa726'],
    ['other', '#78909c'],
    ['something-new', '#78909c'],
  ])('%s is %s', (category, color) => {
    expect(categoryColor(category)).toBe(color);
  });
});
