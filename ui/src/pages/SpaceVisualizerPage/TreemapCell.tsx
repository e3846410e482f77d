import { createContext, useContext } from 'react';
import { formatBytes } from '../../lib/format';
import { visibleName } from '../../lib/visibleName';
import { CHART_TONES } from '../../theme/palette';
import { cellLabel } from './treemapData';

/** What the treemap hands each box it lays out. */
export interface CellProps {
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  depth?: number;
  name?: string;
  path?: string;
  size?: number;
  fill?: string;
  /** The box's own boxes, laid out inside it. */
  children?: readonly unknown[];
}

/** A box the pointer rests on or the keyboard focuses. */
export interface PointedBox {
  name: string;
  path: string;
  size: number;
}

/** Tells the page which box has the keyboard's focus. */
export const BoxFocusContext = createContext<(box: PointedBox) => void>(() => {});

/** What a box announces: the same as the line over the chart shows for it. */
export const boxLabel = (box: PointedBox) =>
  `${visibleName(box.name)}, ${formatBytes(box.size)}, ${visibleName(box.path)}`;

const NO_POINTER = { pointerEvents: 'none' } as const;

export default function TreemapCell({
  x = 0,
  y = 0,
  width = 0,
  height = 0,
  depth,
  name = '',
  path = '',
  size = 0,
  fill,
  children,
}: CellProps) {
  const onFocusBox = useContext(BoxFocusContext);
  // The root spans the whole chart under its folders; tiny boxes are skipped.
  if (depth === 0 || width < 5 || height < 5) return null;
  // Boxes with boxes inside are covered by them: only the ones the pointer
  // can rest on take the keyboard's focus (the arrow keys move between them).
  const pointable = !children || children.length === 0;
  const box = { name, path, size };
  return (
    <g
      {...(pointable && {
        'data-box': '',
        tabIndex: -1,
        role: 'img',
        'aria-label': boxLabel(box),
        onFocus: () => onFocusBox(box),
      })}
    >
      <rect
        x={x}
        y={y}
        width={width}
        height={height}
        rx={3}
        ry={3}
        fill={fill}
        stroke={CHART_TONES.gap}
        strokeWidth={2}
      />
      {width > 40 && height > 22 && (
        <text
          x={x + 6}
          y={y + 16}
          fill={CHART_TONES.text}
          fontWeight={600}
          fontSize={Math.min(12, width / 6)}
          style={NO_POINTER}
          aria-hidden
        >
          {cellLabel(visibleName(name))}
        </text>
      )}
      {width > 60 && height > 38 && (
        <text x={x + 6} y={y + 30} fill={CHART_TONES.mutedText} fontSize={10} style={NO_POINTER} aria-hidden>
          {formatBytes(size)}
        </text>
      )}
    </g>
  );
}
