import { darken, decomposeColor, getContrastRatio, getLuminance, lighten, recomposeColor } from '@mui/material/styles';
import type { ThemeMode } from '../store/useAppStore';
import { DARK_PALETTE, LIGHT_PALETTE } from './palette';

/** WCAG 2.1 AA for body text. */
export const TEXT_CONTRAST = 4.5;

/** `color` laid at `opacity` over the solid `background`. */
export function over(color: string, opacity: number, background: string): string {
  const top = decomposeColor(color).values;
  const bottom = decomposeColor(background).values;
  const values = [0, 1, 2].map((i) => Math.round(top[i] * opacity + bottom[i] * (1 - opacity)));
  return recomposeColor({ type: 'rgb', values: values as [number, number, number] });
}

/**
 * The shade of `color` its words are written in on `background`: the colour
 * itself when it reads well enough, else darker (on a light background) or
 * lighter (on a dark one) in steps, keeping its hue.
 */
export function readableShade(color: string, background: string, target = TEXT_CONTRAST): string {
  const towardsLight = getLuminance(background) < 0.5;
  let shade = color;
  for (let step = 1; step <= 20 && getContrastRatio(shade, background) < target; step++) {
    shade = towardsLight ? lighten(color, step * 0.05) : darken(color, step * 0.05);
  }
  return shade;
}

const shades = new Map<string, string>();

/**
 * The text shade of a data colour (a category, a folder's colour) written on
 * its own tint (`tint` opacity, 0 for none) over the paper of `mode`.
 * Answers are kept: lists ask for the same few colours row after row.
 */
export function textOnTint(color: string, mode: ThemeMode, tint = 0): string {
  const key = `${color}|${mode}|${tint}`;
  let shade = shades.get(key);
  if (shade === undefined) {
    const paper = (mode === 'dark' ? DARK_PALETTE : LIGHT_PALETTE).background.paper;
    shade = readableShade(color, tint > 0 ? over(color, tint, paper) : paper);
    shades.set(key, shade);
  }
  return shade;
}
