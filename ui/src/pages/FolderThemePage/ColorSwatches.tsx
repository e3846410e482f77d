import Box from '@mui/material/Box';
import Tooltip from '@mui/material/Tooltip';
import { THEME_COLORS } from '../../icons/vocabularies';

/** The labelled theme colours as round swatches; the chosen one ringed. */
export default function ColorSwatches({
  value,
  onChange,
  size,
}: {
  value: string;
  onChange: (color: string) => void;
  size: number;
}) {
  return (
    <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 1 }}>
      {THEME_COLORS.map(({ label, color }) => {
        const chosen = color.toLowerCase() === value.toLowerCase();
        return (
          <Tooltip key={color} title={label}>
            <Box
              component="button"
              type="button"
              aria-label={label}
              aria-pressed={chosen}
              onClick={() => onChange(color)}
              sx={{
                width: size,
                height: size,
                p: 0,
                borderRadius: '50%',
                cursor: 'pointer',
                bgcolor: color,
                border: 'none',
                boxShadow: chosen ? (t) => `0 0 0 3px ${t.palette.background.default}, 0 0 0 5px ${color}` : 'none',
                transition: 'transform 0.12s',
                '&:hover': { transform: 'scale(1.1)' },
              }}
            />
          </Tooltip>
        );
      })}
    </Box>
  );
}
