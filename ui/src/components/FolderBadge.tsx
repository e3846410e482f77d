import Box from '@mui/material/Box';
import { alphaColor, lightenColor } from '../icons/colors';

export interface FolderBadgeProps {
  color: string;
  emoji: string;
  size?: number;
}

/** A small rounded tile in the folder's colour with its emoji. */
export default function FolderBadge({ color, emoji, size = 28 }: FolderBadgeProps) {
  return (
    <Box
      component="span"
      aria-hidden
      sx={{
        width: size,
        height: size,
        flexShrink: 0,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        borderRadius: `${Math.round(size * 0.28)}px`,
        background: `linear-gradient(135deg, ${lightenColor(color, 0.28)}, ${color})`,
        border: `1px solid ${lightenColor(color, 0.35)}`,
        boxShadow: `0 2px 6px ${alphaColor(color, 0.45)}`,
        fontSize: Math.round(size * 0.52),
        lineHeight: 1,
        userSelect: 'none',
      }}
    >
      {emoji}
    </Box>
  );
}
