import { Bar, BarChart, CartesianGrid, Cell, Legend, Tooltip, XAxis, YAxis } from 'recharts';
import { useTheme } from '@mui/material/styles';
import { categoryColor, formatCount } from '../../lib/format';
import { SCAN_CATEGORIES } from '../../lib/scanCategories';
import type { ScanResult } from '../../types/native';
import { chartStyle } from './chartStyle';

export interface CategoryRow {
  name: string;
  count: number;
  size: number;
  category: string;
}

export function categoryRows(r: ScanResult): CategoryRow[] {
  return SCAN_CATEGORIES.map((c) => ({ name: c.name, count: r[c.count], size: r[c.size], category: c.category }));
}

export const CATEGORY_CHART_SIZE = { width: 620, height: 220 };

export default function CategoryChart({ rows }: { rows: CategoryRow[] }) {
  const style = chartStyle(useTheme());
  return (
    <BarChart width={CATEGORY_CHART_SIZE.width} height={CATEGORY_CHART_SIZE.height} data={rows}>
      <CartesianGrid strokeDasharray="3 3" stroke={style.grid} />
      <XAxis dataKey="name" tick={{ fontSize: 12, fill: style.axis }} />
      <YAxis tick={{ fontSize: 11, fill: style.axis }} tickFormatter={formatCount} />
      <Tooltip
        formatter={(value) => formatCount(Number(value))}
        contentStyle={style.tooltip}
        labelStyle={style.tooltipLabel}
        cursor={{ fill: style.grid, opacity: 0.4 }}
      />
      <Legend />
      <Bar dataKey="count" name="Files" radius={[4, 4, 0, 0]} fill={categoryColor('image')}>
        {rows.map((row) => (
          <Cell key={row.category} fill={categoryColor(row.category)} />
        ))}
      </Bar>
    </BarChart>
  );
}
