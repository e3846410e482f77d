import Box from '@mui/material/Box';
import { emojiSize } from './profiles';

/** An emoji in a box one glyph of `size` high, shrunk to fit when it is several pictures. */
export default function Emoji({ emoji, size }: { emoji: string; size: number }) {
  return (
    <Box
      component="span"
      sx={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        height: size * 1.2,
        fontSize: emojiSize(emoji, size),
        whiteSpace: 'nowrap',
        lineHeight: 1,
      }}
    >
      {emoji}
    </Box>
  );
}
