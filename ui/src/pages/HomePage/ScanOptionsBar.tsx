import { useState } from 'react';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import Collapse from '@mui/material/Collapse';
import IconButton from '@mui/material/IconButton';
import TextField from '@mui/material/TextField';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import AddIcon from '@mui/icons-material/Add';
import BlockIcon from '@mui/icons-material/Block';
import InfoOutlinedIcon from '@mui/icons-material/InfoOutlined';
import { useAppStore } from '../../store/useAppStore';
import { SCAN_OPTION_CHIPS, addExclusion, removeExclusion, toggleOption } from './homeRules';

const caption = {
  fontSize: 11,
  fontWeight: 600,
  letterSpacing: '0.06em',
  textTransform: 'uppercase',
  color: 'text.secondary',
} as const;

/** The scan options and the custom exclusions, kept in the store. */
export default function ScanOptionsBar() {
  const scanOptions = useAppStore((s) => s.scanOptions);
  const setScanOptions = useAppStore((s) => s.setScanOptions);
  const [panelOpen, setPanelOpen] = useState(false);
  const [input, setInput] = useState('');
  const exclusions = scanOptions.extra_exclude;

  const add = () => {
    const next = addExclusion(scanOptions, input);
    if (!next) return;
    setScanOptions(next);
    setInput('');
  };

  return (
    <Box>
      <Typography component="h2" sx={{ ...caption, mb: '10px' }}>
        Scan Options
      </Typography>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '8px' }}>
        {SCAN_OPTION_CHIPS.map(({ key, label, tooltip }) => {
          const on = scanOptions[key];
          return (
            <Chip
              key={key}
              aria-pressed={on}
              color={on ? 'primary' : 'default'}
              variant={on ? 'filled' : 'outlined'}
              onClick={() => setScanOptions(toggleOption(scanOptions, key))}
              sx={{ fontWeight: on ? 700 : 500 }}
              label={
                <Box component="span" sx={{ display: 'inline-flex', alignItems: 'center', gap: '5px' }}>
                  {label}
                  <Tooltip title={tooltip} arrow>
                    <InfoOutlinedIcon aria-label={tooltip} sx={{ fontSize: 14, opacity: 0.8 }} />
                  </Tooltip>
                </Box>
              }
            />
          );
        })}
        <Chip
          label={exclusions.length > 0 ? `Custom exclusions (${exclusions.length})` : 'Custom exclusions'}
          aria-expanded={panelOpen}
          color={exclusions.length > 0 ? 'warning' : 'default'}
          variant={panelOpen ? 'filled' : 'outlined'}
          icon={<BlockIcon />}
          onClick={() => setPanelOpen((open) => !open)}
        />
      </Box>
      <Collapse in={panelOpen} unmountOnExit>
        <Box
          sx={{
            mt: '12px',
            p: '14px 16px',
            border: 1,
            borderColor: 'divider',
            borderRadius: '14px',
            maxWidth: 640,
          }}
        >
          <Typography sx={{ fontSize: 13, fontWeight: 600, mb: '10px' }}>Custom Exclusions</Typography>
          <Box sx={{ display: 'flex', gap: '8px', alignItems: 'center' }}>
            <TextField
              size="small"
              fullWidth
              value={input}
              placeholder="e.g. /media/me/Backups or folder name"
              onChange={(e) => setInput(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  add();
                }
              }}
              slotProps={{ htmlInput: { 'aria-label': 'Exclusion' } }}
            />
            <IconButton aria-label="Add exclusion" color="primary" onClick={add}>
              <AddIcon />
            </IconButton>
          </Box>
          <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '6px', mt: '10px' }}>
            {exclusions.length === 0 ? (
              <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>No custom exclusions added.</Typography>
            ) : (
              exclusions.map((fragment) => (
                <Chip
                  key={fragment}
                  size="small"
                  color="warning"
                  label={fragment}
                  onDelete={() => setScanOptions(removeExclusion(scanOptions, fragment))}
                />
              ))
            )}
          </Box>
        </Box>
      </Collapse>
    </Box>
  );
}
