import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { FLUENT_ICON_SETS } from '../src/icons/vocabularies';
import { artworkFileFor, codePointStems, emojiByName } from './fluentArtwork';
import { artworkPackage } from './fluentIconsPlugin';

describe('3D icon artwork', () => {
  it('finds a picture for every icon name of the sets', () => {
    const { assets, files, emojis } = artworkPackage();
    const missing: string[] = [];
    for (const icon of FLUENT_ICON_SETS.flatMap((s) => s.icons)) {
      const file = artworkFileFor(icon.name, emojis, files);
      if (!file || !existsSync(join(assets, file))) missing.push(icon.name);
    }
    expect(missing).toEqual([]);
  });

  it('matches names case-blind, through the overrides, with or without the emoji selector', () => {
    const emojis = emojiByName({
      '📁': { name: 'file folder' },
      '☃️': { name: 'snowman' },
      '🏎️': { name: 'racing car' },
    });
    const files = new Set(['1f4c1.webp', '2603.webp', '1f3ce-fe0f.webp']);
    expect(artworkFileFor('File folder', emojis, files)).toBe('1f4c1.webp');
    expect(artworkFileFor('Snowman', emojis, files)).toBe('2603.webp');
    expect(artworkFileFor('Sports car', emojis, files)).toBe('1f3ce-fe0f.webp');
    expect(artworkFileFor('Pages', emojis, files)).toBeNull();
    expect(codePointStems('#️⃣')).toEqual(['0023-fe0f-20e3', '0023-20e3']);
  });
});
