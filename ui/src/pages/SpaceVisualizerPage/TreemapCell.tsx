import { formatBytes } from '../../lib/format';
import { visibleName } from '../../lib/visibleName';
import { cellLabel } from './folderTree';

/** What the treemap hands each box it lays out. */
export interface CellProps {
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  depth?: number;
  name?: string;
  size?: number;
  fill?: string;
}

const NO_POINTER = { pointerEvents: 'none' } as const;

export default function TreemapCell({ x = 0, y = 0, width = 0, height = 0, depth, name = '', size = 0, fill }: CellProps) {
  // The root spans the whole chart under its folders; tiny boxes are skipped.
  if (depth === 0 || width < 5 || height < 5) return null;
  return (
    <g>
      <rect x={x} y={y} width={width} height={height} rx={3} ry={3} fill={fill} stroke="#1e1e2e" strokeWidth={2} />
      {width > 40 && height > 22 && (
        <text
          x={x + 6}
          y={y + 16}
          fill="#fff"
          fontWeight={600}
          fontSize={Math.min(12, width / 6)}
          style={NO_POINTER}
        >
          {cellLabel(visibleName(name))}
        </text>
      )}
      {width > 60 && height > 38 && (
        <text x={x + 6} y={y + 30} fill="rgba(255,255,255,0.65)" fontSize={10} style={NO_POINTER}>
          {formatBytes(size)}
        </text>
      )}
    </g>
  );
}
