import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import type { SxProps, Theme } from '@mui/material/styles';
import { FONT_SIZE, VISUALLY_HIDDEN } from '../theme/type';

export interface PageHeaderProps {
  /** The page's one level-one heading. */
  title: ReactNode;
  /** The line under the title. */
  subtitle?: ReactNode;
  /**
   * "large" for the pages that open with a bigger title (Home, Dashboard);
   * "caption" for a page whose only title is a small upper-case caption over a column (Templates).
   */
  size?: 'large' | 'page' | 'caption';
  /** The title's weight; pages of the default size use 700 unless their design says otherwise. */
  weight?: 600 | 700 | 800;
  /** An icon or mark before the title block. */
  icon?: ReactNode;
  /** Beside the title on its line (a status chip). */
  adornment?: ReactNode;
  /** At the right end (the page's main buttons). */
  actions?: ReactNode;
  /** The title is only for assistive tools: the page shows no title in this state. */
  hidden?: boolean;
  sx?: SxProps<Theme>;
}

/** A page's title, the line under it and what stands beside them. */
export default function PageHeader({
  title,
  subtitle,
  size = 'page',
  weight,
  icon,
  adornment,
  actions,
  hidden = false,
  sx,
}: PageHeaderProps) {
  if (hidden) {
    return (
      <Typography component="h1" sx={VISUALLY_HIDDEN}>
        {title}
      </Typography>
    );
  }
  if (size === 'caption') {
    return (
      <Typography
        variant="overline"
        component="h1"
        sx={[
          { display: 'block', color: 'text.secondary', fontWeight: weight ?? 600, letterSpacing: 1 },
          ...(Array.isArray(sx) ? sx : [sx]),
        ]}
      >
        {title}
      </Typography>
    );
  }
  const large = size === 'large';
  const heading = (
    <Typography
      variant={large ? 'h4' : 'h5'}
      component="h1"
      sx={{ fontWeight: weight ?? (large ? 600 : 700), ...(large && { fontSize: FONT_SIZE.pageTitle }) }}
    >
      {title}
    </Typography>
  );
  return (
    <Box
      sx={[
        { display: 'flex', alignItems: icon ? 'center' : 'flex-start', gap: icon ? 1.5 : 2, flexWrap: 'wrap' },
        ...(Array.isArray(sx) ? sx : [sx]),
      ]}
    >
      {icon}
      <Box sx={{ flex: 1, minWidth: 0 }}>
        {adornment ? (
          <Box sx={{ display: 'flex', alignItems: 'center', gap: '10px' }}>
            {heading}
            {adornment}
          </Box>
        ) : (
          heading
        )}
        {subtitle && (
          <Typography
            sx={{
              mt: 0.5,
              color: 'text.secondary',
              overflowWrap: 'anywhere',
              ...(large && { fontSize: FONT_SIZE.lead }),
            }}
          >
            {subtitle}
          </Typography>
        )}
      </Box>
      {actions && <Box sx={{ display: 'flex', alignItems: 'center', gap: '10px', flexShrink: 0 }}>{actions}</Box>}
    </Box>
  );
}
