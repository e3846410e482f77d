import { memo } from 'react';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import Typography from '@mui/material/Typography';
import { Pie, PieChart, Tooltip, type PieLabelRenderProps } from 'recharts';
import { formatBytes } from '../../lib/format';
import { pieLabelText, type Slice } from './dashboardModel';
import { CHART_TONES } from '../../theme/palette';
import { textOnTint } from '../../theme/contrast';

const RADIAN = Math.PI / 180;
const NO_MARGIN = { top: 0, right: 0, bottom: 0, left: 0 };
const sizeText = (value: unknown) => formatBytes(Number(value));

/** The slice's share, centred half-way between its inner and outer radius. */
export function PiePercentLabel(props: PieLabelRenderProps) {
  const text = pieLabelText(props.percent ?? 0);
  if (text === null) return null;
  const cx = Number(props.cx);
  const cy = Number(props.cy);
  const inner = Number(props.innerRadius ?? 0);
  const outer = Number(props.outerRadius ?? 0);
  const radius = inner + (outer - inner) / 2;
  const angle = -(props.midAngle ?? 0) * RADIAN;
  return (
    <text
      x={cx + radius * Math.cos(angle)}
      y={cy + radius * Math.sin(angle)}
      fill={CHART_TONES.text}
      fontSize={11}
      textAnchor="middle"
      dominantBaseline="central"
    >
      {text}
    </text>
  );
}

// Memoised: a re-render of the chart with the same slices would replay its
// entry animation and hide the labels meanwhile.
export default memo(function StorageChart({ slices }: { slices: Slice[] }) {
  return (
    <Box>
      <Typography component="h2" sx={{ fontSize: 15, fontWeight: 600, mb: '8px' }}>
        Storage by Type
      </Typography>
      {slices.length === 0 ? (
        <Typography sx={{ fontSize: 13, color: 'text.secondary', py: '24px' }}>No files found.</Typography>
      ) : (
        <PieChart width={280} height={230} margin={NO_MARGIN} accessibilityLayer={false}>
          <Pie
            data={slices}
            dataKey="value"
            nameKey="name"
            cx={140}
            cy={115}
            outerRadius={95}
            labelLine={false}
            label={PiePercentLabel}
            stroke="none"
          />
          <Tooltip formatter={sizeText} />
        </PieChart>
      )}
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '6px', maxWidth: 300 }}>
        {slices.map((s) => (
          <Chip
            key={s.name}
            size="small"
            label={`${s.name} ${formatBytes(s.value)}`}
            sx={(t) => ({
              color: textOnTint(s.fill, t.palette.mode, 0.13),
              bgcolor: `${s.fill}22`,
              border: 'none',
              fontWeight: 600,
            })}
          />
        ))}
      </Box>
    </Box>
  );
});
