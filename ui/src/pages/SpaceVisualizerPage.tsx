import { memo, useMemo, useRef, useState, type FocusEvent, type KeyboardEvent } from 'react';
import { ResponsiveContainer, Treemap } from 'recharts';
import PageHeader from '../components/PageHeader';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Typography from '@mui/material/Typography';
import FolderIcon from '@mui/icons-material/Folder';
import NameText from '../components/NameText';
import { formatBytes, formatCount } from '../lib/format';
import { useScannedPlace } from '../store/scannedPlace';
import { useAppStore } from '../store/useAppStore';
import TopFolders from './SpaceVisualizerPage/TopFolders';
import TreemapCell, { BoxFocusContext, type PointedBox } from './SpaceVisualizerPage/TreemapCell';
import { nextBox, type ArrowKey, type BoxRect } from './SpaceVisualizerPage/boxNavigation';
import { drawnItems, folderTreeJob, treemapItems, type TreemapItem } from './SpaceVisualizerPage/treemapData';
import { useDeferredMount } from '../hooks/useDeferredMount';
import { useSlicedMemo } from '../hooks/useSlicedMemo';
import { scanSummary } from '../lib/scanSummaries';

type Hovered = PointedBox;

const ARROWS: readonly string[] = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'];

/** A box's place as the chart laid it out (its outline and any move under way left out). */
function layoutRect(box: SVGGElement): BoxRect {
  const rect = box.querySelector('rect');
  const at = (name: string) => Number(rect?.getAttribute(name) ?? 0);
  return { left: at('x'), top: at('y'), right: at('x') + at('width'), bottom: at('y') + at('height') };
}

/**
 * The keyboard's way through the boxes: the chart is one stop of the Tab
 * key, which lands on the box focused last (the first at the start); the
 * arrow keys move to the neighbouring box that way, Home and End to the
 * first and last. Only boxes drawn take the focus, so a scan of any size
 * gives at most the chart's box budget of stops.
 */
function useBoxKeys() {
  const chart = useRef<HTMLDivElement>(null);
  const last = useRef<Element | null>(null);
  const boxes = () => [...(chart.current?.querySelectorAll<SVGGElement>('[data-box]') ?? [])];

  const onFocus = (e: FocusEvent<HTMLDivElement>) => {
    if (e.target === e.currentTarget) {
      const all = boxes();
      const again = all.find((b) => b === last.current) ?? all[0];
      again?.focus();
      return;
    }
    last.current = e.target;
    // While a box has the focus, Shift+Tab leaves the chart instead of landing on it.
    e.currentTarget.tabIndex = -1;
  };
  const onBlur = (e: FocusEvent<HTMLDivElement>) => {
    if (!e.currentTarget.contains(e.relatedTarget)) e.currentTarget.tabIndex = 0;
  };
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const all = boxes();
    const from = all.indexOf(e.target as SVGGElement);
    if (from < 0) return;
    let to: number;
    if (ARROWS.includes(e.key)) {
      to = nextBox(all.map(layoutRect), from, e.key as ArrowKey);
    } else if (e.key === 'Home') {
      to = 0;
    } else if (e.key === 'End') {
      to = all.length - 1;
    } else {
      return;
    }
    e.preventDefault();
    all[to].focus();
  };
  return { ref: chart, tabIndex: 0, onFocus, onBlur, onKeyDown };
}

// Kept apart from the hover line, so hovering redraws the line and not the boxes.
const FolderTreemap = memo(function FolderTreemap({
  items,
  onHover,
}: {
  items: TreemapItem[];
  onHover: (item: Hovered | null) => void;
}) {
  const keys = useBoxKeys();
  return (
    <Box
      {...keys}
      role="group"
      aria-label="Folders by size"
      sx={(t) => ({
        height: 480,
        outline: 'none',
        '& [data-box]': { outline: 'none' },
        '& [data-box]:focus > rect': { stroke: t.palette.text.primary, strokeWidth: 3 },
      })}
      onMouseLeave={() => onHover(null)}
      onBlur={(e) => {
        keys.onBlur(e);
        if (!e.currentTarget.contains(e.relatedTarget)) onHover(null);
      }}
    >
      <BoxFocusContext.Provider value={onHover}>
        <ResponsiveContainer width="100%" height="100%">
          <Treemap
            data={items}
            dataKey="size"
            nameKey="name"
            content={<TreemapCell />}
            isAnimationActive
            animationDuration={400}
            onMouseEnter={(node) =>
              onHover({ name: String(node.name), path: String(node.path ?? ''), size: Number(node.size ?? 0) })
            }
          />
        </ResponsiveContainer>
      </BoxFocusContext.Provider>
    </Box>
  );
});

function ChartWait() {
  return (
    <Box sx={{ height: 480, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
      <CircularProgress aria-label="Summing up folder sizes" />
    </Box>
  );
}

// The chart's boxes come a frame after the page's other parts, in a task of their own.
function LaterTreemap(props: { items: TreemapItem[]; onHover: (item: Hovered | null) => void }) {
  return useDeferredMount() ? <FolderTreemap {...props} /> : <ChartWait />;
}

function HoverLine({ hovered }: { hovered: Hovered | null }) {
  return (
    <Box sx={{ minHeight: 28, display: 'flex', alignItems: 'center', gap: 1, mb: 1.5 }}>
      {hovered ? (
        <>
          <FolderIcon sx={{ fontSize: 18, color: 'primary.main', flexShrink: 0 }} />
          <Typography dir="auto" sx={{ fontWeight: 700, fontSize: 13, flexShrink: 0 }}>
            <NameText text={hovered.name} />
          </Typography>
          <Typography sx={{ fontSize: 13, flexShrink: 0 }}>{formatBytes(hovered.size)}</Typography>
          <Typography dir="ltr" sx={{ fontSize: 11, color: 'text.secondary', wordBreak: 'break-all', minWidth: 0 }}>
            <NameText text={hovered.path} />
          </Typography>
        </>
      ) : (
        <Typography variant="caption" color="text.secondary">
          Hover a folder to see details
        </Typography>
      )}
    </Box>
  );
}

export default function SpaceVisualizerPage() {
  const scanResult = useAppStore((s) => s.scanResult);
  const place = useScannedPlace();
  const [hovered, setHovered] = useState<Hovered | null>(null);

  const root = place?.path ?? '';
  // A million files take a while to sum up: the page keeps drawing meanwhile.
  const { value: items } = useSlicedMemo(
    function* () {
      if (!scanResult) return [];
      return yield* scanSummary(scanResult, `folders:${root}`, function* () {
        return treemapItems(yield* folderTreeJob(scanResult.files, root));
      });
    },
    [scanResult, root],
    scanResult,
  );
  const drawn = useMemo(() => (items ? drawnItems(items) : []), [items]);

  if (!scanResult) {
    return (
      <Box sx={{ p: 3 }}>
        <PageHeader hidden title="Space Visualizer" />
        <Typography color="text.secondary">Run a scan first to use Space Visualizer.</Typography>
      </Box>
    );
  }

  return (
    <Box sx={{ p: 3 }}>
      <PageHeader
        title="Space Visualizer"
        subtitle="Treemap of folder sizes — bigger boxes use more space."
        sx={{ mb: 2 }}
      />
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 1, mb: 2 }}>
        <Chip size="small" label={`${formatCount(scanResult.total_files)} files`} />
        <Chip size="small" color="primary" label={formatBytes(scanResult.total_size)} />
        {items && <Chip size="small" label={`${items.length} top-level folders`} />}
      </Box>
      <HoverLine hovered={hovered} />
      <Card sx={{ p: 1, mb: 3 }}>{items ? <LaterTreemap items={drawn} onHover={setHovered} /> : <ChartWait />}</Card>
      {items && <TopFolders items={items} totalSize={scanResult.total_size} />}
    </Box>
  );
}
