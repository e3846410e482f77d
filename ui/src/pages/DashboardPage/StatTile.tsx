import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Typography from '@mui/material/Typography';
import { tones } from '../../theme/palette';

export interface StatTileProps {
  label: string;
  value: string;
  hint: string;
  color?: string;
  onClick: () => void;
}

/** A headline figure that leads to the page explaining it. */
export default function StatTile({ label, value, hint, color = 'text.primary', onClick }: StatTileProps) {
  return (
    <ButtonBase
      onClick={onClick}
      focusRipple
      sx={(t) => ({
        flex: '1 1 160px',
        minWidth: 0,
        p: '16px 18px',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'flex-start',
        justifyContent: 'flex-start',
        textAlign: 'left',
        borderRadius: '16px',
        border: 1,
        borderColor: 'divider',
        bgcolor: 'background.paper',
        transition: 'border-color 0.18s',
        '&:hover': { borderColor: tones(t.palette.mode).hoverBorder },
        '&:hover .stat-hint': { color: 'primary.text' },
      })}
    >
      <Typography
        sx={{
          fontSize: 26,
          fontWeight: 700,
          lineHeight: 1.2,
          letterSpacing: '-0.02em',
          color,
          maxWidth: '100%',
          whiteSpace: 'nowrap',
          overflow: 'hidden',
          textOverflow: 'ellipsis',
        }}
      >
        {value}
      </Typography>
      <Typography sx={{ fontSize: 13, fontWeight: 600, mt: '4px' }}>{label}</Typography>
      <Box
        component="span"
        className="stat-hint"
        sx={{ fontSize: 12, color: 'text.secondary', mt: '2px', transition: 'color 0.15s' }}
      >
        {hint} →
      </Box>
    </ButtonBase>
  );
}
