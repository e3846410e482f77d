import type { ThemeMode } from '../store/useAppStore';

// Each colour keeps its shade for fills, bars, icons and tints; `text` is the
// shade its words are written in, darker (light mode) where the fill colour
// would not reach 4.5:1 on the page, on table heads and on its own tint.
export const LIGHT_PALETTE = {
  mode: 'light' as const,
  primary: { main: '#1a73e8', dark: '#1557b0', light: '#4285f4', text: '#1557b0' },
  secondary: { main: '#8b5cf6', text: '#6a2ef3' },
  error: { main: '#ea4335', text: '#ba2013' },
  warning: { main: '#f29900', text: '#8f5a00' },
  success: { main: '#34a853', text: '#237138' },
  info: { main: '#1a73e8', text: '#1557b0' },
  background: { default: '#ffffff', paper: '#ffffff' },
  text: { primary: '#1d1d1f', secondary: '#6e6e73', disabled: '#86868b' },
  divider: '#e5e5e7',
  action: { hover: 'rgba(26, 115, 232, 0.06)', selected: 'rgba(26, 115, 232, 0.12)' },
};

// Light colours on dark surfaces already read well: their words keep the colour.
export const DARK_PALETTE = {
  mode: 'dark' as const,
  primary: { main: '#8ab4f8', dark: '#1a73e8', light: '#aecbfa', text: '#8ab4f8' },
  secondary: { main: '#c58af9', text: '#c58af9' },
  error: { main: '#f28b82', text: '#f28b82' },
  warning: { main: '#fdd663', text: '#fdd663' },
  success: { main: '#81c995', text: '#81c995' },
  info: { main: '#8ab4f8', text: '#8ab4f8' },
  background: { default: '#0a0a0c', paper: '#1c1c1e' },
  text: { primary: '#f5f5f7', secondary: '#a1a1a6', disabled: '#6e6e73' },
  divider: '#2c2c2e',
  action: { hover: 'rgba(138, 180, 248, 0.10)', selected: 'rgba(138, 180, 248, 0.20)' },
};

export function surfaceColors(mode: ThemeMode): { sidebar: string; footer: string } {
  return mode === 'dark' ? { sidebar: '#161618', footer: '#141416' } : { sidebar: '#fafafc', footer: '#fafafc' };
}

export function tableHeadColor(mode: ThemeMode): string {
  return mode === 'dark' ? '#141416' : '#f5f5f7';
}

/** The frame's fixed colours beside the palette, by mode. */
export interface Tones {
  /** Text on a filled primary control. */
  onPrimary: string;
  /** A card's or tile's border under the pointer. */
  hoverBorder: string;
  /** An outlined control's border under the pointer. */
  controlHoverBorder: string;
  /** The outline of a text field or select: 3:1 on the page, so the field can be seen. */
  fieldOutline: string;
  scrollThumb: string;
  scrollThumbHover: string;
  tooltip: { background: string; text: string };
}

export function tones(mode: ThemeMode): Tones {
  return mode === 'dark'
    ? {
        onPrimary: '#0a0a0c',
        hoverBorder: '#3a3a3c',
        controlHoverBorder: '#3a3a3c',
        fieldOutline: '#6e6e73',
        scrollThumb: '#2c2c2e',
        scrollThumbHover: '#3a3a3c',
        tooltip: { background: '#f5f5f7', text: '#1d1d1f' },
      }
    : {
        onPrimary: '#ffffff',
        hoverBorder: '#d2d2d7',
        controlHoverBorder: '#c7c7cc',
        fieldOutline: '#8e8e93',
        scrollThumb: '#d2d2d7',
        scrollThumbHover: '#b0b0b5',
        tooltip: { background: '#1d1d1f', text: '#ffffff' },
      };
}

/** Charts draw the same in both modes. */
export const CHART_TONES = {
  /** Words on a coloured box or slice. */
  text: '#ffffff',
  mutedText: 'rgba(255,255,255,0.65)',
  /** The line between two boxes. */
  gap: '#1e1e2e',
} as const;
