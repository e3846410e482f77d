import { useNavigate } from 'react-router-dom';
import Box from '@mui/material/Box';
import CircularProgress from '@mui/material/CircularProgress';
import ListItem from '@mui/material/ListItem';
import ListItemButton from '@mui/material/ListItemButton';
import ListItemIcon from '@mui/material/ListItemIcon';
import ListItemText from '@mui/material/ListItemText';
import Tooltip from '@mui/material/Tooltip';
import BlockIcon from '@mui/icons-material/Block';
import { LOCKED_TOOLTIP, type NavItem } from './navigation';

export interface NavEntryProps {
  item: NavItem;
  selected: boolean;
  locked: boolean;
  spinning?: boolean;
}

export default function NavEntry({ item, selected, locked, spinning = false }: NavEntryProps) {
  const navigate = useNavigate();
  const Icon = item.icon;
  const button = (
    <ListItemButton
      selected={selected}
      disabled={locked}
      aria-current={selected ? 'page' : undefined}
      onClick={() => navigate(item.route)}
    >
      <ListItemIcon>
        {locked ? <BlockIcon sx={{ fontSize: 20, opacity: 0.4 }} /> : <Icon sx={{ fontSize: 20 }} />}
      </ListItemIcon>
      <ListItemText
        primary={item.label}
        slotProps={{ primary: { sx: { fontSize: 13.5, fontWeight: selected ? 600 : 400 } } }}
      />
      {spinning && <CircularProgress size={11} color="primary" aria-label="Searching" />}
    </ListItemButton>
  );
  return (
    <ListItem disablePadding sx={{ display: 'block' }}>
      {locked ? (
        // A disabled button fires no pointer events, so the tooltip hangs on a wrapper.
        <Tooltip title={LOCKED_TOOLTIP} placement="right" arrow>
          <Box component="span" sx={{ display: 'block' }}>
            {button}
          </Box>
        </Tooltip>
      ) : (
        button
      )}
    </ListItem>
  );
}
