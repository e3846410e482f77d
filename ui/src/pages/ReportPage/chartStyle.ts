import type { Theme } from '@mui/material/styles';

/** Tooltip and grid colours of the charts, following the theme's mode. */
export function chartStyle(theme: Theme) {
  return {
    grid: theme.palette.divider,
    axis: theme.palette.text.secondary,
    tooltip: {
      background: theme.palette.background.paper,
      border: `1px solid ${theme.palette.divider}`,
      borderRadius: 8,
      fontSize: 12,
      color: theme.palette.text.primary,
    },
    tooltipLabel: { color: theme.palette.text.primary, fontWeight: 600 },
  };
}
