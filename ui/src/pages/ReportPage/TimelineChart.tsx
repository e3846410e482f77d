import { CartesianGrid, Legend, Line, LineChart, Tooltip, XAxis, YAxis } from 'recharts';
import { useTheme } from '@mui/material/styles';
import { formatCount } from '../../lib/format';
import type { TimelineEntry } from '../../types/native';
import { chartStyle } from './chartStyle';

export const TIMELINE_MONTHS = 24;

/** The most recent months, oldest first; none unless there are at least two. */
export function recentMonths(timeline: readonly TimelineEntry[]): TimelineEntry[] {
  const months = timeline.slice(-TIMELINE_MONTHS);
  return months.length > 1 ? months : [];
}

export default function TimelineChart({ months }: { months: TimelineEntry[] }) {
  const style = chartStyle(useTheme());
  return (
    <LineChart width={620} height={200} data={months}>
      <CartesianGrid strokeDasharray="3 3" stroke={style.grid} />
      <XAxis dataKey="month" tick={{ fontSize: 10, fill: style.axis }} />
      <YAxis tick={{ fontSize: 11, fill: style.axis }} tickFormatter={formatCount} />
      <Tooltip
        formatter={(value) => formatCount(Number(value))}
        contentStyle={style.tooltip}
        labelStyle={style.tooltipLabel}
      />
      <Legend />
      <Line type="monotone" dataKey="file_count" name="Files" stroke="#42a5f5" strokeWidth={2} dot={false} />
    </LineChart>
  );
}
