import { alpha, createTheme, darken, type Theme } from '@mui/material/styles';
import type { ThemeMode } from '../store/useAppStore';
import { DARK_PALETTE, LIGHT_PALETTE, surfaceColors, tableHeadColor, tones } from './palette';

declare module '@mui/material/styles' {
  // The shade a colour's words are written in (see palette.ts).
  interface PaletteColor {
    text: string;
  }
  interface SimplePaletteColorOptions {
    text?: string;
  }
}

export const FONT_FAMILY = [
  '"SF Pro Display"',
  '"Inter"',
  '-apple-system',
  'BlinkMacSystemFont',
  '"Segoe UI"',
  'sans-serif',
].join(', ');

export function buildTheme(mode: ThemeMode): Theme {
  const dark = mode === 'dark';
  const p = dark ? DARK_PALETTE : LIGHT_PALETTE;
  const surface = surfaceColors(mode);
  const tone = tones(mode);
  const primary = p.primary.main;
  // Light-mode tint strength per colour; dark mode uses one value for all.
  const tint = (light: number) => (dark ? 0.18 : light);
  // Tinted in the colour, written in its text shade.
  // A clickable one deepens its tint when hovered or focused: MUI's own hover
  // fills it with the colour's dark shade, under which its words vanish.
  const chipTint = (color: { main: string; text: string }, light: number) => ({
    backgroundColor: alpha(color.main, tint(light)),
    color: color.text,
    border: `1px solid ${alpha(color.main, 0.25)}`,
    '&.MuiChip-clickable:hover, &.MuiChip-clickable.Mui-focusVisible': {
      backgroundColor: alpha(color.main, dark ? 0.22 : Math.min(light * 1.8, 0.18)),
    },
  });
  const alertTint = (color: { main: string; text: string }, light: number) => ({
    backgroundColor: alpha(color.main, dark ? 0.12 : light),
    color: color.text,
    border: `1px solid ${alpha(color.main, 0.2)}`,
  });

  return createTheme({
    palette: p,
    shape: { borderRadius: 12 },
    typography: {
      fontFamily: FONT_FAMILY,
      fontSize: 13,
      h1: { fontWeight: 600, letterSpacing: '-0.025em' },
      h2: { fontWeight: 600, letterSpacing: '-0.025em' },
      h3: { fontWeight: 600, letterSpacing: '-0.022em' },
      h4: { fontWeight: 600, letterSpacing: '-0.02em' },
      h5: { fontWeight: 600, letterSpacing: '-0.018em' },
      h6: { fontWeight: 600, letterSpacing: '-0.015em' },
      button: { textTransform: 'none', fontWeight: 500, letterSpacing: 0 },
      body1: { letterSpacing: '-0.005em' },
      body2: { letterSpacing: '-0.005em' },
    },
    components: {
      MuiCssBaseline: {
        styleOverrides: {
          '*::-webkit-scrollbar': { width: 10, height: 10 },
          '*::-webkit-scrollbar-track': { background: 'transparent' },
          '*::-webkit-scrollbar-thumb': {
            background: tone.scrollThumb,
            borderRadius: 5,
          },
          '*::-webkit-scrollbar-thumb:hover': { background: tone.scrollThumbHover },
        },
      },
      MuiDrawer: {
        styleOverrides: {
          paper: { backgroundColor: surface.sidebar, borderRight: `1px solid ${p.divider}` },
        },
      },
      MuiPaper: { styleOverrides: { root: { backgroundImage: 'none' } } },
      // Keyboard focus shows a ring on every control; the pointer never does.
      MuiButtonBase: {
        styleOverrides: {
          root: {
            '&.Mui-focusVisible': { outline: `2px solid ${primary}`, outlineOffset: -2 },
          },
        },
      },
      MuiCard: {
        styleOverrides: {
          root: {
            backgroundImage: 'none',
            backgroundColor: p.background.paper,
            border: `1px solid ${p.divider}`,
            boxShadow: 'none',
            transition: 'border-color 0.18s, box-shadow 0.18s',
            '&:hover': { borderColor: tone.hoverBorder },
          },
        },
      },
      MuiButton: {
        defaultProps: { disableElevation: true },
        styleOverrides: {
          root: {
            borderRadius: 999,
            fontWeight: 500,
            paddingLeft: 18,
            paddingRight: 18,
            variants: [
              {
                props: { size: 'small' },
                style: { paddingLeft: 12, paddingRight: 12, fontSize: 12 },
              },
              {
                props: { variant: 'contained', color: 'primary' },
                style: {
                  backgroundColor: primary,
                  color: tone.onPrimary,
                  '&:hover': { backgroundColor: dark ? p.primary.light : p.primary.dark },
                },
              },
              {
                props: { variant: 'outlined' },
                style: {
                  borderColor: p.divider,
                  color: p.text.primary,
                  '&:hover': {
                    borderColor: tone.controlHoverBorder,
                    backgroundColor: p.action.hover,
                  },
                },
              },
              // Outlined buttons of a named colour keep it (Keep, Delete, Clear…).
              ...(['primary', 'secondary', 'success', 'warning', 'error'] as const).map((color) => {
                const { main, text } = p[color];
                return {
                  props: { variant: 'outlined' as const, color },
                  style: {
                    borderColor: alpha(main, 0.5),
                    color: text,
                    '&:hover': { borderColor: main, backgroundColor: alpha(main, 0.08) },
                  },
                };
              }),
              // White words on red or green need the darker shade under them.
              ...(dark
                ? []
                : (['success', 'error'] as const).map((color) => ({
                    props: { variant: 'contained' as const, color },
                    style: {
                      backgroundColor: p[color].text,
                      color: '#ffffff',
                      '&:hover': { backgroundColor: darken(p[color].text, 0.15) },
                    },
                  }))),
              {
                props: { variant: 'text' },
                style: {
                  color: p.text.secondary,
                  '&:hover': { backgroundColor: p.action.hover, color: p.text.primary },
                },
              },
            ],
          },
        },
      },
      MuiListItemButton: {
        styleOverrides: {
          root: {
            borderRadius: 8,
            margin: '1px 6px',
            padding: '8px 10px',
            transition: 'background-color 0.15s',
            '&:hover': { backgroundColor: p.action.hover },
            '&.Mui-selected': {
              backgroundColor: dark ? 'rgba(138, 180, 248, 0.20)' : 'rgba(26, 115, 232, 0.10)',
              color: p.primary.text,
              '& .MuiListItemIcon-root': { color: primary },
              '&:hover': {
                backgroundColor: dark ? 'rgba(138, 180, 248, 0.26)' : 'rgba(26, 115, 232, 0.14)',
              },
            },
            '&.Mui-disabled': { opacity: 0.4 },
          },
        },
      },
      MuiListItemIcon: {
        styleOverrides: { root: { minWidth: 36, color: p.text.secondary } },
      },
      MuiTooltip: {
        styleOverrides: {
          tooltip: {
            backgroundColor: tone.tooltip.background,
            color: tone.tooltip.text,
            fontSize: 12,
            fontWeight: 500,
            padding: '6px 10px',
            borderRadius: 6,
          },
          arrow: { color: tone.tooltip.background },
        },
      },
      MuiTableCell: {
        styleOverrides: {
          root: { borderColor: p.divider },
          head: {
            backgroundColor: tableHeadColor(mode),
            color: p.text.secondary,
            fontWeight: 600,
            fontSize: 11,
            letterSpacing: '0.05em',
          },
        },
      },
      MuiTabs: {
        styleOverrides: {
          root: { borderBottom: `1px solid ${p.divider}`, minHeight: 40 },
          indicator: { backgroundColor: primary, height: 2, borderRadius: 2 },
        },
      },
      MuiTab: {
        styleOverrides: {
          root: {
            textTransform: 'none',
            fontWeight: 500,
            fontSize: 13,
            minHeight: 40,
            color: p.text.secondary,
            '&.Mui-selected': { color: primary, fontWeight: 600 },
          },
        },
      },
      MuiChip: {
        styleOverrides: {
          root: { fontWeight: 500, fontSize: 11, borderRadius: 6 },
          colorPrimary: chipTint(p.primary, 0.1),
          colorSuccess: chipTint(p.success, 0.12),
          colorWarning: chipTint(p.warning, 0.14),
          colorError: chipTint(p.error, 0.1),
        },
      },
      MuiAlert: {
        styleOverrides: {
          root: {
            variants: [
              { props: { variant: 'standard', severity: 'success' }, style: alertTint(p.success, 0.08) },
              { props: { variant: 'standard', severity: 'warning' }, style: alertTint(p.warning, 0.1) },
              { props: { variant: 'standard', severity: 'error' }, style: alertTint(p.error, 0.08) },
              { props: { variant: 'standard', severity: 'info' }, style: alertTint(p.primary, 0.08) },
              // Filled alerts (the toasts' results) carry white words: red and green sit on their text shades.
              ...(dark
                ? []
                : (['success', 'error'] as const).map((severity) => ({
                    props: { variant: 'filled' as const, severity },
                    style: { backgroundColor: p[severity].text, color: '#ffffff' },
                  }))),
            ],
          },
        },
      },
      MuiStepIcon: {
        styleOverrides: {
          root: {
            color: p.divider,
            '&.Mui-active': { color: primary },
            '&.Mui-completed': { color: p.success.main },
          },
        },
      },
      MuiLinearProgress: {
        styleOverrides: {
          root: { backgroundColor: alpha(primary, 0.12), height: 4, borderRadius: 4 },
          bar: { backgroundColor: primary },
        },
      },
      MuiAccordion: {
        styleOverrides: {
          root: {
            backgroundColor: p.background.paper,
            border: `1px solid ${p.divider}`,
            boxShadow: 'none',
            '&::before': { display: 'none' },
          },
        },
      },
      MuiToggleButton: {
        styleOverrides: {
          root: {
            textTransform: 'none',
            borderColor: p.divider,
            color: p.text.secondary,
            fontWeight: 500,
            '&.Mui-selected': {
              backgroundColor: alpha(primary, dark ? 0.18 : 0.1),
              color: p.primary.text,
              borderColor: alpha(primary, 0.4),
              '&:hover': { backgroundColor: alpha(primary, dark ? 0.24 : 0.16) },
            },
          },
        },
      },
      MuiOutlinedInput: {
        styleOverrides: {
          root: {
            borderRadius: 8,
            '& .MuiOutlinedInput-notchedOutline': { borderColor: tone.fieldOutline },
            '&:hover .MuiOutlinedInput-notchedOutline': { borderColor: p.text.secondary },
            '&.Mui-focused .MuiOutlinedInput-notchedOutline': {
              borderColor: primary,
              borderWidth: 1,
            },
          },
        },
      },
      MuiSelect: {
        styleOverrides: { icon: { color: p.text.secondary } },
      },
      MuiMenu: {
        styleOverrides: {
          paper: {
            backgroundColor: p.background.paper,
            border: `1px solid ${p.divider}`,
            boxShadow: dark ? '0 8px 32px rgba(0,0,0,0.6)' : '0 8px 32px rgba(15,23,42,0.10)',
          },
        },
      },
      MuiDialog: {
        styleOverrides: {
          paper: {
            backgroundColor: p.background.paper,
            backgroundImage: 'none',
            border: `1px solid ${p.divider}`,
            borderRadius: 14,
          },
        },
      },
    },
  });
}

const builtThemes: Partial<Record<ThemeMode, Theme>> = {};

/** The theme of a mode, built on first use and kept for the page's lifetime. */
export function themeFor(mode: ThemeMode): Theme {
  return (builtThemes[mode] ??= buildTheme(mode));
}
