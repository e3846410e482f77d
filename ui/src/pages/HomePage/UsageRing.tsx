import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import { useTheme } from '@mui/material/styles';

const STROKE = 7;

export function ringColor(percent: number): 'error' | 'warning' | 'primary' {
  if (percent > 90) return 'error';
  if (percent > 70) return 'warning';
  return 'primary';
}

/** A ring filled clockwise from the top over `percent` of its circumference. */
export default function UsageRing({ percent, size = 72 }: { percent: number; size?: number }) {
  const theme = useTheme();
  const radius = (size - STROKE) / 2;
  const circumference = 2 * Math.PI * radius;
  const filled = (Math.min(Math.max(percent, 0), 100) / 100) * circumference;
  const color = theme.palette[ringColor(percent)].main;
  return (
    <Box sx={{ position: 'relative', width: size, height: size, flexShrink: 0 }}>
      <svg width={size} height={size} aria-hidden="true" style={{ transform: 'rotate(-90deg)' }}>
        <circle
          cx={size / 2}
          cy={size / 2}
          r={radius}
          fill="none"
          stroke={theme.palette.divider}
          strokeWidth={STROKE}
        />
        <circle
          data-testid="usage-arc"
          cx={size / 2}
          cy={size / 2}
          r={radius}
          fill="none"
          stroke={color}
          strokeWidth={STROKE}
          strokeLinecap="round"
          strokeDasharray={`${filled} ${circumference}`}
          // A zero-length arc with round caps would still paint a dot.
          strokeOpacity={filled > 0 ? 1 : 0}
          style={{ transition: 'stroke-dasharray 0.6s ease, stroke 0.6s ease' }}
        />
      </svg>
      <Box
        sx={{
          position: 'absolute',
          inset: 0,
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          justifyContent: 'center',
          lineHeight: 1,
        }}
      >
        <Typography sx={{ fontSize: 15, fontWeight: 700, lineHeight: 1.1 }}>{Math.round(percent)}%</Typography>
        <Typography sx={{ fontSize: 10, color: 'text.secondary', lineHeight: 1.2 }}>used</Typography>
      </Box>
    </Box>
  );
}
