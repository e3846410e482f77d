import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import { formatBytes, formatCount } from '../../lib/format';
import { visibleName } from '../../lib/visibleName';
import { averageSize, type ExtensionStat } from './extensionStats';

export default function TopExtensionsTable({ rows }: { rows: ExtensionStat[] }) {
  return (
    <Table size="small">
      <TableHead>
        <TableRow>
          <TableCell>Extension</TableCell>
          <TableCell align="right">Files</TableCell>
          <TableCell align="right">Total Size</TableCell>
          <TableCell align="right">Avg Size</TableCell>
        </TableRow>
      </TableHead>
      <TableBody>
        {rows.map((row) => (
          <TableRow key={row.extension} hover>
            <TableCell sx={{ fontFamily: 'monospace' }}>.{visibleName(row.extension)}</TableCell>
            <TableCell align="right">{formatCount(row.count)}</TableCell>
            <TableCell align="right">{formatBytes(row.size)}</TableCell>
            <TableCell align="right">{formatBytes(averageSize(row))}</TableCell>
          </TableRow>
        ))}
      </TableBody>
    </Table>
  );
}
