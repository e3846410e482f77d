import { describe, expect, it } from 'vitest';
import { canApply, colorLabel, folderDisplayName, type ThemeChoice } from './themeChoice';

const choice = (over: Partial<ThemeChoice>): ThemeChoice => ({
  style: 'emoji-only',
  source: 'emoji',
  color: '#1a73e8',
  emoji: '📁',
  image: null,
  fluentIcon: null,
  ...over,
});

describe('Folder Theme rules', () => {
  it.each([
    ['', false, choice({ style: 'color' }), false],
    ['/f', true, choice({ style: 'color' }), false],
    ['/f', false, choice({ style: 'color' }), true],
    ['/f', false, choice({ style: 'icon' }), true],
    ['/f', false, choice({}), true],
    ['/f', false, choice({ source: 'custom' }), false],
    ['/f', false, choice({ source: 'custom', image: { bytes: [1] } }), true],
    ['/f', false, choice({ source: '3d' }), false],
    [
      '/f',
      false,
      choice({ source: '3d', fluentIcon: { name: 'Rocket', url: '/fluent-3d/Rocket/3D/rocket_3d.png' } }),
      true,
    ],
  ])('folder %j, applying %s → can apply %s', (folder, applying, c, want) => {
    expect(canApply(folder, applying, c)).toBe(want);
  });

  it.each([
    ['/home/me/Projects', 'Projects'],
    ['/home/me/Projects/', '/home/me/Projects/'],
    ['/', '/'],
  ])('names the folder %j as %j', (path, name) => {
    expect(folderDisplayName(path)).toBe(name);
  });

  it('labels theme colours in any letter case', () => {
    expect(colorLabel('#1A73E8')).toBe('Blue');
    expect(colorLabel('#123456')).toBeUndefined();
  });
});
