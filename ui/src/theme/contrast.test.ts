import { describe, expect, it } from 'vitest';
import { decomposeColor, getContrastRatio } from '@mui/material/styles';
import { DARK_PALETTE, LIGHT_PALETTE } from './palette';
import { over, readableShade, textOnTint } from './contrast';
import { buildTheme } from './theme';

/** Hue in degrees, from the colour's RGB channels. */
function hue(color: string): number {
  const [r, g, b] = decomposeColor(color).values.map((v) => v / 255);
  const max = Math.max(r, g, b);
  const d = max - Math.min(r, g, b);
  if (d === 0) return 0;
  const h = max === r ? ((g - b) / d) % 6 : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return (h * 60 + 360) % 360;
}

describe('readableShade', () => {
  it.each([
    // [colour, background, expected to change]
    ['#1d1d1f', '#ffffff', false],
    ['#ffa726', '#ffffff', true], // archive orange on white: 1.9:1
    ['#26c6da', '#ffffff', true],
    ['#42a5f5', over('#42a5f5', 0.2, '#ffffff'), true],
    ['#8ab4f8', '#1c1c1e', false],
    ['#5c6bc0', '#1c1c1e', true], // indigo on dark paper: too dark, so lighter
    ['#ef5350', over('#ef5350', 0.2, '#1c1c1e'), true],
  ])('%s on %s reaches 4.5:1 keeping its hue', (color, background, changes) => {
    const shade = readableShade(color, background);
    expect(getContrastRatio(shade, background)).toBeGreaterThanOrEqual(4.5);
    expect(shade !== color).toBe(changes);
    if (changes) expect(Math.abs(hue(shade) - hue(color))).toBeLessThan(2);
  });
});

describe('the palette', () => {
  const surfaces = (p: typeof LIGHT_PALETTE | typeof DARK_PALETTE, main: string) => [
    p.background.default,
    p.background.paper,
    over(main, 0.18, p.background.paper),
  ];
  it.each([
    ['light', LIGHT_PALETTE],
    ['dark', DARK_PALETTE],
  ] as const)('%s: every colour writes its words at 4.5:1 on the page, the paper and its own tint', (_, p) => {
    for (const name of ['primary', 'secondary', 'error', 'warning', 'success', 'info'] as const) {
      const { main, text } = p[name];
      for (const surface of surfaces(p, main)) {
        expect(getContrastRatio(text, surface), `${name} ${text} on ${surface}`).toBeGreaterThanOrEqual(4.5);
      }
      expect(Math.abs(hue(text) - hue(main)), name).toBeLessThan(3);
    }
    expect(getContrastRatio(p.text.secondary, p.background.paper)).toBeGreaterThanOrEqual(4.5);
  });
});

describe('textOnTint', () => {
  it('answers the same shade again for the same colour and mode, and differs by mode', () => {
    const light = textOnTint('#ffa726', 'light', 0.2);
    expect(textOnTint('#ffa726', 'light', 0.2)).toBe(light);
    expect(textOnTint('#ffa726', 'dark', 0.2)).not.toBe(light);
  });
});

describe('tinted chips', () => {
  it.each(['light', 'dark'] as const)('%s: a clickable chip keeps its words readable when hovered', (mode) => {
    const theme = buildTheme(mode);
    const overrides = theme.components?.MuiChip?.styleOverrides as Record<string, Record<string, unknown>>;
    const paper = theme.palette.background.paper;
    for (const slot of ['colorPrimary', 'colorSuccess', 'colorWarning', 'colorError']) {
      const chip = overrides[slot];
      const hovered = chip['&.MuiChip-clickable:hover, &.MuiChip-clickable.Mui-focusVisible'] as
        { backgroundColor: string } | undefined;
      expect(hovered, slot).toBeDefined();
      const { values } = decomposeColor(hovered!.backgroundColor);
      const background = over(rgbHex(values), values[3] ?? 1, paper);
      expect(getContrastRatio(chip.color as string, background), slot).toBeGreaterThanOrEqual(4.5);
    }
  });
});

function rgbHex([r, g, b]: number[]): string {
  return '#' + [r, g, b].map((v) => Math.round(v).toString(16).padStart(2, '0')).join('');
}
