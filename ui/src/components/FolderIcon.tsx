import type { CSSProperties } from 'react';
import Box from '@mui/material/Box';
import { alphaColor } from '../icons/colors';
import { FOLDER_VIEW_HEIGHT, FOLDER_VIEW_WIDTH, folderArtworkMarkup } from '../icons/folderArtwork';

export interface FolderIconProps {
  color: string;
  emoji?: string;
  size?: number;
  animate?: boolean;
  style?: CSSProperties;
}

/** The folder artwork in a colour, with an optional emoji on its face. */
export default function FolderIcon({ color, emoji, size = 56, animate = true, style }: FolderIconProps) {
  // Ids must differ per colour and size: several icons share one document.
  const key = `f3d_${color.replace(/[^a-zA-Z0-9]/g, '')}_${size}`;
  const height = Math.round((size * FOLDER_VIEW_HEIGHT) / FOLDER_VIEW_WIDTH);
  return (
    <Box
      component="span"
      aria-hidden
      style={style}
      sx={{
        position: 'relative',
        display: 'inline-block',
        flexShrink: 0,
        width: size,
        height,
        lineHeight: 0,
        transition: 'transform 0.18s, filter 0.18s',
        ...(animate && {
          '&:hover': {
            transform: 'translateY(-4px) scale(1.08)',
            filter: `drop-shadow(0 8px 16px ${alphaColor(color, 0.5)})`,
          },
        }),
      }}
    >
      <svg
        width={size}
        height={height}
        viewBox={`0 0 ${FOLDER_VIEW_WIDTH} ${FOLDER_VIEW_HEIGHT}`}
        style={{ display: 'block', overflow: 'visible' }}
        dangerouslySetInnerHTML={{ __html: folderArtworkMarkup(color, `_${key}`) }}
      />
      {emoji && (
        <Box
          component="span"
          sx={{
            position: 'absolute',
            left: `${(29 / FOLDER_VIEW_WIDTH) * 100}%`,
            top: `${(36 / FOLDER_VIEW_HEIGHT) * 100}%`,
            transform: 'translate(-50%, -50%)',
            fontSize: Math.round((size * 15) / FOLDER_VIEW_WIDTH),
            lineHeight: 1,
            whiteSpace: 'nowrap',
            userSelect: 'none',
            pointerEvents: 'none',
          }}
        >
          {emoji}
        </Box>
      )}
    </Box>
  );
}
