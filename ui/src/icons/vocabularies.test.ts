import { describe, expect, it } from 'vitest';
import {
  DEFAULT_EMOJI_COLLECTION,
  DEFAULT_FLUENT_ICON_SET,
  EMOJI_COLLECTIONS,
  FLUENT_ICON_SETS,
  THEME_COLORS,
  fluentIconFileName,
  fluentIconUrl,
} from './vocabularies';

describe('icon vocabularies', () => {
  it('lists the collections and sets in tab order, the defaults first', () => {
    expect(EMOJI_COLLECTIONS[0].name).toBe(DEFAULT_EMOJI_COLLECTION);
    expect(FLUENT_ICON_SETS[0].name).toBe(DEFAULT_FLUENT_ICON_SET);
    expect(EMOJI_COLLECTIONS.map((c) => [c.name, c.emojis.length])).toEqual([
      ['Classic', 22],
      ['Books', 16],
      ['Work & Office', 26],
      ['Money & Finance', 19],
      ['Media & Photos', 22],
      ['Travel', 44],
      ['Food', 49],
      ['Fruits', 33],
      ['Drinks', 18],
      ['Pets & Animals', 100],
      ['Nature', 58],
      ['Sports', 44],
      ['Hearts', 27],
      ['Stars & Sparkle', 23],
      ['Symbols', 49],
      ['Faces & Emotions', 114],
      ['Hands & People', 52],
      ['Tech & Science', 36],
      ['Education', 36],
      ['Home & Life', 48],
      ['Music', 21],
      ['Holidays', 42],
    ]);
    expect(FLUENT_ICON_SETS.map((s) => [s.name, s.icons.length])).toEqual([
      ['Files & Books', 29],
      ['Work & Office', 22],
      ['Money & Finance', 16],
      ['Tech', 25],
      ['Travel', 34],
      ['Food', 35],
      ['Fruits', 30],
      ['Drinks', 14],
      ['Pets & Animals', 58],
      ['Nature', 41],
      ['Sports', 28],
      ['Hearts & Stars', 23],
      ['Symbols', 19],
      ['Faces', 17],
      ['Music', 17],
    ]);
    expect(THEME_COLORS).toHaveLength(18);
    expect(THEME_COLORS[1]).toEqual({ label: 'Blue', color: '#1a73e8' });
  });

  it('keeps joined emoji sequences as one emoji', () => {
    const tech = EMOJI_COLLECTIONS.find((c) => c.name === 'Tech & Science')!;
    expect(tech.emojis).toContain('👨\u200d🚀');
    const holidays = EMOJI_COLLECTIONS.find((c) => c.name === 'Holidays')!;
    expect(holidays.emojis).toContain('🧑\u200d🎄');
  });

  it.each([
    ['Rolled-up newspaper', '/fluent-3d/Rolled-up%20newspaper/3D/rolled_up_newspaper_3d.png'],
    ['1st place medal', '/fluent-3d/1st%20place%20medal/3D/1st_place_medal_3d.png'],
    ['T-rex', '/fluent-3d/T-rex/3D/t_rex_3d.png'],
    ['Globe showing Europe-Africa', '/fluent-3d/Globe%20showing%20Europe-Africa/3D/globe_showing_europe_africa_3d.png'],
  ])('gives %s the address %s', (name, url) => {
    expect(fluentIconUrl(name)).toBe(url);
  });

  it('gives every icon a lower-case file name ending in _3d.png, and its address', () => {
    for (const set of FLUENT_ICON_SETS) {
      for (const icon of set.icons) {
        expect(fluentIconFileName(icon.name)).toMatch(/^[a-z0-9]+(_[a-z0-9]+)*_3d\.png$/);
        expect(icon.url).toBe(fluentIconUrl(icon.name));
      }
    }
  });
});
