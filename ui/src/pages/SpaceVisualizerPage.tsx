import { memo, useMemo, useState } from 'react';
import { ResponsiveContainer, Treemap } from 'recharts';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import Typography from '@mui/material/Typography';
import FolderIcon from '@mui/icons-material/Folder';
import NameText from '../components/NameText';
import { formatBytes, formatCount } from '../lib/format';
import { useScannedPlace } from '../store/scannedPlace';
import { useAppStore } from '../store/useAppStore';
import TopFolders from './SpaceVisualizerPage/TopFolders';
import TreemapCell from './SpaceVisualizerPage/TreemapCell';
import { buildFolderTree, drawnItems, treemapItems, type TreemapItem } from './SpaceVisualizerPage/folderTree';

interface Hovered {
  name: string;
  path: string;
  size: number;
}

// Kept apart from the hover line, so hovering redraws the line and not the boxes.
const FolderTreemap = memo(function FolderTreemap({
  items,
  onHover,
}: {
  items: TreemapItem[];
  onHover: (item: Hovered | null) => void;
}) {
  return (
    <Box sx={{ height: 480 }} onMouseLeave={() => onHover(null)}>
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
    </Box>
  );
});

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
  const items = useMemo(
    () => (scanResult ? treemapItems(buildFolderTree(scanResult.files, root)) : []),
    [scanResult, root],
  );
  const drawn = useMemo(() => drawnItems(items), [items]);

  if (!scanResult) {
    return (
      <Box sx={{ p: 3 }}>
        <Typography color="text.secondary">Run a scan first to use Space Visualizer.</Typography>
      </Box>
    );
  }

  return (
    <Box sx={{ p: 3 }}>
      <Typography variant="h5" component="h1" sx={{ fontWeight: 700 }}>
        Space Visualizer
      </Typography>
      <Typography sx={{ color: 'text.secondary', mt: 0.5, mb: 2 }}>
        Treemap of folder sizes — bigger boxes use more space.
      </Typography>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 1, mb: 2 }}>
        <Chip size="small" label={`${formatCount(scanResult.total_files)} files`} />
        <Chip size="small" color="primary" label={formatBytes(scanResult.total_size)} />
        <Chip size="small" label={`${items.length} top-level folders`} />
      </Box>
      <HoverLine hovered={hovered} />
      <Card sx={{ p: 1, mb: 3 }}>
        <FolderTreemap items={drawn} onHover={setHovered} />
      </Card>
      <TopFolders items={items} totalSize={scanResult.total_size} />
    </Box>
  );
}
