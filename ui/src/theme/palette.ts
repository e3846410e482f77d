import type { ThemeMode } from '../store/useAppStore';

export const LIGHT_PALETTE = {
  mode: 'light' as const,
  primary: { main: '#1a73e8', dark: '#1557b0', light: '#4285f4' },
  secondary: { main: '#8b5cf6' },
  error: { main: '#ea4335' },
  warning: { main: '#f29900' },
  success: { main: '#34a853' },
  info: { main: '#1a73e8' },
  background: { default: '#ffffff', paper: '#ffffff' },
  text: { primary: '#1d1d1f', secondary: '#6e6e73', disabled: '#86868b' },
  divider: '#e5e5e7',
  action: { hover: 'rgba(26, 115, 232, 0.06)', selected: 'rgba(26, 115, 232, 0.12)' },
};

export const DARK_PALETTE = {
  mode: 'dark' as const,
  primary: { main: '#8ab4f8', dark: '#1a73e8', light: '#aecbfa' },
  secondary: { main: '#c58af9' },
  error: { main: '#f28b82' },
  warning: { main: '#fdd663' },
  success: { main: '#81c995' },
  info: { main: '#8ab4f8' },
  background: { default: '#0a0a0c', paper: '#1c1c1e' },
  text: { primary: '#f5f5f7', secondary: '#a1a1a6', disabled: '#6e6e73' },
  divider: '#2c2c2e',
  action: { hover: 'rgba(138, 180, 248, 0.10)', selected: 'rgba(138, 180, 248, 0.20)' },
};

export function surfaceColors(mode: ThemeMode): { sidebar: string; footer: string } {
  return mode === 'dark'
    ? { sidebar: '#161618', footer: '#141416' }
    : { sidebar: '#fafafc', footer: '#fafafc' };
}

export function tableHeadColor(mode: ThemeMode): string {
  return mode === 'dark' ? '#141416' : '#f5f5f7';
}
