import { describe, expect, it, vi } from 'vitest';
import type { TemplateFolderNode } from '../types/templates';
import { alphaColor, darkenColor, lightenColor, parseHexColor } from './colors';
import { findEmojiCollection } from './emojiCollections';
import { folderSvg } from './folderArtwork';
import { folderThemesByPath, templateKeyOf, themeCreatedFolders } from './folderThemes';

describe('colour functions', () => {
  it.each([
    ['#abc', [170, 187, 204]],
    ['#aabbcc', [170, 187, 204]],
    ['1a73e8', [26, 115, 232]],
    ['#FFFFFF', [255, 255, 255]],
    ['#zzzzzz', [0, 0, 0]],
    ['', [0, 0, 0]],
  ])('parseHexColor(%s)', (color, rgb) => {
    expect(parseHexColor(color)).toEqual(rgb);
  });

  it.each([
    [lightenColor, '#000000', 0.55, 'rgb(140,140,140)'],
    [lightenColor, '#ffffff', 0.3, 'rgb(255,255,255)'],
    [lightenColor, '#5c6bc0', 0.5, 'rgb(174,181,224)'],
    [darkenColor, '#ffffff', 0.28, 'rgb(184,184,184)'],
    [darkenColor, '#000000', 0.5, 'rgb(0,0,0)'],
    // 1 × 0.5 = 0.5 goes up to 1.
    [darkenColor, '#010101', 0.5, 'rgb(1,1,1)'],
  ])('%o(%s, %s) = %s', (fn, color, t, want) => {
    expect(fn(color, t)).toBe(want);
  });

  it('alphaColor keeps the channels and adds the alpha', () => {
    expect(alphaColor('#1a73e8', 0.5)).toBe('rgba(26,115,232,0.5)');
  });
});

describe('findEmojiCollection', () => {
  it.each([
    ['📁', 'Classic'],
    ['📜', 'Classic'],
    ['📕', 'Books'],
    ['🍤', 'Food'],
    ['🧑\u200d🎄', 'Holidays'],
    ['🦄', 'Pets & Animals'],
    ['x', 'Classic'],
    ['', 'Classic'],
  ])('%s is in %s', (emoji, name) => {
    expect(findEmojiCollection(emoji)).toBe(name);
  });
});

describe('folderSvg', () => {
  it('draws a 256 × 232 folder in the colour without an emoji, its ids ending in _fi', () => {
    const svg = folderSvg('#000000');
    expect(svg).toMatch(/^<svg [^>]*width="256" height="232"/);
    const ids = [...svg.matchAll(/id="([^"]+)"/g)].map((m) => m[1]);
    expect(ids.sort()).toEqual(['back_fi', 'bsh_fi', 'clip_fi', 'ds_fi', 'face_fi', 'gloss_fi', 'tab_fi']);
    expect(svg).toContain('rgb(140,140,140)'); // the face's top, lightened by 0.55
    expect(svg).not.toContain('<text');
  });
});

const node = (name: string, extra: Partial<TemplateFolderNode> = {}, subfolders: TemplateFolderNode[] = []) =>
  ({ id: name, name, emoji: '📁', color: '#123456', extensions: [], subfolders, ...extra }) as TemplateFolderNode;

describe('themeCreatedFolders', () => {
  const tree = [
    node('Pictures', { style: 'color', emoji: '📸' }, [
      node('Camera Roll', { fluentIconUrl: '/fluent-3d/Camera/3D/camera_3d.png' }),
    ]),
    node('Docs', { customImageBytes: [1, 2, 3] }),
  ];

  it('keys template folders by their lower-case path, a missing style read as icon-only', () => {
    const themes = folderThemesByPath(tree);
    expect([...themes.keys()]).toEqual(['pictures', 'pictures/camera roll', 'docs']);
    expect(themes.get('pictures')?.style).toBe('color');
    expect(themes.get('pictures/camera roll')).toMatchObject({
      style: 'icon-only',
      fluentIconUrl: '/fluent-3d/Camera/3D/camera_3d.png',
    });
  });

  it.each([
    ['/home/me/Sorted', '/home/me/Sorted/Pictures', 'pictures'],
    ['/home/me/Sorted/', '/home/me/Sorted/Pictures/Camera Roll', 'pictures/camera roll'],
    ['/home/me/sorted', '/HOME/ME/SORTED/PICTURES', 'pictures'],
    ['/home/me/Sorted', '/home/me/Sorted', null],
    ['/home/me/Sorted', '/home/me/Sorted/', null],
    ['/home/me/Sorted', '/home/me/SortedX/Pictures', null],
    ['/home/me/Sorted', '/elsewhere/Pictures', null],
    ['/', '/Docs', 'docs'],
  ])('base %s, created %s → %s', (base, created, key) => {
    expect(templateKeyOf(base, created)).toBe(key);
  });

  it('themes each created folder below the base with its own theme and swallows failures', async () => {
    const apply = vi.fn(async (path: string) => {
      if (path.endsWith('Docs')) throw new Error('no network');
    });
    await themeCreatedFolders(
      '/base',
      ['/base/Pictures', '/base/Pictures/Camera Roll', '/base/Docs', '/base', '/other/Docs', '/base/Unknown'],
      tree,
      apply,
    );
    expect(apply.mock.calls).toEqual([
      ['/base/Pictures', '#123456', '📸', 'color', undefined, undefined],
      ['/base/Pictures/Camera Roll', '#123456', '📁', 'icon-only', undefined, '/fluent-3d/Camera/3D/camera_3d.png'],
      ['/base/Docs', '#123456', '📁', 'icon-only', [1, 2, 3], undefined],
    ]);
  });
});
