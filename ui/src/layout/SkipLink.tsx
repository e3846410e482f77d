import Box from '@mui/material/Box';
import { VISUALLY_HIDDEN } from '../theme/type';

export const MAIN_ID = 'main-content';

/**
 * The first stop of the Tab key: it moves the focus past the navigation to
 * the page. The router owns the address's "#", so the link moves the focus
 * itself instead of following its target.
 */
export default function SkipLink() {
  return (
    <Box
      component="a"
      href={`#${MAIN_ID}`}
      onClick={(e) => {
        e.preventDefault();
        document.getElementById(MAIN_ID)?.focus();
      }}
      sx={(t) => ({
        ...VISUALLY_HIDDEN,
        '&:focus': {
          clip: 'auto',
          width: 'auto',
          height: 'auto',
          margin: 0,
          overflow: 'visible',
          top: 8,
          left: 8,
          zIndex: t.zIndex.tooltip + 1,
          px: '14px',
          py: '8px',
          borderRadius: 999,
          bgcolor: 'primary.main',
          color: t.palette.getContrastText(t.palette.primary.main),
          fontSize: 13,
          fontWeight: 600,
          textDecoration: 'none',
          outline: `2px solid ${t.palette.text.primary}`,
          outlineOffset: 2,
        },
      })}
    >
      Skip to content
    </Box>
  );
}
