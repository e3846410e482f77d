import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import Typography from '@mui/material/Typography';
import FolderBadge from '../../components/FolderBadge';
import FolderIcon from '../../components/FolderIcon';
import type { FolderTemplate } from '../../types/templates';

export default function TemplateCard({
  template,
  selected,
  onSelect,
}: {
  template: FolderTemplate;
  selected: boolean;
  onSelect: () => void;
}) {
  const { color, folders } = template;
  return (
    <Box
      component="button"
      type="button"
      onClick={onSelect}
      aria-pressed={selected}
      sx={{
        all: 'unset',
        boxSizing: 'border-box',
        display: 'block',
        width: '100%',
        cursor: 'pointer',
        p: 1.5,
        mb: 1,
        borderRadius: '14px',
        border: '1px solid',
        borderColor: selected ? `${color}99` : 'divider',
        bgcolor: selected ? `${color}18` : 'background.paper',
        transition: 'background-color 0.15s, border-color 0.15s',
        '&:hover': { bgcolor: `${color}12`, borderColor: `${color}55` },
        '&:focus-visible': { outline: `2px solid ${color}` },
      }}
    >
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.25 }}>
        <FolderIcon color={color} emoji={template.emoji} size={40} animate={false} />
        <Box sx={{ flex: 1, minWidth: 0 }}>
          <Typography sx={{ fontWeight: 700, fontSize: 13.5 }} noWrap>
            {template.name}
          </Typography>
          <Typography sx={{ fontSize: 11.5, color: 'text.secondary' }}>{folders.length} folders</Typography>
        </Box>
        {template.is_builtin && <Chip size="small" label="built-in" />}
      </Box>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 0.5, mt: 1 }}>
        {folders.slice(0, 4).map((f) => (
          <FolderBadge key={f.id} color={f.color} emoji={f.emoji} size={26} />
        ))}
        {folders.length > 4 && (
          <Typography sx={{ fontSize: 11.5, color: 'text.secondary', ml: 0.5 }}>+{folders.length - 4}</Typography>
        )}
      </Box>
    </Box>
  );
}
