import { useState } from 'react';
import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import { alpha, useTheme } from '@mui/material/styles';
import { DEFAULT_FLUENT_ICON_SET, FLUENT_ICON_SETS, type FluentIcon } from '../icons/vocabularies';
import { PickerTabs } from './EmojiPicker';

export interface FluentIconPickerProps {
  selected: FluentIcon | null;
  onChange: (icon: FluentIcon) => void;
}

/** Tabs of 3D icon sets over a grid of the set's pictures. */
export default function FluentIconPicker({ selected, onChange }: FluentIconPickerProps) {
  const theme = useTheme();
  const primary = theme.palette.primary.main;
  const [setName, setSetName] = useState(DEFAULT_FLUENT_ICON_SET);
  const [failed, setFailed] = useState<ReadonlySet<string>>(new Set());
  const current = FLUENT_ICON_SETS.find((s) => s.name === setName) ?? FLUENT_ICON_SETS[0];
  return (
    <Box>
      <PickerTabs value={current.name} tabs={FLUENT_ICON_SETS} onChange={setSetName} highlight={primary} />
      <Typography sx={{ fontSize: 11.5, color: 'text.secondary', mt: 1, mb: 0.75 }}>
        {current.name} · {current.icons.length} 3D icons · Microsoft Fluent
      </Typography>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 0.75, maxHeight: 260, overflowY: 'auto', p: 0.25 }}>
        {current.icons.map((icon) => {
          const isSelected = selected?.url === icon.url;
          const broken = failed.has(icon.url);
          return (
            <Tooltip key={`${current.name}-${icon.url}`} title={broken ? `${icon.name} — failed to load` : icon.name}>
              <ButtonBase
                onClick={() => onChange(icon)}
                aria-label={icon.name}
                aria-pressed={isSelected}
                sx={{
                  width: 56,
                  height: 56,
                  p: 0.75,
                  borderRadius: '10px',
                  border: '1px solid',
                  borderColor: isSelected ? primary : 'transparent',
                  bgcolor: isSelected ? alpha(primary, 0.18) : 'transparent',
                  transition: 'transform 0.12s, background-color 0.12s',
                  '&:hover': { bgcolor: alpha(primary, 0.12), transform: 'scale(1.08)' },
                }}
              >
                <img
                  src={icon.url}
                  alt={icon.name}
                  loading="lazy"
                  draggable={false}
                  onError={() => setFailed((prev) => new Set(prev).add(icon.url))}
                  style={{ width: '100%', height: '100%', objectFit: 'contain', opacity: broken ? 0.15 : 1 }}
                />
              </ButtonBase>
            </Tooltip>
          );
        })}
      </Box>
    </Box>
  );
}
