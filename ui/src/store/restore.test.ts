import { describe, expect, it } from 'vitest';
import { restoreKept, restoreScanOptions, restoreTemplates } from './restore';
import type { ScanOptions } from '../types/native';

const DEFAULTS: ScanOptions = { skip_system: true, skip_hidden: true, skip_temp: true, extra_exclude: [] };

describe('restoring stored scan options', () => {
  it.each<[string, unknown, ScanOptions]>([
    ['a partial record', { skip_system: false }, { ...DEFAULTS, skip_system: false }],
    ['values of the wrong type', { skip_hidden: 'no', skip_temp: 0, extra_exclude: 'node_modules' }, DEFAULTS],
    [
      'exclusions with stray entries',
      { extra_exclude: ['node_modules', 7, null, '.cache'] },
      { ...DEFAULTS, extra_exclude: ['node_modules', '.cache'] },
    ],
    [
      'a whole record',
      { skip_system: false, skip_hidden: false, skip_temp: false, extra_exclude: ['x'] },
      { skip_system: false, skip_hidden: false, skip_temp: false, extra_exclude: ['x'] },
    ],
    ['not a record at all', [true, false], DEFAULTS],
    ['null', null, DEFAULTS],
  ])('%s', (_, stored, options) => {
    expect(restoreScanOptions(stored, DEFAULTS)).toEqual(options);
  });
});

describe('restoring the other kept fields', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['a theme only it knows', { themeMode: 'blue' }, { themeMode: 'light' }],
    [
      'paths that are not texts',
      { customPath: 5, lastScanPath: { p: '/x' } },
      { customPath: null, lastScanPath: null },
    ],
    ['paths as stored', { customPath: '/home/me', lastScanPath: null }, { customPath: '/home/me', lastScanPath: null }],
    ['a profile without an id', { activeProfile: { name: 'Work' } }, { activeProfile: null }],
    [
      'a profile with odd fields',
      { activeProfile: { id: 'p', name: 'Work', template_id: 3, scan_history: ['/a', 1] } },
      {
        activeProfile: {
          id: 'p',
          name: 'Work',
          emoji: '',
          color: '',
          created_at: 0,
          template_id: null,
          scan_history: ['/a'],
        },
      },
    ],
    ['templates that are not a list', { templates: { id: 't' } }, { templates: [] }],
    // Fields the record lacks keep their initial values: none is returned.
    ['an empty record', {}, {}],
  ])('%s', (_, stored, kept) => {
    expect(restoreKept(stored, { scanOptions: DEFAULTS })).toEqual(kept);
  });

  it('keeps templates and folders that can be used, and the page fields of the right type', () => {
    const stored = [
      {
        id: 'mine',
        name: 'Mine',
        emoji: '🗂️',
        color: '#123456',
        is_builtin: 'yes',
        folders: [
          {
            id: 'a',
            name: 'Docs',
            emoji: '📄',
            color: '#ef5350',
            extensions: ['pdf', 3],
            subfolders: 'none',
            style: 'emoji',
            customImageBytes: [1, 2, 300],
            fluentIconUrl: 'https://x/y.png',
          },
          { id: 'b', emoji: '📁' },
        ],
      },
      { name: 'No id' },
      'junk',
    ];
    expect(restoreTemplates(stored)).toEqual([
      {
        id: 'mine',
        name: 'Mine',
        emoji: '🗂️',
        color: '#123456',
        is_builtin: false,
        folders: [
          {
            id: 'a',
            name: 'Docs',
            emoji: '📄',
            color: '#ef5350',
            extensions: ['pdf'],
            subfolders: [],
            style: 'emoji',
            fluentIconUrl: 'https://x/y.png',
          },
        ],
      },
    ]);
  });
});
