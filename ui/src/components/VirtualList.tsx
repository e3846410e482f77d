import { useRef, type ReactNode } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import Box from '@mui/material/Box';
import type { SxProps, Theme } from '@mui/material/styles';

export interface VirtualListProps {
  count: number;
  /**
   * A stable key per row. Pass a function that changes only with the rows
   * (useCallback): a new one makes the list lay out every row again.
   */
  rowKey: (index: number) => string | number;
  /** A guess of a row's height (rows are measured once shown); stable like rowKey. */
  estimateSize: (index: number) => number;
  renderRow: (index: number) => ReactNode;
  'aria-label'?: string;
  sx?: SxProps<Theme>;
}

function Row({
  index,
  start,
  measure,
  children,
}: {
  index: number;
  start: number;
  measure: (el: HTMLDivElement | null) => void;
  children: ReactNode;
}) {
  return (
    <div
      ref={measure}
      data-index={index}
      role="listitem"
      style={{ position: 'absolute', top: 0, left: 0, width: '100%', transform: `translateY(${start}px)` }}
    >
      {children}
    </div>
  );
}

/**
 * A list of rows of any length of which only those in view (and a few
 * around them) are in the document. It fills the height its parent leaves
 * and scrolls by itself.
 */
export default function VirtualList({
  count,
  rowKey,
  estimateSize,
  renderRow,
  'aria-label': ariaLabel,
  sx,
}: VirtualListProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scroller.current,
    estimateSize,
    getItemKey: rowKey,
    overscan: 4,
  });
  return (
    <Box
      ref={scroller}
      sx={[{ flex: '1 1 auto', minHeight: 240, overflow: 'auto' }, ...(Array.isArray(sx) ? sx : [sx])]}
    >
      <div
        role="list"
        aria-label={ariaLabel}
        style={{ height: virtualizer.getTotalSize(), position: 'relative', width: '100%' }}
      >
        {virtualizer.getVirtualItems().map((item) => (
          <Row key={item.key} index={item.index} start={item.start} measure={virtualizer.measureElement}>
            {renderRow(item.index)}
          </Row>
        ))}
      </div>
    </Box>
  );
}
