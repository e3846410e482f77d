import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';
import NameText from '../../components/NameText';
import { formatBytes } from '../../lib/format';
import { visibleName } from '../../lib/visibleName';
import { sharePercent, type TreemapItem } from './treemapData';

export const TOP_FOLDERS = 10;

export default function TopFolders({ items, totalSize }: { items: TreemapItem[]; totalSize: number }) {
  return (
    <Box>
      <Typography sx={{ fontSize: 13, fontWeight: 600, mb: 1 }}>Top folders by size</Typography>
      {items.slice(0, TOP_FOLDERS).map((item) => (
        <Box
          key={item.path + '\0' + item.name}
          sx={{ display: 'flex', alignItems: 'center', gap: 1.5, py: 0.75, borderBottom: 1, borderColor: 'divider' }}
        >
          <Box sx={{ width: 10, height: 10, borderRadius: '2px', bgcolor: item.fill, flexShrink: 0 }} />
          <Typography dir="auto" sx={{ flex: 1, minWidth: 0, fontSize: 13 }} noWrap title={visibleName(item.path)}>
            <NameText text={item.name} />
          </Typography>
          <Typography sx={{ fontSize: 13, fontWeight: 600, flexShrink: 0 }}>{formatBytes(item.size)}</Typography>
          <Typography sx={{ fontSize: 12, color: 'text.secondary', width: 52, textAlign: 'right', flexShrink: 0 }}>
            {sharePercent(item.size, totalSize)}
          </Typography>
        </Box>
      ))}
    </Box>
  );
}
