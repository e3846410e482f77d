import { describe, expect, it } from 'vitest';
import { DEFAULT_TEMPLATES } from '../../templates/defaultTemplates';
import { buildMoveRules, countCategories, flattenTemplateFolders } from './quickMove';

describe('flattenTemplateFolders', () => {
  it('lists every folder in pre-order with its path and label', () => {
    const personal = DEFAULT_TEMPLATES.find((t) => t.id === 'personal')!;
    const options = flattenTemplateFolders(personal.folders);
    expect(options.slice(0, 5)).toEqual([
      { path: 'Pictures', label: '📸 Pictures' },
      { path: 'Pictures/Camera Roll', label: '📷 Pictures / Camera Roll' },
      { path: 'Pictures/Screenshots', label: '🖼️ Pictures / Screenshots' },
      { path: 'Pictures/Wallpapers', label: '🌄 Pictures / Wallpapers' },
      { path: 'Videos', label: '🎬 Videos' },
    ]);
    expect(options).toHaveLength(19);
  });
});

describe('buildMoveRules', () => {
  const none = { image: '', video: '', audio: '', document: '', archive: '', other: '' };

  it('makes one rule per mapped category, in category order', () => {
    const rules = buildMoveRules(
      { ...none, document: 'Documents/PDFs', image: 'Images' },
      '/home/me/Sorted',
      'leaf',
      '/home/me',
    );
    expect(rules).toEqual([
      {
        category: 'image',
        extensions: [],
        destination: '/home/me/Sorted/Images',
        preserve_structure: 'leaf',
        source_root: '/home/me',
      },
      {
        category: 'document',
        extensions: [],
        destination: '/home/me/Sorted/Documents/PDFs',
        preserve_structure: 'leaf',
        source_root: '/home/me',
      },
    ]);
  });

  it.each([
    ['/media/me/Backups/', 'Images', '/media/me/Backups/Images'],
    ['/', 'Images', '/Images'],
  ])('joins %j and %j as %j', (destination, folder, want) => {
    expect(buildMoveRules({ ...none, image: folder }, destination, 'none', null)[0].destination).toBe(want);
  });

  it('leaves source_root out without a root, and makes no rule when everything is skipped', () => {
    expect(buildMoveRules({ ...none, other: 'Misc' }, '/d', 'full', null)[0]).not.toHaveProperty('source_root');
    expect(buildMoveRules(none, '/d', 'leaf', '/r')).toEqual([]);
  });
});

describe('countCategories', () => {
  it('counts every scanned file, temporary ones too', () => {
    expect(countCategories([{ category: 'image' }, { category: 'image' }, { category: 'other' }])).toEqual({
      image: 2,
      other: 1,
    });
  });
});
